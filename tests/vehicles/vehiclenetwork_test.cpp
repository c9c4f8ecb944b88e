// The networked kit car: its wire format byte for byte, what it refuses or clamps, its pedals,
// and two peers over a real ENet connection on the loopback address driving each other's copies.
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "platform/drive/VehicleController.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/net/NetSession.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/KitCar.h"
#include "tests/support/WireBytes.h"
#include "vehicles/vehiclenetwork.h"

using namespace tw;
using namespace tw::net;
using namespace wirebytes;

namespace {
// Hand-built byte tables go through a WireReader in the single-object tests, which check both the
// resulting fields and the reader's reason for refusing. The session tests instead install spawn
// callbacks, connect two NetSession objects and repeat poll, frame, flush. Both sessions share one
// engine, one physics world and one set of input axes, so a car and its copy are told apart by
// which session is asked for the id. Resetting the engine has to come before any object is
// created.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Recurses so that the whole hierarchy ends up on one layer; a child left behind would not be
// covered by the layer pair that the session fixture tells physics to ignore.
void SetLayer(GameObject& go, int layer) {
    go.setLayer(layer);
    for (Transform* child : go.transform().children()) SetLayer(*child->gameObject(), layer);
}

// The test hatchback with its networked input beside the controller.
vehiclenetwork* KitCar(const std::string& name, const Vector3& position, int layer) {
    VehicleController* car = kitcar::Car(position);
    car->gameObject()->name = name;
    SetLayer(*car->gameObject(), layer);
    return car->gameObject()->AddComponent<vehiclenetwork>();
}

class VehicleNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Input::Reset();
    }
    // No controller or rigidbody is added: the setters and the serialisation are tested on the
    // input fields alone.
    static vehiclenetwork* Lone() { return GameObject::Create("car")->AddComponent<vehiclenetwork>(); }
    // Passes false for the initial flag, so the result starts with the dirty bits instead of being
    // the bare pair of floats.
    static Bytes Update(vehiclenetwork& v) {
        Bytes out;
        WireWriter w(out);
        v.OnSerialize(w, false);
        return out;
    }
};

TEST_F(VehicleNetworkTest, TheWireFormatIsTwoFloatsOrTheDirtyBitsAndTheChangedFloats) {
    vehiclenetwork* v = Lone();
    // Assigned straight to the fields, past the setters, so that the loop below alone decides
    // which dirty bits are set.
    v->steerInput = 0.5f;
    v->throttleInput = -1;
    Bytes initial;
    WireWriter w(initial);
    EXPECT_TRUE(v->OnSerialize(w, true));
    // The initial state has no leading mask. Floats are little-endian: 0.5 is 0x3F000000 and goes
    // out as 00 00 00 3F, -1 is 0xBF800000 and goes out as 00 00 80 BF.
    EXPECT_EQ(initial, (Bytes{0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0xBF}));

    struct Case {
        const char* what;
        uint32_t dirty;
        Bytes bytes;
        bool changed;
    } cases[] = {
        {"steer only", vehiclenetwork::SteerBit, {0x01, 0x00, 0x00, 0x00, 0x3F}, true},
        {"throttle only", vehiclenetwork::ThrottleBit, {0x02, 0x00, 0x00, 0x80, 0xBF}, true},
        {"both", 3, {0x03, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0xBF}, true},
        {"neither", 0, {0x00}, false},
    };
    for (const Case& c : cases) {
        // Keeps the previous case's bits out of this one, since the same object serves every case.
        v->ClearAllDirtyBits();
        v->SetDirtyBit(c.dirty);
        Bytes out;
        WireWriter uw(out);
        // With no bits set the call returns false but still writes the single zero mask byte,
        // which the copy below must accept as a valid update.
        EXPECT_EQ(v->OnSerialize(uw, false), c.changed) << c.what;
        EXPECT_EQ(out, c.bytes) << c.what;

        vehiclenetwork* copy = Lone();
        WireReader r(out.data(), out.size());
        EXPECT_TRUE(copy->OnDeserialize(r, false)) << c.what;
        // The fresh copy starts at zero, so a field whose bit was not sent has to stay zero.
        EXPECT_EQ(copy->steerInput, c.dirty & 1 ? 0.5f : 0) << c.what;
        EXPECT_EQ(copy->throttleInput, c.dirty & 2 ? -1 : 0) << c.what;
    }
}

TEST_F(VehicleNetworkTest, TheSettersMarkOnlyWhatChanged) {
    vehiclenetwork* v = Lone();
    v->NetworkthrottleInput(1);
    EXPECT_EQ(Update(*v), Cat({{0x02}, F(1)}));
    v->ClearAllDirtyBits();
    // Neither call changes a value: throttle is already 1 and steer is still at its default of 0.
    // The update therefore shrinks to an empty mask.
    v->NetworkthrottleInput(1);
    v->NetworksteerInput(0);
    EXPECT_EQ(Update(*v), Bytes{0x00});
}

// A refused message must change nothing, even when part of it is good: mask 3 with steer 0.1 and a
// NaN throttle leaves steer at 0.25. Finite values are clamped to -1..1 however large they are, so
// 1e30 becomes 1 while an infinity is refused.
TEST_F(VehicleNetworkTest, ReceivedInputsAreRefusedWhenNotNumbersAndClampedWhenTooLarge) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool initial;
        Refusal refusal; // None: applied
        float steer, throttle;
    } cases[] = {
        {"steer NaN", Cat({{1}, F(NaN)}), false, Refusal::NonFinite, 0.25f, 0.75f},
        {"throttle infinite", Cat({{2}, F(-Inf)}), false, Refusal::NonFinite, 0.25f, 0.75f},
        {"good steer, NaN throttle", Cat({{3}, F(0.1f), F(NaN)}), false, Refusal::NonFinite, 0.25f, 0.75f},
        {"initial NaN", Cat({F(0), F(NaN)}), true, Refusal::NonFinite, 0.25f, 0.75f},
        {"bit 4", Cat({{4}, F(0)}), false, Refusal::UnknownField, 0.25f, 0.75f},
        {"bits 1 and 8", Cat({{9}, F(0)}), false, Refusal::UnknownField, 0.25f, 0.75f},
        {"a float short", Cat({{3}, F(0.1f)}), false, Refusal::Truncated, 0.25f, 0.75f},
        {"initial, one float", F(0.1f), true, Refusal::Truncated, 0.25f, 0.75f},
        {"a byte over", Cat({{1}, F(0.1f), {0}}), false, Refusal::TrailingBytes, 0.25f, 0.75f},
        {"initial, a byte over", Cat({F(0), F(0), {0}}), true, Refusal::TrailingBytes, 0.25f, 0.75f},
        {"dirty bits as six bytes", {0x81, 0x80, 0x80, 0x80, 0x80, 0x00}, false, Refusal::BadPacked, 0.25f, 0.75f},
        {"steer past full lock", Cat({{1}, F(3)}), false, Refusal::None, 1, 0.75f},
        {"throttle past full reverse", Cat({{2}, F(-7)}), false, Refusal::None, 0.25f, -1},
        {"initial, both too large", Cat({F(-2), F(1e30f)}), true, Refusal::None, -1, 1},
        {"in range", Cat({{3}, F(-0.5f), F(0.5f)}), false, Refusal::None, -0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        vehiclenetwork* v = Lone();
        // Start values that no case sends, so a field that was wrongly written shows up, and so
        // does one that was wrongly reset to zero.
        v->steerInput = 0.25f;
        v->throttleInput = 0.75f;
        WireReader r(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(v->OnDeserialize(r, c.initial), c.refusal == Refusal::None) << c.what;
        EXPECT_EQ(r.error(), c.refusal) << c.what;
        EXPECT_EQ(v->steerInput, c.steer) << c.what;
        EXPECT_EQ(v->throttleInput, c.throttle) << c.what;
    }
}

TEST_F(VehicleNetworkTest, APoseIsAVersionByteAndThirteenFloatsAndIsRefusedWhenOutOfBounds) {
    vehiclewire::Pose p{{1, 2, 3}, Quaternion::Euler(0, 90, 0), {4, 5, 6}, {0, 1, 0}};
    Bytes good;
    WireWriter w(good);
    vehiclewire::WritePose(w, p);
    // The expected bytes use the quaternion's own components, because Euler's result is rounded
    // and the comparison is exact to the bit.
    Quaternion q = p.rotation;
    EXPECT_EQ(good, Cat({{1}, F(1), F(2), F(3), F(q.x), F(q.y), F(q.z), F(q.w), F(4), F(5), F(6), F(0), F(1), F(0)}));
    EXPECT_EQ(good.size(), 53u);

    // Overwrites bytes in a copy of the good pose without changing its length, so a case fails for
    // its value and not for its size. The patch must fit inside the 53 bytes.
    auto with = [&](size_t at, const Bytes& b) {
        Bytes m = good;
        std::copy(b.begin(), b.end(), m.begin() + at);
        return m;
    };
    // Byte offsets after the version: three position floats end at 13, four rotation floats at 29,
    // three velocity floats at 41, and three spin floats at 53. Adding 4 picks a vector's y and
    // adding 8 its z. In the overflow case each component is finite, but 3e38 squared exceeds a
    // float, so the expected reason is the range and not a non-finite number.
    const size_t pos = 1, rot = 13, vel = 29, spin = 41;
    struct Case {
        const char* what;
        Bytes bytes;
        Refusal refusal;
    } cases[] = {
        {"as sent", good, Refusal::None},
        {"another version", with(0, {2}), Refusal::BadVersion},
        {"position NaN", with(pos + 4, F(NaN)), Refusal::NonFinite},
        {"position 200 km away", with(pos, F(2e5f)), Refusal::OutOfRange},
        {"rotation of zero length", with(rot, Cat({F(0), F(0), F(0), F(0)})), Refusal::OutOfRange},
        {"rotation twice a unit", with(rot, Cat({F(0), F(0), F(0), F(2)})), Refusal::OutOfRange},
        {"rotation overflowing", with(rot, Cat({F(3e38f), F(3e38f), F(0), F(0)})), Refusal::OutOfRange},
        {"velocity past 500 m/s", with(vel + 8, F(-600)), Refusal::OutOfRange},
        {"spin infinite", with(spin, F(Inf)), Refusal::NonFinite},
        {"spin past 200 rad/s", with(spin, F(250)), Refusal::OutOfRange},
        {"cut off", Bytes(good.begin(), good.end() - 1), Refusal::Truncated},
        {"a byte over", Cat({good, {0}}), Refusal::TrailingBytes},
    };
    for (const Case& c : cases) {
        vehiclewire::Pose out;
        WireReader r(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(vehiclewire::ReadPose(r, out), c.refusal == Refusal::None) << c.what;
        EXPECT_EQ(r.error(), c.refusal) << c.what;
    }
}

// In continuous mode the direction of travel decides what a pedal means: at -2 m/s the forward
// pedal gives brake 1 and throttle 0, while at -0.05 m/s the car counts as standing and the same
// pedal drives. A throttle of 0.05 is too small to have an effect. Separate pedals pass straight
// through until control is held; then the second pedal becomes reverse throttle, 0.6 giving -0.6,
// and the first is ignored.
TEST_F(VehicleNetworkTest, PedalsBrakeThenReverseAndBrakeARollingCar) {
    struct Case {
        const char* what;
        float a, b, speed;
        bool continuous, control;
        float throttle, brake;
    } cases[] = {
        {"standing, pedal back: reverse", 0, 1, 0, true, false, -1, 0},
        {"rolling back at 2 m/s, pedal on: brake", 1, 0, -2, true, false, 0, 1},
        {"rolling back at 0.05 m/s, pedal on: drive", 1, 0, -0.05f, true, false, 1, 0},
        {"forward at 5 m/s, pedal back: brake", 0, 1, 5, true, false, 0, 1},
        {"forward, both pedals", 0.5f, 0.3f, 5, true, false, 0.5f, 0.3f},
        {"standing, a touch of throttle", 0.05f, 0, 0, true, false, 0, 0},
        {"separate pedals", 0.4f, 0.6f, 0, false, false, 0.4f, 0.6f},
        {"separate pedals, control held: reverse", 0.4f, 0.6f, 0, false, true, -0.6f, 0},
    };
    for (const Case& c : cases) {
        vehiclenetwork::Pedals p = vehiclenetwork::Pedal(c.a, c.b, c.speed, c.continuous, c.control);
        EXPECT_FLOAT_EQ(p.throttle, c.throttle) << c.what;
        EXPECT_FLOAT_EQ(p.brake, c.brake) << c.what;
    }
}

// Host and client in one process, on one physics world: each session's cars on a layer of
// their own, so a car and its copy (which aim for the same place) never touch.
class VehicleSessionTest : public VehicleNetworkTest {
protected:
    static constexpr int HostLayer = 10, ClientLayer = 11;

    // The ground is built after the base reset, which would otherwise remove it.
    void SetUp() override {
        VehicleNetworkTest::SetUp();
        Physics::IgnoreLayerCollision(HostLayer, ClientLayer);
        kitcar::Ground();
    }
    // The callback outlives this call, so it captures by copy. `who` is copied only as a pointer
    // and must stay valid as long as the session may spawn; the callers pass literals.
    NetSession::SpawnFn Spawner(const char* who, int layer, float poseRate) {
        return [=](uint32_t id, bool local) {
            // Every peer puts a new car at the same place, 8 m apart by id.
            vehiclenetwork* v = KitCar(std::string(who) + " car " + std::to_string(id) + (local ? " mine" : ""),
                                       {8.0f * id, 0.1f, 0}, layer);
            v->poseRate = poseRate;
            return v;
        };
    }
    // Both sides poll before the shared frame, so what has arrived takes effect in it, and flush
    // afterwards, so its results go out. Each step simulates 20 ms but sleeps for only 2 ms, which
    // gives the loopback packets time to arrive.
    void Step(NetSession& a, NetSession& b) {
        a.Poll();
        b.Poll();
        Engine::Get().Frame(1.0 / 50.0);
        a.Flush();
        b.Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The spawn callbacks are installed before hosting or connecting, so they are in place for the
    // first car. Port 0 lets the system choose a free port, which the client then reads from the
    // host.
    void Connect(NetSession& host, NetSession& client, float poseRate) {
        host.spawn = Spawner("host", HostLayer, poseRate);
        client.spawn = Spawner("client", ClientLayer, poseRate);
        std::string error;
        ASSERT_TRUE(host.Host(0, error, "127.0.0.1")) << error;
        ASSERT_TRUE(client.Connect("127.0.0.1", host.port(), error)) << error;
        // Waits in real time, not simulated time, until each side holds the other's car: id 1 is
        // the host's and id 2 the client's.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!(host.Find(2) && client.Find(1)) && std::chrono::steady_clock::now() < until) Step(host, client);
        ASSERT_TRUE(host.Find(2) && client.Find(1));
    }
    // Usable only once Connect has succeeded, since the result of Find is dereferenced unchecked.
    static Vector3 Where(NetSession& s, uint32_t id) { return s.Find(id)->GetComponent<Rigidbody>()->position(); }
};

TEST_F(VehicleSessionTest, EachCopyFollowsItsOwnersCarWithinHalfAMetreOnlyWhenPosesAreSent) {
    struct Case {
        float poseRate; // (Hz)
        bool within;    // both copies stay within 0.5 m of their owners' cars
    } cases[] = {{15, true}, {0, false}};
    for (const Case& c : cases) {
        // Run again by hand so that the second case starts from an empty world.
        SetUp();
        NetSession host, client;
        Connect(host, client, c.poseRate);
        // Both local cars read the same platform axes here: full throttle, half lock.
        Input::SetAxis("Vertical", 1);
        Input::SetAxis("Horizontal", 0.5f);
        float worst = 0;
        for (int step = 0; step < 200; ++step) {
            if (step == 50) {
                // Something only the owners' worlds see: a shove sideways.
                host.Find(1)->GetComponent<Rigidbody>()->AddForce({3, 0, 0}, ForceMode::VelocityChange);
                client.Find(2)->GetComponent<Rigidbody>()->AddForce({-3, 0, 0}, ForceMode::VelocityChange);
            }
            Step(host, client);
            // Measuring starts at 2 s, one second after the shove, which leaves the copies time to
            // be pulled back.
            if (step >= 100) {
                worst = std::max({worst, Vector3::Distance(Where(host, 1), Where(client, 1)),
                                  Vector3::Distance(Where(client, 2), Where(host, 2))});
            }
        }
        auto* hostCopy = static_cast<vehiclenetwork*>(host.Find(2));
        // Inputs must arrive at both pose rates, including 0 Hz, and the steering must also have
        // reached the copy's controller.
        EXPECT_FLOAT_EQ(hostCopy->throttleInput, 1) << c.poseRate;
        EXPECT_FLOAT_EQ(hostCopy->steerInput, 0.5f) << c.poseRate;
        EXPECT_FLOAT_EQ(hostCopy->target->steerInput(), 0.5f) << c.poseRate;
        // Car 1 starts 8 m from the origin, so a parked car would fail this.
        EXPECT_GT(Where(host, 1).magnitude(), 10) << "the cars drove";
        // At 0 Hz the gap has to exceed half a metre, which proves that the poses, and not the
        // matching inputs alone, keep the copies close.
        EXPECT_EQ(worst <= 0.5f, c.within) << c.poseRate << " Hz: " << worst << " m";
        EXPECT_EQ(host.counters().refusedTotal() + client.counters().refusedTotal(), 0u);
        host.Close();
        client.Close();
    }
}

TEST_F(VehicleSessionTest, OnlyTheOwnerWritesACarsInputs) {
    NetSession host, client;
    Connect(host, client, 15);
    uint32_t peer = host.peerIds().at(0);
    Bytes steer = Cat({{1}, F(1)});
    struct Case {
        const char* what;
        NetSession& at;
        uint32_t from, netId;
        Refusal refusal;
    } cases[] = {
        {"the client writes the host's car", host, peer, 1, Refusal::NotOwner},
        {"the host writes the client's own car", client, NetSession::kHostPeer, 2, Refusal::NotOwner},
        {"the client writes its own car", host, peer, 2, Refusal::None},
    };
    for (const Case& c : cases) {
        Bytes m = Message(Kind::Update, c.netId, steer);
        // Handing the message straight to Receive lets the test choose the sender. Being the host
        // gives no right to write a car the client owns.
        EXPECT_EQ(c.at.Receive(c.from, m.data(), m.size()), c.refusal) << c.what;
        // No axis is set in this test, so steer is 0 unless the update was applied.
        EXPECT_EQ(static_cast<vehiclenetwork*>(c.at.Find(c.netId))->steerInput, c.refusal == Refusal::None ? 1 : 0)
            << c.what;
    }
}

} // namespace
