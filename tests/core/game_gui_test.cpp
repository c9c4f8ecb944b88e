// Named actions: how widgets and game objects reach each other by name.
#include <gtest/gtest.h>

#include "core/GameGUI.h"
#include "platform/engine/Engine.h"

using namespace tw;

namespace {
// An empty component: the tests need it merely as an owner to hand to the registration calls.
class Owner : public Behaviour {};

// The table of named entries is static. Handlers here capture locals of their test by reference,
// so entries left over from one test must be cleared before the next one calls a name.
class GameGUITest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        GameGUI::Clear();
    }
};
} // namespace

TEST_F(GameGUITest, RegistrationFormsAddReplaceAndCoexist) {
    std::vector<std::string> ran;
    auto handler = [&](const std::string& name) {
        // `name` is copied because the lambda outlives this call, while `ran` stays a reference so
        // that the handlers write to one list in the order they run.
        return [&ran, name](const Args& a) { ran.push_back(name + ":" + a[0].AsString()); };
    };
    GameGUI::RegisterPAdd("setwings", handler("a"));
    GameGUI::RegisterPAdd("setwings", handler("b"));
    GameGUI::Call("setwings", {true});
    EXPECT_EQ(ran, (std::vector<std::string>{"a:True", "b:True"})) << "added handlers run oldest first with one array";

    ran.clear();
    GameGUI::RegisterP("setwings", handler("c"));
    GameGUI::Call("setwings", {false});
    EXPECT_EQ(ran, (std::vector<std::string>{"c:False"})) << "replacing drops every earlier handler";

    ran.clear();
    GameGUI::Register("air", [] { return Value(0.5f); });
    // A getter and handlers share one name without displacing each other: Get reads the first,
    // Call runs the second.
    GameGUI::RegisterPAdd("air", handler("vent"));
    EXPECT_EQ(GameGUI::Get("air").AsFloat(), 0.5f);
    GameGUI::Call("air", {true});
    EXPECT_EQ(ran, (std::vector<std::string>{"vent:True"}));

    // An unknown name is not an error: Call does nothing, Get gives a null Value and GetVal a null
    // pointer. A name with just a getter can likewise be called, and one with just a handler can
    // be read.
    GameGUI::Call("never", {1});
    EXPECT_TRUE(GameGUI::Get("never").isNull());
    EXPECT_EQ(GameGUI::GetVal("never"), nullptr);
    GameGUI::Register("onlygetter", [] { return Value(1); });
    GameGUI::Call("onlygetter");
    GameGUI::RegisterP("onlyhandler", [](const Args&) {});
    EXPECT_TRUE(GameGUI::Get("onlyhandler").isNull());
}

TEST_F(GameGUITest, AFetchedEntrySeesLaterRegistrationsUntilCleared) {
    GameGUI::Register("speed", [] { return Value("10 kmh"); });
    std::shared_ptr<GUIVal> widget = GameGUI::GetVal("speed");
    GameGUI::Register("speed", [] { return Value("20 kmh"); });
    EXPECT_EQ(widget->GetValue().AsString(), "20 kmh") << "the entry is updated in place";
    // Clear drops the table's share of the entry, but the widget's shared_ptr keeps the old one
    // alive. The next Register makes a new entry that the widget is not tied to, hence its 20
    // against the table's 30.
    GameGUI::Clear();
    GameGUI::Register("speed", [] { return Value("30 kmh"); });
    EXPECT_EQ(widget->GetValue().AsString(), "20 kmh") << "after emptying, the widget must fetch again";
    EXPECT_EQ(GameGUI::GetVal("speed")->GetValue().AsString(), "30 kmh");
    GameGUI::Call("speed");
}

TEST_F(GameGUITest, HandlersAndGettersOfGoneComponentsAreSkipped) {
    auto* gone = GameObject::Create("Gone")->AddComponent<Owner>();
    auto* kept = GameObject::Create("Kept")->AddComponent<Owner>();
    int goneCalls = 0, keptCalls = 0;
    GameGUI::RegisterPAdd("nitro", [&](const Args&) { ++goneCalls; }, gone);
    GameGUI::RegisterPAdd("nitro", [&](const Args&) { ++keptCalls; }, kept);
    GameGUI::Register("speed", [] { return Value(99); }, gone);
    // No frame runs between Destroy and Call, so entries have to be skipped from the moment
    // Destroy returns.
    Destroy(gone->gameObject());
    GameGUI::Call("nitro", {true});
    EXPECT_EQ(goneCalls, 0);
    EXPECT_EQ(keptCalls, 1);
    EXPECT_TRUE(GameGUI::Get("speed").isNull()) << "a getter whose component is gone gives nothing";
}

TEST_F(GameGUITest, AComponentAddingItsHandlerAgainReplacesItInPlace) {
    // A carried car registers after every load: its handler must run once, in its old place.
    auto* car = GameObject::Create("Car")->AddComponent<Owner>();
    auto* tutorial = GameObject::Create("Tutorial")->AddComponent<Owner>();
    std::vector<std::string> ran;
    GameGUI::RegisterPAdd("setwings", [&](const Args&) { ran.push_back("car"); }, car);
    GameGUI::RegisterPAdd("setwings", [&](const Args&) { ran.push_back("tutorial"); }, tutorial);
    // Same name and same owner: the handler takes over the first slot instead of being appended
    // behind the tutorial's. Without an owner there is nothing to match, so the two "unowned" ones
    // both stay.
    GameGUI::RegisterPAdd("setwings", [&](const Args&) { ran.push_back("car again"); }, car);
    GameGUI::RegisterPAdd("setwings", [&](const Args&) { ran.push_back("unowned"); });
    GameGUI::RegisterPAdd("setwings", [&](const Args&) { ran.push_back("unowned"); });
    GameGUI::Call("setwings", {true});
    EXPECT_EQ(ran, (std::vector<std::string>{"car again", "tutorial", "unowned", "unowned"}))
        << "handlers without an owner are all kept";
}

TEST_F(GameGUITest, ForgettingAVehicleDropsItsWholeTreeAndNothingElse) {
    GameObject* car = GameObject::Create("Car");
    GameObject* nitroPart = GameObject::Create("Nitro");
    nitroPart->transform().SetParent(&car->transform());
    auto* body = car->AddComponent<Owner>();
    auto* nitro = nitroPart->AddComponent<Owner>();
    auto* other = GameObject::Create("Other")->AddComponent<Owner>();
    std::vector<std::string> ran;
    GameGUI::RegisterPAdd("setwings", [&](const Args&) { ran.push_back("car"); }, body);
    GameGUI::RegisterPAdd("setwings", [&](const Args&) { ran.push_back("other"); }, other);
    GameGUI::RegisterPAdd("nitro", [&](const Args&) { ran.push_back("nitro"); }, nitro);
    GameGUI::Register("speed", [] { return Value(7); }, body);
    GameGUI::Register("pause", [] { return Value(1); });
    // The car is not destroyed here, so it is the removal that silences its handlers and not the
    // rule for gone owners. The "nitro" handler belongs to a child object, which shows that the
    // tree below the car is covered.
    GameGUI::ForgetOwnedBy(*car);
    GameGUI::Call("setwings", {true});
    GameGUI::Call("nitro", {true});
    EXPECT_EQ(ran, std::vector<std::string>{"other"});
    EXPECT_TRUE(GameGUI::Get("speed").isNull());
    EXPECT_EQ(GameGUI::Get("pause").AsInt(), 1) << "an entry with no owner stays";
    GameGUI::RegisterPAdd("nitro", [&](const Args&) { ran.push_back("nitro again"); }, nitro);
    GameGUI::Call("nitro", {true});
    EXPECT_EQ(ran.back(), "nitro again") << "the vehicle can register again later";
}

TEST_F(GameGUITest, HandlersThatRegisterOrClearDuringCallDoNotDisturbIt) {
    std::vector<std::string> ran;
    GameGUI::RegisterPAdd("x", [&](const Args&) {
        ran.push_back("first");
        GameGUI::RegisterPAdd("x", [&](const Args&) { ran.push_back("late"); });
        // Clear empties the table while one of its handlers is running, so Call has to work on a
        // copy: "second" still runs and "late" does not. Since "late" was added before the
        // clearing, the second Call finds nothing.
        GameGUI::Clear();
    });
    GameGUI::RegisterPAdd("x", [&](const Args&) { ran.push_back("second"); });
    GameGUI::Call("x");
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"})) << "the running call keeps its snapshot";
    GameGUI::Call("x");
    EXPECT_EQ(ran.size(), 2u) << "the table was emptied";
}

TEST_F(GameGUITest, HandlersReadingPastTheArrayGetNull) {
    // The expectations sit inside the handler and would go unchecked if it did not run; the flag
    // rules that out.
    bool called = false;
    GameGUI::RegisterP("pause", [&](const Args& a) {
        called = true;
        EXPECT_TRUE(a[0].isNull());
        EXPECT_FALSE(a[1].AsBool());
    });
    GameGUI::Call("pause");
    EXPECT_TRUE(called);
}
