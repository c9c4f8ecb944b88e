// The player camera rig and its shaker, driven by the real engine loop.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cameras/CameraSettings.h"
#include "cameras/CameraShake.h"
#include "cameras/NewCamera.h"
#include "cameras/NewCameraSettings.h"
#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "input/CrossInput.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/physics/DrawnPose.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "tests/support/TestFolder.h"

using namespace tw;

namespace {
// Moves its object in Update, as a driven vehicle would before the cameras move.
class Mover : public Behaviour {
public:
    // World space, because Update adds it straight to the world position. At 60 frames a second
    // (3, 1, 4) moves the object by (0.05, 0.017, 0.067) m a frame.
    Vector3 velocity; // (m/s)
    Vector3 spin;     // (deg/s) about the world axes
    void Update() override {
        float dt = Time::deltaTime();
        transform()->setPosition(transform()->position() + velocity * dt);
        transform()->Rotate(spin * dt, Space::World);
    }
};

// Plain values for one camera setup. Vehicle turns them into a child transform that holds the pose
// and a settings entry that refers to it, so list order here is the setup index on the vehicle.
struct CamSetup {
    CameraType type;
    Vector3 container;      // (m) local position on the vehicle
    Vector3 euler;          // (deg) local rotation on the vehicle
};

// Borrowed pointers into the scene built by MakeRig, nested pivot, offset, view. Nothing here
// frees them, and a test that calls SetUp again for its next case also builds a new Rig instead of
// keeping the old one.
struct Rig {
    NewCamera* cam = nullptr;
    Transform* pivot = nullptr;
    Transform* offset = nullptr;
    Transform* view = nullptr;
    CameraShake* shaker = nullptr;
};

// Being non-zero, this rest position exposes a shaker that returns the camera to the local origin
// instead of to where it was placed.
constexpr Vector3 ViewRest{0, 0.5f, -1}; // (m) the viewing camera inside the offset

// Compares axis by axis, so the distance between the points may reach tol times the square root of
// 3. A failure doesn't end the test, and `what` tells which frame or step of a loop went wrong.
void ExpectNear(const Vector3& got, const Vector3& want, float tol, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// (deg) between where `t` looks and the direction `d`.
float LookError(const Transform& t, const Vector3& d) { return Vector3::Angle(t.forward(), d); }
} // namespace

TW_COMPONENT(Mover, Behaviour)

class CameraRigTest : public ::testing::Test {
protected:
    // Clears the state that tests share: scene, GUI actions, input and time scale. gtest runs it
    // before each test, and the table-driven tests call it again by hand so that one case can't
    // leak into the next. Input axes are wiped too, so a test has to set them after this call.
    void SetUp() override {
        Engine::Reset();
        GameGUI::Clear();
        CrossInput::axis.clear();
        CrossInput::button.clear();
        CrossInput::axisn = {};
        Time::setTimeScale(1);
    }

    // A vehicle whose setups sit on children "Cam0", "Cam1"...; none at all when `setups` is empty.
    static GameObject* Vehicle(const std::string& name, const std::vector<CamSetup>& setups, const Vector3& pos = {},
                               const Quaternion& rot = Quaternion::identity()) {
        GameObject* car = GameObject::Create(name);
        car->transform().SetPositionAndRotation(pos, rot);
        // Leaves before the settings component is added. A vehicle without one and a vehicle with
        // an empty one are separate cases, and tests that want the second add the component
        // themselves.
        if (setups.empty()) return car;
        auto* s = car->AddComponent<NewCameraSettings>();
        for (size_t i = 0; i < setups.size(); ++i) {
            GameObject* c = GameObject::Create("Cam" + std::to_string(i));
            c->transform().SetParent(&car->transform(), false);
            // Set after parenting and in local terms, so the container has exactly the listed pose
            // relative to the vehicle, wherever the vehicle stands or faces.
            c->transform().setLocalPosition(setups[i].container);
            c->transform().setLocalRotation(Quaternion::Euler(setups[i].euler));
            s->settings.push_back({setups[i].type, Ref<Transform>(&c->transform())});
        }
        return car;
    }

    // Created first: its creation empties the named actions.
    static GameManager* Manager(GameObject* player) {
        GameObject* go = GameObject::Create("GameManager");
        // The object stays inactive while it is set up, so the player is already assigned when the
        // manager becomes active.
        go->SetActive(false);
        auto* gm = go->AddComponent<GameManager>();
        gm->player = player;
        go->SetActive(true);
        return gm;
    }

    static Rig MakeRig() {
        Rig r;
        GameObject* pivot = GameObject::Create("Rig");
        // The camera component is added before its offset child exists, so it can't find the
        // offset at this moment. The hierarchy is complete by the time MakeRig returns, before the
        // tests run a frame.
        r.cam = pivot->AddComponent<NewCamera>();
        r.pivot = &pivot->transform();
        GameObject* off = GameObject::Create("Offset");
        off->transform().SetParent(r.pivot, false);
        r.offset = &off->transform();
        GameObject* view = GameObject::Create("Camera");
        view->transform().SetParent(r.offset, false);
        view->transform().setLocalPosition(ViewRest);
        view->AddComponent<Camera>();
        r.shaker = view->AddComponent<CameraShake>();
        r.view = &view->transform();
        return r;
    }

    // Manager, one player vehicle and the rig, in scene order.
    Rig MakeScene(GameObject* player) {
        // The manager has to come before the rig. Created afterwards, it would empty the named
        // actions, including a "cameraswitch" that the rig had already registered.
        Manager(player);
        return MakeRig();
    }

    // Runs n whole engine frames of dt seconds. With the default, 60 frames make one second, and
    // the angle and shake figures in the tests below rely on that.
    static void Frames(int n, double dt = 1.0 / 60.0) { Engine::Get().RunFrames(n, dt); }
};

TEST_F(CameraRigTest, PivotStaysOnAMovingTargetInEveryModeButVelocity) {
    const std::vector<CameraType> modes{CameraType::SmoothFollow, CameraType::SmoothFollow2, CameraType::Fixed,
                                        CameraType::Orbit};
    for (CameraType mode : modes) {
        SCOPED_TRACE(EnumNames<CameraType>::names[static_cast<size_t>(mode)]);
        SetUp();
        GameObject* car = Vehicle("Car", {{mode, {0, 2, -6}, {10, 0, 0}}}, {4, 1, -2});
        auto* m = car->AddComponent<Mover>();
        m->velocity = {3, 1, 4};
        m->spin = {0, 30, 0};
        // A held mouse axis turns the orbit while the car moves, so orbit mode has to keep the
        // pivot in place during a turn as well. Set after SetUp, which clears the axes.
        CrossInput::SetAxis("Mouse X", 0.2f);
        Rig rig = MakeScene(car);
        for (int i = 0; i < 90; ++i) {
            Frames(1);
            // Checked on each frame, since a lag would stay hidden if the car had stopped before
            // one final check. A pivot that read the car's position before Mover ran would trail
            // by 4/60 = 0.067 m in z, far beyond the 1e-4 tolerance.
            ExpectNear(rig.pivot->position(), car->transform().position(), 1e-4f, "frame " + std::to_string(i));
            if (mode == CameraType::Fixed) {
                EXPECT_LT(Quaternion::Angle(rig.pivot->rotation(), car->transform().rotation()), 0.01f)
                    << "fixed: locked to the target's rotation, frame " << i;
            }
        }
        EXPECT_EQ(rig.cam->type, mode);
    }
}

TEST_F(CameraRigTest, PivotFollowsABodyWhereItIsDrawnBetweenPhysicsSteps) {
    // 60 frames a second over 50 steps a second: most frames fall between two steps.
    const std::vector<CameraType> modes{CameraType::SmoothFollow, CameraType::Fixed, CameraType::Orbit};
    for (CameraType mode : modes) {
        SCOPED_TRACE(EnumNames<CameraType>::names[static_cast<size_t>(mode)]);
        SetUp();
        GameObject* car = Vehicle("Car", {{mode, {0, 2, -6}, {}}}, {0, 1, 0});
        car->AddComponent<SphereCollider>();
        auto* body = car->AddComponent<Rigidbody>();
        // Without gravity and angular drag the body keeps a steady course, so the gap between
        // drawn and simulated pose comes from the frame timing alone.
        body->useGravity = false;
        body->angularDrag = 0;
        body->setVelocity({10, 0, 5});
        body->setAngularVelocity({0, 1, 0});
        Rig rig = MakeScene(car);
        float apart = 0; // (m) the most the drawn pose stood off the simulated one
        for (int i = 0; i < 30; ++i) {
            Frames(1);
            // The pivot is compared with the drawn pose, not with the transform's own position.
            // Following the simulated position would make the camera judder against a body that is
            // drawn smoothly between steps.
            ExpectNear(rig.pivot->position(), DrawnPose::Position(car->transform()), 1e-4f, "frame " + std::to_string(i));
            apart = std::max(apart, Vector3::Distance(DrawnPose::Position(car->transform()), car->transform().position()));
            if (mode == CameraType::Fixed) {
                EXPECT_LT(Quaternion::Angle(rig.pivot->rotation(), DrawnPose::Rotation(car->transform())), 0.01f)
                    << "frame " << i;
            }
        }
        // Shows that the test can tell the two poses apart. The body covers sqrt(10² + 5²) / 50 =
        // 0.22 m in a step, so frames between steps should open a gap well above 0.05 m. If the
        // poses coincided, the checks above would pass whichever one the pivot followed.
        EXPECT_GT(apart, 0.05f) << "the frames fell between steps";
    }
}

TEST_F(CameraRigTest, FollowModesTurnSmoothlyToTheHeadingAndCopyPartOfTheClimb) {
    struct Case {
        const char* name;
        CameraType mode;
        // A negative x raises the nose, the reverse of expectedPitch: -30 here goes with +9.83
        // there.
        Vector3 euler;           // (deg) of the target
        float expectedPitch;     // (deg) of the settled camera, nose up positive
    };
    // atan(0.3 * tan 30) = 9.83, atan(0.3 * tan 20) = 6.23: the camera copies about 30 % of a climb.
    const std::vector<Case> cases{
        {"level turn", CameraType::SmoothFollow, {0, 90, 0}, 0},
        {"climb", CameraType::SmoothFollow, {-30, 90, 0}, 9.83f},
        {"climb, container offset", CameraType::SmoothFollow2, {-30, 90, 0}, 9.83f},
        {"dive and roll", CameraType::SmoothFollow2, {20, -45, 25}, -6.23f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        GameObject* car = Vehicle("Car", {{c.mode, {0, 2, -6}, {}}}, {10, 5, 3}, Quaternion::Euler(c.euler));
        Rig rig = MakeScene(car);
        Frames(1);
        Vector3 f = car->transform().forward();
        // The direction the rig should settle on keeps the horizontal part of the heading and 0.3
        // of the vertical part. For a 30 degree climb, y falls from 0.5 to 0.15 against a
        // horizontal 0.866, and atan(0.15 / 0.866) = 9.83 degrees.
        Vector3 flat = Vector3{f.x, f.y * 0.3f, f.z}.normalized();
        // The rig starts unrotated, 90 degrees from the target heading in three cases and about 45
        // in the last. More than 30 degrees must be left after one frame, so a snap to the heading
        // fails here.
        EXPECT_GT(Vector3::Angle(rig.pivot->forward(), flat), 30.0f) << "the turn is smoothed, not snapped";
        // Ten seconds for the smoothing to die out, so that the narrow tolerances below judge the
        // final direction and not the speed of the turn.
        Frames(600);
        EXPECT_LT(LookError(*rig.pivot, flat), 0.05f);
        float pitch = std::asin(rig.pivot->forward().y) * Mathf::Rad2Deg;
        EXPECT_NEAR(pitch, c.expectedPitch, 0.05f);
        // The look direction alone says nothing about roll. Building the rotation with the
        // target's own up vector brings the 25 degrees of the last case into the comparison.
        Quaternion settled = Quaternion::LookRotation(flat, car->transform().up());
        EXPECT_LT(Quaternion::Angle(rig.pivot->rotation(), settled), 0.1f) << "rolls with the target";
    }
}

TEST_F(CameraRigTest, OffsetSitsAtThePivotOrAtTheContainerInTheUnscaledVehicleFrame) {
    struct Case {
        const char* name;
        CameraType mode;
        Vector3 scale;
        Vector3 container;      // (m) local to the vehicle
        // Equals the container multiplied by the scale axis by axis where the mode uses the
        // container: (1, 1, -2) under scale (1, 3, 2) gives (1, 3, -4). The rig isn't a child of
        // the vehicle, so the scale has to be worked into the offset.
        Vector3 expectedOffset; // (m)
        bool rotated;           // the offset takes the container's local rotation
    };
    const std::vector<Case> cases{
        {"smooth follow ignores a far container", CameraType::SmoothFollow, {1, 1, 1}, {5, 20, -40}, {0, 0, 0}, false},
        {"second follow takes it", CameraType::SmoothFollow2, {1, 1, 1}, {5, 20, -40}, {5, 20, -40}, true},
        {"fixed takes it", CameraType::Fixed, {1, 1, 1}, {0, 2, -6}, {0, 2, -6}, true},
        {"scaled by 2, 3 m behind", CameraType::SmoothFollow2, {2, 2, 2}, {0, 0, -1.5f}, {0, 0, -3}, true},
        {"scaled unevenly", CameraType::Orbit, {1, 3, 2}, {1, 1, -2}, {1, 3, -4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The vehicle is moved and yawed by 70 degrees, so an offset taken in world terms instead
        // of relative to the vehicle would fail.
        GameObject* car = Vehicle("Car", {{c.mode, c.container, {12, 0, 0}}}, {7, 1, -3}, Quaternion::Euler(0, 70, 0));
        car->transform().setLocalScale(c.scale);
        Rig rig = MakeScene(car);
        Frames(1);
        ExpectNear(rig.offset->localPosition(), c.expectedOffset, 1e-4f, "offset");
        Quaternion want = c.rotated ? Quaternion::Euler(12, 0, 0) : Quaternion::identity();
        EXPECT_LT(Quaternion::Angle(rig.offset->localRotation(), want), 0.01f);
    }
}

TEST_F(CameraRigTest, VelocityModeDriftsLevelAndReanchorsOnceMoreThanThreeSecondsHavePassed) {
    // A quarter is exact in binary, so the sum has no rounding error. With 1/60 the total could
    // land on either side of 3 and the boundary check would mean nothing.
    const float dt = 0.25f; // (s) exact sums, so 12 frames make exactly 3 s
    GameObject* car = Vehicle("Car", {{CameraType::Velocity, {0, 2, -6}, {}}}, {0, 1, 0});
    car->AddComponent<SphereCollider>();
    auto* body = car->AddComponent<Rigidbody>();
    body->useGravity = false;
    body->setVelocity({5, 2, 0});
    Rig rig = MakeScene(car);
    Transform& target = car->transform();

    for (int frame = 1; frame <= 12; ++frame) {
        Frames(1, dt);
        // The pivot starts on the target and moves 5 * 0.25 = 1.25 m a frame along x. The body's
        // climb of 2 m/s is left out, so y stays at 1.
        ExpectNear(rig.pivot->position(), {1.25f * frame, 1, 0}, 1e-5f, "drift, frame " + std::to_string(frame));
        EXPECT_GT(target.position().y, 1.0f) << "the target climbs while the pivot keeps its height";
        Vector3 toTarget = DrawnPose::Position(target) - rig.offset->position();
        EXPECT_LT(LookError(*rig.offset, toTarget), 0.05f) << "the offset looks at the target where it is drawn";
    }
    EXPECT_EQ(rig.cam->time, 3.0f) << "exactly 3 s does not re-anchor";

    // Frame 13 brings the time to 3.25 s, past the limit. The rig anchors on the drawn target and
    // then applies the drift within the same frame, hence the extra 1.25 m in the expected
    // position.
    Frames(1, dt);
    ExpectNear(rig.pivot->position(), DrawnPose::Position(target) + Vector3{1.25f, 0, 0}, 1e-4f, "re-anchored");
    float anchorHeight = rig.pivot->position().y;
    EXPECT_NEAR(anchorHeight, DrawnPose::Position(target).y, 1e-5f);
    // One more second stays inside the new three second span, so a change in height here could
    // only come from the drift.
    Frames(4, dt);
    EXPECT_EQ(rig.pivot->position().y, anchorHeight) << "no vertical drift after the re-anchor either";

    // A single velocity setup re-anchors on every switch.
    GameGUI::Call("cameraswitch");
    EXPECT_EQ(rig.cam->time, 0.0f);
    // Taken before the next frame runs, because the switch itself sets the anchor. Had the
    // anchoring waited for that frame, the target would have gone on by about 1.25 m in x and 0.5
    // m in y and the check would fail.
    Vector3 anchor = DrawnPose::Position(target);
    Frames(1, dt);
    ExpectNear(rig.pivot->position(), anchor + Vector3{1.25f, 0, 0}, 1e-4f, "re-anchored by the switch");
}

TEST_F(CameraRigTest, VelocityModeReanchorsOnATemporaryTargetWithThePlayersDrift) {
    GameObject* car = Vehicle("Car", {{CameraType::Velocity, {0, 2, -6}, {}}});
    car->AddComponent<SphereCollider>();
    auto* body = car->AddComponent<Rigidbody>();
    body->useGravity = false;
    body->setVelocity({-4, 0, 0});
    GameObject* stop = GameObject::Create("TaxiStop");
    stop->transform().setPosition({50, 3, 50});
    Rig rig = MakeScene(car);
    Frames(1, 0.25);
    rig.cam->t_target = &stop->transform();
    // With the frame already run this makes 13, or 3.25 s, so the re-anchor falls on the last of
    // them. The stop has no body, so the drift of -4 * 0.25 = -1 m in x has to come from the
    // player.
    Frames(12, 0.25); // crosses 3 s and re-anchors on the stop
    ExpectNear(rig.pivot->position(), Vector3{50, 3, 50} + Vector3{-1, 0, 0}, 1e-4f, "anchored on the stop");
}

TEST_F(CameraRigTest, OrbitTurnsWithTheMouseAxesUnclampedAndKeepsItsAngles) {
    GameObject* car = Vehicle("Car", {{CameraType::Orbit, {0, 2, -6}, {}}, {CameraType::Fixed, {0, 2, -6}, {}}});
    car->AddComponent<Mover>()->velocity = {0, 0, 10};
    Rig rig = MakeScene(car);
    CrossInput::SetAxis("Mouse X", 0.5f);
    CrossInput::SetAxis("Mouse Y", 1.0f);
    Frames(60);
    // Half an axis for 60 frames gives 60 degrees, one a frame. The full Mouse Y axis gives two a
    // frame with the sign reversed, hence -120.
    EXPECT_NEAR(rig.cam->x, 60, 1e-3f);
    EXPECT_NEAR(rig.cam->y, -120, 1e-3f) << "positive Mouse Y lowers the pitch, past -90 too";
    EXPECT_LT(Quaternion::Angle(rig.pivot->rotation(), Quaternion::Euler(-120, 60, 0)), 0.05f);
    ExpectNear(rig.pivot->position(), car->transform().position(), 1e-4f, "on the target");

    GameGUI::Call("cameraswitch");
    // The mouse axes are still held during these frames, so the unchanged angle shows that fixed
    // mode ignores them.
    Frames(30);
    EXPECT_EQ(rig.cam->type, CameraType::Fixed);
    EXPECT_NEAR(rig.cam->x, 60, 1e-3f) << "other modes leave the orbit angles alone";

    GameGUI::Call("cameraswitch");
    Frames(60);
    EXPECT_EQ(rig.cam->type, CameraType::Orbit);
    // A second run of 60 frames adds the same amounts again: 60 + 60 = 120 and -120 - 120 = -240.
    // The tolerance is doubled because rounding adds up over twice as many frames.
    EXPECT_NEAR(rig.cam->x, 120, 2e-3f) << "the orbit resumes from its kept angles";
    EXPECT_NEAR(rig.cam->y, -240, 2e-3f);
}

TEST_F(CameraRigTest, CameraSwitchStepsThroughTheVehiclesSetups) {
    GameObject* car = Vehicle("Car", {{CameraType::SmoothFollow, {0, 2, -6}, {}},
                                      {CameraType::Fixed, {0, 1, 0.5f}, {}},
                                      {CameraType::Orbit, {0, 3, -9}, {}}});
    Rig rig = MakeScene(car);
    Frames(1);
    auto* settings = car->GetComponent<NewCameraSettings>();
    EXPECT_EQ(rig.cam->type, CameraType::SmoothFollow);
    // The rig starts on entry 0, so the first switch lands on 1. After entry 2 the index wraps to
    // 0, and the fourth step shows that stepping goes on normally after the wrap.
    const std::vector<std::pair<int, CameraType>> steps{
        {1, CameraType::Fixed}, {2, CameraType::Orbit}, {0, CameraType::SmoothFollow}, {1, CameraType::Fixed}};
    // Entry 0 is zero although its container is at (0, 2, -6), because SmoothFollow leaves the
    // offset at the pivot.
    const std::vector<Vector3> offsets{{0, 0, 0}, {0, 1, 0.5f}, {0, 3, -9}};
    for (const auto& [index, mode] : steps) {
        // Passes an argument where other tests pass none, so the action has to accept both. The
        // results are read before a frame runs, which means the switch takes effect inside the
        // call.
        GameGUI::Call("cameraswitch", {Value(true)});
        EXPECT_EQ(settings->currindex, index);
        EXPECT_EQ(rig.cam->type, mode);
        ExpectNear(rig.offset->localPosition(), offsets[static_cast<size_t>(index)], 1e-4f, "offset of the setup");
        Frames(1);
    }
}

TEST_F(CameraRigTest, CameraSwitchWithoutSetupsDoesNothing) {
    struct Case {
        const char* name;
        bool emptyList; // a settings component with no entries, rather than none
    };
    for (const Case& c : std::vector<Case>{{"no settings", false}, {"empty settings", true}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        GameObject* car = Vehicle("Car", {});
        if (c.emptyList) car->AddComponent<NewCameraSettings>();
        Rig rig = MakeScene(car);
        // Set by hand because this vehicle has no setup to supply a mode. The switch then has to
        // leave it as it is.
        rig.cam->type = CameraType::Fixed;
        Frames(1);
        GameGUI::Call("cameraswitch");
        Frames(1);
        EXPECT_EQ(rig.cam->type, CameraType::Fixed);
        EXPECT_EQ(car->GetComponent<NewCameraSettings>(), nullptr) << "an empty list removes itself";
        ExpectNear(rig.pivot->position(), car->transform().position(), 1e-5f, "still follows");
    }
}

TEST_F(CameraRigTest, FollowsTheNewPlayerAfterSetPlayer) {
    GameObject* first = Vehicle("First", {{CameraType::SmoothFollow, {0, 2, -6}, {}}});
    GameObject* second = Vehicle("Second",
                                 {{CameraType::SmoothFollow, {}, {}},
                                  {CameraType::Orbit, {}, {}},
                                  {CameraType::Fixed, {0, 1.5f, -4}, {}}},
                                 {100, 0, 100}, Quaternion::Euler(0, 45, 0));
    // The three entries have different modes, so a rig that started from entry 0 or 1 of the new
    // vehicle would show the wrong type.
    second->GetComponent<NewCameraSettings>()->currindex = 2;
    second->AddComponent<Mover>()->velocity = {0, 0, 8};
    Rig rig = MakeScene(first);
    Frames(2);
    ExpectNear(rig.pivot->position(), first->transform().position(), 1e-5f, "the first player");

    // With true the previous vehicle is removed, which the Find for "First" confirms further down.
    // Mode and offset are checked before the next frame, so the rig must react during the call.
    GameManager::SetPlayer(second, true);
    EXPECT_EQ(rig.cam->type, CameraType::Fixed) << "the new vehicle's own entry, not entry 0";
    ExpectNear(rig.offset->localPosition(), {0, 1.5f, -4}, 1e-4f, "its container");
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        ExpectNear(rig.pivot->position(), second->transform().position(), 1e-4f, "the new player");
        EXPECT_LT(Quaternion::Angle(rig.pivot->rotation(), second->transform().rotation()), 0.01f);
    }
    EXPECT_EQ(GameObject::Find("First"), nullptr);

    // Without setups of its own the next vehicle keeps the mode and offset in force.
    GameObject* bare = Vehicle("Bare", {}, {-20, 0, 0});
    // Passing false keeps the old vehicle in the scene. This test depends on that, since it hands
    // `second` back to SetPlayer later.
    GameManager::SetPlayer(bare, false);
    Frames(1);
    EXPECT_EQ(rig.cam->type, CameraType::Fixed);
    ExpectNear(rig.offset->localPosition(), {0, 1.5f, -4}, 1e-4f, "kept offset");
    ExpectNear(rig.pivot->position(), bare->transform().position(), 1e-5f, "the bare player");

    // A car made this frame whose list is still empty counts as having none.
    GameObject* fresh = Vehicle("Fresh", {}, {0, 0, 60});
    // An empty settings component removes itself, but no frame has run since it was added. The rig
    // therefore meets it while it is still attached and must not read an entry from it.
    fresh->AddComponent<NewCameraSettings>();
    GameManager::SetPlayer(fresh, false);
    Frames(1);
    EXPECT_EQ(rig.cam->type, CameraType::Fixed);
    ExpectNear(rig.pivot->position(), fresh->transform().position(), 1e-5f, "the fresh player");

    // A disabled rig does not listen.
    rig.cam->setEnabled(false);
    GameManager::SetPlayer(second, false);
    // The rig still holds the earlier car, so a player change made while it was disabled has
    // passed it by. After enabling it the test calls SetPlayer again instead of expecting the rig
    // to catch up.
    EXPECT_EQ(rig.cam->c_target.get(), &fresh->transform());
    rig.cam->setEnabled(true);
    GameManager::SetPlayer(second, false);
    EXPECT_EQ(rig.cam->c_target.get(), &second->transform());
}

TEST_F(CameraRigTest, TemporaryTargetReplacesTheVehicleUntilClearedOrDestroyed) {
    GameObject* car = Vehicle("Car", {{CameraType::Fixed, {0, 2, -6}, {}}}, {1, 0, 1});
    GameObject* trigger = GameObject::Create("TriggerCam");
    trigger->transform().SetPositionAndRotation({30, 8, -5}, Quaternion::Euler(15, 200, 0));
    Rig rig = MakeScene(car);
    Frames(1);
    rig.cam->t_target = &trigger->transform();
    // One frame is enough in fixed mode. Velocity mode differs: it takes up a temporary target at
    // its next re-anchor.
    Frames(1);
    ExpectNear(rig.pivot->position(), {30, 8, -5}, 1e-5f, "jumped to the temporary target");
    EXPECT_LT(Quaternion::Angle(rig.pivot->rotation(), trigger->transform().rotation()), 0.01f);

    // t_target is deliberately left set, so the rig has to notice by itself that the target is
    // gone and go back to the vehicle.
    Destroy(trigger);
    Frames(1);
    ExpectNear(rig.pivot->position(), car->transform().position(), 1e-5f, "a destroyed target gives the car back");

    GameObject* stop = GameObject::Create("Stop");
    stop->transform().setPosition({-9, 0, 4});
    rig.cam->t_target = &stop->transform();
    Frames(1);
    ExpectNear(rig.pivot->position(), {-9, 0, 4}, 1e-5f, "the stop");
    rig.cam->t_target = nullptr;
    Frames(1);
    ExpectNear(rig.pivot->position(), car->transform().position(), 1e-5f, "cleared");
}

TEST_F(CameraRigTest, ShakeReturnsExactlyToRest) {
    struct Case {
        const char* name;
        // Runs after the scene's first frame; returns where the camera must rest afterwards.
        std::function<Vector3(Rig&)> script;
        float tolerance = 0; // (m) 0: exactly
    };
    const std::vector<Case> cases{
        {"the opening shake",
         [](Rig& r) {
             bool moved = false;
             // The strength falls by 1.5 a second, or 0.025 a frame, so 0.5 lasts 20 frames. One
             // frame ran before the script, so 18 more leave about 0.025, and the three that
             // follow take it to zero.
             for (int i = 0; i < 18; ++i) {
                 Frames(1);
                 moved = moved || r.view->localPosition() != ViewRest;
             }
             EXPECT_TRUE(moved) << "the camera shakes";
             EXPECT_GT(r.shaker->shake, 0.0f) << "0.5 lasts a third of a second";
             Frames(3);
             EXPECT_EQ(r.shaker->shake, 0.0f);
             return ViewRest;
         }},
        {"Shake(0) mid-shake",
         [](Rig& r) {
             Frames(3);
             CameraShake::Shake(0);
             Frames(1);
             EXPECT_EQ(r.view->localPosition(), ViewRest) << "at rest on the very next frame";
             return ViewRest;
         }},
        {"strength written to exactly 0 or below",
         [](Rig& r) {
             Frames(3);
             // The strength is written directly while the camera is still displaced. The next
             // frame has to undo that displacement even though there is no shake left to run.
             r.shaker->shake = 0;
             Frames(1);
             EXPECT_EQ(r.view->localPosition(), ViewRest);
             CameraShake::Shake(0.4f);
             Frames(3);
             r.shaker->shake = -0.2f;
             Frames(1);
             EXPECT_EQ(r.view->localPosition(), ViewRest);
             return ViewRest;
         }},
        {"a stronger shake replaces a weak one",
         [](Rig& r) {
             // Lets the opening shake, which lasts 20 frames, run out first. The 0.1 shake is then
             // down to about 0.05 when 0.3 arrives, and the result must be 0.3, not the sum of the
             // two.
             Frames(25);
             CameraShake::Shake(0.1f);
             Frames(2);
             CameraShake::Shake(0.3f);
             EXPECT_EQ(r.shaker->shake, 0.3f);
             Frames(1);
             EXPECT_LT(r.shaker->shake, 0.3f);
             EXPECT_GT(r.shaker->shake, 0.25f);
             return ViewRest;
         }},
        {"many shakes in a row on a moving, turning rig",
         [](Rig& r) {
             int shaken = 0;
             for (int i = 0; i < 200; ++i) {
                 // A new shake every four frames, when the last has lost only about 0.1 of its
                 // 0.3, keeps the camera displaced almost without a break. Any remainder left
                 // behind by a restart would build up over the 50 shakes and break the exact
                 // comparison at the end.
                 if (i % 4 == 0) CameraShake::Shake(0.3f + 0.001f * static_cast<float>(i % 7));
                 Frames(1);
                 if (r.view->localPosition() != ViewRest) ++shaken;
             }
             EXPECT_GT(shaken, 150);
             return ViewRest;
         }},
        {"the camera moved by someone else mid-shake",
         [](Rig& r) {
             Frames(3);
             Vector3 nudge{0.25f, 1, -2};
             // Added to the displaced position, not to the rest position. The shaker may take back
             // its own displacement but must keep this move, so the new rest is (0.25, 1.5, -3).
             // Adding and subtracting floats can round, hence the small tolerance of this case.
             r.view->setLocalPosition(r.view->localPosition() + nudge);
             Frames(1);
             return ViewRest + nudge;
         },
         1e-5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        GameObject* car = Vehicle("Car", {{CameraType::SmoothFollow2, {0, 2, -6}, {}}});
        auto* m = car->AddComponent<Mover>();
        m->velocity = {6, 0, 9};
        m->spin = {0, 40, 5};
        Rig rig = MakeScene(car);
        Frames(1);
        Vector3 rest = c.script(rig);
        // Long enough for the strongest shake a script can leave: about 0.3 at 0.025 a frame is
        // gone after some 13 frames.
        Frames(40);
        if (c.tolerance == 0) {
            EXPECT_EQ(rig.view->localPosition(), rest);
        } else {
            ExpectNear(rig.view->localPosition(), rest, c.tolerance, "the moved rest");
        }
        // The shaker's own state must be spent too, not just the camera's position. For the script
        // that wrote -0.2 this also shows that a negative strength ends up as exactly 0.
        EXPECT_EQ(rig.shaker->lpos, Vector3::zero());
        EXPECT_EQ(rig.shaker->shake, 0.0f);
    }
}

TEST_F(CameraRigTest, ShakeWithoutAShakerOrWithABadStrengthIsHarmless) {
    // Has to run before MakeScene, while there is no shaker for the static call to reach.
    CameraShake::Shake(0.5f); // no shaker in the scene
    Rig rig = MakeScene(Vehicle("Car", {{CameraType::Fixed, {}, {}}}));
    Frames(2);
    Log::StartCapture();
    // The opening shake is still running, at about 0.45. NaN stays NaN when the decay is
    // subtracted and compares false with any number, so it can't fade out by itself. The call has
    // to log it, and the running shake must end as well.
    CameraShake::Shake(std::nanf(""));
    std::string log = Log::StopCapture();
    EXPECT_NE(log.find("CameraShake"), std::string::npos) << log;
    Frames(1);
    EXPECT_EQ(rig.shaker->shake, 0.0f);
    EXPECT_EQ(rig.view->localPosition(), ViewRest);
}

class CameraRigFileTest : public CameraRigTest {
protected:
    // Returns the path that LoadSceneNow takes. The name is given without its extension.
    std::string Write(const std::string& name, const std::string& text) { return dir_.Write(name + ".json", text); }
    TestFolder dir_{"camrig"};
};

TEST_F(CameraRigFileTest, RigVehicleAndPosesLoadFromASceneFileByTheirGameNames) {
    // The manager refers to "Car" before that object is listed, so references can't depend on file
    // order. The second setup gives its mode as the number 2, which must load as Fixed, so
    // renumbering the modes would change existing scenes. The rig names no offset and has to find
    // its child.
    std::string scene = Write("rig", R"({ "name": "rig", "objects": [
        { "name": "GameManager", "components": [ { "type": "GameManager", "player": { "ref": "Car" } } ] },
        { "name": "Car", "position": [0, 0, 10], "scale": [2, 2, 2],
          "components": [ { "type": "NewCameraSettings", "settings": [
              { "type": "SmoothFollow2", "container": { "ref": "Car/Chase" } },
              { "type": 2, "container": { "ref": "Car/Hood" } } ] } ],
          "children": [ { "name": "Chase", "position": [0, 1, -2], "rotation": [8, 0, 0] },
                        { "name": "Hood", "position": [0, 0.5, 0.5] } ] },
        { "name": "Rig", "components": [ { "type": "NewCamera", "m_TurnSpeed": 2.5, "xSpeed": 90, "ySpeed": -60 },
                                         { "type": "CameraSettings" } ],
          "children": [ { "name": "Offset", "children": [
                            { "name": "Camera", "position": [0, 0.5, -1],
                              "components": [ { "type": "Camera" }, { "type": "CameraShake" } ] } ] },
                        { "name": "CameraPoses", "children": [ { "name": "P1" }, { "name": "P2" } ] } ] } ] })");
    Engine::Get().LoadSceneNow(scene);
    Frames(1);
    // Asserted, not just expected, because the next lines dereference both instances.
    ASSERT_TRUE(NewCamera::instance);
    ASSERT_TRUE(CameraShake::instance);
    NewCamera& cam = *NewCamera::instance;
    EXPECT_EQ(cam.m_TurnSpeed, 2.5f);
    EXPECT_EQ(cam.xSpeed, 90.0f);
    EXPECT_EQ(cam.ySpeed, -60.0f);
    EXPECT_EQ(cam.type, CameraType::SmoothFollow2) << "the vehicle's first setup";
    EXPECT_EQ(cam.offset->gameObject()->name, "Offset");
    // The Chase container at (0, 1, -2) under scale 2 gives (0, 2, -4).
    ExpectNear(cam.offset->localPosition(), {0, 2, -4}, 1e-4f, "container of a vehicle scaled by 2");
    EXPECT_LT(Quaternion::Angle(cam.offset->localRotation(), Quaternion::Euler(8, 0, 0)), 0.01f);
    GameGUI::Call("cameraswitch");
    EXPECT_EQ(cam.type, CameraType::Fixed);

    auto* poses = cam.GetComponent<CameraSettings>();
    ASSERT_NE(poses, nullptr);
    EXPECT_TRUE(poses->FixedPoints.empty());
    // The list is empty after loading and is filled by this call alone, with the children of
    // "CameraPoses" in their scene order.
    poses->AutoSet();
    ASSERT_EQ(poses->FixedPoints.size(), 2u);
    EXPECT_EQ(poses->FixedPoints[0]->gameObject()->name, "P1");
    EXPECT_EQ(poses->FixedPoints[1]->gameObject()->name, "P2");
}

TEST_F(CameraRigFileTest, BadCameraFieldsAreNamed) {
    std::string badMode = Write("mode", R"({ "name": "mode", "objects": [
        { "name": "Car", "components": [ { "type": "NewCameraSettings", "settings": [ { "type": "Sideways" } ] } ] } ] })");
    try {
        Engine::Get().LoadSceneNow(badMode);
        // Reached when nothing was thrown, so a scene with an unknown mode that loads quietly
        // fails the test.
        ADD_FAILURE() << "an unknown camera mode loads";
    } catch (const LoadError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("settings[0].type"), std::string::npos) << what;
        EXPECT_NE(what.find("Sideways"), std::string::npos) << what;
    }

    std::string badRate = Write("rate", R"({ "name": "rate", "objects": [
        { "name": "Rig", "components": [ { "type": "NewCamera", "m_TurnSpeed": -3 } ],
          "children": [ { "name": "Offset" } ] } ] })");
    // Capture starts before the load and ends after a frame, so the message is caught whether it
    // is logged while loading or at start-up. Unlike the unknown mode, a negative turn speed
    // doesn't stop the load: it is reported and replaced by 1.
    Log::StartCapture();
    Engine::Get().LoadSceneNow(badRate);
    Frames(1);
    std::string log = Log::StopCapture();
    EXPECT_NE(log.find("\"Rig\": m_TurnSpeed"), std::string::npos) << log;
    ASSERT_TRUE(NewCamera::instance);
    EXPECT_EQ(NewCamera::instance->m_TurnSpeed, 1.0f);

    // A setup whose container is missing puts the offset at the pivot and says which vehicle.
    Engine::Reset();
    GameObject* car = Vehicle("Car", {{CameraType::Fixed, {0, 2, -6}, {}}});
    // The entry stays in the list with its mode and loses just its container, which separates this
    // case from a vehicle without setups. With the container in place the offset would be (0, 2,
    // -6).
    car->GetComponent<NewCameraSettings>()->settings[0].container.reset();
    Log::StartCapture();
    Rig rig = MakeScene(car);
    Frames(1);
    log = Log::StopCapture();
    EXPECT_NE(log.find("\"Car\""), std::string::npos) << log;
    EXPECT_NE(log.find("container"), std::string::npos) << log;
    EXPECT_EQ(rig.offset->localPosition(), Vector3::zero());
}
