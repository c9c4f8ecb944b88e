// The trigger camera and the kit aircraft's cameras on the real frame loop: the rig handed to a
// marker and back, the orbit under the pointer, the tower's aim and zoom, and the fly-by's drift
// and re-anchoring.
#include <cmath>

#include <gtest/gtest.h>

#include "aircraft/Aircraft.h"
#include "cameras/NewCamera.h"
#include "cameras/OrbitCam.h"
#include "cameras/TowerCam.h"
#include "cameras/TriggerCam.h"
#include "cameras/VelocityCam.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/DrawnPose.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/UIEvents.h"
#include "tests/support/TestFolder.h"

using namespace tw;

namespace {

// These tests load small scenes written as JSON, run the real frame loop and check where the main
// camera ends up and with which lens. An aircraft carries a child object with a camera component,
// and that component drives the separate main camera while its aircraft is active. Load runs one
// frame after loading, so the tests begin with the components already running. SetUp and TearDown
// clear the time scale, pointer and input state and the engine's event hook, which would otherwise
// carry over between tests.
class AircraftCamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Time::setTimeScale(1);
        UIEvents::Reset();
        Input::Reset();
    }
    void TearDown() override {
        Engine::Get().inputEvents = nullptr;
        UIEvents::Reset();
        Input::Reset();
    }
    // A main camera at the origin and `objects`.
    void Load(const std::string& objects) {
        // Tests may have run frames or loaded a scene before, so the world is emptied before the
        // new one is loaded.
        Engine::Reset();
        Engine::Get().LoadSceneNow(dir_.Write("cams.json", R"({ "name": "cams", "objects": [
            { "name": "Main", "tag": "MainCamera", "components": [ { "type": "Camera", "fieldOfView": 60 } ] }, )" +
                                                                  objects + " ] }"));
        ASSERT_EQ(Engine::Get().loadError(), "");
        Engine::Get().inputEvents = [] { UIEvents::Process(); }; // as the program's loop does
        Engine::Get().RunFrames(1);
    }
    // A hovering aircraft at `at` facing +Z with one camera child of `camera` type.
    static std::string Plane(const std::string& camera, const std::string& fields = "", const char* at = "[0, 50, 0]") {
        // The child's field of view and clip planes differ from the main camera's 60 degrees, so a
        // test can tell that the lens was taken over. Extra fields are pasted in after the type,
        // so a non-empty string must begin with a comma.
        return R"({ "name": "Plane", "position": )" + std::string(at) + R"(, "components": [
            { "type": "Rigidbody", "mass": 1000, "useGravity": false }, { "type": "Aircraft" } ],
            "children": [ { "name": "Cam", "position": [30, 5, -40], "components": [
                { "type": "Camera", "fieldOfView": 35, "nearClipPlane": 0.5, "farClipPlane": 4000 },
                { "type": ")" + camera + R"(" )" + fields + " } ] } ] }";
    }
    // Looked up by name on each call, so the helpers stay right after a scene is loaded again.
    static Transform& Main() { return GameObject::Find("Main")->transform(); }
    static Camera& MainLens() { return *GameObject::Find("Main")->GetComponent<Camera>(); }
    static Transform& PlaneT() { return GameObject::Find("Plane")->transform(); }
    // The loop runs 60 frames a second. Rounding keeps a product such as 9.9 × 60 from losing a
    // frame if it comes out just under 594.
    static void Seconds(float s) { Engine::Get().RunFrames(static_cast<int>(std::lround(s * 60))); }

    TestFolder dir_{"aircraftcams"};
};

// Compares axis by axis, so eps bounds each coordinate and not the distance. With eps 0 the values
// must be equal.
void ExpectNear(const Vector3& a, const Vector3& b, float eps, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

} // namespace

TEST_F(AircraftCamsTest, ATriggerCamHandsTheRigToItsMarkerWhileThePlayerIsInside) {
    // The zone reaches from y -5 to 5 and the car is 1 m high, so falling from y 20 it touches the
    // zone from about 5.5 down to -5.5. The rock carries the player's tag but has no Rigidbody.
    Load(R"({ "name": "Rig", "position": [0, 1, -5], "components": [ { "type": "NewCamera" } ], "children": [ { "name": "Offset" } ] },
        { "name": "Marker", "position": [20, 8, 20], "rotation": [10, 200, 0] },
        { "name": "Zone", "position": [0, 0, 0], "components": [ { "type": "BoxCollider", "size": [10, 10, 10], "isTrigger": true },
            { "type": "TriggerCam", "targ": { "ref": "Marker" } } ] },
        { "name": "Car", "tag": "Player", "position": [0, 20, 0], "components": [ { "type": "Rigidbody", "mass": 100 },
            { "type": "BoxCollider", "size": [1, 1, 1] } ] },
        { "name": "Rock", "tag": "Player", "position": [50, 0, 0], "components": [ { "type": "BoxCollider", "size": [1, 1, 1] } ] })");
    NewCamera* rig = NewCamera::instance.get();
    ASSERT_NE(rig, nullptr);
    Transform* marker = &GameObject::Find("Marker")->transform();

    // A collider with no body, even tagged as the player, is ignored.
    GameObject::Find("Zone")->GetComponent<TriggerCam>()->OnTriggerEnter(*GameObject::Find("Rock")->GetComponent<Collider>());
    // A null target means that the rig follows the vehicle, which is also the state expected after
    // the car has left.
    EXPECT_EQ(rig->t_target.get(), nullptr);

    // The car falls through the zone.
    bool handed = false;
    // At most 240 frames, or 4 s, while the fall to the zone takes less than 2 s. The loop ends on
    // the first frame in which the rig has the marker.
    for (int i = 0; i < 240 && !handed; ++i) {
        Engine::Get().RunFrames(1);
        handed = rig->t_target.get() == marker;
    }
    ASSERT_TRUE(handed) << "entering hands the rig to the marker";
    // Checked in that same frame, so the pivot must be at the marker at once and not ease towards
    // it.
    ExpectNear(rig->transform()->position(), marker->position(), 1e-3f, "the pivot jumps to the marker");
    bool back = false;
    for (int i = 0; i < 240 && !back; ++i) {
        Engine::Get().RunFrames(1);
        back = rig->t_target.get() == nullptr;
    }
    EXPECT_TRUE(back) << "leaving hands the rig back to the vehicle; the car is at "
                      << GameObject::Find("Car")->transform().position().y;
}

TEST_F(AircraftCamsTest, AnOrbitCamCirclesUnderAHeldPointerAndStandsStillWhenItIsNotMoved) {
    Load(Plane("OrbitCam"));
    auto* orbit = GameObject::Find("Plane/Cam")->GetComponent<OrbitCam>();
    EXPECT_FALSE(GameObject::Find("Plane/Cam")->GetComponent<Camera>()->enabled()) << "only its lens is used";
    Engine::Get().RunFrames(1);
    // Default: 10 m behind and 2 m above, looking at the aircraft.
    ExpectNear(Main().position(), {0, 52, -10}, 1e-3f, "behind the aircraft");
    // The dot product of two unit vectors is 1 when they point the same way, so this checks the
    // aim without comparing rotations.
    EXPECT_NEAR(Vector3::Dot(Main().forward(), (PlaneT().position() - Main().position()).normalized()), 1, 1e-4f);
    EXPECT_FLOAT_EQ(MainLens().fieldOfView, 35);
    EXPECT_FLOAT_EQ(MainLens().farClipPlane, 4000);

    // The press sets the reference point, and the camera turns by the pointer's distance from it.
    // Holding still at the reference therefore gives no turn.
    UIEvents::PointerDown(0, {400, 300});
    Seconds(1);
    EXPECT_FLOAT_EQ(orbit->CameraAngle, 180) << "pressed and not moved";
    // The turn rate is one degree per second for each pixel of offset, so 60 px is 60 degrees in a
    // second, or one degree a frame. The tolerance allows for about one frame more or less.
    UIEvents::PointerMove(0, {460, 300});
    Seconds(1);
    EXPECT_NEAR(orbit->CameraAngle, 180 + 60, 1.5f) << "60 px held for a second";
    UIEvents::PointerUp(0, {460, 300});
    Seconds(0.5f);
    const float held = orbit->CameraAngle;
    // The press is 300 px left of the first one. Measured from the old reference it would turn the
    // camera by about 150 degrees in the half second.
    UIEvents::PointerDown(0, {100, 300});
    Seconds(0.5f);
    EXPECT_NEAR(orbit->CameraAngle, held, 1e-3f) << "a new press takes a new reference";
}

TEST_F(AircraftCamsTest, ATowerCamStaysPutAimsAtTheAircraftAndZoomsWithinItsLimits) {
    Load(Plane("TowerCam", R"(, "ZoomInputAxis": "CameraZoom", "MinFOV": 20, "MaxFOV": 80)"));
    // The tower's place is read before the aircraft moves. As a child it would normally be carried
    // along, so the component has to hold it in the world.
    const Vector3 stand = GameObject::Find("Plane/Cam")->transform().position();
    PlaneT().setPosition({-100, 80, 300});
    Engine::Get().RunFrames(2);
    ExpectNear(GameObject::Find("Plane/Cam")->transform().position(), stand, 1e-3f, "the tower does not ride along");
    ExpectNear(Main().position(), stand, 1e-3f);
    EXPECT_NEAR(Vector3::Dot(Main().forward(), (PlaneT().position() - stand).normalized()), 1, 1e-4f);

    // A positive axis narrows the view. Six frames at 100 degrees a second take 35 down to 25, and
    // two more seconds would pass far below zero if MinFOV did not stop it.
    Input::SetAxis("CameraZoom", 1);
    Seconds(0.1f);
    EXPECT_NEAR(MainLens().fieldOfView, 35 - 10, 0.5f) << "100° per second";
    Seconds(2);
    EXPECT_FLOAT_EQ(MainLens().fieldOfView, 20) << "held at MinFOV";
    Input::SetAxis("CameraZoom", -1);
    Seconds(5);
    EXPECT_FLOAT_EQ(MainLens().fieldOfView, 80) << "held at MaxFOV";
}

TEST_F(AircraftCamsTest, AFlyByCamNeverDriftsBesideAHoveringAircraftAndReanchorsPastItsTime) {
    Load(Plane("VelocityCam"));
    auto* fly = GameObject::Find("Plane/Cam")->GetComponent<VelocityCam>();
    // Switched on by the aircraft's first frame, before the camera's own: it found its aircraft then.
    ExpectNear(fly->CurrentPosition, Vector3{0, 50, 0} + Vector3{10, 10, 20}, 1e-3f);
    Seconds(5);
    // The aircraft is moved without gaining velocity. The camera takes its place from the aircraft
    // when it anchors, so it must stay at the old spot until its time runs out.
    PlaneT().setPosition({100, 50, 0});
    Seconds(9.9f);
    ExpectNear(Main().position(), {10, 60, 20}, 1e-3f, "no drift with no horizontal velocity");
    int steps = 0;
    // Re-anchoring moves x from 10 to 110 in one go, so passing 50 marks the frame in which it
    // happens. The step limit ends the loop if it never does.
    while (fly->CurrentPosition.x < 50 && steps < 1000) {
        Engine::Get().RunFrames(1);
        ++steps;
    }
    ExpectNear(Main().position(), {110, 60, 20}, 1e-3f, "re-anchored on the aircraft");
    EXPECT_GT(fly->CurrentTime, 0);
    // The clock starts again on re-anchoring, so it may show no more than about three frames.
    EXPECT_LT(fly->CurrentTime, 0.05f);
}

TEST_F(AircraftCamsTest, AFlyByCamDriftsWithTheLevelVelocityItStartedWith) {
    // The long reset time keeps a re-anchoring out of the two seconds measured, which would break
    // the steady drift.
    Load(Plane("VelocityCam", R"(, "ResetTimeSeconds": 100)"));
    auto* body = GameObject::Find("Plane")->GetComponent<Rigidbody>();
    // The velocity is set before control is enabled, because the camera takes its drift at that
    // moment. From (20, 5, 0) it keeps the 20 along x and drops the vertical 5, which makes 40 m
    // in 2 s.
    body->setVelocity({20, 5, 0});
    GameObject::Find("Plane")->GetComponent<Aircraft>()->EnableControl(true); // re-anchors on the new velocity
    auto* fly = GameObject::Find("Plane/Cam")->GetComponent<VelocityCam>();
    EXPECT_EQ(fly->Velocity.y, 0) << "never vertical";
    const Vector3 start = fly->CurrentPosition;
    Seconds(2);
    EXPECT_NEAR(fly->CurrentPosition.x - start.x, 40, 0.5f);
    EXPECT_NEAR(fly->CurrentPosition.y, start.y, 1e-4f);
}

TEST_F(AircraftCamsTest, AFlyByCamWithoutAnAircraftDoesNothingWhenSwitched) {
    Load(R"({ "name": "Loose", "position": [5, 5, 5], "components": [ { "type": "VelocityCam" } ] })");
    auto* fly = GameObject::Find("Loose")->GetComponent<VelocityCam>();
    fly->SetCameraActive(true);
    Seconds(1);
    // The object stands at (5, 5, 5), so a position still at zero shows that the camera never
    // anchored, not even on itself.
    ExpectNear(fly->CurrentPosition, Vector3::zero(), 0);
    ExpectNear(Main().position(), Vector3::zero(), 0, "the main camera is left alone");
}

TEST_F(AircraftCamsTest, OnlyTheActiveCameraOfAnAircraftDrivesTheMainCamera) {
    Load(Plane("OrbitCam"));
    GameObject::Find("Plane")->GetComponent<Aircraft>()->DisableAirCraft();
    // Set after the aircraft is switched off, to a place that no camera would choose, so a single
    // write by the orbit camera would show.
    Main().setPosition({1, 2, 3});
    Seconds(0.5f);
    ExpectNear(Main().position(), {1, 2, 3}, 0, "a switched-off aircraft's camera leaves the main camera");
}

TEST_F(AircraftCamsTest, ACockpitCamPutsTheMainCameraOnThePilotsEye) {
    Load(Plane("CockpitCamera"));
    // The aircraft is pitched, turned and banked, so the eye's place and direction must come
    // through the parent's full rotation and not just its position.
    PlaneT().SetPositionAndRotation({5, 60, 7}, Quaternion::Euler(-10, 30, 5));
    Engine::Get().RunFrames(1);
    const Transform& eye = GameObject::Find("Plane/Cam")->transform();
    ExpectNear(Main().position(), eye.position(), 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(Main().rotation(), eye.rotation()), 0, 0.05f);
    EXPECT_FLOAT_EQ(MainLens().fieldOfView, 35);
    EXPECT_FLOAT_EQ(MainLens().nearClipPlane, 0.5f);
}

TEST_F(AircraftCamsTest, AChaseCamStartsBehindTheAircraftAndEasesAfterIt) {
    Load(Plane("ChaseCamera", R"(, "Distance": 12, "Height": 3, "Damping": 4)"));
    Engine::Get().RunFrames(1);
    // From the aircraft at (0, 50, 0), 12 m back and 3 m up gives (0, 53, -12), reached at once
    // and without easing.
    ExpectNear(Main().position(), {0, 53, -12}, 1e-3f, "in place when switched on");
    // The jump moves the wanted place to z 88. One frame later the camera must be on its way, past
    // -12 but short of 87, and after three seconds within 0.05 m of it.
    PlaneT().setPosition({0, 50, 100});
    Engine::Get().RunFrames(1);
    EXPECT_LT(Main().position().z, 100 - 12 - 1) << "eases, does not jump";
    EXPECT_GT(Main().position().z, -12);
    Seconds(3);
    ExpectNear(Main().position(), {0, 53, 88}, 0.05f, "caught up");
    EXPECT_NEAR(Vector3::Dot(Main().forward(), (PlaneT().position() - Main().position()).normalized()), 1, 1e-4f);
}

TEST_F(AircraftCamsTest, OnTheAirfieldTheApronsTriggerCamWatchesTheAeroplaneTaxiingIn) {
    // The real airfield scene is loaded, so this test depends on the names and places of the
    // objects in that file.
    Engine::Get().LoadSceneNow(std::string(TW_SOURCE_DIR) + "/assets/scenes/airfield.json");
    ASSERT_EQ(Engine::Get().loadError(), "");
    Engine::Get().RunFrames(2);
    NewCamera* rig = GameObject::Find("CameraRig")->GetComponent<NewCamera>();
    Transform* view = &GameObject::Find("ApronCam/View")->transform();
    GameObject* plane = GameObject::Find("Aeroplane");
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(rig->t_target.get(), nullptr) << "on the runway the rig follows the aeroplane";
    // The aeroplane is placed on the apron directly, not taxied there, and the trigger has ten
    // frames to notice it.
    plane->transform().setPosition({110, 0.05f, 100}); // on the apron
    bool handed = false;
    for (int i = 0; i < 10 && !handed; ++i) {
        Engine::Get().RunFrames(1);
        handed = rig->t_target.get() == view;
    }
    EXPECT_TRUE(handed) << "the apron's corner takes the view";
    plane->transform().setPosition({-6, 0.05f, -20});
    // Stops as soon as the target is cleared, or after ten frames.
    for (int i = 0; i < 10 && rig->t_target; ++i) Engine::Get().RunFrames(1);
    EXPECT_EQ(rig->t_target.get(), nullptr) << "back on the runway, the aeroplane's own camera again";
}

// The player's rig follows the same aircraft and moves the main camera with its pivot late in
// the frame; the aircraft's camera must have the last word, even where its aircraft came first.
TEST_F(AircraftCamsTest, AnAircraftCameraHasTheLastWordOverThePlayersRig) {
    // The two cameras differ in what they follow: the cockpit rides with the aircraft, while the
    // tower stands still.
    for (const char* camera : {"CockpitCamera", "TowerCam"}) {
        SCOPED_TRACE(camera);
        Engine::Reset();
        // Load is not used here, since the main camera must be a child of the rig for the pivot to
        // carry it. The aircraft is listed before the rig, the order in which the rig would more
        // easily overwrite the camera.
        Engine::Get().LoadSceneNow(dir_.Write("rig.json", R"({ "name": "rig", "objects": [ )" + Plane(camera) + R"(,
            { "name": "GameManager", "components": [ { "type": "GameManager", "player": { "ref": "Plane" } } ] },
            { "name": "Rig", "components": [ { "type": "NewCamera" } ], "children": [ { "name": "Offset", "children": [
                { "name": "Main", "tag": "MainCamera", "position": [0, 3, -8], "components": [ { "type": "Camera" } ] } ] } ] } ] })"));
        ASSERT_EQ(Engine::Get().loadError(), "");
        Engine::Get().RunFrames(1);
        // The aircraft has to be moving, because with everything at rest a pose taken too early in
        // the frame would look the same as the right one.
        GameObject::Find("Plane")->GetComponent<Rigidbody>()->setVelocity({0, 0, 40});
        Engine::Get().RunFrames(30);
        Transform& cam = GameObject::Find("Plane/Cam")->transform();
        // The cockpit is compared with the drawn pose of its moving aircraft, which can differ
        // from the transform between physics steps. The tower does not ride along, so its
        // transform is the place to expect.
        const Vector3 expected = std::string(camera) == "TowerCam" ? cam.position() : DrawnPose::Position(cam);
        ExpectNear(GameObject::Find("Rig/Offset/Main")->transform().position(), expected, 1e-3f, "where the aircraft's camera put it");
    }
}
