#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Wire.h"

struct _ENetHost;
struct _ENetPeer;

namespace tw::net {

// One peer's side of a network session over ENet: a host (server and local client at once)
// or a client of one. The host spawns one player object per peer and relays each owner's
// messages to the others. Messages are applied in Poll, on the main thread, which the
// program calls before the frame's updates; Flush sends what changed after them.
class NetSession {
public:
    struct Limits {
        size_t maxPeers = 8;
        double updatesPerSecond = 120; // (1/s) per object, updates and states together
        double updateBurst = 60;       // messages an object may bunch up before the rate applies
        double strikeLimit = 10;       // refused messages (leaking at strikeLeak) that send a peer away
        double strikeLeak = 2;         // (1/s)
    };
    struct Counters {
        uint64_t accepted = 0;
        std::array<uint64_t, static_cast<size_t>(Refusal::Count)> refused{};
        uint64_t dropped = 0;      // over an object's rate limit
        uint64_t disconnected = 0; // peers sent away for refused messages
        uint64_t sentMessages = 0;
        uint64_t sentBytes = 0;
        uint64_t refusedTotal() const;
        uint64_t refusedOf(Refusal r) const { return refused[static_cast<size_t>(r)]; }
    };
    // Makes the object for a new id: `local` when it is this peer's own. Null refuses the spawn.
    using SpawnFn = std::function<NetworkBehaviour*(uint32_t netId, bool local)>;

    static constexpr uint32_t kHostPeer = 0;

    NetSession();
    ~NetSession();
    NetSession(const NetSession&) = delete;
    NetSession& operator=(const NetSession&) = delete;

    // Listens on `port` (0: any free port) and spawns the host's own player.
    bool Host(uint16_t port, std::string& error, const std::string& bindAddress = "");
    // Starts connecting; WaitConnected or Poll finish the handshake.
    bool Connect(const std::string& host, uint16_t port, std::string& error);
    // Polls until connected or `seconds` of wall time have passed.
    bool WaitConnected(double seconds);
    // Receives and applies every waiting message.
    void Poll();
    // Sends the updates and states of this peer's own objects.
    void Flush();
    void Close();

    bool isServer() const { return server_; }
    bool connected() const { return server_ ? host_ != nullptr : connected_; }
    uint16_t port() const;
    size_t peerCount() const;
    std::vector<uint32_t> peerIds() const;
    NetworkBehaviour* Find(uint32_t netId) const;
    const Counters& counters() const { return counters_; }
    // (bytes) what ENet put on the wire, its own headers, acknowledgements and pings included.
    uint64_t wireBytesSent() const;

    // A message from `from` as it came off the wire: checked and applied, or refused and
    // counted. Returns the refusal (None when applied or dropped by the rate limit).
    Refusal Receive(uint32_t from, const uint8_t* data, size_t size);

    Limits limits;
    SpawnFn spawn;
    std::function<double()> clock; // (s) monotonic, for the rate limit and strikes; wall time unless a test sets it

private:
    friend class NetworkBehaviour;
    struct Entry {
        Ref<NetworkBehaviour> behaviour;
        uint32_t owner = 0;   // the peer whose messages may write it; kSelf for our own
        double tokens = 0;    // rate limit bucket
        double tokenTime = 0; // (s)
        double nextState = 0; // (s) unscaled game time when our own object sends its next state
    };
    struct Peer {
        uint32_t id = 0;
        _ENetPeer* enet = nullptr;
        double strikes = 0;
        double strikeTime = 0; // (s)
        bool gone = false;
    };
    static constexpr uint32_t kSelf = 0xFFFFFFFFu;

    void LimitBuffers();
    Peer* FindPeer(uint32_t id);
    Refusal Refuse(Peer& peer, Refusal why);
    Refusal Apply(Peer& peer, const Frame& frame);
    Refusal ApplySpawn(const Frame& frame);
    bool TakeToken(Entry& e, double now);
    NetworkBehaviour* Adopt(uint32_t netId, uint32_t owner, bool local);
    void Forget(NetworkBehaviour& b);
    void PeerJoined(_ENetPeer* enet);
    void DropPeer(Peer& peer);
    void Send(_ENetPeer* to, const std::vector<uint8_t>& bytes, bool reliable);
    void SendAll(const std::vector<uint8_t>& bytes, bool reliable, uint32_t except = kSelf);
    void SendSpawn(_ENetPeer* to, uint32_t netId, NetworkBehaviour& b, bool yours);
    double Now() const;

    _ENetHost* host_ = nullptr;
    bool server_ = false;
    bool connected_ = false;
    uint32_t nextPeerId_ = 1;
    uint32_t nextNetId_ = 1;
    std::vector<Peer> peers_;
    std::map<uint32_t, Entry> objects_;
    Counters counters_;
    std::vector<uint8_t> scratch_, frame_;
};

} // namespace tw::net
