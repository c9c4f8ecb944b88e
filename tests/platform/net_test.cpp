// The network layer: packed integers, frames, refusals, and a host with clients over real
// ENet connections on the loopback address.
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <thread>

#include <enet/enet.h>
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/net/NetSession.h"
#include "tests/support/WireBytes.h"

using namespace tw;
using namespace tw::net;
using namespace wirebytes;

namespace {
// One synchronised float (bit 1, -10..10) with a change hook, and a state stream.
class Beacon : public NetworkBehaviour {
public:
    float level = 0; // synchronised
    float pos = 0;   // sent as state
    int hookCalls = 0;
    bool hookSetsAgain = false;

    // Bit 1 marks `level` in the dirty mask. The change test below pins what SetSyncVar does with
    // the hook: on the host it runs once for a new value, on a client not at all, and an equal
    // value neither runs it nor sets the bit.
    void Networklevel(float v) {
        SetSyncVar(level, v, 1u, [this](float x) { OnChangeLevel(x); });
    }
    // The hook stores the value itself, since OnDeserialize applies a received value by nothing
    // but this call. With `hookSetsAgain` the setter is called while `level` still holds the old
    // value, so the value still counts as changed and only SetSyncVar's own guard can keep the
    // hook from calling itself without end.
    void OnChangeLevel(float v) {
        ++hookCalls;
        if (hookSetsAgain) Networklevel(v);
        level = v;
    }
    // The initial form is the bare float. Later updates begin with the packed mask and carry the
    // float only when its bit is set, so a clean object writes the single byte 0 and returns
    // false.
    bool OnSerialize(WireWriter& w, bool initial) override {
        if (initial) {
            w.Float(level);
            return true;
        }
        uint32_t bits = syncVarDirtyBits() & 1u;
        w.Packed(bits);
        if (bits) w.Float(level);
        return bits != 0;
    }
    // Everything is read into locals and checked, the end of the body included, before anything is
    // applied, so a refused message leaves `level` as it was. The initial form has no mask, hence
    // `bits` starts at 1 to make the float be read.
    bool OnDeserialize(WireReader& r, bool initial) override {
        uint32_t bits = 1;
        if (!initial && !r.DirtyBits(bits, 1u)) return false;
        float v = level;
        if ((bits & 1u) && !r.Float(v)) return false;
        // NaN would pass both comparisons, so this check relies on Float having refused it
        // already. It also comes before the end check: a value of 11 with a byte too many is
        // reported as OutOfRange, not TrailingBytes.
        if (v < -10 || v > 10) return r.Fail(Refusal::OutOfRange);
        if (!r.End()) return false;
        if (bits & 1u) OnChangeLevel(v);
        return true;
    }
    float stateRate() const override { return 20; }
    void OnSerializeState(WireWriter& w) override { w.Float(pos); }
    // Unlike `level`, the state value has no range: any finite float that fills the body exactly
    // is taken. The mutation test can therefore ask no more of `pos` than that it is finite.
    bool OnDeserializeState(WireReader& r) override {
        float p = 0;
        if (!r.Float(p) || !r.End()) return false;
        pos = p;
        return true;
    }
};
} // namespace
TW_COMPONENT(Beacon, NetworkBehaviour)

namespace {
// The body is the mask byte 1 and the four bytes of the float. The value is not checked here, so
// tests can also build updates that Beacon must refuse, such as 11 or NaN.
Bytes LevelUpdate(uint32_t netId, float v) { return Message(Kind::Update, netId, Cat({{1}, F(v)})); }

// A client that speaks raw ENet, to send what a well-behaved session never would.
class RawClient {
public:
    // The version travels as the data word of ENet's connect request, so the host can judge it
    // before any message is sent. The constructor only starts the handshake; it completes while
    // Service and the host's Poll are called in turn.
    explicit RawClient(uint16_t port, uint32_t version = kProtocolVersion) {
        host_ = enet_host_create(nullptr, 1, 1, 0, 0);
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = port;
        peer_ = enet_host_connect(host_, &a, 1, version);
    }
    // Destroying the host also frees its peer, so `peer_` needs no release of its own. The other
    // end gets no disconnect notice from this.
    ~RawClient() { enet_host_destroy(host_); }
    // A timeout of 0 makes this take what is there and return, so it can share one thread with the
    // host. It has to run on every round of a pump: ENet does its handshake, acknowledgements and
    // resends inside this call.
    void Service() {
        ENetEvent ev;
        while (enet_host_service(host_, &ev, 0) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT) disconnected = true;
            // ENet hands a received packet over to the caller, who must free it; the contents
            // don't matter to these tests.
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        }
    }
    // ENet copies the bytes into the packet, so a temporary may be passed. The flush sends at once
    // instead of at the next Service. Reliable packets arrive in the order they were sent, which
    // the tests that send several in a row build on.
    void Send(const Bytes& b, enet_uint32 flags = ENET_PACKET_FLAG_RELIABLE) {
        enet_peer_send(peer_, 0, enet_packet_create(b.data(), b.size(), flags));
        enet_host_flush(host_);
    }
    // Service sets these and nothing clears them, so a pump still sees a connection or
    // disconnection that happened earlier.
    bool connected = false, disconnected = false;

private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
};

// All sessions of a test live in one process and share one engine, so the same network id stands
// for a separate object in each session, and `made` keeps them apart by session name.
class NetTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }

    // Each session makes its beacons here, named by session and id.
    NetSession::SpawnFn Spawner(const std::string& who) {
        // `who` is captured by value because the returned function outlives the call. `this` may
        // be captured since the sessions are locals of the test body and go before the fixture
        // does.
        return [this, who](uint32_t id, bool local) {
            GameObject* go = GameObject::Create(who + " " + std::to_string(id) + (local ? " mine" : ""));
            Beacon* b = go->AddComponent<Beacon>();
            made[who].push_back(b);
            return b;
        };
    }
    // The cast is unchecked: it holds because Spawner makes nothing but beacons. An id the session
    // doesn't have gives null, and tests look objects up anew after pumping, as a despawn may have
    // removed them.
    Beacon* Of(NetSession& s, uint32_t id) { return static_cast<Beacon*>(s.Find(id)); }

    // Polls, steps a frame and flushes every session until `done` or 3 s of wall time.
    bool PumpUntil(std::initializer_list<NetSession*> sessions, const std::function<bool()>& done,
                   const std::function<void()>& also = {}) {
        // The deadline is wall time because the packets cross real sockets, while each round steps
        // the engine by a fixed 1/60 s however long it took. Polling comes before the frame and
        // flushing after it, so what arrives is in place for the frame and what the frame changes
        // goes out in the same round.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < until) {
            for (NetSession* s : sessions) s->Poll();
            if (also) also();
            Engine::Get().Frame(1.0 / 60.0);
            for (NetSession* s : sessions) s->Flush();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // Port 0 lets the system pick a free port, so tests running side by side don't collide;
    // clients read the chosen one from port(). The spawn function is set first so that it is in
    // place when the host starts making objects.
    void StartHost(NetSession& host) {
        host.spawn = Spawner("host");
        std::string error;
        ASSERT_TRUE(host.Host(0, error, "127.0.0.1")) << error;
        ASSERT_NE(host.port(), 0);
    }
    // `objects` counts what the joining client itself must have made: its own object and those
    // already there, so 2 for the first client and 3 for the second. Clients that joined earlier
    // are not waited for, and sessions left out of the pump stand still meanwhile.
    void Join(NetSession& host, NetSession& client, const std::string& who, size_t objects) {
        client.spawn = Spawner(who);
        std::string error;
        ASSERT_TRUE(client.Connect("127.0.0.1", host.port(), error)) << error;
        ASSERT_TRUE(PumpUntil({&host, &client}, [&] { return made[who].size() == objects; }));
    }
    // A raw client joined to `host`; the host made object `expectId` for it.
    std::unique_ptr<RawClient> JoinRaw(NetSession& host, uint32_t expectId) {
        // Both conditions are needed: a connected client whose object the host has not made yet
        // would have its updates refused as UnknownObject. The check is an EXPECT because an
        // ASSERT can't be used in a function that returns a value.
        auto raw = std::make_unique<RawClient>(host.port());
        EXPECT_TRUE(PumpUntil({&host}, [&] { return raw->connected && host.Find(expectId); }, [&] { raw->Service(); }));
        return raw;
    }

    // Entries are added and never taken out, so an object that was made and removed again still
    // counts.
    std::map<std::string, std::vector<Beacon*>> made;
};

TEST(WireTest, PackedIntegersUseSevenBitsAByteAndAtMostFive) {
    // The values sit on both sides of each length limit. 300 shows the layout: its low seven bits
    // are 0x2C, written as 0xAC with the continuation bit, and 300 >> 7 = 2 follows. Four bytes
    // hold 28 bits, which leaves four for the fifth, hence the final 0x0F of the largest value.
    struct Case {
        uint32_t value;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {2, {0x02}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {300, {0xAC, 0x02}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x80, 0x80, 0x01}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Packed(c.value), c.bytes) << c.value;
        uint32_t back = 0;
        WireReader r(c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(r.Packed(back) && r.End()) << c.value;
        EXPECT_EQ(back, c.value);
    }
}

TEST(WireTest, MalformedPackedIntegersAndFloatsAreRefused) {
    // In a fifth byte only the low four bits are left, so 0x1F sets a bit past 32 and 0x8F asks
    // for a sixth byte. {0x81, 0x00} would decode to 1, but 1 has a one-byte form, and just the
    // shortest form is accepted.
    struct Case {
        const char* what;
        Bytes bytes;
        bool isFloat;
        Refusal expected;
    } cases[] = {
        {"six bytes", {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, false, Refusal::BadPacked},
        {"bits past 32", {0xFF, 0xFF, 0xFF, 0xFF, 0x1F}, false, Refusal::BadPacked},
        {"a fifth byte that continues", {0xFF, 0xFF, 0xFF, 0xFF, 0x8F}, false, Refusal::BadPacked},
        {"longer than needed", {0x81, 0x00}, false, Refusal::BadPacked},
        {"cut off", {0x80, 0x80}, false, Refusal::Truncated},
        {"nothing", {}, false, Refusal::Truncated},
        {"NaN", F(std::numeric_limits<float>::quiet_NaN()), true, Refusal::NonFinite},
        {"infinity", F(-std::numeric_limits<float>::infinity()), true, Refusal::NonFinite},
        {"three bytes of a float", {0, 0, 0x80}, true, Refusal::Truncated},
    };
    for (const Case& c : cases) {
        WireReader r(c.bytes.data(), c.bytes.size());
        // The 7s show that a failed read leaves its output alone, which lets a caller keep its old
        // value on refusal.
        uint32_t u = 7;
        float f = 7;
        EXPECT_FALSE(c.isFloat ? r.Float(f) : r.Packed(u)) << c.what;
        EXPECT_EQ(r.error(), c.expected) << c.what;
        EXPECT_EQ(u, 7u) << c.what;
        EXPECT_EQ(f, 7.f) << c.what;
    }
}

TEST(WireTest, FramesCarryVersionKindLengthAndIdAndRefuseAnythingElse) {
    // The length byte counts the id and the body, not the header: 300 packs into two bytes and the
    // body has two, hence 0x04.
    Bytes good = Message(Kind::Update, 300, {0x01, 0xAA});
    EXPECT_EQ(good, (Bytes{kProtocolVersion, 3, 0x04, 0xAC, 0x02, 0x01, 0xAA}));
    Frame f;
    ASSERT_EQ(DecodeFrame(good.data(), good.size(), f), Refusal::None);
    EXPECT_EQ(f.kind, Kind::Update);
    EXPECT_EQ(f.netId, 300u);
    EXPECT_EQ(Bytes(f.body, f.body + f.bodySize), (Bytes{0x01, 0xAA}));

    // The body alone has kMaxMessage bytes, so with the id in front the message is over the limit.
    Bytes big = Message(Kind::Update, 1, Bytes(kMaxMessage, 0));
    // Both keep the length 4 of the good frame, so the mismatch lies in the bytes that follow:
    // three for `cut`, five for `longer`.
    Bytes cut(good.begin(), good.end() - 1), longer = Cat({good, {0}});
    struct Case {
        const char* what;
        Bytes bytes;
        Refusal expected;
    } cases[] = {
        {"empty", {}, Refusal::Truncated},
        {"version only", {kProtocolVersion}, Refusal::Truncated},
        {"another version", {2, 3, 0x01, 0x01}, Refusal::BadVersion},
        {"unknown kind", {kProtocolVersion, 9, 0x01, 0x01}, Refusal::UnknownKind},
        {"kind zero", {kProtocolVersion, 0, 0x01, 0x01}, Refusal::UnknownKind},
        {"a byte short", cut, Refusal::Truncated},
        {"a byte over", longer, Refusal::TrailingBytes},
        {"past the largest message", big, Refusal::Overlong},
        {"length as six bytes", {kProtocolVersion, 3, 0x81, 0x80, 0x80, 0x80, 0x80, 0x00}, Refusal::BadPacked},
        {"no id", {kProtocolVersion, 3, 0x00}, Refusal::Truncated},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeFrame(c.bytes.data(), c.bytes.size(), f), c.expected) << c.what;
}

TEST_F(NetTest, EachPeerDrivesItsOwnObjectAndSeesTheOthers) {
    NetSession host, a, b;
    StartHost(host);
    Join(host, a, "a", 2);
    Join(host, b, "b", 3);
    // Joining b waited only for the host and b, so a may not have heard of object 3 yet.
    ASSERT_TRUE(PumpUntil({&host, &a, &b}, [&] { return made["a"].size() == 3; }));
    // Ids: the host's own 1, a's 2, b's 3; each peer is the local player of its own only.
    EXPECT_TRUE(Of(host, 1)->isLocalPlayer());
    EXPECT_TRUE(Of(a, 2)->isLocalPlayer());
    EXPECT_TRUE(Of(b, 3)->isLocalPlayer());
    // Together with the three checks above, a sum of 1 rules out that a peer also takes another's
    // object for its own.
    for (NetSession* s : {&host, &a, &b}) EXPECT_EQ(int(Of(*s, 1)->isLocalPlayer() + Of(*s, 2)->isLocalPlayer() + Of(*s, 3)->isLocalPlayer()), 1);

    Of(a, 2)->Networklevel(4.5f);
    Of(host, 1)->Networklevel(-2);
    Of(b, 3)->pos = 7;
    // a and b are connected to the host alone, so a's level reaching b, and b's position reaching
    // a, shows that the host passes on both updates and state.
    ASSERT_TRUE(PumpUntil({&host, &a, &b}, [&] {
        return Of(b, 2)->level == 4.5f && Of(host, 2)->level == 4.5f && Of(a, 1)->level == -2 &&
               Of(b, 1)->level == -2 && Of(a, 3)->pos == 7 && Of(host, 3)->pos == 7;
    }));
    // A client refuses writes to its own object, so this total would also rise if the host sent a
    // peer's change back to that peer.
    EXPECT_EQ(host.counters().refusedTotal() + a.counters().refusedTotal() + b.counters().refusedTotal(), 0u);

    // A leaving client's object leaves every peer.
    b.Close();
    ASSERT_TRUE(PumpUntil({&host, &a}, [&] { return !host.Find(3) && !a.Find(3); }));
}

TEST_F(NetTest, TheHostRunsTheChangeHookFirstAndAHookThatSetsItsVariableDoesNotRecurse) {
    NetSession host, client;
    StartHost(host);
    Join(host, client, "client", 2);
    // The pointers stay good through the loop because no session is pumped in it.
    struct Case {
        const char* who;
        Beacon* b;
        bool setsAgain;
        int hookCalls;
    } cases[] = {
        {"host", Of(host, 1), false, 1},
        {"host, hook sets again", Of(host, 1), true, 1},
        {"client", Of(client, 2), false, 0},
    };
    // It starts away from the initial level 0 and grows with each case, so the first set in a case
    // is a real change: the host's object gets 1 and then 2, the client's gets 3.
    float v = 1;
    for (const Case& c : cases) {
        c.b->hookCalls = 0;
        c.b->hookSetsAgain = c.setsAgain;
        c.b->ClearAllDirtyBits();
        c.b->Networklevel(v);
        EXPECT_EQ(c.b->hookCalls, c.hookCalls) << c.who;
        EXPECT_EQ(c.b->level, v) << c.who;
        EXPECT_EQ(c.b->syncVarDirtyBits(), 1u) << c.who;
        c.b->ClearAllDirtyBits();
        c.b->Networklevel(v); // unchanged: no hook, no bit
        EXPECT_EQ(c.b->hookCalls, c.hookCalls) << c.who;
        EXPECT_EQ(c.b->syncVarDirtyBits(), 0u) << c.who;
        v += 1;
    }
}

TEST_F(NetTest, TheHostRefusesAndCountsEveryMalformedOrForeignMessage) {
    NetSession host;
    StartHost(host);
    // The strike test below sees a peer cut off after ten refusals, and there are more cases than
    // that here, so the limit is lifted to keep the connection up to the end.
    host.limits.strikeLimit = 1e9;
    auto raw = JoinRaw(host, 2);
    Bytes overlong = Message(Kind::Update, 2, Bytes(kMaxMessage, 0));
    // Cases about the form of a message name object 2, the client's own, so that ownership can't
    // be the reason for the refusal. In "cut off" the length promises six bytes and two follow;
    // mask 3 sets bit 2, which Beacon doesn't have.
    struct Case {
        const char* what;
        Bytes bytes;
        Refusal expected;
    } cases[] = {
        {"another protocol version", {2, 3, 0x02, 0x02, 0x00}, Refusal::BadVersion},
        {"cut off", {kProtocolVersion, 3, 0x06, 0x02, 0x01}, Refusal::Truncated},
        {"past the largest message", overlong, Refusal::Overlong},
        {"id as six bytes", {kProtocolVersion, 3, 0x06, 0x80, 0x80, 0x80, 0x80, 0x80, 0x02}, Refusal::BadPacked},
        {"dirty bits past 32", Message(Kind::Update, 2, {0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), Refusal::BadPacked},
        {"unknown kind", {kProtocolVersion, 7, 0x01, 0x02}, Refusal::UnknownKind},
        {"dirty bits that name nothing", Message(Kind::Update, 2, Cat({{3}, F(1), F(1)})),
         Refusal::UnknownField},
        {"trailing bytes", Message(Kind::Update, 2, Cat({{1}, F(1), {0}})), Refusal::TrailingBytes},
        {"NaN", LevelUpdate(2, std::numeric_limits<float>::quiet_NaN()), Refusal::NonFinite},
        {"out of range", LevelUpdate(2, 11), Refusal::OutOfRange},
        {"no such object", LevelUpdate(99, 1), Refusal::UnknownObject},
        {"the host's object", LevelUpdate(1, 1), Refusal::NotOwner},
        {"a spawn from a client", Message(Kind::Spawn, 5, Cat({{0}, F(0)})), Refusal::NotOwner},
        {"a despawn from a client", Message(Kind::Despawn, 1, {}), Refusal::NotOwner},
    };
    for (const Case& c : cases) {
        // Several cases share a reason, NotOwner for one, so each waits for its counter to rise by
        // one rather than for a fixed value.
        uint64_t before = host.counters().refusedOf(c.expected);
        raw->Send(c.bytes);
        EXPECT_TRUE(PumpUntil({&host}, [&] { return host.counters().refusedOf(c.expected) == before + 1; },
                              [&] { raw->Service(); }))
            << c.what;
    }
    // One refusal per case in total: none was counted twice or under a second reason as well.
    EXPECT_EQ(host.counters().refusedTotal(), std::size(cases));
    EXPECT_EQ(Of(host, 2)->level, 0); // nothing refused was applied
    EXPECT_EQ(Of(host, 1)->level, 0);
    EXPECT_EQ(host.peerCount(), 1u);

    raw->Send(LevelUpdate(2, 3)); // its own object, well formed
    EXPECT_TRUE(PumpUntil({&host}, [&] { return Of(host, 2)->level == 3; }, [&] { raw->Service(); }));
}

TEST_F(NetTest, APeerOfAnotherProtocolVersionIsTurnedAwayAndAHugePacketNeverReachesTheDecoder) {
    NetSession host;
    StartHost(host);
    RawClient stranger(host.port(), kProtocolVersion + 1);
    EXPECT_TRUE(PumpUntil({&host}, [&] { return stranger.disconnected; }, [&] { stranger.Service(); }));
    EXPECT_EQ(host.peerCount(), 0u);
    // The client that joins next gets id 2, so the one turned away used up no id.
    EXPECT_EQ(host.Find(2), nullptr);

    // ENet drops the huge packet unread; the update sent after it arrives as usual.
    auto raw = JoinRaw(host, 2);
    // Sent unreliably, so that its loss can't hold up the reliable update behind it on the same
    // channel.
    raw->Send(Message(Kind::Update, 2, Bytes(8 * kMaxMessage, 0)), ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
    raw->Send(LevelUpdate(2, 2));
    EXPECT_TRUE(PumpUntil({&host}, [&] { return Of(host, 2)->level == 2; }, [&] { raw->Service(); }));
    EXPECT_EQ(host.counters().refusedTotal(), 0u);
}

TEST_F(NetTest, APeerThatKeepsSendingRefusedMessagesIsDisconnectedAndItsObjectRemoved) {
    NetSession host;
    StartHost(host);
    host.clock = [] { return 0.0; }; // no time for the strikes to leak away
    auto raw = JoinRaw(host, 2);
    // Two more than the ten the host puts up with, so the count of 10 below shows that it stopped
    // there and did not merely run out of messages.
    for (int i = 0; i < 12; ++i) raw->Send(LevelUpdate(1, 1)); // the host's object, not its own
    ASSERT_TRUE(PumpUntil({&host}, [&] { return raw->disconnected; }, [&] { raw->Service(); }));
    EXPECT_EQ(host.counters().disconnected, 1u);
    EXPECT_EQ(host.counters().refusedOf(Refusal::NotOwner), 10u); // the rest came after it was gone
    EXPECT_EQ(host.peerCount(), 0u);
    EXPECT_EQ(host.Find(2), nullptr);
    EXPECT_EQ(Of(host, 1)->level, 0);
}

TEST_F(NetTest, UpdatesBeyondTheRateLimitAreDropped) {
    NetSession host;
    StartHost(host);
    double now = 0;
    // The host reads the time from `now`, so however long the pumping takes, no allowance comes
    // back until the test moves it on.
    host.clock = [&] { return now; };
    auto raw = JoinRaw(host, 2);
    // 300 updates at one instant: the burst gets through, the rest are dropped; a second later
    // the object may send again.
    for (int i = 0; i < 300; ++i) raw->Send(LevelUpdate(2, float(i % 10)));
    // The sum reaches 300 once every update has been dealt with one way or the other; only then
    // are the two counts final.
    ASSERT_TRUE(PumpUntil({&host}, [&] { return host.counters().accepted + host.counters().dropped == 300; },
                          [&] { raw->Service(); }));
    EXPECT_EQ(host.counters().accepted, uint64_t(host.limits.updateBurst));
    EXPECT_EQ(host.counters().dropped, 300 - uint64_t(host.limits.updateBurst));
    EXPECT_EQ(host.counters().refusedTotal(), 0u);
    EXPECT_EQ(host.peerCount(), 1u); // a flood is dropped, not held against the peer
    now = 1;
    // None of the 300 updates carried -4, so seeing it means that this one got through.
    raw->Send(LevelUpdate(2, -4));
    EXPECT_TRUE(PumpUntil({&host}, [&] { return Of(host, 2)->level == -4; }, [&] { raw->Service(); }));
}

TEST_F(NetTest, AClientRefusesWritesToItsOwnObjectAndSpawnsItAlreadyHas) {
    NetSession host, client;
    StartHost(host);
    Join(host, client, "client", 2);
    // Only the host can send a client anything; here it is made to relay what it never would.
    uint32_t hostPeer = NetSession::kHostPeer;
    struct Case {
        const char* what;
        Bytes bytes;
        Refusal expected;
    } cases[] = {
        {"a write to the client's own object", LevelUpdate(2, 5), Refusal::NotOwner},
        {"a spawn of an id it has", Message(Kind::Spawn, 1, Cat({{0}, F(0)})), Refusal::Duplicate},
        {"a spawn with unknown flags", Message(Kind::Spawn, 8, Cat({{6}, F(0)})), Refusal::UnknownField},
        {"a spawn with a bad initial state", Message(Kind::Spawn, 8, Cat({{0}, F(20)})), Refusal::OutOfRange},
        {"a despawn of its own object", Message(Kind::Despawn, 2, {}), Refusal::NotOwner},
    };
    // Receive is called directly, so the answer comes back at once and no pumping is needed.
    for (const Case& c : cases) EXPECT_EQ(client.Receive(hostPeer, c.bytes.data(), c.bytes.size()), c.expected) << c.what;
    EXPECT_EQ(Of(client, 2)->level, 0);
    EXPECT_EQ(client.Find(8), nullptr);
    // Two come from the join and one from the spawn with the bad state, whose object must exist
    // before it can read that state. The duplicate id and the unknown flags are refused before the
    // spawn function is called.
    EXPECT_EQ(made["client"].size(), 3u); // the refused spawn's object was made and removed again
    EXPECT_FALSE(made["client"].back()->alive());
}

// Random mutations of well-formed messages, fed to each end's decoder as from its joined peer:
// a million to the host, and to a client (whose accepted spawns make objects) a fifth of that.
TEST_F(NetTest, TheDecoderSurvivesAMillionMutatedMessages) {
    NetSession host, client;
    StartHost(host);
    Join(host, client, "client", 2);
    // With no strikes to cut the peer off and practically no rate limit, the inputs are judged by
    // their content throughout the run.
    for (NetSession* s : {&host, &client}) {
        s->limits.strikeLimit = std::numeric_limits<double>::infinity();
        s->limits.updatesPerSecond = s->limits.updateBurst = 1e12;
    }
    // The same seeds serve both ends: an update of 2 is the peer's right at the host and refused
    // at the client, and for 1 it is the other way round. Spawns and despawns let the client's set
    // of objects change during the run.
    std::vector<Bytes> seeds = {LevelUpdate(2, 3), LevelUpdate(1, 3), Message(Kind::Update, 2, {0}),
                                Message(Kind::State, 2, F(1)), Message(Kind::State, 1, F(1)),
                                Message(Kind::Spawn, 3, Cat({{1}, F(0)})), Message(Kind::Despawn, 2, {}),
                                Message(Kind::Despawn, 1, {})};
    struct Case {
        NetSession& at;
        uint32_t from;
        int inputs;
        uint32_t own; // the object the mutations must never touch
    } cases[] = {{host, host.peerIds().at(0), 1000000, 1}, {client, NetSession::kHostPeer, 200000, 2}};
    // The seed is fixed and the standard defines this generator's sequence, so a failing run can
    // be repeated exactly.
    std::mt19937 rng(1234);
    Bytes m;
    for (const Case& c : cases) {
        for (int i = 0; i < c.inputs; ++i) {
            m = seeds[rng() % seeds.size()];
            // One to three edits, each overwriting, flipping a bit, inserting or erasing. Some
            // inputs stay well formed, for instance when just a bit of the float changes, so the
            // accepting path is exercised too.
            for (int edits = 1 + rng() % 3; edits > 0; --edits) {
                // Drawn anew for each edit, as an insertion or erasure changes the length.
                size_t at = m.empty() ? 0 : rng() % m.size();
                switch (rng() % 4) {
                case 0: if (!m.empty()) m[at] = uint8_t(rng()); break;
                case 1: if (!m.empty()) m[at] ^= uint8_t(1u << (rng() % 8)); break;
                case 2: m.insert(m.begin() + at, uint8_t(rng())); break;
                case 3: if (!m.empty()) m.erase(m.begin() + at); break;
                }
            }
            // The answer is ignored, since either outcome is fine for a random input; what counts
            // is the state checked after the loop.
            c.at.Receive(c.from, m.data(), m.size());
        }
        // Looked up only now: the seeds include a despawn of this object, which must have been
        // refused. The seeds write 3 as level and 1 as position, so an accepted write would show
        // against the zeros.
        Beacon* own = Of(c.at, c.own);
        ASSERT_TRUE(own);
        EXPECT_EQ(own->level, 0);
        EXPECT_EQ(own->pos, 0);
        // Mutated spawns can make objects under other ids, so a range of ids is checked and those
        // not present are skipped.
        for (uint32_t id = 1; id < 64; ++id) {
            if (Beacon* b = Of(c.at, id)) {
                EXPECT_TRUE(std::isfinite(b->level) && std::abs(b->level) <= 10 && std::isfinite(b->pos));
            }
        }
        // Both counters must have moved, or the run would have tested only one of the decoder's
        // two outcomes.
        EXPECT_GT(c.at.counters().refusedTotal(), 0u);
        EXPECT_GT(c.at.counters().accepted, 0u);
    }
}

} // namespace
