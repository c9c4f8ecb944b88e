// Scripted play-throughs of the sky pack over the airfield through the real program, each level
// with the aircraft it hands the player. The mission panel holds the game for its first 180 frames.
#include <cmath>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/PackPlay.h"

using json = nlohmann::json;

namespace {
const std::vector<PackPlay>& Plays() {
    static const std::vector<PackPlay> plays = {
        LoadPackPlay("sky", 1, "take off south, ease the nose up through three rising gates", "SkyPlane"),
        LoadPackPlay("sky", 2, "the kit trainer: the starter held, full throttle across the grass, the stick eased back up into the ring", "SkyTrainer"),
        LoadPackPlay("sky", 3, "keys only: W to lift off, I to nose down through two gates, W tapped to hold height, K to flare, S down onto the apron", "Helicopter"),
        LoadPackPlay("sky", 4, "the burner on, then off: up through the warm layer", "Balloon"),
        LoadPackPlay("sky", 5, "lift set a little over hover, stick forward through three beacons", "Saucer"),
        LoadPackPlay("sky", 6, "bank right, then left, through four gates", "SkyPlane"),
        LoadPackPlay("sky", 7, "out past the field, flare over the carrier and land on its pad", "Helicopter"),
        LoadPackPlay("sky", 8, "over the mesa to take the climber, down on the yellow apron beyond", "Levels/Level 8/Rescue"),
        LoadPackPlay("sky", 9, "the near pad, the far pad and back: the fare is carried whichever pad it waits at", "Helicopter"),
        LoadPackPlay("sky", 10, "through the gate over the runway's end, power off, land and brake in the box", "SkyPlane"),
    };
    return plays;
}

class SkyTest : public PackTest {
protected:
    SkyTest() : PackTest("airfield") {}
};
} // namespace

TEST_F(SkyTest, EveryLevelIsCompletedByItsScriptWithTheAircraftItHandsOver) {
    ExpectEveryPlayCompletesItsLevel(Plays());
}

TEST_F(SkyTest, HoldingOnlyTheThrottleCompletesNoneOfTheLaterLevels) {
    ExpectThrottleOnlyCompletesNonePastTheSecond(Plays());
}

TEST_F(SkyTest, TheAirTaxiScriptCarriesTheFareWhicheverPadItWaitsAt) {
    // The fare waits at a pad drawn at random: the first seed draws the near pad, the other the far one.
    const PackPlay& taxi = Plays()[8];
    std::set<double> firstPads; // (m) z of the pad the first fare waits at
    for (int seed : {1, 3}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string args = "--headless --scene airfield --level 9 --seed " + std::to_string(seed);
        json start = Play(args, {}, 200);
        const json* task = Object(start, "Levels/Level 9/Taxi");
        ASSERT_NE(task, nullptr);
        firstPads.insert(std::round((*task)["fields"]["TaxiTask"]["lpos"][2].get<double>()));
        json d = Play(args, taxi.script, taxi.frames);
        ASSERT_TRUE(d.contains("settings"));
        EXPECT_TRUE(Open(d, "levelcomplete")) << d["screens"];
    }
    EXPECT_EQ(firstPads, (std::set<double>{136, 276})) << "the two seeds drew both pads first";
}

TEST_F(SkyTest, TheGaragesAirfieldButtonLeadsToThePacksLevelsAndItsOwnUnlocks) {
    // From an empty data folder: the pack's first level, flown as its script flies it.
    json d = Play("--headless", ThroughTheGarage("Airfield", Plays()[0]), Plays()[0].frames + kGarageFrames);
    ASSERT_TRUE(d.contains("settings"));
    EXPECT_EQ(d["scene"]["name"], "airfield");
    EXPECT_EQ(PlayerOf(d), "SkyPlane") << "the level's aeroplane, the garage's car parked";
    EXPECT_TRUE(Open(d, "carinput")) << "the aeroplane flies on the car controls the parked car closed";
    EXPECT_TRUE(Open(d, "levelcomplete")) << d["screens"];
    EXPECT_EQ(d["settings"].value("skylvl2", 0), 1) << "the sky pack's second level unlocked";
    EXPECT_EQ(d["settings"].value("lvl2", 0), 0) << "the first pack's locks untouched";
    EXPECT_EQ(d["settings"].value("money", 0), 1);
}
