/*
 * Runs a session in which the host owns the list of objects and each peer writes only to its own.
 * Poll takes ENet events and passes messages through Receive, which decodes them, and Apply, which
 * checks ownership and rate before the behaviour reads the body; the host then relays it to the
 * other peers. Refused messages add strikes that can end a connection. Flush sends the changes and
 * periodic states of this peer's own objects. The spawn function must be set before Host or before
 * a client polls, since every shared object is made through it.
 */
#include "platform/net/NetSession.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <enet/enet.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"

namespace tw::net {

namespace {
constexpr enet_uint8 kChannel = 0; // one channel: ENet then never delivers a state before its spawn
constexpr uint8_t kSpawnYours = 1; // spawn flag: the object is the receiver's own

// The static is initialised once per process, so later sessions reuse the first result, including
// a failure. ENet is shut down at exit and not in Close, because other sessions may still use it.
bool StartEnet() {
    static bool ok = [] {
        if (enet_initialize() != 0) return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    return ok;
}

// The id is stored in the pointer value itself, so there is nothing to allocate or free, and data
// must never be dereferenced.
uint32_t PeerIdOf(const ENetPeer* peer) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(peer->data));
}
} // namespace

uint64_t NetSession::Counters::refusedTotal() const {
    uint64_t total = 0;
    for (uint64_t n : refused) total += n;
    return total;
}

NetSession::NetSession() {
    auto start = std::chrono::steady_clock::now();
    // start is captured by value, so the clock counts seconds from this session's construction and
    // does not depend on the constructor's locals.
    clock = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
}

NetSession::~NetSession() { Close(); }

double NetSession::Now() const { return clock(); }

bool NetSession::Host(uint16_t port, std::string& error, const std::string& bindAddress) {
    // Ends any earlier session first, so a failed call leaves the session closed and not half in
    // the old one.
    Close();
    if (!StartEnet()) {
        error = "cannot start ENet";
        return false;
    }
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (!bindAddress.empty() && enet_address_set_host_ip(&address, bindAddress.c_str()) != 0) {
        error = "not an IP address: " + bindAddress;
        return false;
    }
    // One channel, matching kChannel; the two zeros leave bandwidth unlimited in both directions.
    host_ = enet_host_create(&address, limits.maxPeers, 1, 0, 0);
    if (!host_) {
        error = "cannot listen on UDP port " + std::to_string(port) + " (in use?)";
        return false;
    }
    LimitBuffers();
    // Set before Adopt, whose OnStartLocalPlayer callback may already ask whether this is the
    // server.
    server_ = true;
    if (!Adopt(nextNetId_++, kSelf, true)) {
        error = "the scene has no player object to share";
        Close();
        return false;
    }
    return true;
}

bool NetSession::Connect(const std::string& hostName, uint16_t port, std::string& error) {
    Close();
    if (!StartEnet()) {
        error = "cannot start ENet";
        return false;
    }
    // No address means that nothing listens; the single peer slot is for the host.
    host_ = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!host_) {
        error = "cannot open a UDP socket";
        return false;
    }
    LimitBuffers();
    ENetAddress address{};
    if (enet_address_set_host(&address, hostName.c_str()) != 0) {
        error = "cannot resolve host " + hostName;
        Close();
        return false;
    }
    address.port = port;
    // The version travels as connect data and reaches the host as eventData, where PeerJoined
    // compares it.
    ENetPeer* peer = enet_host_connect(host_, &address, 1, kProtocolVersion);
    if (!peer) {
        error = "cannot start a connection to " + hostName;
        Close();
        return false;
    }
    // Tagged before any event can arrive, so PeerIdOf names the host from the first message on.
    // The peer is listed already, but connected_ stays false until Poll sees the connect event.
    peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(kHostPeer));
    peers_.push_back(Peer{kHostPeer, peer, 0, Now(), false});
    return true;
}

void NetSession::LimitBuffers() {
    // ENet would reassemble packets of up to 32 MB: a little over our largest message still
    // reaches the decoder (to be counted), anything bigger is dropped by ENet unread.
    host_->maximumPacketSize = 4 * kMaxMessage;
    host_->maximumWaitingData = 256 * kMaxMessage;
}

bool NetSession::WaitConnected(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Uses the steady clock and not the session's clock, so a replaced clock cannot make this wait
    // forever. On a host connected() is true at once, so the loop does not run.
    while (host_ && !connected() && std::chrono::steady_clock::now() < until) {
        Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return connected();
}

// Can be called repeatedly. The objects stay in the scene and are only detached. Counters and the
// next ids are not reset, so a reopened session goes on numbering where it stopped.
void NetSession::Close() {
    for (auto& [id, e] : objects_) {
        // Without this, OnDestroy would later call Forget on a session that no longer knows the
        // object.
        if (NetworkBehaviour* b = e.behaviour.get()) b->session_ = nullptr;
    }
    objects_.clear();
    if (host_) {
        for (Peer& p : peers_) {
            // The immediate form sends its notice right away; a queued one would be lost when the
            // host is destroyed below.
            if (p.enet && !p.gone) enet_peer_disconnect_now(p.enet, 0);
        }
        enet_host_destroy(host_);
        host_ = nullptr;
    }
    peers_.clear();
    server_ = connected_ = false;
}

uint16_t NetSession::port() const { return host_ ? host_->address.port : 0; }

uint64_t NetSession::wireBytesSent() const { return host_ ? host_->totalSentData : 0; }

size_t NetSession::peerCount() const {
    // Peers that left stay in the list marked gone, so its size is not the count.
    return std::count_if(peers_.begin(), peers_.end(), [](const Peer& p) { return !p.gone; });
}

std::vector<uint32_t> NetSession::peerIds() const {
    std::vector<uint32_t> ids;
    for (const Peer& p : peers_) {
        if (!p.gone) ids.push_back(p.id);
    }
    return ids;
}

NetworkBehaviour* NetSession::Find(uint32_t netId) const {
    auto it = objects_.find(netId);
    return it == objects_.end() ? nullptr : it->second.behaviour.get();
}

// Also finds peers marked gone, so callers must check that. The pointer holds only until peers_
// grows or is cleared.
NetSession::Peer* NetSession::FindPeer(uint32_t id) {
    for (Peer& p : peers_) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

// Makes an object and enters it under netId. An existing entry would be overwritten, so callers
// bring a fresh id: the host counts up, and a client refuses duplicates first.
NetworkBehaviour* NetSession::Adopt(uint32_t netId, uint32_t owner, bool local) {
    NetworkBehaviour* b = spawn ? spawn(netId, local) : nullptr;
    if (!b) return nullptr;
    b->session_ = this;
    b->netId_ = netId;
    b->localPlayer_ = local;
    // A spawn carries the full state, so changes made while creating the object need no separate
    // update.
    b->ClearAllDirtyBits();
    Entry e;
    e.behaviour = b;
    e.owner = owner;
    e.tokens = limits.updateBurst;
    e.tokenTime = Now();
    e.nextState = Time::unscaledTimeAsDouble();
    objects_[netId] = e;
    // Called last, so the callback finds the object registered and its session set.
    if (local) b->OnStartLocalPlayer();
    return b;
}

void NetSession::Forget(NetworkBehaviour& b) {
    auto it = objects_.find(b.netId_);
    // Removes the entry only if it holds this very object, not another one under the same id.
    if (it == objects_.end() || it->second.behaviour.rawPointer() != &b) return;
    if (server_) {
        frame_.clear();
        EncodeFrame(frame_, Kind::Despawn, b.netId_, nullptr, 0);
        SendAll(frame_, true);
    }
    objects_.erase(it);
    // Once cleared, a following Destroy does not lead back here through OnDestroy.
    b.session_ = nullptr;
}

void NetSession::Poll() {
    if (!host_) return;
    ENetEvent ev;
    // Timeout 0 takes only what is waiting. host_ is tested again each round because a handler may
    // have closed the session.
    while (host_ && enet_host_service(host_, &ev, 0) > 0) {
        switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (server_) {
                PeerJoined(ev.peer);
            } else {
                connected_ = true;
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            Receive(PeerIdOf(ev.peer), ev.packet->data, ev.packet->dataLength);
            enet_packet_destroy(ev.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            // A peer refused in PeerJoined has no entry, and one dropped for strikes is already
            // gone, so a late event changes nothing.
            if (Peer* p = FindPeer(PeerIdOf(ev.peer)); p && p->enet == ev.peer) DropPeer(*p);
            break;
        case ENET_EVENT_TYPE_NONE: break;
        }
    }
}

void NetSession::PeerJoined(ENetPeer* enet) {
    if (enet->eventData != kProtocolVersion) {
        Log::Warning("net: a peer speaks protocol " + std::to_string(enet->eventData) + ", not " +
                     std::to_string(kProtocolVersion) + "; refused");
        enet_peer_disconnect_now(enet, 0);
        return;
    }
    uint32_t id = nextPeerId_++;
    enet->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
    peers_.push_back(Peer{id, enet, 0, Now(), false});
    uint32_t netId = nextNetId_++;
    // Adopted before the loop, so the newcomer receives its own object, flagged as its own, along
    // with all existing ones.
    NetworkBehaviour* mine = Adopt(netId, id, false);
    for (auto& [otherId, e] : objects_) {
        if (NetworkBehaviour* b = e.behaviour.get()) SendSpawn(enet, otherId, *b, otherId == netId);
    }
    if (mine) {
        // The others learn of the new object without the flag, as it is not theirs.
        for (Peer& p : peers_) {
            if (p.id != id && !p.gone && p.enet) SendSpawn(p.enet, netId, *mine, false);
        }
    }
    Log::Info("net: peer " + std::to_string(id) + " joined");
}

void NetSession::DropPeer(Peer& peer) {
    if (peer.gone) return;
    // Marked and not erased, since callers still hold references into peers_. It also keeps the
    // despawns below from being sent to this peer.
    peer.gone = true;
    if (!server_) {
        connected_ = false;
        Log::Warning("net: the host is gone");
        return;
    }
    // Collected first because Forget erases from objects_, which would invalidate the loop's
    // iterator.
    std::vector<NetworkBehaviour*> theirs;
    for (auto& [id, e] : objects_) {
        if (e.owner == peer.id && e.behaviour) theirs.push_back(e.behaviour.get());
    }
    for (NetworkBehaviour* b : theirs) {
        Forget(*b);
        Destroy(b->gameObject());
    }
    Log::Info("net: peer " + std::to_string(peer.id) + " left");
}

Refusal NetSession::Receive(uint32_t from, const uint8_t* data, size_t size) {
    Peer* peer = FindPeer(from);
    // Nothing is counted here, as there is no live peer to charge.
    if (!peer || peer->gone) return Refusal::NotOwner;
    Frame frame;
    Refusal why = DecodeFrame(data, size, frame);
    if (why == Refusal::None) why = Apply(*peer, frame);
    if (why != Refusal::None) return Refuse(*peer, why);
    return Refusal::None;
}

Refusal NetSession::Refuse(Peer& peer, Refusal why) {
    counters_.refused[static_cast<size_t>(why)]++;
    double now = Now();
    // Strikes drain with time. With the default leak of 2 per second, 9 strikes and a 2 second
    // pause give 9 - 4 + 1 = 6; the floor at 0 keeps good behaviour from building credit.
    peer.strikes = std::max(0.0, peer.strikes - limits.strikeLeak * (now - peer.strikeTime)) + 1;
    peer.strikeTime = now;
    if (peer.strikes >= limits.strikeLimit) {
        Log::Warning(std::string("net: peer ") + std::to_string(peer.id) + " keeps sending refused messages (last: " +
                     RefusalName(why) + "); disconnected");
        counters_.disconnected++;
        // Queues the notice, while DropPeer marks the peer gone at once, so Receive ignores
        // whatever it still sends.
        if (peer.enet) enet_peer_disconnect(peer.enet, 0);
        DropPeer(peer);
    }
    return why;
}

bool NetSession::TakeToken(Entry& e, double now) {
    // Refills for the elapsed time up to the burst. At 120 per second, 0.5 tokens after 0.1 s
    // become 12.5, and 11.5 remain after this message.
    e.tokens = std::min(limits.updateBurst, e.tokens + (now - e.tokenTime) * limits.updatesPerSecond);
    e.tokenTime = now;
    if (e.tokens < 1) return false;
    e.tokens -= 1;
    return true;
}

Refusal NetSession::ApplySpawn(const Frame& frame) {
    WireReader r(frame.body, frame.bodySize);
    uint8_t flags = 0;
    if (!r.U8(flags)) return r.error();
    // Bits other than the known one are refused: 3 leaves 2 after the mask.
    if (flags & ~kSpawnYours) return Refusal::UnknownField;
    if (frame.netId == 0) return Refusal::UnknownObject;
    if (objects_.count(frame.netId)) return Refusal::Duplicate;
    bool yours = flags & kSpawnYours;
    // Objects of other clients also get the host as owner, because their messages arrive relayed
    // by it.
    NetworkBehaviour* b = Adopt(frame.netId, yours ? kSelf : kHostPeer, yours);
    if (!b) return Refusal::UnknownObject;
    // The whole body must be consumed. On failure the object is taken out again, detached before
    // it is destroyed.
    if (!b->OnDeserialize(r, true) || !r.End()) {
        Forget(*b);
        Destroy(b->gameObject());
        return r.ok() ? Refusal::UnknownField : r.error();
    }
    return Refusal::None;
}

Refusal NetSession::Apply(Peer& peer, const Frame& frame) {
    // Only the host makes and removes objects; a client never sends either.
    if (frame.kind == Kind::Spawn || frame.kind == Kind::Despawn) {
        if (server_ || peer.id != kHostPeer) return Refusal::NotOwner;
        if (frame.kind == Kind::Spawn) {
            Refusal why = ApplySpawn(frame);
            if (why == Refusal::None) counters_.accepted++;
            return why;
        }
        if (frame.bodySize != 0) return Refusal::TrailingBytes;
        auto it = objects_.find(frame.netId);
        if (it == objects_.end()) return Refusal::UnknownObject;
        // The host cannot remove this peer's own player with a despawn.
        if (it->second.owner == kSelf) return Refusal::NotOwner;
        NetworkBehaviour* b = it->second.behaviour.get();
        objects_.erase(it);
        if (b) {
            b->session_ = nullptr;
            Destroy(b->gameObject());
        }
        counters_.accepted++;
        return Refusal::None;
    }

    auto it = objects_.find(frame.netId);
    if (it == objects_.end() || !it->second.behaviour) return Refusal::UnknownObject;
    Entry& e = it->second;
    // On the host each client may write only its own object; on a client the host may write all
    // but the client's own.
    if (e.owner != peer.id) return Refusal::NotOwner;
    // Comes after the owner check, so a stranger cannot use up the owner's tokens. Going over the
    // rate drops the message without a strike.
    if (!TakeToken(e, Now())) {
        counters_.dropped++;
        return Refusal::None;
    }
    WireReader r(frame.body, frame.bodySize);
    NetworkBehaviour& b = *e.behaviour;
    bool ok = frame.kind == Kind::Update ? b.OnDeserialize(r, false) : b.OnDeserializeState(r);
    if (!ok || !r.End()) return r.ok() ? Refusal::UnknownField : r.error();
    counters_.accepted++;
    if (server_) {
        frame_.clear();
        EncodeFrame(frame_, frame.kind, frame.netId, frame.body, frame.bodySize);
        // Goes to everyone but the sender. Updates are sent reliably; states are not.
        SendAll(frame_, frame.kind == Kind::Update, peer.id);
    }
    return Refusal::None;
}

void NetSession::Send(ENetPeer* to, const std::vector<uint8_t>& bytes, bool reliable) {
    // ENet copies the bytes, so the shared buffer can be refilled at once.
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (enet_peer_send(to, kChannel, packet) != 0) {
        // ENet takes over the packet only when the send succeeds; otherwise it must be freed here.
        enet_packet_destroy(packet);
        return;
    }
    counters_.sentMessages++;
    counters_.sentBytes += bytes.size();
}

void NetSession::SendAll(const std::vector<uint8_t>& bytes, bool reliable, uint32_t except) {
    for (Peer& p : peers_) {
        if (p.enet && !p.gone && p.id != except) Send(p.enet, bytes, reliable);
    }
}

// Overwrites scratch_ and frame_, so neither may hold unsent data when this is called.
void NetSession::SendSpawn(ENetPeer* to, uint32_t netId, NetworkBehaviour& b, bool yours) {
    scratch_.clear();
    WireWriter w(scratch_);
    w.U8(yours ? kSpawnYours : 0);
    b.OnSerialize(w, true);
    frame_.clear();
    EncodeFrame(frame_, Kind::Spawn, netId, scratch_.data(), scratch_.size());
    Send(to, frame_, true);
}

void NetSession::Flush() {
    if (!host_ || !connected()) return;
    // States follow the game's own clock, so a run faster than real time still sends them
    // as often per simulated second.
    double now = Time::unscaledTimeAsDouble();
    for (auto& [netId, e] : objects_) {
        NetworkBehaviour* b = e.behaviour.get();
        // Objects of other peers are relayed in Apply and not sent from here.
        if (!b || e.owner != kSelf) continue;
        if (b->syncVarDirtyBits()) {
            scratch_.clear();
            WireWriter w(scratch_);
            if (b->OnSerialize(w, false)) {
                frame_.clear();
                EncodeFrame(frame_, Kind::Update, netId, scratch_.data(), scratch_.size());
                SendAll(frame_, true);
            }
            // Cleared even if nothing was written, so the same bits are not tried again every
            // frame.
            b->ClearAllDirtyBits();
        }
        float rate = b->stateRate();
        if (rate > 0 && now >= e.nextState) {
            // A late frame does not bunch states up: the next one is a whole period away.
            e.nextState += 1.0 / rate;
            // At 10 per second with a state due at 5.0, now = 5.03 sets the next to 5.1, while now
            // = 5.35 sets it to 5.45.
            if (e.nextState <= now) e.nextState = now + 1.0 / rate;
            scratch_.clear();
            WireWriter w(scratch_);
            b->OnSerializeState(w);
            frame_.clear();
            EncodeFrame(frame_, Kind::State, netId, scratch_.data(), scratch_.size());
            SendAll(frame_, false);
        }
    }
    // Sends what is queued now, not at the next Poll.
    enet_host_flush(host_);
}

} // namespace tw::net
