// The garage cameras on the real frame loop: the pose-per-screen camera and the orbit camera,
// loaded from small scene files by their game names.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cameras/StarterCam.h"
#include "cameras/StarterCam2.h"
#include "input/CrossInput.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"
#include "platform/window/Screen.h"
#include "tests/support/TestFolder.h"

using namespace tw;

namespace {

constexpr float kDt = 1.0f / 60.0f; // (s) one frame of RunFrames

// Each test writes a small scene, runs whole frames of 1/60 s and reads the camera back through
// Cam() or StarterCam::Instance(). The time scale and the input axes are static, so they are put
// back both before and after a test: a pause or a held mouse axis left over would change the next
// one.
class StarterCamTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Time::setTimeScale(1);
        CrossInput::axis.clear();
    }
    void TearDown() override {
        Time::setTimeScale(1);
        CrossInput::axis.clear();
    }
    // `objects` is the inside of the JSON array: comma-separated objects without the outer
    // brackets. The reset comes first so that a test can load one scene per case in a loop and
    // Find("Cam") meets just the latest camera.
    void Load(const std::string& objects) {
        Engine::Reset();
        Engine::Get().LoadSceneNow(dir_.Write("scene.json", R"({ "name": "cams", "objects": [ )" + objects + " ] }"));
    }
    // A garage camera at (0, 2, -8) with poses for "Main" and "paint", the fallback when
    // `withDefault`, and a "wheels" marker one level too deep to count.
    void LoadGarage(bool withDefault, const std::string& camFields = "") {
        Load(R"({ "name": "Poses", "children": [
                { "name": "Main", "position": [0, 2, -8] },
                { "name": "paint", "position": [3, 5, -4], "rotation": [10, -30, 0],
                  "children": [ { "name": "wheels", "position": [0, 0, 9] } ] })" +
             std::string(withDefault ? R"(, { "name": "Default", "position": [-4, 1, -6], "rotation": [0, 45, 0] })"
                                     : "") +
             R"( ] },
            { "name": "Cam", "position": [0, 2, -8], "components": [ { "type": "Camera" },
                { "type": "StarterCam", "poses": { "ref": "Poses" })" +
             camFields + " } ] }");
        // This frame is spent before a pose has been asked for, so the camera is still at its
        // start at height 2 when the test takes over, and RunFrames(n) after SetCam counts exactly
        // n steps of easing.
        Engine::Get().RunFrames(1);
    }
    // Looked up by name on each call because Load replaces the object; a Transform kept from an
    // earlier scene must not be used.
    static Transform& Cam() { return GameObject::Find("Cam")->transform(); }
    static std::string TargetName() {
        Transform* t = StarterCam::Instance()->target.get();
        return t ? t->gameObject()->name : "(none)";
    }
    // Where the camera looks once it sits at the marker's height.
    static Vector3 LookDirection(const Transform& pose, const Vector3& from) {
        // The aim is a point 50 m ahead of the marker, not the marker's own direction. From 3 m
        // below "paint" the view is therefore tilted about 3.4 degrees above the pose's forward,
        // and the difference shrinks as the camera rises.
        return (pose.position() + pose.forward() * 50 - from).normalized();
    }

    TestFolder dir_{"startercam"};
};

void ExpectNear(const Vector3& a, const Vector3& b, float eps, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

} // namespace

TEST_F(StarterCamTest, SetCamPicksTheDirectChildNamedAfterTheScreenElseDefault) {
    struct Case {
        const char* screen;
        bool withDefault;
        const char* target;
    };
    const std::vector<Case> cases = {
        {"paint", true, "paint"},
        {"Main", false, "Main"},
        {"levels", true, "Default"},
        {"wheels", true, "Default"}, // only a grandchild carries that name
        {"levels", false, "(none)"},
        {"", true, "Default"},
    };
    for (const Case& c : cases) {
        LoadGarage(c.withDefault);
        // No frame runs between SetCam and the check: the pose is chosen inside the call, and the
        // frames that follow only move the camera.
        StarterCam::SetCam(c.screen);
        EXPECT_EQ(TargetName(), c.target) << c.screen << (c.withDefault ? " with Default" : " without Default");
    }
}

TEST_F(StarterCamTest, ItStaysStillWithoutAPose) {
    struct Case {
        const char* what;
        const char* screen; // nullptr: SetCam is never called
    };
    for (const Case& c : std::vector<Case>{{"before the first SetCam", nullptr}, {"with neither pose", "levels"}}) {
        LoadGarage(false);
        Cam().SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 20, 0));
        if (c.screen) StarterCam::SetCam(c.screen);
        Engine::Get().RunFrames(30);
        ExpectNear(Cam().position(), {1, 2, 3}, 1e-6f, c.what);
        EXPECT_TRUE(Cam().rotation().ApproxEqual(Quaternion::Euler(0, 20, 0))) << c.what;
    }
}

TEST_F(StarterCamTest, ItSnapsAcrossEasesUpAndLooksAlongThePose) {
    struct Case {
        const char* damping; // the field as the file gives it, empty for the default of 2
        float rate;          // (1/s)
        int frames;
    };
    // With the default of 2 a frame closes 2/60 = 1/30 of the gap. From height 2 towards 5 that
    // gives 5 - 3 * 29/30 = 2.1 after one frame, about 4.35 after 45 and practically 5 after 600.
    // A rate of 6 closes a tenth per frame: 5 - 3 * 0.9^10 is about 3.95.
    const std::vector<Case> cases = {{"", 2, 1}, {"", 2, 45}, {"0.5", 0.5f, 30}, {"6", 6, 10}, {"", 2, 600}};
    for (const Case& c : cases) {
        LoadGarage(true, *c.damping ? std::string(R"(, "heightDamping": )") + c.damping : "");
        EXPECT_FLOAT_EQ(StarterCam::Instance()->heightDamping, c.rate);
        StarterCam::SetCam("paint");
        Engine::Get().RunFrames(c.frames);
        Transform& pose = *GameObject::Find("Poses")->transform().Find("paint");
        // Each frame closes heightDamping * dt of the height gap left.
        const float y = 5 - 3 * std::pow(1 - c.rate * kDt, static_cast<float>(c.frames));
        const std::string what = std::to_string(c.rate) + "/s after " + std::to_string(c.frames) + " frames";
        ExpectNear(Cam().position(), {3, y, -4}, 1e-3f, what);
        // The expected view is worked out from where the camera really is, so this holds halfway
        // up as well as at the end: the view itself is not eased.
        ExpectNear(Cam().forward(), LookDirection(pose, Cam().position()), 1e-4f, what);
    }
}

TEST_F(StarterCamTest, PausedItStillSnapsAcrossButHoldsItsHeight) {
    LoadGarage(true);
    // A time scale of 0 makes the frame's delta time 0, so the eased height gains nothing, while
    // the jump in x and z does not depend on time.
    Time::setTimeScale(0);
    StarterCam::SetCam("paint");
    Engine::Get().RunFrames(30);
    ExpectNear(Cam().position(), {3, 2, -4}, 1e-5f, "paused");
    Time::setTimeScale(1);
    Engine::Get().RunFrames(600);
    ExpectNear(Cam().position(), {3, 5, -4}, 1e-3f, "resumed");
}

TEST_F(StarterCamTest, ANewPoseTakesOverAndAGoneCameraIgnoresSetCam) {
    LoadGarage(true);
    StarterCam::SetCam("paint");
    Engine::Get().RunFrames(5);
    // "nosuch" has no marker, so the target changes to "Default" at (-4, 1, -6). Just x and z are
    // checked, because the height is still on its way: about 2.47 after five frames towards 5,
    // then about 2.42 after one towards 1.
    StarterCam::SetCam("nosuch");
    Engine::Get().RunFrames(1);
    EXPECT_NEAR(Cam().position().x, -4, 1e-5f);
    EXPECT_NEAR(Cam().position().z, -6, 1e-5f);
    DestroyImmediate(GameObject::Find("Cam"));
    Engine::Get().RunFrames(1);
    EXPECT_EQ(StarterCam::Instance(), nullptr);
    StarterCam::SetCam("paint"); // nothing to move, nothing to fail
}

TEST_F(StarterCamTest, BadFieldsAreNamedAndPutRight) {
    Log::StartCapture();
    Load(R"({ "name": "Cam", "components": [ { "type": "StarterCam", "heightDamping": -3 } ] })");
    Engine::Get().RunFrames(1);
    const std::string log = Log::StopCapture();
    // A negative rate would widen the height gap with each frame instead of closing it, so the
    // field falls back to its default of 2.
    EXPECT_FLOAT_EQ(StarterCam::Instance()->heightDamping, 2);
    EXPECT_NE(log.find("StarterCam on Cam: field \"heightDamping\""), std::string::npos) << log;
    EXPECT_NE(log.find("StarterCam on Cam: field \"poses\" is not set"), std::string::npos) << log;
    StarterCam::SetCam("Main");
    EXPECT_EQ(TargetName(), "(none)");
}

namespace {
class StarterCam2Test : public StarterCamTest {
protected:
    // An orbit camera 10 m behind and 5 m above its target at (1, 0, 2), pitched by `pitch`.
    void LoadOrbit(float pitch) {
        // The offset from target to camera is (0, 5, -10), so a pitch of atan(5/10) = 26.565
        // degrees looks straight at the target. Other pitches start the camera at the same place
        // but looking past it.
        Load(R"({ "name": "Target", "position": [1, 0, 2] },
            { "name": "Cam", "position": [1, 5, -8], "rotation": [)" +
             std::to_string(pitch) + R"(, 0, 0], "components": [ { "type": "StarterCam2", "target": { "ref": "Target" } } ] })");
        Engine::Get().RunFrames(1);
    }
    static StarterCam2& Orbit() { return *GameObject::Find("Cam")->GetComponent<StarterCam2>(); }
    // The point repeats the position of "Target" in LoadOrbit; change both together.
    static float Distance() { return (Cam().position() - Vector3(1, 0, 2)).magnitude(); }
};
} // namespace

TEST_F(StarterCam2Test, ItCirclesUnderTheMouseAxesAtTheDistanceItStartedAt) {
    LoadOrbit(26.565f);
    const float start = std::sqrt(125.0f);
    EXPECT_NEAR(Orbit().distance, start, 1e-3f);
    EXPECT_NEAR(Orbit().m_orbitY, 26.565f, 1e-2f);
    CrossInput::SetAxis("Mouse X", 1.5f);
    // 30 frames at 1.5 units and 2 degrees per unit add 1.5 * 2 * 30 = 90 degrees to m_orbitX,
    // which started at 0.
    Engine::Get().RunFrames(30);
    EXPECT_NEAR(Orbit().m_orbitX, 90, 1e-2f) << "2 degrees per unit of axis each frame";
    EXPECT_NEAR(Distance(), start, 1e-3f);
    CrossInput::SetAxis("Mouse X", 0);
    Engine::Get().RunFrames(300);
    EXPECT_NEAR(Cam().eulerAngles().y, 90, 0.05f) << "the view settles on the orbit angle";
    ExpectNear(Cam().forward(), (Vector3(1, 0, 2) - Cam().position()).normalized(), 1e-3f, "looks at its target");
}

TEST_F(StarterCam2Test, PitchStaysBetweenTenAndFiftyDegrees) {
    struct Case {
        const char* what;
        float startPitch; // (deg) as the scene sets it
        float mouseY;
        float pitch; // (deg) m_orbitY afterwards
    };
    // Negative "Mouse Y" raises the pitch and positive lowers it; both are held long enough to run
    // into a limit. In the last case the 350 has to count as -10 before the limits apply: taken as
    // it is, it would end at 50 instead of 10.
    const std::vector<Case> cases = {
        {"pulled down", 26.565f, -1, 50},
        {"pushed up", 26.565f, 1, 10},
        {"started tilted 10 degrees up", -10, 0, 10}, // reads 350 from the rotation
    };
    for (const Case& c : cases) {
        LoadOrbit(c.startPitch);
        CrossInput::SetAxis("Mouse Y", c.mouseY);
        Engine::Get().RunFrames(200);
        EXPECT_FLOAT_EQ(Orbit().m_orbitY, c.pitch) << c.what;
        Engine::Get().RunFrames(300);
        // DeltaAngle turns the Euler angle, which may lie near 360, into a signed one around 0, so
        // it can be compared with the pitch.
        EXPECT_NEAR(Mathf::DeltaAngle(0, Cam().eulerAngles().x), c.pitch, 0.05f) << c.what;
        EXPECT_NEAR(Distance(), std::sqrt(125.0f), 1e-3f) << c.what;
    }
}

TEST_F(StarterCam2Test, WithoutATargetItWarnsAndStaysStill) {
    Log::StartCapture();
    Load(R"({ "name": "Cam", "position": [1, 2, 3], "components": [ { "type": "StarterCam2" } ] })");
    CrossInput::SetAxis("Mouse X", 1);
    Engine::Get().RunFrames(10);
    const std::string log = Log::StopCapture();
    EXPECT_NE(log.find("StarterCam2 on Cam: field \"target\" is not set"), std::string::npos) << log;
    ExpectNear(Cam().position(), {1, 2, 3}, 1e-6f, "no target");
}

// A vehicle too large for a pose is framed whole from further back along the pose's view; one that
// fits leaves the camera on its marker.
TEST_F(StarterCamTest, ItBacksAwayAlongThePoseUntilTheVehicleOnTheLiftFitsThePicture) {
    struct Case {
        const char* what;
        Vector3 size; // (m) of the vehicle's box
        bool moves;
    };
    // The trainer reaches from z -4 to 4 and 5.5 m to each side, so from z -8 its near corners lie
    // atan(5.5 / 4), about 54 degrees, off the axis and outside the picture. The car's near
    // corners are atan(1 / 5.75), about 10 degrees, off.
    for (const Case& c : std::vector<Case>{{"a car", {2, 1.5f, 4.5f}, false}, {"an 11 m trainer", {11, 3, 8}, true}}) {
        SCOPED_TRACE(c.what);
        const std::string size = "[" + std::to_string(c.size.x) + ", " + std::to_string(c.size.y) + ", " + std::to_string(c.size.z) + "]";
        Load(R"({ "name": "GameManager", "components": [ { "type": "GameManager", "player": { "ref": "Lifted" } } ] },
            { "name": "Lifted", "position": [0, 1.5, 0], "scale": )" + size + R"(,
              "components": [ { "type": "MeshFilter", "mesh": "box" }, { "type": "MeshRenderer" } ] },
            { "name": "Poses", "children": [ { "name": "Main", "position": [0, 2, -8] } ] },
            { "name": "Cam", "position": [0, 2, -8], "components": [ { "type": "Camera", "fieldOfView": 50 },
                { "type": "StarterCam", "poses": { "ref": "Poses" } } ] })");
        StarterCam::SetCam("Main");
        Engine::Get().RunFrames(600);
        const Camera* lens = GameObject::Find("Cam")->GetComponent<Camera>();
        ASSERT_NE(lens, nullptr);
        if (!c.moves) {
            ExpectNear(Cam().position(), {0, 2, -8}, 1e-4f, "on the marker");
            continue;
        }
        EXPECT_LT(Cam().position().z, -8.5f) << "backed away";
        // "Main" has no rotation and looks along +z, so backing away changes z and leaves x at 0.
        EXPECT_NEAR(Cam().position().x, 0, 1e-3f) << "along the pose's view";
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of `corner` choose the side on x, y and z. Corner 5 is binary 101,
            // that is +x, -y, +z, which for the trainer becomes (5.5, 0, 4) with the box centred
            // at height 1.5.
            Vector3 p(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f);
            p = Vector3(p.x * c.size.x, 1.5f + p.y * c.size.y, p.z * c.size.z);
            Vector3 s = lens->WorldToScreenPoint(p);
            // Depth is checked as well, because a point behind the camera can still project to
            // coordinates inside the picture.
            EXPECT_GT(s.z, 0) << "corner " << corner << " in front";
            EXPECT_GE(s.x, 0) << "corner " << corner;
            EXPECT_LE(s.x, Screen::width()) << "corner " << corner;
            EXPECT_GE(s.y, 0) << "corner " << corner;
            EXPECT_LE(s.y, Screen::height()) << "corner " << corner;
        }
    }
}
