// The amphibious car: its ballast and air, the depth readout, its drive direction and the water it
// finds again after a load.
#include <gtest/gtest.h>

#include "core/GameGUI.h"
#include "input/CrossInput.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "tests/support/TestFolder.h"
#include "tests/vehicles/CarRig.h"
#include "vehicles/Buoyancy.h"
#include "vehicles/SubCar.h"
#include "vehicles/WaterLevel.h"

using namespace tw;
using namespace carrig;

namespace {
class SubCarTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        GameGUI::Clear();
        CrossInput::axisn = {};
        CrossInput::axis.clear();
        // The quiet setting belongs to the log and not to this fixture, so it outlasts a test
        // unless TearDown switches it back.
        Log::SetQuiet(true);
    }
    void TearDown() override { Log::SetQuiet(false); }
    static void Frames(int n) { Engine::Get().RunFrames(n, Dt); }
    // A car with buoyancy on its body, over water at `level` (m).
    static SubCar* Floating(float level) {
        GameObject* water = GameObject::Create("Water");
        water->AddComponent<WaterLevel>()->level = level;
        SubCar* car = Car<SubCar>({0, level + 50, 0}, false);
        // Added before the first frame runs, so that the car can find it and fill dens, which the
        // ballast test depends on.
        car->transform()->Find("Body")->gameObject()->AddComponent<Buoyancy>();
        Frames(1);
        return car;
    }
};
} // namespace

TEST_F(SubCarTest, DepthReadsWholeSignedMetresInThreeDigits) {
    struct Case {
        float depth;
        const char* text;
    };
    // Rounded to the nearest metre, so 123.6 reads 124, and padded to three digits. A minus sign
    // comes on top of the three, which makes -3.4 the four characters -003.
    for (Case c : {Case{-3.4f, "-003"}, Case{5, "005"}, Case{-12, "-012"}, Case{0, "000"}, Case{123.6f, "124"}}) {
        EXPECT_EQ(SubCar::DepthText(c.depth), c.text) << c.depth;
    }
}

TEST_F(SubCarTest, BallastFloodsWithWaterAndBlowsWithAirWithinItsLimits) {
    struct Case {
        const char* what;
        float w, denscale, air;
        float seconds;
        float wantDenscale, wantAir;
    };
    // Full input moves denscale by 0.1 per second, and blowing uses 0.15 of air per second. In the
    // third row the air falls from 1 to 0.1 in 6 s and blowing stops there, so denscale ends at
    // 0.05 + 0.6 = 0.65 although the input is held for 10 s. Flooding refills the air up to 1.
    std::vector<Case> cases = {
        {"flooding at the surface", 1, 1, 1, 2, 0.8f, 1},
        {"blowing deep down", -1, 0.3f, 1, 2, 0.5f, 0.7f},
        {"blowing until the air is out", -1, 0.05f, 1, 10, 0.05f + 0.1f * 6.0f, 0.1f},
        {"flooding full tanks keeps the air within full", 1, 0.08f, 0.95f, 3, 0.05f, 1},
        {"flooding never goes below the floor", 1, 0.2f, 0.5f, 10, 0.05f, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        SubCar* car = Floating(0);
        ASSERT_TRUE(car->dens) << "the body's buoyancy is found";
        car->dens->denscale = c.denscale;
        car->air = c.air;
        // The small margin absorbs rounding in the summed time; without it a sum just short of the
        // end would run one step too many.
        for (float t = 0; t < c.seconds - 1e-4f; t += Dt) {
            car->Ballast(c.w, Dt);
            // The limits are checked after each step, so an overshoot that a later step corrects
            // still fails, and the failure ends the whole test.
            ASSERT_GE(car->air, 0) << c.what;
            ASSERT_LE(car->air, 1) << c.what;
            ASSERT_GE(car->dens->denscale, SubCar::MinDenscale) << c.what;
            ASSERT_LE(car->dens->denscale, 1) << c.what;
        }
        EXPECT_NEAR(car->dens->denscale, c.wantDenscale, 0.03f) << c.what;
        EXPECT_NEAR(car->air, c.wantAir, 0.03f) << c.what;
    }
}

TEST_F(SubCarTest, ReverseGearTurnsTheDriveAround) {
    SubCar* car = Floating(0);
    CrossInput::SetAxis(CrossInput::Axis::Vertical, 1);
    Frames(2);
    EXPECT_FLOAT_EQ(Front(*car).motorTorque, car->Torque);
    GameGUI::Call("reversegear", {Value(true)});
    Frames(2);
    EXPECT_FLOAT_EQ(Front(*car).motorTorque, -car->Torque);
    CrossInput::SetAxis(CrossInput::Axis::Vertical, 0);
    Frames(2);
    // Reverse gear is still engaged here, so the holding brake is shown not to depend on the gear.
    EXPECT_FLOAT_EQ(Front(*car).brakeTorque, car->Torque * 50) << "a car left alone holds still";
}

TEST_F(SubCarTest, ACarriedCarFindsTheNewWaterAndKeepsItsActions) {
    SubCar* car = Floating(0);
    Frames(2);
    DontDestroyOnLoad(car->gameObject());
    TestFolder dir("subcar");
    Engine::Get().LoadScene(dir.Write("harbour.json", R"({ "name": "harbour", "objects": [
        { "name": "GM", "components": [ { "type": "GameManager" } ] },
        { "name": "Sea", "components": [ { "type": "WaterLevel", "level": 3 } ] } ] })"));
    Frames(2);
    ASSERT_EQ(Engine::Get().activeScene().name(), "harbour");
    EXPECT_FLOAT_EQ(car->watlev, 3) << "the water of the scene it is in now";
    // Depth is height above the water, positive in the air: about 50 - 3 = 47 here. A car still
    // using the old water would read about 50.
    EXPECT_NEAR(car->depth, car->transform()->position().y - 3, 0.5f);
    for (const char* action : {"setwings", "reversegear", "nitro"}) {
        EXPECT_TRUE(GameGUI::Holds(action, *car)) << action;
    }
    GameGUI::Call("nitro", {Value(true)});
    EXPECT_TRUE(car->nos);
    GameGUI::Call("setwings", {Value(true)});
    EXPECT_TRUE(car->flying);
    EXPECT_EQ(GameGUI::Get("air").AsFloat(), car->air);
}
