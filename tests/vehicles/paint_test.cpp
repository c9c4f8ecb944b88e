// Paint of cars and the garage colour buttons that sell it.
#include <filesystem>

#include <gtest/gtest.h>

#include "core/GameData.h"
#include "core/GameGUI.h"
#include "core/NavigationManager.h"
#include "core/NavigationObject.h"
#include "platform/engine/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Image.h"
#include "tests/support/SaveLog.h"
#include "tests/support/TestFolder.h"
#include "tests/vehicles/CarRig.h"
#include "ui/CarPaint.h"
#include "ui/PaintButton.h"
#include "vehicles/FlyingCar.h"

using namespace tw;

namespace {
// Paint goes through three kinds of static state: the GUI actions, the navigation table and the
// stored settings. Each test starts with the first two emptied and with a new settings file, and
// the helpers build car parts and garage buttons that meet only through an action name such as
// "carcolor".
class PaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        GameGUI::Clear();
        NavigationManager::vals().clear();
        GameData::currentCar = "Flyer";
        // Table cases call SetUp again, and each wants a settings file of its own.
        std::filesystem::remove_all(dir_.path());
        // The line before removes the folder itself, so it has to be made again before the
        // settings file can be opened in it.
        std::filesystem::create_directories(dir_.path());
        ASSERT_TRUE(Settings::Open(db()));
    }
    void TearDown() override { Settings::Close(); }
    std::string db() const { return (dir_ / "settings.db").string(); }

    // A part with a renderer whose materials carry these names.
    static CarPaint* Part(const std::string& name, Transform* parent, std::vector<std::string> materials, bool twoTone = false) {
        GameObject* go = GameObject::Create(name);
        if (parent) go->transform().SetParent(parent, false);
        // An empty list means no renderer at all, which gives a part that can only pass colours
        // on.
        if (!materials.empty()) {
            std::vector<std::shared_ptr<Material>> mats;
            for (const std::string& m : materials) mats.push_back(std::make_shared<Material>(m));
            go->AddComponent<MeshRenderer>()->setSharedMaterials(mats);
        }
        auto* p = go->AddComponent<CarPaint>();
        // This flag marks the part as two-tone, so that it takes the second colour.
        p->ikirenk = twoTone;
        return p;
    }
    static PaintButton* Button(const Color& c, const std::string& target) {
        GameObject* go = GameObject::Create("Paint");
        // The button sells the colour of its own image, so the image is set up before the button
        // is added.
        go->AddComponent<Image>()->color = c;
        auto* b = go->AddComponent<PaintButton>();
        b->TargetKey = target;
        return b;
    }
    // Calls the handler directly, so no canvas or pointer position is needed.
    static void Click(PaintButton& b) { b.OnPointerClick(PointerEvent{}); }
    TestFolder dir_{"paint"};
};
} // namespace

TEST_F(PaintTest, PaintsTheLastBodyMaterialElseTheLastPaintElseTheFirst) {
    struct Case {
        std::vector<std::string> names;
        size_t painted;
    };
    // In the first row "body2" wins over the later "Paint", so a body name outranks a paint name,
    // and it wins over "BODY_main" by coming last. "CarPaint" is found between two other names.
    // Where nothing matches, index 0 is painted.
    std::vector<Case> cases = {
        {{"Chrome", "BODY_main", "body2", "Paint"}, 2},
        {{"glass", "CarPaint", "trim"}, 1},
        {{"glass", "trim"}, 0},
        {{"Tyre"}, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        CarPaint* p = Part("Car", nullptr, c.names);
        p->SetColor(Args{Color(0.1f, 0.5f, 0.9f, 1)});
        const auto& mats = p->GetComponent<MeshRenderer>()->materials();
        for (size_t i = 0; i < mats.size(); ++i) {
            // Every material is compared, so painting one too many fails as well as painting the
            // wrong one.
            EXPECT_EQ(mats[i]->color == Color(0.1f, 0.5f, 0.9f, 1), i == c.painted) << c.names[i];
        }
        // The reflection is the colour darkened by 0.2, unclamped, opaque.
        Color r = mats[c.painted]->GetColor("_ReflectColor");
        EXPECT_NEAR(r.r, -0.1f, 1e-6f);
        EXPECT_NEAR(r.g, 0.3f, 1e-6f);
        EXPECT_NEAR(r.b, 0.7f, 1e-6f);
        EXPECT_EQ(r.a, 1);
    }
}

TEST_F(PaintTest, MainPaintForwardsStoresAndAnswersTheNamedActions) {
    CarPaint* root = Part("Car", nullptr, {});
    CarPaint* body = Part("Body", root->transform(), {"body"});
    CarPaint* roof = Part("Roof", root->transform(), {"paint"}, true);
    // The parts settle which of them is the main paint during this frame; the actions called below
    // depend on it.
    Engine::Get().RunFrames(1);
    EXPECT_TRUE(root->mainpaint);
    EXPECT_FALSE(body->mainpaint);
    EXPECT_FALSE(root->mat) << "a part without a renderer has no material but still forwards";

    GameGUI::Call("carcolor", {Color::red()});
    EXPECT_EQ(body->mat->color, Color::red());
    EXPECT_EQ(roof->mat->color, Color::red());
    // The main paint stores the colour as three numbers with two decimals and leaves the alpha
    // out.
    EXPECT_EQ(GameData::CarSpecOf("Car", "Color", ""), "1.00,0.00,0.00");

    // The main part is not two-tone: the colour is stored and only two-tone parts take it.
    GameGUI::Call("carcolor2", {Color::blue()});
    EXPECT_EQ(roof->mat->GetColor("_Color2"), Color::blue());
    // The property must be absent, not merely of another colour, which shows that the plain part
    // was never touched.
    EXPECT_FALSE(body->mat->HasProperty("_Color2"));
    EXPECT_EQ(GameData::CarSpecOf("Car", "Color2", ""), "0.00,0.00,1.00");

    // Missing or ill-typed arguments change nothing.
    for (const Args& bad : {Args{}, Args{true}, Args{Value("1,0,0")}}) {
        GameGUI::Call("carcolor", bad);
        GameGUI::Call("carcolor2", bad);
    }
    EXPECT_EQ(body->mat->color, Color::red());
    EXPECT_EQ(roof->mat->GetColor("_Color2"), Color::blue());
}

TEST_F(PaintTest, TwoMainPaintsOnOneCarPaintOnceWithoutBouncing) {
    CarPaint* first = Part("Car", nullptr, {"body"});
    // A second paint on the same object also counts as main. If each passed on what it got from
    // the other, the calls would never end, so returning from them at all is part of what is
    // tested.
    CarPaint* second = first->gameObject()->AddComponent<CarPaint>();
    Engine::Get().RunFrames(1);
    ASSERT_TRUE(first->mainpaint && second->mainpaint);
    first->SetColor(Args{Color::green()});
    second->SetColor2(Args{Color::green()});
    EXPECT_EQ(first->mat->color, Color::green());
    EXPECT_EQ(second->mat->color, Color::green());
}

TEST_F(PaintTest, ColourIsBoughtOnceForEverySlotAndSurvivesAReopen) {
    CarPaint* car = Part("Car", nullptr, {"body"}, true);
    // The dialog starts closed and is registered under the name that the button opens, so a
    // refusal shows up as the dialog being active.
    GameObject* dialog = GameObject::Create("insufficent");
    NavigationManager::Set("insufficent", dialog->AddComponent<NavigationObject>());
    dialog->SetActive(false);
    PaintButton* red = Button(Color::red(), "carcolor");
    PaintButton* red2 = Button(Color::red(), "carcolor2");
    PaintButton* faintRed = Button(Color(1, 0, 0, 0.5f), "carcolor");
    PaintButton* green = Button(Color::green(), "carcolor");
    Settings::SetInt("money", 5);
    Engine::Get().RunFrames(1);
    // The key is made from the colour with its alpha and not from the target action. That is why
    // one purchase covers both slots, while a fainter red has to be bought separately.
    EXPECT_EQ(PaintButton::OwnershipKey(Color(1, 0, 0, 0.5f)), "cRGBA(1.000, 0.000, 0.000, 0.500)");

    struct Step {
        PaintButton* button;
        int money;      // left after the click
        bool refused;   // "insufficent" opened
    };
    // The steps share one purse and a colour costs 2: 5 falls to 3 and then to 1, which no longer
    // pays for green. Red is clicked again last to show that an empty purse does not block a
    // colour already owned.
    std::vector<Step> steps = {
        {red, 3, false},
        {red2, 3, false},     // the same colour for the second slot is free
        {faintRed, 1, false}, // alpha makes another colour
        {green, 1, true},     // not enough money
        {red, 1, false},      // owned colours stay free
    };
    for (const Step& s : steps) {
        // Closed before every click, or the refusal of green would still show in the step after
        // it.
        dialog->SetActive(false);
        Click(*s.button);
        EXPECT_EQ(Settings::GetInt("money", -1), s.money) << PaintButton::OwnershipKey(s.button->currcolor);
        EXPECT_EQ(dialog->activeSelf(), s.refused) << PaintButton::OwnershipKey(s.button->currcolor);
    }
    EXPECT_FALSE(Settings::HasKey(PaintButton::OwnershipKey(Color::green()))) << "nothing stored on refusal";
    // The last click painted red again over the half transparent red of the third step, so the
    // alpha has to be back at 1 too.
    EXPECT_EQ(car->mat->color, Color::red()) << "the refused colour is not painted";
    EXPECT_EQ(car->mat->GetColor("_Color2"), Color::red());

    // What reached the disk: the ownership and the colour the action stored with it.
    Settings::Close();
    ASSERT_TRUE(Settings::Open(db()));
    EXPECT_EQ(Settings::GetInt(PaintButton::OwnershipKey(Color::red()), 0), 1);
    EXPECT_EQ(Settings::GetInt(PaintButton::OwnershipKey(Color(1, 0, 0, 0.5f)), 0), 1);
    // The stored text has no alpha, so red and the fainter red would look the same here; the
    // ownership keys above are what tell them apart.
    EXPECT_EQ(GameData::CarSpecOf("Car", "Color", ""), "1.00,0.00,0.00");
    EXPECT_EQ(Settings::GetInt("money", -1), 1);
}

TEST_F(PaintTest, TheDebitAndTheOwnershipOfAColourAreOneSave) {
    Part("Car", nullptr, {"body"}, true);
    PaintButton* red = Button(Color::red(), "carcolor");
    Settings::SetInt("money", 5);
    Engine::Get().RunFrames(1);
    // Only what is saved during the click is collected, so the starting money is not among it.
    // Were the payment and the ownership saved separately, a stop between the two could leave one
    // without the other.
    std::vector<std::string> saves = SavesDuring([&] { Click(*red); });
    EXPECT_TRUE(DebitsCarry(saves, PaintButton::OwnershipKey(Color::red()))) << ::testing::PrintToString(saves);
}

TEST_F(PaintTest, FlyingCarRestoresStoredColoursAndIgnoresTextThatDoesNotParse) {
    struct Case {
        const char* color;  // stored "Color", null for none
        const char* color2; // stored "Color2", null for none
        bool savecolor;
        Color body, roof2;  // expected
    };
    const Color start = Color::white();
    // A _Color2 that was never set reads as clear. In the third row a colour is stored but
    // savecolor is off, so the body stays white. The last two rows spoil one text each, a colour
    // name and a lone number, and show that the other colour is still restored.
    std::vector<Case> cases = {
        {"0.50,0.25,1.00", "0.10,0.20,0.30", true, Color(0.5f, 0.25f, 1, 1), Color(0.1f, 0.2f, 0.3f, 1)},
        {nullptr, "0.10,0.20,0.30", true, start, Color(0.1f, 0.2f, 0.3f, 1)}, // each colour on its own
        {"0.50,0.25,1.00", nullptr, false, start, Color::clear()},
        {"green", "0.10,0.20,0.30", true, start, Color(0.1f, 0.2f, 0.3f, 1)},
        {"0.50,0.25,1.00", "-1", true, Color(0.5f, 0.25f, 1, 1), Color::clear()},
    };
    for (const Case& c : cases) {
        SetUp();
        // The middle of the key is the car's name, which has to match the root object and the
        // current car, both "Flyer".
        if (c.color) Settings::SetString("Car_Flyer_Color", c.color);
        if (c.color2) Settings::SetString("Car_Flyer_Color2", c.color2);
        // Made inactive first, so its parts exist when its creation step runs.
        GameObject* root = GameObject::Create("Flyer");
        root->SetActive(false);
        root->AddComponent<Rigidbody>();
        root->AddComponent<FlyingCar>()->savecolor = c.savecolor;
        CarPaint* body = Part("Body", &root->transform(), {"body"});
        CarPaint* roof = Part("Roof", &root->transform(), {"paint"}, true);
        // Activation runs the car's creation step, so savecolor, the stored colours and both parts
        // must be in place before this line.
        root->SetActive(true);
        Engine::Get().RunFrames(1);
        std::string label = c.color ? c.color : "no colour";
        // The body checks the first colour and the two-tone roof the second, so a mix-up between
        // the two stored texts would show.
        EXPECT_EQ(body->mat->color, c.body) << label;
        EXPECT_EQ(roof->mat->GetColor("_Color2"), c.roof2) << label;
    }
}
