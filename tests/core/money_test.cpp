// Money and car specs against a real settings file.
#include <climits>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/GameData.h"
#include "core/Money.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Text.h"
#include "tests/support/Locale.h"
#include "tests/support/TestFolder.h"

using namespace tw;

class MoneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        ASSERT_TRUE(Settings::Open(db()));
    }
    void TearDown() override { Settings::Close(); }
    // SetUp and Reopen share this path, so a reopened store is the same file.
    std::string db() const { return (dir_ / "settings.db").string(); }
    // Closes the file and opens it again, so only what reached the disk is left.
    void Reopen() {
        Settings::Close();
        ASSERT_TRUE(Settings::Open(db()));
    }
    // A counter on a text element, as a scene would hold it.
    static Money* MakeCounter(const std::string& pren, bool preload) {
        // The text is added before the counter on the same object. Its "unset" marks a text that
        // the counter has not written yet.
        GameObject* go = GameObject::Create("MoneyText");
        go->AddComponent<Text>()->text = "unset";
        auto* m = go->AddComponent<Money>();
        // The object is already active here, so the counter must not read these fields before its
        // first frame. Tests that need the initial text run one frame after this.
        m->pren = pren;
        m->preload = preload;
        return m;
    }
    TestFolder dir_{"money"};
};

TEST_F(MoneyTest, SpendingFromAnEmptyStore) {
    // Refusing must not even create the key, while a price of 0 succeeds and writes it.
    EXPECT_FALSE(Money::RemMoney(1));
    EXPECT_FALSE(Settings::HasKey("money")) << "a refused purchase changes nothing";
    EXPECT_TRUE(Money::RemMoney(0));
    Reopen();
    EXPECT_TRUE(Settings::HasKey("money")) << "a free purchase stores and saves 0";
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Settings::GetInt("money", -1), 0);
}

TEST_F(MoneyTest, PurchasesAreRefusedOnlyBelowZero) {
    struct Case {
        int stored;
        int price;
        bool ok;
        int left;
    };
    // A price equal to the balance is accepted and leaves 0. A negative price pays out: 3 minus -2
    // is 5. INT_MAX minus INT_MIN does not fit an int, so the result stays at INT_MAX.
    const std::vector<Case> cases{{5, 5, true, 0}, {5, 6, false, 5}, {5, 2, true, 3}, {0, 0, true, 0},
                                  {3, -2, true, 5}, {INT_MAX, INT_MIN, true, INT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " - " + std::to_string(c.price));
        Settings::SetInt("money", c.stored);
        // Saved first, so a refused purchase, which changes nothing, still finds the starting
        // amount after the reopen.
        ASSERT_TRUE(Settings::Save());
        Log::SetQuiet(true);
        EXPECT_EQ(Money::RemMoney(c.price), c.ok);
        Log::SetQuiet(false);
        Reopen();
        EXPECT_EQ(Settings::GetInt("money"), c.left);
    }
}

TEST_F(MoneyTest, AddMoneySavesWithoutACounterAndNeverWrapsRound) {
    Money::AddMoney(1);
    Reopen();
    EXPECT_EQ(Settings::GetInt("money"), 1);

    // One below the limit, so adding 5 would overflow an int.
    Settings::SetInt("money", INT_MAX - 1);
    Log::SetQuiet(true);
    Money::AddMoney(5);
    Log::SetQuiet(false);
    Reopen();
    EXPECT_EQ(Settings::GetInt("money"), INT_MAX) << "a huge payment is capped, not turned into a debt";
}

TEST_F(MoneyTest, CounterShowsTheStoredAmountInItsFormat) {
    Settings::SetInt("money", 7);
    // Both counters start in the same frame in the order they were made, which leaves the second
    // one as the static instance.
    Money* shown = MakeCounter("Coins: {0}", true);
    Money* quiet = MakeCounter("{0}$", false);
    Engine::Get().RunFrames(1);
    auto textOf = [](Money* m) { return m->gameObject()->GetComponent<Text>()->text; };
    EXPECT_EQ(textOf(shown), "Coins: 7");
    EXPECT_EQ(textOf(quiet), "unset") << "without preload the counter waits for a change";
    EXPECT_EQ(Money::instance.get(), quiet) << "the counter started last";

    // Every counter follows a change: one on another screen is shown again later.
    Money::AddMoney(3);
    EXPECT_EQ(textOf(quiet), "10$");
    EXPECT_EQ(quiet->money, 10);
    EXPECT_EQ(textOf(shown), "Coins: 10");

    Destroy(quiet->gameObject());
    EXPECT_FALSE(Money::instance) << "a destroyed counter reads as absent";
    // Spending works on the store and needs no instance: 10 minus 4 leaves 6.
    EXPECT_TRUE(Money::RemMoney(4));
    EXPECT_EQ(Settings::GetInt("money"), 6);
}

TEST_F(MoneyTest, DefaultFormatPutsTheAmountAfterTheDollar) {
    Settings::SetInt("money", 42);
    // A temporary counter supplies the default format, so the test follows the class instead of
    // repeating the string.
    Money* m = MakeCounter(Money().pren, true);
    Engine::Get().RunFrames(1);
    EXPECT_EQ(m->gameObject()->GetComponent<Text>()->text, "$42");
}

TEST_F(MoneyTest, ColourTextHasTwoDecimalsAndAPointInAnyLocale) {
    struct Case {
        Color colour;
        const char* text;
    };
    // Alpha is dropped, as the 0.3 shows. 0.125 is exact in binary and lies midway, so it rounds
    // to the even digit, 0.12, while 0.999 rounds up to 1.00.
    const std::vector<Case> cases{{{0.5f, 0.25f, 1, 0.3f}, "0.50,0.25,1.00"},
                                  {{0, 0.7f, 0.4f}, "0.00,0.70,0.40"},
                                  {{0.125f, 0.999f, 0.004f}, "0.12,1.00,0.00"}};
    auto check = [&](const std::string& when) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            GameData::AddCarSpec("Color", c.colour);
            EXPECT_EQ(Settings::GetString("Car__Color"), c.text) << when;
            EXPECT_EQ(GameData::GetCarSpec("Color", "0,0.7,0.4"), c.text) << when;
        }
    };
    check("C locale");
    // German writes a decimal comma, which would be confused with the commas between the channels.
    // The first check has already run if the locale is unavailable and the test is skipped here.
    GermanLocale german(dir_.path());
    if (!german.active()) GTEST_SKIP() << "German case not run: " << german.reason();
    german.AlsoForStreams();
    check("locale " + german.name());
}

TEST_F(MoneyTest, CarSpecsReadTheirDefaultUntilWrittenAndAreNotSaved) {
    EXPECT_EQ(GameData::GetCarSpec("Color2", "-1"), "-1");
    // Clears the unsaved state, so the pending change seen below can come only from the two writes
    // that follow.
    ASSERT_TRUE(Settings::Save());
    GameData::AddCarSpec("Color2", Color(1, 0, 0));
    GameData::AddCarSpec("Wheel", 3);
    EXPECT_TRUE(Settings::Store().HasUnsavedChanges()) << "callers save, not the writer";
    EXPECT_EQ(GameData::GetCarSpec("Color2", "-1"), "1.00,0.00,0.00");
    EXPECT_EQ(Settings::GetString("Car__Wheel"), "3");

    // The capture still receives messages while printed output is quiet, so the warning can be
    // checked without cluttering the test output.
    Log::StartCapture();
    Log::SetQuiet(true);
    // A colour with a NaN channel is refused whole: the earlier text stays and the log names the
    // spec.
    GameData::AddCarSpec("Color2", Color(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    Log::SetQuiet(false);
    std::string log = Log::StopCapture();
    EXPECT_EQ(GameData::GetCarSpec("Color2", "-1"), "1.00,0.00,0.00") << "a NaN colour is not stored";
    EXPECT_NE(log.find("Color2"), std::string::npos) << log;
}
