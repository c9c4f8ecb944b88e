// The game manager: pause, stored graphics, the carried-over player and its registries.
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "core/DestroyOnLevel.h"
#include "core/DontDestroyPlayer.h"
#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "core/Interactable.h"
#include "input/CrossInput.h"
#include "platform/audio/AudioDevice.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Terrain.h"
#include "platform/settings/Settings.h"
#include "tests/support/TestFolder.h"

using namespace tw;
namespace fs = std::filesystem;

namespace {
// Answers "setlayer" like an interaction script in a scene would.
class LayerProbe : public Behaviour {
public:
    // Binds the message name to the handler, so a sender that knows just the string "setlayer" can
    // reach this component.
    static void Reflect(FieldList<LayerProbe>& f) { f.Message("setlayer", &LayerProbe::setlayer); }
    // Keeps each argument in order of arrival, so a test can check both what was sent and how
    // often.
    void setlayer(const Value& v) { received.push_back(v.AsString()); }
    std::vector<std::string> received;
};
} // namespace

TW_COMPONENT(LayerProbe, Behaviour)

class GameManagerTest : public ::testing::Test {
protected:
    // The GUI actions, the input maps and the manager's level are static and would carry over from
    // one test to the next, so they are reset by hand next to the engine.
    void SetUp() override {
        Engine::Reset();
        GameGUI::Clear();
        CrossInput::axis.clear();
        CrossInput::button.clear();
        CrossInput::axisn = {};
        GameManager::level = -1;
        fs::create_directories(dir_ / "scenes");
        // A fatal failure in SetUp makes the framework skip the test body, so no test goes on
        // without an open store.
        ASSERT_TRUE(Settings::Open((dir_ / "settings.db").string()));
    }
    // Time scale and listener pause are global. Putting them back here rather than at the end of a
    // test also covers a test that stops halfway while paused. The store is closed before the
    // fixture's folder member is destroyed.
    void TearDown() override {
        Settings::Close();
        Time::setTimeScale(1);
        AudioDevice::SetListenerPaused(false);
    }

    // Returns what the folder gives back for the written file, which callers hand straight to the
    // scene loader. A second call with the same name replaces the text, as the terrain cases rely
    // on.
    std::string WriteScene(const std::string& name, const std::string& text) {
        return dir_.Write("scenes/" + name + ".json", text);
    }
    // A manager created in code; `setup` runs before its creation step.
    static GameManager* MakeManager(const std::function<void(GameManager&)>& setup = {}) {
        GameObject* go = GameObject::Create("GameManager");
        // Adding the component to an inactive object holds back its creation step. Without this
        // the manager would start with empty fields, and what `setup` assigns would come too late.
        go->SetActive(false);
        auto* gm = go->AddComponent<GameManager>();
        // The default argument is an empty function, and calling an empty std::function throws,
        // hence the check.
        if (setup) setup(*gm);
        // Activation runs the creation step at once, so callers may check its effects, such as the
        // tag on a preset player, without running a frame.
        go->SetActive(true);
        return gm;
    }
    // The framework builds a new fixture for each test, so no settings or scene files are shared
    // between tests.
    TestFolder dir_{"gm"};
};

// Pause is a toggle over three things at once: time scale, audio listener and the listed objects.
// The unlisted object is the control that shows nothing else is touched.
TEST_F(GameManagerTest, PauseTwiceReturnsToRunningWithTheSameObjectsActive) {
    GameObject* hud = GameObject::Create("Hud");
    GameObject* pedals = GameObject::Create("Pedals");
    GameObject* other = GameObject::Create("Other");
    GameManager* gm = MakeManager([&](GameManager& m) { m.disableOnPause = {hud, pedals}; });
    Engine::Get().RunFrames(1);

    // Goes through the action registry by name instead of calling the manager, so this also proves
    // that the manager registered "pause" when it started.
    GameGUI::Call("pause");
    EXPECT_TRUE(gm->paused);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(AudioDevice::ListenerPaused());
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_FALSE(pedals->activeSelf());
    EXPECT_TRUE(other->activeSelf()) << "only the listed objects are hidden";

    // Passing true while already paused would keep the game paused if the argument counted. The
    // call resumes instead, because the state alone decides.
    GameGUI::Call("pause", {true}); // the argument is ignored
    EXPECT_FALSE(gm->paused);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(AudioDevice::ListenerPaused());
    EXPECT_TRUE(hud->activeInHierarchy());
    EXPECT_TRUE(pedals->activeInHierarchy());
    EXPECT_TRUE(other->activeInHierarchy());
}

// The destroyed object stands first in the list, so pause has to get past the dead entry to reach
// the live one behind it.
TEST_F(GameManagerTest, PauseSkipsAListedObjectThatWasDestroyed) {
    GameObject* hud = GameObject::Create("Hud");
    GameObject* gone = GameObject::Create("Gone");
    GameManager* gm = MakeManager([&](GameManager& m) { m.disableOnPause = {gone, hud}; });
    // The manager already holds the list when the object goes, and the frame lets the destruction
    // finish before pause walks over the entry.
    Destroy(gone);
    Engine::Get().RunFrames(1);
    gm->pause();
    EXPECT_FALSE(hud->activeSelf());
    // Resuming walks the same list, so it has to step over the dead entry too.
    gm->pause();
    EXPECT_TRUE(hud->activeSelf());
}

// Pause state and registries are global and outlive a scene, so the new manager has to reset them
// itself. The test dirties each of them first and then loads a scene with its own manager.
TEST_F(GameManagerTest, ANewSceneStartsUnpausedAndWithEmptyRegistries) {
    std::string level = WriteScene("level", R"({ "name": "level", "objects": [
        { "name": "GameManager", "components": [ { "type": "GameManager" } ] } ] })");
    GameManager* first = MakeManager();
    Engine::Get().RunFrames(1);
    first->pause();
    ASSERT_EQ(Time::timeScale(), 0.0f);
    // Registered without an owner, so the action cannot vanish merely because some object died
    // with the old scene.
    GameGUI::Register("speed", [] { return Value(3); });
    CrossInput::SetAxis("Throttle", 0.5f);
    CrossInput::SetButtonDown("nitro");
    // This value goes into the fixed array rather than the map keyed by name, and is expected to
    // survive the load.
    CrossInput::SetAxis(CrossInput::Axis::Pitch, 0.25f);

    // This call requests the load, and the frame after it carries it out and starts the new
    // manager.
    Engine::Get().LoadScene(level);
    Engine::Get().RunFrames(1);

    // Fatal on purpose, since the lines below dereference the instance.
    ASSERT_TRUE(GameManager::instance);
    EXPECT_NE(GameManager::instance.get(), first) << "the old manager went with its scene";
    EXPECT_FALSE(GameManager::instance->paused);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(AudioDevice::ListenerPaused());
    EXPECT_FALSE(GameGUI::GetVal("speed")) << "named actions of the old scene are gone";
    EXPECT_TRUE(CrossInput::axis.empty());
    EXPECT_TRUE(CrossInput::button.empty());
    EXPECT_EQ(CrossInput::axisn[static_cast<size_t>(CrossInput::Axis::Pitch)], 0.25f)
        << "the enumerated axes are not the manager's to clear";

    // The order inside the new manager matters here: it must empty the action registry before
    // adding its own "pause". The other way round, this call would find nothing.
    GameGUI::Call("pause");
    EXPECT_TRUE(GameManager::instance->paused) << "\"pause\" reaches the new manager";
}

// The static entry points have to cope with a missing manager, both before one exists and after it
// has been destroyed. In either state they change nothing and report no player.
TEST_F(GameManagerTest, NoManagerMeansNoPlayerAndNoPause) {
    GameObject* car = GameObject::Create("Car");
    EXPECT_EQ(GameManager::GetPlayer(), nullptr);
    int calls = 0;
    GameManager::PlayerChanged.Subscribe([&](GameObject*) { ++calls; }, car);
    Log::SetQuiet(true);
    // With no manager the call is refused as a whole: no player is stored, no subscriber is told,
    // and the destroy flag does not touch the car.
    GameManager::SetPlayer(car, true);
    GameManager::TogglePause();
    Log::SetQuiet(false);
    EXPECT_EQ(GameManager::GetPlayer(), nullptr);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(car->alive());
    EXPECT_EQ(Time::timeScale(), 1.0f);

    GameManager* gm = MakeManager([&](GameManager& m) { m.player = car; });
    EXPECT_EQ(GameManager::GetPlayer(), car);
    // No frame runs between this and the checks, so the static reference must read as empty from
    // the moment of the Destroy call.
    Destroy(gm->gameObject());
    EXPECT_FALSE(GameManager::instance) << "a destroyed manager reads as absent";
    EXPECT_EQ(GameManager::GetPlayer(), nullptr);
    GameManager::TogglePause();
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

// Covers who hears about a new player and what happens to the previous one. Subscriptions are tied
// to an owner object, which serves both as the key for unsubscribing and as the sign that the
// subscriber still lives.
TEST_F(GameManagerTest, SetPlayerNotifiesLiveSubscribersOnly) {
    MakeManager();
    GameObject* camera = GameObject::Create("Camera");
    GameObject* minimap = GameObject::Create("Minimap");
    GameObject* radar = GameObject::Create("Radar");
    std::vector<std::string> seen;
    // Builds a callback that logs "who:player". The name is captured by value because the
    // parameter is gone once `note` returns, while `seen` outlives the callbacks' use.
    auto note = [&](const std::string& who) {
        return [&seen, who](GameObject* p) { seen.push_back(who + ":" + (p ? p->name : "none")); };
    };
    GameManager::PlayerChanged.Subscribe(note("camera"), camera);
    GameManager::PlayerChanged.Subscribe(note("minimap"), minimap);
    GameManager::PlayerChanged.Subscribe(note("radar"), radar);
    // Two ways to drop out: the owner is destroyed, or the subscription is withdrawn by owner. No
    // frame runs in between, so a dead owner has to be noticed at the time of notifying.
    Destroy(minimap);
    GameManager::PlayerChanged.Unsubscribe(radar);

    GameObject* car = GameObject::Create("Car");
    GameManager::SetPlayer(car, false);
    EXPECT_EQ(seen, (std::vector<std::string>{"camera:Car"}));
    EXPECT_EQ(GameManager::GetPlayer(), car);

    GameObject* boat = GameObject::Create("Boat");
    // The flag asks for the previous player to be destroyed, and the car is already dead when the
    // call returns.
    GameManager::SetPlayer(boat, true);
    EXPECT_FALSE(car->alive()) << "destroyold removes the previous player";
    EXPECT_EQ(GameManager::GetPlayer(), boat);

    // Here the previous and the new player are the same object, so destroying the old one without
    // comparing them would kill the player just set. Checking the last entry alone leaves open
    // whether this call notifies again.
    GameManager::SetPlayer(boat, true);
    EXPECT_TRUE(boat->alive()) << "making the player the player again keeps it";
    EXPECT_EQ(seen.back(), "camera:Boat");
}

// Runs stored values against terrains loaded from scene text, where each terrain starts with a
// pixel error of 7. A result of 7 therefore means the setting left it alone.
TEST_F(GameManagerTest, StoredGraphicsSettingsReachEveryTerrain) {
    // An empty optional means the key is not written at all, which is a different case from a
    // stored 0.
    struct Case {
        std::optional<int> drawtree;
        std::optional<float> terrainerror;
        bool initialDraw;
        bool draw;
        float pixelError; // (px)
    };
    // For trees, 1 switches them on, 0 and 2 switch them off, and -1 or no key keeps the scene's
    // value. The pixel error is 200 minus the stored number, but at least 1: 150 gives 50, 0 gives
    // 200, 199.5 would give 0.5 and becomes 1, and 250 would give -50 and becomes 1. A stored -1
    // keeps the 7.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, false, false, 7},
        {0, std::nullopt, true, false, 7},
        {1, std::nullopt, false, true, 7},
        {-1, std::nullopt, false, false, 7},
        {-1, std::nullopt, true, true, 7},
        {2, std::nullopt, true, false, 7},
        {std::nullopt, 150.0f, true, true, 50},
        {std::nullopt, -1.0f, true, true, 7},
        {std::nullopt, 0.0f, true, true, 200},
        {std::nullopt, 199.5f, true, true, 1},
        {std::nullopt, 250.0f, true, true, 1},
        {1, 100.0f, false, true, 100},
    };
    Log::SetQuiet(true);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        Engine::Reset();
        // Without this, a key written by an earlier case would still be there for a case that
        // needs it absent.
        Settings::DeleteAll();
        if (c.drawtree) Settings::SetInt("drawtree", *c.drawtree);
        if (c.terrainerror) Settings::SetFloat("terrainerror", *c.terrainerror);
        std::string draw = c.initialDraw ? "true" : "false";
        // The island is inactive, so the manager must also reach terrains on hidden objects. The
        // load runs the creation steps at once, and the checks below need no frame.
        Engine::Get().LoadSceneNow(WriteScene("terrain", R"({ "name": "terrain", "objects": [
            { "name": "Ground", "components": [ { "type": "Terrain", "drawTreesAndFoliage": )" + draw +
                                                       R"(, "heightmapPixelError": 7 } ] },
            { "name": "Island", "active": false, "components": [ { "type": "Terrain", "drawTreesAndFoliage": )" +
                                                       draw + R"(, "heightmapPixelError": 7 } ] },
            { "name": "GameManager", "components": [ { "type": "GameManager" } ] } ] })"));
        // The argument includes inactive objects. Without it the island would be missing from the
        // result and its settings would go unchecked.
        auto terrains = Engine::Get().FindObjectsOfType<Terrain>(true);
        ASSERT_EQ(terrains.size(), 2u);
        for (Terrain* t : terrains) {
            EXPECT_EQ(t->drawTreesAndFoliage, c.draw) << t->gameObject()->name;
            EXPECT_FLOAT_EQ(t->heightmapPixelError, c.pixelError) << t->gameObject()->name;
        }
    }
    Log::SetQuiet(false);
}

// Six names give the levels 0 to 5. A stored 9 ends at 5, a stored -3 at 0, and no stored value
// gives 2.
TEST_F(GameManagerTest, StoredQualityIsClampedToTheLevelsThatExist) {
    struct Case {
        std::optional<int> stored;
        int level;
    };
    const std::vector<Case> cases{{std::nullopt, 2}, {0, 0}, {4, 4}, {5, 5}, {9, 5}, {-3, 0}};
    // The expected levels depend on the length of this list, so a changed list stops the test here
    // instead of failing case by case.
    ASSERT_EQ(QualitySettings::names(),
              (std::vector<std::string>{"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"}));
    Log::SetQuiet(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        Engine::Reset();
        Settings::DeleteAll();
        if (c.stored) Settings::SetInt("quality", *c.stored);
        // No case expects 3, so a manager that left the level untouched would fail each of them,
        // including the one with no stored value.
        QualitySettings::SetQualityLevel(3);
        MakeManager();
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
    }
    Log::SetQuiet(false);
}

// A player is taken over and moved only when three things hold: the scene has a "baspos" object,
// the manager has no player yet, and an object is tagged "Player".
TEST_F(GameManagerTest, StartPointPlacesOnlyACarriedOverPlayer) {
    struct Case {
        const char* name;
        bool baspos;
        bool presetPlayer; // the scene sets the manager's player
        bool carTagged;    // a car tagged "Player" is in the scene
        const char* player; // expected player's name, or nullptr
        bool carMoved;
    };
    // The second row shows that without a start point the tagged car is not even adopted as the
    // player. In the third, two objects carry the tag, and the one preset in the scene wins
    // without being moved.
    const std::vector<Case> cases{
        {"carried car moves to the start", true, false, true, "Car", true},
        {"no start point", false, false, true, nullptr, false},
        {"player already set", true, true, true, "Own", false},
        {"no car tagged Player", true, false, false, nullptr, false},
    };
    const Vector3 start(10, 2, -4);
    const Quaternion turn = Quaternion::Euler(0, 90, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        GameObject* car = GameObject::Create("Car");
        car->tag = c.carTagged ? "Player" : "Untagged";
        // Differs from both the start point and the origin, so a move to either would show.
        car->transform().setPosition({1, 1, 1});
        GameObject* own = GameObject::Create("Own");
        if (c.baspos) {
            GameObject* b = GameObject::Create("baspos");
            b->transform().SetPositionAndRotation(start, turn);
        }
        GameManager* gm = MakeManager([&](GameManager& m) {
            if (c.presetPlayer) m.player = own;
        });
        // Checked before a frame has run, which pins the tagging to the creation step. The search
        // for a carried player follows in the frame below.
        if (c.presetPlayer) {
            EXPECT_EQ(own->tag, "Player") << "a scene-set player is tagged on creation";
        }
        Engine::Get().RunFrames(1);
        EXPECT_EQ(gm->player.get(), c.player ? GameObject::Find(c.player) : nullptr);
        Vector3 p = car->transform().position();
        if (c.carMoved) {
            EXPECT_NEAR(Vector3::Distance(p, start), 0, 1e-5f);
            EXPECT_NEAR(Quaternion::Angle(car->transform().rotation(), turn), 0, 1e-3f);
        } else {
            // Both cars are checked, so placing the wrong one at the start point would be noticed
            // too.
            EXPECT_NEAR(Vector3::Distance(p, Vector3(1, 1, 1)), 0, 1e-5f);
            EXPECT_NEAR(Vector3::Distance(own->transform().position(), Vector3::zero()), 0, 1e-5f);
        }
    }
}

// Once the player drops below the fall limit it returns to the start point, or to its first
// position if the scene has none, and loses its speed on the way.
TEST_F(GameManagerTest, APlayerThatFallsOutOfTheWorldIsPutBackAtRest) {
    struct Case {
        const char* name;
        bool baspos;
        Vector3 back; // (m) where it is put
    };
    const std::vector<Case> cases{
        {"at the start point", true, Vector3(10, 2, -4)},
        {"where it was first seen", false, Vector3(1, 5, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        GameObject* car = GameObject::Create("Car");
        car->transform().setPosition({1, 5, 1});
        car->AddComponent<BoxCollider>();
        Rigidbody* body = car->AddComponent<Rigidbody>();
        if (c.baspos) GameObject::Create("baspos")->transform().setPosition(c.back);
        MakeManager([&](GameManager& m) {
            m.player = car;
            m.fallLimit = -50;
        });
        // Nothing under it: 55 m of free fall take about 3.4 s.
        float lowest = 1e9f;
        bool putBack = false;
        // Eight seconds at 60 frames a second, more than twice the time the fall takes, so a slow
        // return still counts and a missing one ends the loop.
        for (int frame = 0; frame < 60 * 8; ++frame) {
            Engine::Get().RunFrames(1);
            float y = car->transform().position().y;
            lowest = std::min(lowest, y);
            // In the second case the car starts exactly at the place it should return to and is
            // still within half a metre for the first frames. Skipping the first second keeps that
            // from passing as a return.
            if (frame > 60 && Vector3::Distance(car->transform().position(), c.back) < 0.5f) {
                putBack = true;
                // After falling 55 m the body moves at about 33 m/s, so moving the car without
                // clearing its velocity would fail here.
                EXPECT_LT(body->velocity().magnitude(), 1.0f) << "at rest when put back";
                break;
            }
        }
        EXPECT_TRUE(putBack) << "lowest " << lowest;
        // At about 33 m/s the car drops roughly half a metre a frame, so the 10 m below the limit
        // leave room for a few frames of delay but not for a late return.
        EXPECT_GT(lowest, -60);
    }
}

// Follows one car through garage, level and garage again. The click marks it to outlive the load,
// the level's manager adopts and places it, and the component added by the click removes it on the
// way back.
TEST_F(GameManagerTest, PlayerIsCarriedIntoTheLevelAndRemovedWhenTheGarageLoads) {
    // The position in this list is the build index used below: 0 is the garage, 1 the level.
    dir_.Write("scenes/index.json", R"({ "scenes": ["garage.json", "level.json"] })");
    WriteScene("garage", R"({ "name": "garage", "objects": [
        { "name": "GameManager", "components": [ { "type": "GameManager" } ] },
        { "name": "Play", "components": [ { "type": "DontDestroyPlayer" } ] } ] })");
    WriteScene("level", R"({ "name": "level", "objects": [
        { "name": "GameManager", "components": [ { "type": "GameManager" } ] },
        { "name": "StandIn", "tag": "Player", "position": [5, 0, 3] },
        { "name": "baspos", "position": [5, 0, 3] } ] })");
    // The root has to be set before the reload, which otherwise would not read the index written
    // above.
    Assets::SetRoot(dir_.path().string());
    SceneIndex::Reload();

    Engine::Get().LoadSceneNow(0);
    Engine::Get().RunFrames(1);
    GameObject* car = GameObject::Create("Car");
    // The tag is the link between the scenes: the garage's manager and its player reference go
    // with the garage, while the tag travels with the car.
    car->tag = "Player";
    GameManager::SetPlayer(car, false);
    auto* play = GameObject::Find("Play")->GetComponent<DontDestroyPlayer>();
    play->OnPointerClick({});
    play->OnPointerClick({});
    EXPECT_EQ(car->GetComponents<DestroyOnLevel>().size(), 1u) << "a second click adds no second remover";

    Engine::Get().LoadScene(1);
    Engine::Get().RunFrames(2); // the load ends the first frame; the start point is used in the next
    ASSERT_EQ(Engine::Get().activeScene().name(), "level");
    // Fatal, because the position check below reads the car's transform.
    ASSERT_TRUE(car->alive()) << "the car survives the level load";
    EXPECT_EQ(GameManager::GetPlayer(), car) << "the level's manager finds the car by its tag";
    EXPECT_EQ(GameObject::Find("StandIn"), nullptr) << "the level's own car gives way to the carried one";
    EXPECT_NEAR(Vector3::Distance(car->transform().position(), Vector3(5, 0, 3)), 0, 1e-5f);

    Engine::Get().LoadScene(0);
    Engine::Get().RunFrames(1);
    EXPECT_EQ(Engine::Get().activeScene().name(), "garage");
    EXPECT_FALSE(car->alive()) << "back in the garage the carried car is removed";
    EXPECT_EQ(GameObject::Find("Car"), nullptr);
}

// The manager exists but has no player, so the click has nothing to carry over. The persistent
// scene must stay empty, with no stray object moved into it.
TEST_F(GameManagerTest, DontDestroyPlayerWithoutAPlayerDoesNothing) {
    MakeManager();
    auto* play = GameObject::Create("Play")->AddComponent<DontDestroyPlayer>();
    play->OnPointerClick({});
    EXPECT_TRUE(Engine::Get().persistentScene().roots().empty());
}

TEST_F(GameManagerTest, VehicleInteractTellsThePlayerItIsInTheCar) {
    auto* hook = GameObject::Create("Door")->AddComponent<VehicleInteract>();
    // Comes before the manager is made, so the hook has to check for a missing player instead of
    // assuming one.
    hook->Interact(); // no manager, no player: nothing to tell
    GameObject* car = GameObject::Create("Car");
    auto* probe = car->AddComponent<LayerProbe>();
    MakeManager([&](GameManager& m) { m.player = car; });
    // Calls through the base type, as code that knows just the interface would, so the override
    // itself is tested.
    Interactable* asHook = hook;
    asHook->Interact();
    EXPECT_EQ(probe->received, (std::vector<std::string>{"incar"}));
}
