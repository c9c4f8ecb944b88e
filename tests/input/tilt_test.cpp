// Tilt steering: the calibrated accelerometer and the plain sideways one.
#include <cmath>

#include <gtest/gtest.h>

#include "core/GameGUI.h"
#include "input/Accelerometer.h"
#include "input/AcceleroInput.h"
#include "input/CrossInput.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "tests/support/TestFolder.h"

namespace tw {
// gtest finds this through argument-dependent lookup, so it has to live in the same namespace as
// Vector3; a failed comparison of axes then prints the three components instead of raw bytes.
void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
} // namespace tw

using namespace tw;

namespace {

constexpr float kUntouched = 0.7f; // a value some other control left on an axis
const Vector3 kFlat{0, 0, -1};     // (g) lying face up

// (g) gravity seen by a device tilted from `neutral` so that the calibrated reading is `calibrated`.
Vector3 TiltedFrom(const Vector3& neutral, const Vector3& calibrated) {
    // The rotation carries flat onto the neutral hold, so it turns a reading wanted in the
    // calibrated frame back into what the raw sensor would give. A calibrated value of kFlat comes
    // out along `neutral`, and the length is that of `calibrated`, since a rotation keeps it.
    return Quaternion::FromToRotation(kFlat, neutral) * calibrated;
}

// (g) a unit reading whose calibrated sideways part is x and forward part y.
Vector3 Calibrated(float x, float y) { return {x, y, -std::sqrt(1 - x * x - y * y)}; }

bool Finite(const Matrix4x4& m) {
    for (float v : m.m) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

} // namespace

class TiltTest : public ::testing::Test {
protected:
    void SetUp() override {
        Fresh();
        Log::SetQuiet(true); // the warnings are read from the capture
    }
    void TearDown() override { Log::SetQuiet(false); }

    // Static and separate from SetUp so that a test with a table of cases can start a row from a
    // clean state. The axes of CrossInput are static data held twice, by name in `axis` and by
    // enumerator in `axisn`, and a value left in either would leak into the next row.
    static void Fresh() {
        Engine::Reset();
        Input::Reset();
        GameGUI::Clear();
        CrossInput::axis.clear();
        CrossInput::axisn = {};
    }
    // A tilt reader calibrated with the device held at `neutral`.
    static AcceleroInput* MakeTilt(const Vector3& neutral, bool vert = true) {
        // The reading has to be in place before the first frame, because that frame is when the
        // new component takes its calibration. `vert` is likewise set before the component has
        // run.
        Input::SetAcceleration(neutral);
        auto* tilt = GameObject::Create("Tilt")->AddComponent<AcceleroInput>();
        tilt->vert = vert;
        Engine::Get().RunFrames(1);
        return tilt;
    }
    static Vector3 Axes() {
        return {CrossInput::GetAxis("Horizontal"), CrossInput::GetAxis("Vertical"), CrossInput::GetAxis("Pitch")};
    }
};

TEST_F(TiltTest, TiltAwayFromTheCalibratedHoldDrivesTheAxes) {
    // Both tilted holds have unit length: 0.25 + 0.75 = 1 here and 0.36 + 0.09 + 0.55 = 1 for
    // `rolled`. The 0.5 is the sine of 30 degrees.
    const Vector3 upright = Vector3(0, -0.5f, -std::sqrt(0.75f)); // held up 30 degrees towards the player
    const Vector3 rolled = Vector3(0.6f, 0.3f, -std::sqrt(0.55f));
    struct Case {
        const char* what;
        Vector3 neutral;    // (g) reading at calibration
        Vector3 calibrated; // (g) the reading now, as seen from the neutral hold
        Vector3 axes;       // Horizontal, Vertical, Pitch
    };
    // The axes are twice the calibrated reading, held to -1..1: 0.25 gives 0.5, while 0.6 would
    // give 1.2 and stops at 1. The forward part goes to Vertical and Pitch alike, so 0.2 gives 0.4
    // on both.
    const std::vector<Case> cases{
        {"held as at calibration", kFlat, kFlat, {0, 0, 0}},
        {"held upright as at calibration", upright, kFlat, {0, 0, 0}},
        {"held rolled as at calibration", rolled, kFlat, {0, 0, 0}},
        {"a quarter g sideways", kFlat, Calibrated(0.25f, 0), {0.5f, 0, 0}},
        {"a quarter g sideways from upright", upright, Calibrated(0.25f, 0), {0.5f, 0, 0}},
        {"0.6 g sideways is clamped", upright, Calibrated(0.6f, 0), {1, 0, 0}},
        {"tipped forward", rolled, Calibrated(0, 0.2f), {0, 0.4f, 0.4f}},
        {"both ways, clamped", kFlat, Calibrated(-0.7f, -0.6f), {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        AcceleroInput* tilt = MakeTilt(c.neutral);
        EXPECT_TRUE(tilt->wantedDeadzone.ApproxEqual(c.neutral, 1e-6f));
        EXPECT_TRUE(tilt->getAccelerometer(c.neutral).ApproxEqual(kFlat, 1e-5f)) << "the neutral hold reads flat";
        Input::SetAcceleration(TiltedFrom(c.neutral, c.calibrated));
        Engine::Get().RunFrames(1);
        EXPECT_TRUE(tilt->val.ApproxEqual(c.calibrated, 1e-5f));
        Vector3 axes = Axes();
        EXPECT_NEAR(axes.x, c.axes.x, 1e-4f);
        EXPECT_NEAR(CrossInput::horizontal(), c.axes.x, 1e-4f) << "the axis the cars steer by";
        EXPECT_NEAR(axes.y, c.axes.y, 1e-4f);
        EXPECT_NEAR(axes.z, c.axes.z, 1e-4f);
    }
}

TEST_F(TiltTest, WithoutVertOnlyHorizontalAndPitchChange) {
    CrossInput::SetAxis("Vertical", kUntouched);
    MakeTilt(kFlat, false);
    Input::SetAcceleration(Calibrated(0.1f, 0.2f));
    Engine::Get().RunFrames(1);
    EXPECT_NEAR(CrossInput::GetAxis("Horizontal"), 0.2f, 1e-4f);
    EXPECT_NEAR(CrossInput::GetAxis("Pitch"), 0.4f, 1e-4f);
    EXPECT_EQ(CrossInput::GetAxis("Vertical"), kUntouched);
}

TEST_F(TiltTest, NoSensorKeepsTheCalibrationAndNeverMakesANaN) {
    Log::StartCapture();
    AcceleroInput* tilt = MakeTilt(Vector3::zero());
    EXPECT_TRUE(tilt->calibrationMatrix.isIdentity()) << "a zero reading has no direction to calibrate to";
    Engine::Get().RunFrames(5);
    EXPECT_EQ(Axes(), Vector3::zero());
    EXPECT_NE(Log::StopCapture().find("AcceleroInput on \"Tilt\": no usable tilt reading"), std::string::npos);

    // A real calibration, then the sensor drops out (or the phone is in free fall) at the next press.
    const Vector3 upright = Vector3(0, -0.5f, -std::sqrt(0.75f));
    Input::SetAcceleration(upright);
    GameGUI::Call("calibrateac");
    const Matrix4x4 calibrated = tilt->calibrationMatrix;
    // An identity matrix here would let the comparisons below pass without a real calibration
    // having been kept.
    ASSERT_FALSE(calibrated.isIdentity());
    // Each reading is unusable in its own way: no length at all, a length of about 0.022 g that is
    // too short to give a direction, and a NaN in one component beside an otherwise good -1.
    for (Vector3 none : {Vector3::zero(), Vector3(0.01f, 0, -0.02f), Vector3(std::nanf(""), 0, -1)}) {
        Input::SetAcceleration(none);
        GameGUI::Call("calibrateac");
        EXPECT_TRUE(tilt->calibrationMatrix.ApproxEqual(calibrated, 0)) << "the calibration stays as it was";
        EXPECT_TRUE(tilt->wantedDeadzone.ApproxEqual(upright, 0));
    }
    Input::SetAcceleration(Vector3(std::nanf(""), 0, -1));
    Log::StartCapture();
    Engine::Get().RunFrames(3);
    std::string log = Log::StopCapture();
    EXPECT_EQ(Axes(), Vector3::zero()) << "a reading that is not a number steers nowhere";
    size_t first = log.find("the tilt reading is not a number");
    EXPECT_NE(first, std::string::npos);
    // Searching from first + 1 skips the match already found. If there was none, npos + 1 wraps to
    // 0 and the whole log is searched again, but the expectation above has failed by then.
    EXPECT_EQ(log.find("the tilt reading is not a number", first + 1), std::string::npos) << "reported once, not every frame";
}

TEST_F(TiltTest, HeldExactlyOppositeToNeutralTurnsRoundAPerpendicularAxis) {
    struct Case {
        const char* what;
        Vector3 neutral; // (g)
    };
    const std::vector<Case> cases{
        {"face down", {0, 0, 1}},
        {"face down, a hair off", Vector3(1e-4f, 0, 1).normalized()},
        {"face down, a hair off the other way", Vector3(0, -1e-4f, 1).normalized()},
        {"face down and light", {0, 0, 0.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        AcceleroInput* tilt = MakeTilt(c.neutral);
        ASSERT_TRUE(Finite(tilt->calibrationMatrix));
        // Normalised because the map keeps lengths: the 0.4 g row would otherwise come out as (0,
        // 0, -0.4) and not match kFlat.
        Vector3 seen = tilt->getAccelerometer(c.neutral.normalized());
        EXPECT_TRUE(seen.ApproxEqual(kFlat, 1e-4f)) << seen.x << " " << seen.y << " " << seen.z;
        // The map is a rotation: lengths and right angles are kept.
        for (Vector3 v : {Vector3::right(), Vector3::up(), Vector3::forward()}) {
            EXPECT_NEAR(tilt->getAccelerometer(v).magnitude(), 1, 1e-4f);
        }
        EXPECT_NEAR(Vector3::Dot(tilt->getAccelerometer(Vector3::right()), tilt->getAccelerometer(Vector3::up())), 0, 1e-4f);
        // A mirror image would also keep lengths and right angles, but its determinant is -1.
        EXPECT_NEAR(tilt->calibrationMatrix.determinant(), 1, 1e-4f);

        // A quarter g of sideways tilt from the face-down hold is half a steer, whichever way round the axis went.
        Input::SetAcceleration(TiltedFrom(c.neutral, Calibrated(0.25f, 0)));
        Engine::Get().RunFrames(1);
        // TiltedFrom picks its own axis for the half turn, and a different choice can flip the
        // sideways sign, so only the size is compared.
        EXPECT_NEAR(std::fabs(CrossInput::GetAxis("Horizontal")), 0.5f, 1e-3f);
        EXPECT_NEAR(CrossInput::GetAxis("Pitch"), 0, 1e-3f);
    }
}

TEST_F(TiltTest, NamedActionsRecalibrateOrDoNothing) {
    AcceleroInput* tilt = MakeTilt(kFlat);
    const Vector3 upright = Vector3(0, -0.5f, -std::sqrt(0.75f));
    Input::SetAcceleration(upright);
    Engine::Get().RunFrames(1);
    // The forward part of the upright reading is -0.5, and doubled that is exactly -1.
    EXPECT_NEAR(CrossInput::GetAxis("Pitch"), -1, 1e-4f) << "upright is a full tilt from a flat calibration";

    const Matrix4x4 before = tilt->calibrationMatrix;
    GameGUI::Call("setaccelo", {Value(true)});
    EXPECT_TRUE(tilt->calibrationMatrix.ApproxEqual(before, 0)) << "setaccelo does nothing";
    Engine::Get().RunFrames(1);
    EXPECT_NEAR(CrossInput::GetAxis("Pitch"), -1, 1e-4f);

    Log::StartCapture();
    GameGUI::Call("calibrateac", {Value(false)}); // the argument is ignored
    EXPECT_NE(Log::StopCapture().find("calibarating"), std::string::npos);
    Engine::Get().RunFrames(1);
    EXPECT_NEAR(CrossInput::GetAxis("Pitch"), 0, 1e-4f) << "the new hold is neutral";
    EXPECT_TRUE(tilt->wantedDeadzone.ApproxEqual(upright, 0));

    Input::SetAcceleration({0.3f, -0.2f, -0.93f});
    tilt->gameObject()->SendMessage("calibarate");
    EXPECT_FLOAT_EQ(tilt->xcal, 0.3f);
    EXPECT_FLOAT_EQ(tilt->ycal, -0.2f);
    EXPECT_TRUE(tilt->wantedDeadzone.ApproxEqual(upright, 0)) << "calibarate only notes the reading";

    // The two calls at the end carry no expectation of their own: the test passes if neither
    // reaches into the destroyed component and crashes. The frame lets the destruction go through
    // first.
    Destroy(tilt->gameObject());
    Engine::Get().RunFrames(1);
    GameGUI::Call("calibrateac"); // the handler of a destroyed reader is skipped
    GameGUI::Call("setaccelo");
}

TEST_F(TiltTest, PlainAccelerometerSteersWithASmallDeadZone) {
    struct Case {
        float sideways; // (g) raw x
        float horizontal;
    };
    // The output is twice the raw x with no clamp, so 0.7 gives 1.4. The dead zone ends between
    // 0.029 and 0.03 and is a plain cut: 0.03 jumps to 0.06 rather than growing from zero.
    const std::vector<Case> cases{{0.02f, 0}, {-0.029f, 0}, {0.03f, 0.06f}, {-0.2f, -0.4f}, {0.7f, 1.4f}, {-0.9f, -1.8f}};
    GameObject::Create("Tilt")->AddComponent<Accelerometer>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sideways);
        CrossInput::SetAxis("Vertical", kUntouched);
        Input::SetAcceleration({c.sideways, -0.5f, -0.8f});
        Engine::Get().RunFrames(1);
        EXPECT_NEAR(CrossInput::GetAxis("Horizontal"), c.horizontal, 1e-6f);
        EXPECT_NEAR(CrossInput::horizontal(), c.horizontal, 1e-6f) << "the axis the cars steer by";
        EXPECT_EQ(CrossInput::GetAxis("Vertical"), kUntouched) << "only Horizontal is written";
    }
}

TEST_F(TiltTest, TiltReadersThatGoAwayLetGoOfTheSteering) {
    struct Case {
        const char* what;
        Behaviour* (*make)();
    };
    const std::vector<Case> cases{
        {"calibrated", [] { return static_cast<Behaviour*>(GameObject::Create("Tilt")->AddComponent<AcceleroInput>()); }},
        {"plain", [] { return static_cast<Behaviour*>(GameObject::Create("Tilt")->AddComponent<Accelerometer>()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        // Flat comes first so that the calibrated reader takes it as neutral. The 0.3 sideways
        // then gives 0.6 with either reader, above the 0.5 asserted below.
        Input::SetAcceleration(kFlat);
        Behaviour* tilt = c.make();
        Engine::Get().RunFrames(1);
        Input::SetAcceleration(Calibrated(0.3f, 0.2f));
        Engine::Get().RunFrames(1);
        ASSERT_GT(CrossInput::horizontal(), 0.5f);
        // No frame runs between this and the checks, so the release has to happen inside the
        // deactivation itself.
        tilt->gameObject()->SetActive(false);
        // The enumerated axis is kept across scene loads: a level without tilt would steer by itself.
        EXPECT_EQ(CrossInput::horizontal(), 0.0f);
        EXPECT_EQ(Axes(), Vector3::zero());
    }
}

TEST_F(TiltTest, TiltReadersComeFromSceneFilesByTheirGameNames) {
    TestFolder dir("tilt");
    const std::string path = dir.Write("tilt.json", R"({ "name": "tilt", "objects": [
        { "name": "Tilt", "components": [ { "type": "AcceleroInput", "vert": false } ] },
        { "name": "Plain", "active": false, "components": [ { "type": "Accelerometer" } ] } ] })");
    Input::SetAcceleration(kFlat);
    Engine::Get().LoadSceneNow(path);
    Engine::Get().RunFrames(1);
    auto* tilt = Engine::Get().FindObjectOfType<AcceleroInput>();
    ASSERT_NE(tilt, nullptr);
    EXPECT_FALSE(tilt->vert);
    EXPECT_NE(GameGUI::GetVal("calibrateac"), nullptr);
    // The object is inactive in the file, and the lookup by path has to find it all the same.
    GameObject* plain = Engine::Get().FindByPath("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->GetComponent<Accelerometer>(), nullptr);
}
