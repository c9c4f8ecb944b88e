// Garage wheels on the real frame loop: wheel buttons and the buy button are clicked through the
// UI toolkit's dispatch, cars are swapped as the garage selector swaps them, money and
// ownership go to a real settings file.
#include <gtest/gtest.h>

#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "core/NavigationManager.h"
#include "core/NavigationObject.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Text.h"
#include "tests/support/SaveLog.h"
#include "tests/support/TestFolder.h"
#include "tests/support/UIBuild.h"
#include "ui/WheelChange.h"
#include "ui/WheelSelector.h"

using namespace tw;

namespace {

std::string WheelButton(const std::string& name, int row) {
    return R"({ "name": ")" + name + R"(", "components": [ )" + GridRect(0, row) + R"(, { "type": "Image" }, { "type": "Button" },
        { "type": "WheelSelector", "price": { "ref": "Canvas/Price" }, "panel": { "ref": "Canvas/BuyPanel" } } ] })";
}

// A car with two mounts: the left one a bare pivot whose tyre is a child (and a caliper that is
// no wheel), the right one carrying its own tyre renderer and a child light.
std::string Car(const std::string& name, const std::string& molds) {
    return R"({ "name": ")" + name + R"(", "components": [ { "type": "WheelChange",
          "wheels": [ { "obj": { "ref": ")" + name + R"(/WheelL" }, "rot": 10 },
                      { "obj": { "ref": ")" + name + R"(/WheelR" }, "side": true, "rot": 10, "scale": 0.5 } ],
          "Molds": )" + molds + R"( } ],
      "children": [
        { "name": "WheelL", "position": [-0.9, 0.35, 0], "children": [
            { "name": "Tyre", "components": [ { "type": "MeshFilter", "mesh": "wheel" }, { "type": "MeshRenderer" } ] },
            { "name": "Caliper" } ] },
        { "name": "WheelR", "position": [0.9, 0.35, 0],
          "components": [ { "type": "MeshFilter", "mesh": "wheel" }, { "type": "MeshRenderer" } ],
          "children": [ { "name": "Hubcap" } ] } ] })";
}

std::string WheelMold(const std::string& name, float scale) {
    std::string s = std::to_string(scale);
    return R"({ "name": ")" + name + R"(", "scale": [)" + s + ", " + s + ", " + s + R"(], "components": [
        { "type": "MeshFilter", "mesh": "wheel" }, { "type": "MeshRenderer" } ] })";
}

// CarA sells three models, CarB two, CarC one; "Rival" is a car that is never the player.
std::string GarageScene() {
    return R"({ "name": "wheels", "objects": [
      { "name": "GameManager", "components": [ { "type": "GameManager" }, { "type": "NavigationManager" } ] },
      { "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas", "referenceResolution": [1280, 720] } ],
        "children": [
          { "name": "WheelRow", "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } ],
            "children": [ )" +
           WheelButton("Stock", 0) + ", " + WheelButton("Sport", 1) + ", " + WheelButton("Offroad", 2) + ", " +
           WheelButton("Racing", 3) + R"( ] },
          { "name": "Price", "components": [ )" + GridRect(1, 0) + R"(, { "type": "Text", "text": "-" } ] },
          { "name": "BuyPanel", "active": false, "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } ],
            "children": [ { "name": "Buy", "components": [ )" + GridRect(1, 1) + R"(, { "type": "Image" }, { "type": "Button" },
                { "type": "GGUI_Button", "key": "buywheel" } ] } ] },
          { "name": "Insufficent", "active": false, "components": [ )" + GridRect(2, 0) + R"(,
              { "type": "NavigationObject", "key": "insufficent", "time": 0 } ] } ] } ],
      "templates": [ )" +
           WheelMold("Sport", 0.7f) + ", " + WheelMold("Offroad", 0.9f) + ", " + WheelMold("Racing", 0.6f) + ", " +
           Car("CarA", R"([ { "mold": { "ref": "Sport" }, "price": 4 }, { "mold": { "ref": "Offroad" }, "price": 3 },
                           { "mold": { "ref": "Racing" }, "price": 5 } ])") + ", " +
           Car("CarB", R"([ { "mold": { "ref": "Sport" }, "price": 4 }, { "mold": { "ref": "Offroad" }, "price": 3 } ])") + ", " +
           Car("CarC", R"([ { "mold": { "ref": "Sport" }, "price": 4 } ])") + ", " +
           Car("Rival", R"([ { "mold": { "ref": "Sport" }, "price": 4 }, { "mold": { "ref": "Offroad" }, "price": 3 } ])") +
           R"( ] })";
}

class WheelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.Write("wheels.json", GarageScene());
        ASSERT_TRUE(Settings::Open(db()));
        Load();
    }
    void TearDown() override {
        Engine::Get().inputEvents = nullptr;
        Engine::Reset();
        Settings::Close();
    }
    std::string db() const { return (dir_ / "settings.db").string(); }

    // The garage scene afresh, after its first frame, with no car yet.
    void Load() {
        GameGUI::Clear();
        NavigationManager::vals().clear();
        NavigationManager::current().reset();
        LoadUIScene(dir_ / "wheels.json");
    }
    // The app closed and started again on the same settings file.
    void Restart() {
        Settings::Close();
        ASSERT_TRUE(Settings::Open(db()));
        Load();
    }

    // What the garage selector does: the old car goes, a copy of the template becomes the player.
    static GameObject* Select(const std::string& templ) {
        if (GameObject* old = GameManager::GetPlayer()) Destroy(old);
        GameObject* car = Instantiate(*Engine::Get().activeScene().FindTemplate(templ));
        car->tag = "Player";
        GameManager::SetPlayer(car, false);
        Engine::Get().RunFrames(1);
        return car;
    }
    // Another car in the scene, made after the player.
    static GameObject* Spawn(const std::string& templ) {
        GameObject* car = Instantiate(*Engine::Get().activeScene().FindTemplate(templ));
        Engine::Get().RunFrames(1);
        return car;
    }
    static void ClickWheel(const std::string& button) { ClickPath("Canvas/WheelRow/" + button); }
    static void Buy() { ClickPath("Canvas/BuyPanel/Buy"); }

    static WheelChange* Changer(GameObject* car) { return car->GetComponent<WheelChange>(); }
    static int Money() { return Settings::GetInt("money", -1); }
    static bool PanelShown() { return Engine::Get().FindByPath("Canvas/BuyPanel")->activeSelf(); }
    static std::string PriceShown() { return Engine::Get().FindByPath("Canvas/Price")->GetComponent<Text>()->text; }
    static bool Refused() { return Engine::Get().FindByPath("Canvas/Insufficent")->activeSelf(); }
    static void CloseRefusal() {
        Engine::Get().FindByPath("Canvas/Insufficent")->SetActive(false);
    }

    // The names of a mount's children now, in order.
    static std::vector<std::string> Children(GameObject* car, const std::string& mount) {
        std::vector<std::string> out;
        for (Transform* t : car->transform().Find(mount)->children()) {
            if (t->gameObject()->alive()) out.push_back(t->gameObject()->name);
        }
        return out;
    }
    // The model shown on the car: the name of the copy on both mounts, or "stock" when the stock
    // tyres are shown and nothing is mounted. Anything else is reported as it is.
    static std::string Mounted(GameObject* car) {
        std::vector<std::string> left = Children(car, "WheelL"), right = Children(car, "WheelR");
        bool leftTyre = car->transform().Find("WheelL/Tyre")->gameObject()->GetComponent<MeshRenderer>()->enabled();
        bool rightTyre = car->transform().Find("WheelR")->gameObject()->GetComponent<MeshRenderer>()->enabled();
        if (left.size() == 2 && right.size() == 1 && leftTyre && rightTyre) return "stock";
        if (left.size() == 3 && right.size() == 2 && left[2] == right[1] && !leftTyre && !rightTyre) return left[2];
        std::string all = "left:";
        for (const std::string& n : left) all += " " + n;
        all += " right:";
        for (const std::string& n : right) all += " " + n;
        return all + (leftTyre ? " L-tyre" : "") + (rightTyre ? " R-tyre" : "");
    }

    TestFolder dir_{"wheels"};
};

} // namespace

TEST_F(WheelsTest, AWheelIsBoughtOnceAndStaysOwnedOnReselectAndAfterARestart) {
    Settings::SetInt("money", 10);
    GameObject* car = Select("CarA");
    EXPECT_EQ(Mounted(car), "stock");

    ClickWheel("Sport");
    EXPECT_EQ(Mounted(car), "Sport");
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(PriceShown(), "4");
    EXPECT_EQ(Settings::GetInt("pwh", -1), 0) << "a model not owned is only tried on";

    Buy();
    Buy();
    EXPECT_EQ(Money(), 6) << "the second click on buy charges nothing";
    EXPECT_EQ(Settings::GetInt("mwCarA1", 0), 1);
    EXPECT_EQ(Settings::GetInt("pwh", -1), 1);
    EXPECT_FALSE(Refused());

    // Another car and back: the new copy of CarA mounts its wheel and still owns it.
    Select("CarB");
    car = Select("CarA");
    EXPECT_EQ(Mounted(car), "Sport");
    ClickWheel("Sport");
    EXPECT_FALSE(PanelShown()) << "owned: no buy panel";
    Buy();
    EXPECT_EQ(Money(), 6);

    Restart();
    EXPECT_EQ(Money(), 6);
    car = Select("CarA");
    EXPECT_EQ(Mounted(car), "Sport");
    EXPECT_TRUE(Changer(car)->Owns(1));
    EXPECT_FALSE(Changer(car)->Owns(2));
}

TEST_F(WheelsTest, TheDebitAndTheOwnershipOfAWheelAreOneSave) {
    Settings::SetInt("money", 10);
    Select("CarA");
    ClickWheel("Sport");
    std::vector<std::string> saves = SavesDuring([] { Buy(); });
    EXPECT_TRUE(DebitsCarry(saves, "mwCarA1")) << ::testing::PrintToString(saves);
}

TEST_F(WheelsTest, TryingStockAndRefusalFollowTheGarageRules) {
    Settings::SetInt("money", 4);
    GameObject* car = Select("CarA");
    ClickWheel("Offroad");
    Buy();
    ASSERT_EQ(Settings::GetInt("pwh", -1), 2);
    ASSERT_EQ(Money(), 1);

    struct Step {
        const char* button; // clicked wheel button, or "buy"
        std::string mounted;
        int pwh;
        int money;
        bool refused;
        bool panel;
        const char* price;
    };
    std::vector<Step> steps = {
        {"Racing", "Racing", 2, 1, false, true, "5"},   // tried on: the remembered wheel stays
        {"buy", "Racing", 2, 1, true, true, "5"},       // not enough money: the tried wheel stays on
        {"Stock", "stock", 0, 1, false, false, "0"},    // stock is always owned and remembered
        {"Offroad", "Offroad", 2, 1, false, false, "3"} // owned: remembered again
    };
    for (const Step& s : steps) {
        CloseRefusal();
        if (std::string(s.button) == "buy") {
            Buy();
        } else {
            ClickWheel(s.button);
        }
        EXPECT_EQ(Mounted(car), s.mounted) << s.button;
        EXPECT_EQ(Settings::GetInt("pwh", -1), s.pwh) << s.button;
        EXPECT_EQ(Money(), s.money) << s.button;
        EXPECT_EQ(Refused(), s.refused) << s.button;
        EXPECT_EQ(PanelShown(), s.panel) << s.button;
        EXPECT_EQ(PriceShown(), s.price) << s.button;
    }
    EXPECT_FALSE(Settings::HasKey("mwCarA3")) << "nothing stored on refusal";

    // Trying an unowned wheel, then leaving: the next copy mounts the remembered one.
    ClickWheel("Racing");
    Restart();
    EXPECT_EQ(Mounted(Select("CarA")), "Offroad");
}

TEST_F(WheelsTest, TheRememberedWheelGoesOnOtherCarsAndANumberOutsideACatalogueMountsStock) {
    Settings::SetInt("money", 20);
    Select("CarA");
    ClickWheel("Offroad");
    Buy();
    ASSERT_EQ(Settings::GetInt("pwh", -1), 2);

    // CarB has model 2 without owning it: mounted, and its button offers it.
    GameObject* b = Select("CarB");
    EXPECT_EQ(Mounted(b), "Offroad");
    ClickWheel("Offroad");
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(Settings::GetInt("pwh", -1), 2);

    // CarC sells one model: the remembered 2 and the buttons past its catalogue mount stock
    // without touching what is remembered for the other cars.
    Log::StartCapture();
    GameObject* c = Select("CarC");
    EXPECT_EQ(Mounted(c), "stock");
    EXPECT_EQ(Changer(c)->currentwheel, 0);
    ClickWheel("Sport");
    ASSERT_EQ(Mounted(c), "Sport");
    for (const char* button : {"Offroad", "Racing"}) {
        ClickWheel(button);
        EXPECT_EQ(Mounted(c), "stock") << button;
        EXPECT_FALSE(PanelShown()) << button;
        EXPECT_EQ(PriceShown(), "0") << button;
        Buy();
    }
    const std::string log = Log::StopCapture();
    EXPECT_EQ(Money(), 17) << "buy with the stock wheels on charges nothing";
    EXPECT_EQ(Settings::GetInt("pwh", -1), 2);
    EXPECT_NE(log.find("\"CarC\""), std::string::npos) << log;
    EXPECT_NE(log.find("wheel 3 is not one of its 1 wheel models"), std::string::npos) << log;

    for (int stored : {-1, 7}) {
        Settings::SetInt("pwh", stored);
        GameObject* a = Select("CarA");
        EXPECT_EQ(Mounted(a), "stock") << stored;
        EXPECT_EQ(Settings::GetInt("pwh", 0), stored) << stored;
    }
}

TEST_F(WheelsTest, OnlyTheMountedCopyIsDestroyedAndItSitsAsEachMountAsks) {
    Settings::SetInt("money", 20);
    GameObject* car = Select("CarA");
    WheelChange* w = Changer(car);
    // Several swaps, two of them within one frame, before the destroyed copies are freed.
    for (int model : {1, 2, 3, 1, 0, 2}) w->change(model);
    w->change(3);
    Engine::Get().RunFrames(1);
    EXPECT_EQ(Children(car, "WheelL"), (std::vector<std::string>{"Tyre", "Caliper", "Racing"}));
    EXPECT_EQ(Children(car, "WheelR"), (std::vector<std::string>{"Hubcap", "Racing"}));
    w->change(0);
    Engine::Get().RunFrames(1);
    EXPECT_EQ(Mounted(car), "stock");
    EXPECT_EQ(Children(car, "WheelL"), (std::vector<std::string>{"Tyre", "Caliper"}));

    w->change(1);
    GameObject* left = w->mounted(0);
    GameObject* right = w->mounted(1);
    ASSERT_TRUE(left && right);
    // Left: rot 10 and the model's own scale; right (other side): 180 - 10, scale 0.5.
    EXPECT_NEAR(left->transform().localEulerAngles().y, 10, 1e-3f);
    EXPECT_NEAR(right->transform().localEulerAngles().y, 170, 1e-3f);
    EXPECT_TRUE(left->transform().localScale().ApproxEqual(Vector3(0.7f, 0.7f, 0.7f), 1e-5f));
    EXPECT_TRUE(right->transform().localScale().ApproxEqual(Vector3(0.5f, 0.5f, 0.5f), 1e-5f));
    EXPECT_TRUE(left->transform().localPosition().ApproxEqual(Vector3::zero(), 1e-6f));
}

TEST_F(WheelsTest, TryingOnAndBuyingActOnThePlayersCarNotTheFirstOrLastOneMade) {
    Settings::SetInt("money", 10);
    GameObject* first = Spawn("Rival"); // the first wheel changer in the scene
    GameObject* player = Select("CarA");
    GameObject* last = Spawn("Rival");  // registered "buywheel" last
    ClickWheel("Offroad");
    Buy();
    EXPECT_EQ(Mounted(player), "Offroad");
    EXPECT_EQ(Mounted(first), "stock");
    EXPECT_EQ(Mounted(last), "stock");
    EXPECT_EQ(Settings::GetInt("mwCarA2", 0), 1);
    EXPECT_FALSE(Settings::HasKey("mwRival2"));
    EXPECT_EQ(Money(), 7);

    // The last rival goes: the player's buy button still works.
    Destroy(last);
    Engine::Get().RunFrames(1);
    ClickWheel("Sport");
    Buy();
    EXPECT_EQ(Settings::GetInt("mwCarA1", 0), 1);
    EXPECT_EQ(Money(), 3);
}

TEST_F(WheelsTest, OwnershipIgnoresCopyMarksAndANegativePriceSellsNothing) {
    Settings::SetInt("money", 10);
    GameObject* car = Select("CarA");
    Settings::SetInt("mwCarA3", 1);
    for (const char* name : {"CarA", "CarA(Clone)", "CarA (Clone)(Clone)"}) {
        car->name = name;
        EXPECT_EQ(Changer(car)->OwnershipKey(3), "mwCarA3") << name;
        EXPECT_TRUE(Changer(car)->Owns(3)) << name;
    }

    Changer(car)->Molds[0].price = -5;
    Log::StartCapture();
    ClickWheel("Sport");
    Buy();
    const std::string log = Log::StopCapture();
    EXPECT_EQ(Money(), 10) << "a negative price must not pay the player";
    EXPECT_FALSE(Settings::HasKey("mwCarA1"));
    EXPECT_NE(log.find("Molds[0].price"), std::string::npos) << log;
}
