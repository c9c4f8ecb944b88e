// A player's first session from the garage through the real program: pick the second car, paint
// it, buy it a wheel, start the first level of the pack; then a second session with the same data.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/GarageFixture.h"
#include "tests/scenario/Program.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {
// The frame counts from the start of the run that gets the script, not from the scene it lands in,
// so steps reused behind other steps have to be shifted by hand.
json Click(int frame, const std::string& path) { return {{"frame", frame}, {"click", path}}; }
json Back(int frame) { return {{"frame", frame}, {"key", "back"}}; }

// The system's language for the runs started in its scope.
class SystemLanguage {
public:
    // The old value is copied into a string at once, because the pointer from getenv may no longer
    // hold it after setenv.
    explicit SystemLanguage(const char* locale) {
        if (const char* old = std::getenv("LC_ALL")) saved_ = old;
        setenv("LC_ALL", locale, 1);
    }
    ~SystemLanguage() {
        // A variable that was set, even to an empty string, gets its old value back, and one that
        // did not exist is removed again, so later tests see the environment as it was.
        if (saved_) {
            setenv("LC_ALL", saved_->c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }

private:
    // Empty means that LC_ALL was not set at all, which differs from being set to an empty string.
    std::optional<std::string> saved_;
};

// Runs within one test share what lies in `dir_`/data, so the order of `Seed` and `Play` calls is
// part of each scenario: a later run finds the money, colours and wheels an earlier one left. A
// test that needs a new player again removes that folder first.
class GarageTest : public ScenarioTest {
protected:
    // The settings file the program opens, written by another hand (the sqlite3 tool) between runs:
    // these ints and strings in it, beside what is there already.
    void Seed(const std::vector<std::pair<std::string, int>>& ints,
              const std::vector<std::pair<std::string, std::string>>& strings = {}) {
        // The table is created only when missing, so seeding works both before the program's first
        // run and on a file it has already filled. The value column has no declared type, so
        // SQLite keeps ints as ints and strings as text.
        std::string sql = "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL "
                          "CHECK(type IN ('int','float','string')), value);";
        for (const auto& [key, value] : ints) {
            // The key is the primary key, so a second seed of the same setting replaces its row
            // and leaves the others alone. Seeding money again after some runs changes the balance
            // but keeps what was bought.
            sql += " INSERT OR REPLACE INTO settings VALUES('" + key + "', 'int', " + std::to_string(value) + ");";
        }
        for (const auto& [key, value] : strings) {
            sql += " INSERT OR REPLACE INTO settings VALUES('" + key + "', 'string', '" + value + "');";
        }
        // The sqlite3 tool creates a missing database file but not its folder, and the folder does
        // not exist before the first run or after a test has removed it.
        fs::create_directories(dir_ / "data");
        // The SQL uses single quotes throughout because the whole statement is handed to the shell
        // as one argument in double quotes.
        std::string cmd = "sqlite3 '" + (dir_ / "data" / "settings.db").string() + "' \"" + sql + "\"";
        // A fatal assertion in a helper leaves only the helper: the test is marked as failed, but
        // its body goes on after the `Seed` call.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    static std::vector<std::string> Screens(const json& dump) { return dump.value("screens", std::vector<std::string>{}); }
    static std::string TextOf(const json& dump, const std::string& path) {
        const json* o = Object(dump, path);
        // A missing object gives a text naming its path, so the comparison in the test fails with
        // a readable message instead of reading through a null pointer. An object that is found
        // must have a Text component; only its text may be absent, which gives an empty string.
        return o ? (*o)["fields"]["Text"].value("text", "") : "(no " + path + ")";
    }
    // The main colour, or one named colour, of a car part's first material.
    static json PaintOf(const json& dump, const std::string& part, const std::string& property = "") {
        const json* o = Object(dump, part);
        if (!o) return "(no " + part + ")";
        const json& m = (*o)["fields"]["MeshRenderer"]["materials"][0];
        // A named colour the material does not have comes back as a null json, not as the main
        // colour, so callers can tell "no second colour" from a second colour equal to the first.
        return property.empty() ? m["color"] : m["colors"].value(property, json());
    }

    static bool Active(const json& dump, const std::string& path) {
        const json* o = Object(dump, path);
        // A missing object and an inactive one both give false, so expecting false here does not
        // prove that the object exists.
        return o && (*o)["active"].get<bool>();
    }
    static double Distance(const json& a, const json& b) {
        double s = 0;
        for (int i = 0; i < 3; ++i) s += (a[i].get<double>() - b[i].get<double>()) * (a[i].get<double>() - b[i].get<double>());
        return std::sqrt(s);
    }
};
} // namespace

TEST_F(GarageTest, ChosenPaintedCarWithBoughtWheelsDrivesIntoLevelOneAndIsKeptForNextTime) {
    Seed({{"money", 50}});
    // The lift takes 1.8 s down and 1.8 s up again with the next car.
    const std::vector<json> first = {
        Click(10, "Canvas/ControlHelp/Done"),
        Click(20, "Canvas/Main/NextCar"),
        Click(250, "Canvas/Main/Paint"),
        Click(270, "Canvas/PaintMenu/BodyPaint/Red"),
        Click(280, "Canvas/PaintMenu/Back"),
        Click(300, "Canvas/Main/Wheels"),
        Click(320, "Canvas/WheelsMenu/WheelRow/Sport"),
        Click(330, "Canvas/WheelsMenu/BuyPanel/Buy"),
        Click(340, "Canvas/WheelsMenu/Back"),
        Click(360, "Canvas/Main/Play"),
        Click(380, "Canvas/LevelsMenu/Packs/Pack1"),
        Click(400, "Canvas/LevelList/Scroll/Levels/Level1"),
    };
    // The lift's 3.6 s are 216 frames at 60 frames per second: the car asked for at frame 20 is up
    // by frame 236, before the tap on Paint at 250. The frames after the last tap at 400 leave
    // time for the level to load and the car to settle.
    json d = Play("--headless", first, 700);
    // This has to stop the test, because `value` throws when it is called on a null json instead
    // of an object.
    ASSERT_TRUE(d.contains("settings"));
    EXPECT_EQ(d["scene"]["name"], "pack1");
    const json& s = d["settings"];
    EXPECT_EQ(s.value("money", -1), 45) << "2 for the red paint, 3 for the sport wheels";
    // Owning a colour is stored under the colour alone, with no car in the key, while the paint
    // itself is stored per car on the next line. A colour paid for once can therefore go on other
    // cars without a second payment.
    EXPECT_EQ(s.value("cRGBA(0.850, 0.120, 0.100, 1.000)", 0), 1) << "the red paint is owned";
    EXPECT_EQ(s.value("Car_PoliceCar_Color", ""), "0.85,0.12,0.10");
    EXPECT_EQ(s.value("mwPoliceCar1", 0), 1) << "the sport wheels belong to the police car";
    EXPECT_EQ(s.value("pwh", 0), 1);

    const json* gm = Object(d, "GameManager");
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ((*gm)["fields"]["GameManager"]["player"]["ref"], "PoliceCar");
    const json* car = Object(d, "PoliceCar");
    const json* start = Object(d, "Levels/Level 1/baspos");
    ASSERT_TRUE(car && start);
    EXPECT_EQ((*car)["tag"], "Player");
    EXPECT_LT(Distance((*car)["position"], (*start)["position"]), 0.2) << "the carried car settles at the start point";
    EXPECT_EQ(Object(d, "PackCar"), nullptr) << "the level's own car gave way";
    EXPECT_TRUE(Active(d, "PoliceCar/WheelFL/WheelSport"));
    const json* body = Object(d, "PoliceCar/Body");
    ASSERT_NE(body, nullptr);
    // The json library compares numbers by value, so the integer 1 here also matches an alpha
    // dumped as 1.0.
    EXPECT_EQ((*body)["fields"]["MeshRenderer"]["materials"][0]["color"], json({0.85, 0.12, 0.1, 1})) << "painted red";
    std::vector<std::string> screens = d["screens"];
    EXPECT_NE(std::find(screens.begin(), screens.end(), "carinput"), screens.end()) << d["screens"];
    const json* readout = Object(d, "Canvas/carinput/Speed");
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ((*readout)["fields"]["Text"]["text"], "0 kmh") << "the carried car's readout, not the level car's";

    // Back in the garage with the same data: the purchases hold and the help guide is not shown again.
    json again = Play("--headless",
                      {Click(10, "Canvas/Main/NextCar"), Click(250, "Canvas/Main/Wheels"),
                       Click(270, "Canvas/WheelsMenu/WheelRow/Sport")},
                      300);
    ASSERT_TRUE(again.contains("settings"));
    EXPECT_EQ(again["scene"]["name"], "garage");
    // The whole settings object is compared, so the second session may neither spend money nor add
    // or change a key. Tapping the owned wheel must leave the 45 units untouched.
    EXPECT_EQ(again["settings"], s);
    EXPECT_FALSE(Active(again, "Canvas/ControlHelp"));
    EXPECT_TRUE(Active(again, "PoliceCar/WheelFL/WheelSport")) << "the fitted wheels are mounted again";
    EXPECT_FALSE(Active(again, "Canvas/WheelsMenu/BuyPanel")) << "an owned wheel is not offered again";
}

TEST_F(GarageTest, RescueLevelHandsOverItsCarrierAndTheGarageCarDrivesTheNextLevel) {
    // Winning level 7 sets lvl8 to 1, as checked below, so the same flag for level 7 is set here
    // to make it selectable without playing the six levels before it.
    Seed({{"lvl7", 1}});
    std::vector<json> script = {
        Click(10, "Canvas/ControlHelp/Done"),
        Click(20, "Canvas/Main/Play"),
        Click(40, "Canvas/LevelsMenu/Packs/Pack1"),
        Click(60, "Canvas/LevelList/Scroll/Levels/Level7"),
    };
    // The level's own play-through, shifted to where the level scene starts (about frame 122).
    std::ifstream in(std::string(TW_SOURCE_DIR) + "/tests/scenario/pack1/level7.json");
    const json level7 = json::parse(in);
    // The recorded steps count from the start of the level scene. With the shift of 122, a step
    // recorded at frame 30 is played at frame 152, and the run's length grows by the same amount.
    const int shift = 122, end = level7["frames"].get<int>() + shift;
    for (json step : level7["steps"]) {
        step["frame"] = step["frame"].get<int>() + shift;
        script.push_back(step);
    }
    json d = Play("--headless", script, end);
    ASSERT_TRUE(d.contains("settings"));
    std::vector<std::string> screens = d["screens"];
    EXPECT_NE(std::find(screens.begin(), screens.end(), "levelcomplete"), screens.end()) << d["screens"];
    EXPECT_EQ(d["settings"].value("lvl8", 0), 1);
    const json* gm = Object(d, "GameManager");
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ((*gm)["fields"]["GameManager"]["player"]["ref"], "Levels/Level 7/Rescue");
    EXPECT_FALSE(Active(d, "BaseCar")) << "the garage car waits while the carrier plays";
    EXPECT_NE(Object(d, "Levels/Level 7/Drop/Person"), nullptr) << "the person rode on the carrier to the pad";

    // The next run does not resume where the last one stopped: it plays the whole script again
    // from the garage, and only the tap on Next, at the frame where the first run ended, is new.
    // The 40 extra frames are for the change to level 8.
    script.push_back(Click(end, "Canvas/levelcomplete/Next"));
    json next = Play("--headless", script, end + 40);
    ASSERT_TRUE(next.contains("settings"));
    const json* gm2 = Object(next, "GameManager");
    ASSERT_NE(gm2, nullptr);
    EXPECT_EQ((*gm2)["fields"]["GameManager"]["player"]["ref"], "BaseCar");
    EXPECT_EQ((*Object(next, "Levels"))["fields"]["LevelManager"]["level"], 8);
    // This is an assertion rather than an expectation because `Active` is true only for an object
    // that exists, and the lines below read the car without checking its pointer.
    ASSERT_TRUE(Active(next, "BaseCar"));
    EXPECT_EQ((*Object(next, "BaseCar"))["tag"], "Player");
    EXPECT_LT(Distance((*Object(next, "BaseCar"))["position"], (*Object(next, "Levels/Level 8/baspos"))["position"]), 0.2);
    int inputs = 0;
    // `contains` gives a bool, which adds 1 for each object that carries the component.
    for (const json& o : next["objects"]) inputs += o["fields"].contains("CrossInput");
    EXPECT_EQ(inputs, 1) << "one input blackboard however many scenes were loaded";
}

TEST_F(GarageTest, ANewPlayerIsToldTheMoneyIsShortThenBuysAndFindsEachCarStillPaintedAfterARestart) {
    const json red = {0.85, 0.12, 0.1, 1}, blue = {0.1, 0.45, 0.85, 1}, silver = {0.62, 0.64, 0.68, 1};
    // From an empty data folder: no money, so the colour opens the dialog instead.
    json broke = Play("--headless",
                      {Click(10, "Canvas/ControlHelp/Done"), Click(20, "Canvas/Main/Paint"),
                       Click(50, "Canvas/PaintMenu/BodyPaint/Red")},
                      80);
    // The list is compared exactly, in order and content, so this also shows that the main screen
    // is closed behind the paint screen and its dialog.
    EXPECT_EQ(Screens(broke), (std::vector<std::string>{"insufficent", "paint"}));
    EXPECT_EQ(TextOf(broke, "Canvas/insufficent/Panel/Message"), "Not enough money");
    EXPECT_EQ(TextOf(broke, "Canvas/insufficent/Panel/Price"), "$2");
    EXPECT_EQ(TextOf(broke, "Canvas/insufficent/Panel/Balance"), "$0");
    EXPECT_EQ(TextOf(broke, "Canvas/PaintMenu/MoneyPanel/Money"), "$0") << "the paint screen shows the balance";
    EXPECT_FALSE(broke["settings"].contains("cRGBA(0.850, 0.120, 0.100, 1.000)")) << "nothing bought";
    EXPECT_NE(PaintOf(broke, "BaseCar/Body"), red);
    json dismissed = Play("--headless",
                          {Click(10, "Canvas/ControlHelp/Done"), Click(20, "Canvas/Main/Wheels"),
                           Click(50, "Canvas/WheelsMenu/WheelRow/Sport"), Click(60, "Canvas/WheelsMenu/BuyPanel/Buy"),
                           Click(70, "Canvas/insufficent/Panel/OK")},
                      90);
    EXPECT_EQ(Screens(dismissed), (std::vector<std::string>{"wheels"})) << "a wheel the money does not cover, then OK";
    EXPECT_EQ(TextOf(dismissed, "Canvas/WheelsMenu/MoneyPanel/Money"), "$0");

    // With money: the base car red with a silver second colour, the police car blue.
    Seed({{"money", 10}});
    // The tap on NextCar at frame 90 needs the lift's 216 frames, so the police car is up by frame
    // 306 and its paint screen is opened at 320.
    json bought = Play("--headless",
                       {Click(10, "Canvas/ControlHelp/Done"), Click(20, "Canvas/Main/Paint"),
                        Click(50, "Canvas/PaintMenu/BodyPaint/Red"), Click(55, "Canvas/PaintMenu/SecondPaint/Silver"),
                        Click(60, "Canvas/PaintMenu/Back"), Click(90, "Canvas/Main/NextCar"),
                        Click(320, "Canvas/Main/Paint"), Click(350, "Canvas/PaintMenu/BodyPaint/Blue")},
                       380);
    const json& s = bought["settings"];
    // Three colours at 2 each, red, silver and blue, take 6 of the 10 units.
    EXPECT_EQ(s.value("money", -1), 4);
    EXPECT_EQ(TextOf(bought, "Canvas/PaintMenu/MoneyPanel/Money"), "$4");
    EXPECT_EQ(s.value("Car_BaseCar_Color", ""), "0.85,0.12,0.10");
    EXPECT_EQ(s.value("Car_BaseCar_Color2", ""), "0.62,0.64,0.68");
    EXPECT_EQ(s.value("Car_PoliceCar_Color", ""), "0.10,0.45,0.85");
    EXPECT_FALSE(s.contains("Car__Color")) << "no colour shared by every car";

    // A restart: each car comes back in its own colours, in the garage and in a level.
    json garage = Play("--headless", {}, 5);
    EXPECT_EQ(PaintOf(garage, "BaseCar/Body"), red);
    EXPECT_EQ(PaintOf(garage, "BaseCar/Cabin", "_Color2"), silver) << "the two-tone part";
    const std::vector<json> toLevel = {Click(20, "Canvas/Main/Play"), Click(40, "Canvas/LevelsMenu/Packs/Pack1"),
                                       Click(60, "Canvas/LevelList/Scroll/Levels/Level1")};
    // No car is picked here although the last shopping session ended on the police car: each run
    // begins with the base car on the lift. That is why the police car needs its own tap on
    // NextCar below.
    json level = Play("--headless", toLevel, 360);
    EXPECT_EQ(level["scene"]["name"], "pack1");
    EXPECT_EQ(PaintOf(level, "BaseCar/Body"), red);
    std::vector<json> police = {Click(10, "Canvas/Main/NextCar")};
    for (json step : toLevel) {
        // The shift leaves the lift time to finish: the car asked for at frame 10 is up by 226,
        // and the tap on Play moves from frame 20 to 260. The run's length grows from 360 to 600
        // by the same 240 frames.
        step["frame"] = step["frame"].get<int>() + 240;
        police.push_back(step);
    }
    level = Play("--headless", police, 600);
    EXPECT_EQ(level["scene"]["name"], "pack1");
    EXPECT_EQ(PaintOf(level, "PoliceCar/Body"), blue);
}

TEST_F(GarageTest, AColourBoughtWhenEveryCarSharedOneStillPaintsTheCars) {
    // With conrolhelp at 1 the help guide stays away, so the script can begin on the main menu
    // without a tap on Done. Car__Color is the per-car key with an empty car name, the form in
    // which one colour served all cars.
    Seed({{"conrolhelp", 1}}, {{"Car__Color", "0.50,0.25,1.00"}});
    const json violet = {0.5, 0.25, 1, 1};
    json d = Play("--headless", {Click(10, "Canvas/Main/NextCar")}, 250);
    // The police car has no colour stored under its own name here, so the shared one has to show
    // on it.
    EXPECT_EQ(PaintOf(d, "PoliceCar/Body"), violet);
    // Exactly the price of one colour. The violet from the first seed is still in the file, so
    // this run shows that a car's own new colour is written beside the shared one and does not
    // replace it.
    Seed({{"money", 2}});
    d = Play("--headless", {Click(10, "Canvas/Main/Paint"), Click(40, "Canvas/PaintMenu/BodyPaint/Red")}, 60);
    EXPECT_EQ(d["settings"].value("Car_BaseCar_Color", ""), "0.85,0.12,0.10");
    EXPECT_EQ(d["settings"].value("Car__Color", ""), "0.50,0.25,1.00") << "the old colour is kept";
}

TEST_F(GarageTest, ASecondTapOnBackWhileItsScreenFadesLeavesTheMainMenu) {
    Seed({{"conrolhelp", 1}});
    struct Case {
        const char* opener; // on the main screen
        const char* back;   // the opened screen's back button
    };
    const std::vector<Case> cases = {{"Paint", "Canvas/PaintMenu/Back"},
                                     {"Wheels", "Canvas/WheelsMenu/Back"},
                                     {"Settings", "Canvas/SettingsMenu/Back"},
                                     {"Play", "Canvas/LevelsMenu/Back"}};
    // The first tap on Back at frame 40 starts a fade that ends at 58, and the second at 46 falls
    // inside it. The later visit to the wheels screen shows that the main menu still answers, and
    // its own Back at 110 leaves 30 frames for the last fade.
    for (const Case& c : cases) {
        // The fade takes 0.3 s, 18 frames: the second tap lands while the screen is still shown.
        json d = Play("--headless",
                      {Click(10, std::string("Canvas/Main/") + c.opener), Click(40, c.back), Click(46, c.back),
                       Click(80, "Canvas/Main/Wheels"), Click(110, "Canvas/WheelsMenu/Back")},
                      140);
        EXPECT_EQ(Screens(d), (std::vector<std::string>{"Main"})) << c.opener;
    }
}

TEST_F(GarageTest, TheFirstStartHelpHoldsTheMenuUntilDoneAndLeavesItAsItWas) {
    // A tap on PAINT while the help shows, DONE, and the back button of the screen PAINT would open.
    json d = Play("--headless",
                  {Click(10, "Canvas/Main/Paint"), Click(30, "Canvas/ControlHelp/NextStep"),
                   Click(40, "Canvas/ControlHelp/Done"), Click(60, "Canvas/PaintMenu/Back"),
                   Click(90, "Canvas/Main/Paint"), Click(120, "Canvas/PaintMenu/Back")},
                  160);
    // Main alone must be left after a PAINT tap made under the guide, a back tap at frame 60 on a
    // screen that should not be open, and then an ordinary opening and closing of the paint screen
    // at 90 and 120.
    EXPECT_EQ(Screens(d), (std::vector<std::string>{"Main"}));
    const json* guide = Object(d, "Canvas/ControlHelp");
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ((*guide)["fields"]["UIHelpGuide"]["curr"], 1) << "its own NEXT still answers";

    // The quit question of the back key is answered over it.
    fs::remove_all(dir_ / "data");
    // With the data gone the player counts as new, so the guide shows again. The back key opens
    // the quit question at frame 10 and No closes it, which must leave both the guide and the main
    // screen in place.
    json asked = Play("--headless", {Back(10), Click(20, "Canvas/exit/No")}, 40);
    EXPECT_EQ(Screens(asked), (std::vector<std::string>{"Main", "controlhelp"}));
}

TEST_F(GarageTest, TheLanguageIsThePlayersAndOutlivesLevelsAndRestarts) {
    // Into level 1 and back to the garage with the back key.
    const std::vector<json> toLevelAndBack = {Click(10, "Canvas/Main/Play"), Click(40, "Canvas/LevelsMenu/Packs/Pack1"),
                                              Click(70, "Canvas/LevelList/Scroll/Levels/Level1"), Back(400)};
    struct Case {
        const char* system; // the system's language
        bool chooseEnglish; // on the settings screen first
        const char* first;  // the PLAY label at the start
        const char* after;  // after a level, and after a restart
    };
    // The first two cases show the label following the system's language. The third shows that a
    // choice made on the settings screen wins over the system from then on, although the system
    // stays Turkish for the restart too.
    const std::vector<Case> cases = {
        {"C.UTF-8", false, "PLAY", "PLAY"},
        {"tr_TR.UTF-8", false, "OYNA", "OYNA"},
        {"tr_TR.UTF-8", true, "OYNA", "PLAY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + (c.chooseEnglish ? ", English chosen" : ""));
        // Each case starts from an empty folder, otherwise the language chosen in one case could
        // carry over into the next. The seed has to come after this, since it creates the folder
        // anew.
        fs::remove_all(dir_ / "data");
        Seed({{"conrolhelp", 1}});
        // The object lives to the end of the loop body, so the start, the level and the restart of
        // one case all run under the same locale, and the old one is back before the next case.
        SystemLanguage system(c.system);
        EXPECT_EQ(TextOf(Play("--headless", {}, 5), "Canvas/Main/Play/Label"), c.first);
        std::vector<json> script;
        int start = 0;
        if (c.chooseEnglish) {
            script = {Click(10, "Canvas/Main/Settings"), Click(40, "Canvas/SettingsMenu/Language/English"),
                      Click(50, "Canvas/SettingsMenu/Back")};
            // With this shift the tap on Play comes at frame 70, 20 frames after the settings
            // screen's Back at 50 and so just past its fade of 18 frames.
            start = 60;
        }
        for (json step : toLevelAndBack) {
            step["frame"] = step["frame"].get<int>() + start;
            script.push_back(step);
        }
        // The back key that leaves the level is pressed at `start` + 400, which leaves 30 frames
        // for the garage to be loaded and its labels filled before the dump.
        json back = Play("--headless", script, start + 430);
        EXPECT_EQ(back["scene"]["name"], "garage");
        EXPECT_EQ(TextOf(back, "Canvas/Main/Play/Label"), c.after);
        EXPECT_EQ(TextOf(Play("--headless", {}, 5), "Canvas/Main/Play/Label"), c.after) << "after a restart";
    }
}

TEST_F(GarageTest, TheAdvertControllerStartsOnceAndAdvertisesOnEachReturnToTheGarage) {
    Seed({{"conrolhelp", 1}});
    std::string steps = Write("script.json", json({Click(10, "Canvas/Main/Play"), Click(40, "Canvas/LevelsMenu/Packs/Pack1"),
                                                  Click(70, "Canvas/LevelList/Scroll/Levels/Level1"), Back(400)})
                                                 .dump());
    // The program is run directly instead of through `Play` because the test needs its stderr,
    // where the advert bridge's lines are counted, as well as the dump.
    ProgramRun r = Tiltwing("--headless --frames 430 --script '" + steps + "' --dump -");
    ASSERT_EQ(r.status, 0) << r.err;
    auto count = [&r](const std::string& line) {
        size_t n = 0;
        // The search goes on one character after each hit, so every place where the text begins is
        // counted, even several on one line.
        for (size_t at = r.err.find(line); at != std::string::npos; at = r.err.find(line, at + 1)) ++n;
        return n;
    };
    // The text stops at the open bracket so that the line matches whatever arguments follow.
    EXPECT_EQ(count("advert bridge: video.start("), 1u) << r.err;
    EXPECT_EQ(count("advert bridge: video.fetch()"), 2u) << "the garage at the start and after the level: " << r.err;
    json d = r.Dump();
    int controllers = 0;
    for (const json& o : d["objects"]) controllers += o["fields"].contains("adcontrol");
    EXPECT_EQ(controllers, 1) << "the garage's second one gave way";
}

TEST_F(GarageTest, NavigationAndPaintLinesGoToTheDebugLogNotStderr) {
    Seed({{"conrolhelp", 1}});
    std::string steps = Write("script.json", json({Click(10, "Canvas/Main/Paint"), Click(40, "Canvas/PaintMenu/Back")}).dump());
    const fs::path log = dir_ / "debug.log";
    ProgramRun r = Tiltwing("--headless --frames 60 --script '" + steps + "' --log '" + log.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(log);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    // The line breaks are part of the match: without the one at the end a longer screen name could
    // pass for Main, and the one in front of BaseCar demands a line holding nothing else.
    for (const char* line : {"current PaintMenu\n", "prev Main\n", "current Main\n", "\nBaseCar\n"}) {
        EXPECT_NE(written.find(line), std::string::npos) << line << written;
        EXPECT_EQ(r.err.find(line), std::string::npos) << line << r.err;
    }
}

TEST_F(GarageTest, ANewPlayerWinsTheFirstTwoLevelsBuysTheColourAndFindsTheCarPaintedInTheThird) {
    const json red = {0.85, 0.12, 0.1, 1};
    const std::string paint = "Canvas/PaintMenu/BodyPaint/Red";
    json broke = Play("--headless", {Click(10, "Canvas/ControlHelp/Done"), Click(20, "Canvas/Main/Paint"), Click(50, paint)}, 80);
    EXPECT_EQ(Screens(broke), (std::vector<std::string>{"insufficent", "paint"})) << "no money yet";

    // Each level from the garage's menus, driven by its play-through shifted past the loading
    // screen (the level's briefing holds the car for its first 3 s whenever it loaded).
    constexpr int kLoaded = 200;
    // The script holds no tap on Done because the guide was already dismissed in the first run on
    // this data. The level is tapped at frame 60 and its recorded steps begin at 200, so a step
    // recorded at frame 30 is played at 230.
    auto fromGarage = [&](int level) {
        std::ifstream in(std::string(TW_SOURCE_DIR) + "/tests/scenario/pack1/level" + std::to_string(level) + ".json");
        json play = json::parse(in);
        std::vector<json> script = {Click(20, "Canvas/Main/Play"), Click(40, "Canvas/LevelsMenu/Packs/Pack1"),
                                    Click(60, "Canvas/LevelList/Scroll/Levels/Level" + std::to_string(level))};
        for (json step : play["steps"]) {
            step["frame"] = step["frame"].get<int>() + kLoaded;
            script.push_back(step);
        }
        return Play("--headless", script, play["frames"].get<int>() + kLoaded);
    };
    // The order matters: both runs use the same data, so winning level 1 opens level 2, and the
    // balance goes from 1 to 2, which is just the price of the colour bought next.
    for (int level : {1, 2}) {
        json won = fromGarage(level);
        EXPECT_EQ(won["scene"]["name"], "pack1");
        std::vector<std::string> screens = Screens(won);
        EXPECT_NE(std::find(screens.begin(), screens.end(), "levelcomplete"), screens.end()) << "level " << level;
        EXPECT_EQ(won["settings"].value("money", -1), level) << "one unit for each level won";
    }

    json bought = Play("--headless", {Click(20, "Canvas/Main/Paint"), Click(50, paint)}, 80);
    EXPECT_EQ(bought["settings"].value("money", -1), 0) << "the winnings paid for the colour";
    EXPECT_EQ(PaintOf(bought, "BaseCar/Body"), red);

    // A restart: the car is still red on the lift and in the third level, now open.
    EXPECT_EQ(PaintOf(Play("--headless", {}, 5), "BaseCar/Body"), red);
    // The level is only entered, not played: the run ends 200 frames after the tap on it, late
    // enough for the scene to be loaded and the car to be in it.
    json third = Play("--headless", {Click(20, "Canvas/Main/Play"), Click(40, "Canvas/LevelsMenu/Packs/Pack1"),
                                     Click(60, "Canvas/LevelList/Scroll/Levels/Level3")},
                      kLoaded + 60);
    EXPECT_EQ(third["scene"]["name"], "pack1");
    EXPECT_EQ(PaintOf(third, "BaseCar/Body"), red);
}

// The renderer draws a material's "_Color2", where it has one, on the upper half of the part.
TEST_F(GarageTest, ARepaintedBodyTakesTheNewColourOnBothHalvesAndTheTwoTonePartKeepsItsSecond) {
    Seed({{"money", 10}});
    json d = Play("--headless",
                  {Click(10, "Canvas/ControlHelp/Done"), Click(20, "Canvas/Main/Paint"),
                   Click(50, "Canvas/PaintMenu/BodyPaint/Red")},
                  60);
    const json red = {0.85, 0.12, 0.1, 1};
    auto upper = [&](const std::string& part) {
        json second = PaintOf(d, part, "_Color2");
        // A null second colour means that the part is drawn in its main colour throughout, so the
        // main colour is also what its upper half shows. A body that kept an old second colour
        // would fail here even with a red lower half.
        return second.is_null() ? PaintOf(d, part) : second;
    };
    EXPECT_EQ(PaintOf(d, "BaseCar/Body"), red) << "lower half";
    EXPECT_EQ(upper("BaseCar/Body"), red) << "upper half";
    EXPECT_EQ(PaintOf(d, "BaseCar/Cabin"), red);
    EXPECT_EQ(upper("BaseCar/Cabin"), json({0.9, 0.9, 0.92, 1})) << "the roof keeps its second colour";
}

// Every vehicle the lift shows takes the body and second colours where it has paint parts, the
// stripe colour where it has a stripe, and the sport wheels where it drives on wheels, each bought
// through the garage's own buttons; the aircraft's landing gear takes no road wheels.
TEST_F(GarageTest, EachVehicleOnTheLiftIsPaintedWhereItHasPaintPartsAndTakesWheelsWhereItHasWheels) {
    struct Kind {
        const char* name;
        bool paint;  // body and second colours
        bool stripe; // the stripe's colour, from the colour panel
        bool wheels;
    };
    // The entries stand in the selector's own order, starting with the car shown first, because
    // the tour below reaches each one with a single further tap on NextCar. A vehicle added to or
    // moved in the selector has to be added or moved here as well.
    const std::vector<Kind> kinds = {
        {"BaseCar", true, true, true},         {"PoliceCar", true, true, true},     {"FlyingCarTemplate", true, true, true},
        {"Hatchback", true, false, true},      {"Aeroplane", false, false, false},  {"Helicopter", false, false, false},
        {"Balloon", false, false, false},      {"Saucer", false, false, false},     {"Boat", false, false, false},
        {"WingedCar", true, false, true},      {"RotorCar", true, true, true},      {"GunCar", true, true, true},
        {"MissileWingCar", true, false, true}, {"KitWingedCar", true, false, true}, {"AmphiCar", true, false, true},
        {"KitTrainer", false, false, false},
    };
    for (const Kind& k : kinds) EXPECT_GE(NextCarTaps(k.name), 0) << k.name << " is not on the selector";
    // Once round the whole selector: at each vehicle, a colour of each kind and the sport wheels.
    Seed({{"money", 100}});
    std::vector<json> tour = {Click(10, "Canvas/ControlHelp/Done")};
    int at = 30;
    // Each vehicle gets 350 frames. The second one is called at frame 380, is up by 596 and has
    // its paint screen opened at 620. Its last Back is at 710, 20 frames before the next call, so
    // the 18-frame fade is over. After 16 vehicles `at` is 5630, which serves as the run's length.
    for (size_t i = 0; i < kinds.size(); ++i, at += 350) {
        // The first vehicle is already on the lift when the garage opens.
        if (i > 0) tour.push_back(Click(at, "Canvas/Main/NextCar"));
        for (auto [delay, button] : std::vector<std::pair<int, const char*>>{
                 {240, "Canvas/Main/Paint"},
                 {260, "Canvas/PaintMenu/BodyPaint/Red"},
                 {262, "Canvas/PaintMenu/SecondPaint/Black"},
                 {264, "Canvas/PaintMenu/ColourPanel/Gold"},
                 {270, "Canvas/PaintMenu/Back"},
                 {290, "Canvas/Main/Wheels"},
                 {310, "Canvas/WheelsMenu/WheelRow/Sport"},
                 {320, "Canvas/WheelsMenu/BuyPanel/Buy"},
                 {330, "Canvas/WheelsMenu/Back"}}) {
            // Every vehicle gets the same taps, also those without paint parts or wheels. For
            // these the taps must store nothing and cost nothing, which the checks below depend
            // on.
            tour.push_back(Click(at + delay, button));
        }
    }
    json d = Play("--headless", tour, at);
    ASSERT_TRUE(d.contains("settings"));
    const json& s = d["settings"];
    int wheeled = 0;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string car = std::string("Car_") + k.name + "_";
        // The empty default stands for a key that was never written, so for an unpainted vehicle
        // this checks that no colour was stored under its name.
        EXPECT_EQ(s.value(car + "Color", ""), k.paint ? "0.85,0.12,0.10" : "");
        EXPECT_EQ(s.value(car + "Color2", ""), k.paint ? "0.08,0.08,0.08" : "");
        EXPECT_EQ(s.value(car + "stripe", ""), k.stripe ? "0.95,0.75,0.15" : "");
        EXPECT_EQ(s.value(std::string("mw") + k.name + "1", 0), k.wheels ? 1 : 0);
        wheeled += k.wheels;
    }
    // Ten of the vehicles take wheels, so 6 units for red, black and gold and 30 for the wheels
    // leave 64. A colour charged again for a second car would lower the balance and fail here.
    EXPECT_EQ(s.value("money", -1), 100 - 3 * 2 - 3 * wheeled) << "each colour bought once, the wheels once per vehicle";
}
