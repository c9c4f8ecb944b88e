// The sound, template and material catalogue, and the colour text and hierarchy helpers.
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/AssetManager.h"
#include "core/Utility.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "tests/support/Locale.h"
#include "tests/support/TestFolder.h"

using namespace tw;

namespace {

AudioSource* SourceOf(GameObject* go) { return go ? go->GetComponent<AudioSource>() : nullptr; }

std::string ClipOf(GameObject* go) {
    AudioSource* s = SourceOf(go);
    return s && s->clip() ? s->clip()->name() : "(none)";
}

} // namespace

// The catalogue's maps dic, mats and clips are static and outlive the scenes that filled them, so
// each test starts and ends by emptying them. Sounds go through the audio device with a null
// output, which still moves the play position forward in real time; tests can therefore read
// timeSamples() without a sound card.
class AssetManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // OpenAL Soft picks its output when it starts up, so the variable has to be set before
        // AudioDevice::Open.
        setenv("ALSOFT_DRIVERS", "null", 1);
        Engine::Reset();
        AssetManager::dic.clear();
        AssetManager::mats.clear();
        AssetManager::clips.clear();
        ASSERT_TRUE(AudioDevice::Open(true));
        AudioDevice::SetListenerPaused(false);
    }
    void TearDown() override {
        // The engine goes first: objects that hold playing sources should be gone before the
        // device they play on is closed.
        Engine::Reset();
        AssetManager::dic.clear();
        AssetManager::mats.clear();
        AssetManager::clips.clear();
        Time::setTimeScale(1);
        AudioDevice::SetListenerPaused(false);
        AudioDevice::Close();
    }
    std::string WriteScene(const std::string& name, const std::string& text) { return dir_.Write(name + ".json", text); }
    // A scene with one catalogue holding these sound groups, started.
    void LoadSounds(const std::string& audioclips) {
        Engine::Get().LoadSceneNow(WriteScene("sounds", R"({ "name": "sounds", "objects": [
            { "name": "Assets", "components": [ { "type": "AssetManager", "audioclips": )" + audioclips + " } ] } ] }"));
        Engine::Get().RunFrames(1);
    }
    TestFolder dir_{"assets"};
};

TEST_F(AssetManagerTest, ContinuousGroupPlaysItsClipsInTurn) {
    // The key is spelled "isContinious" in the scene format; without it a group picks at random.
    LoadSounds(R"([ { "name": "seq", "isContinious": true, "mold": ["Click", "Crack", "Splash"] } ])");
    std::vector<std::string> played;
    for (int i = 0; i < 4; ++i) {
        GameObject* go = AssetManager::playSound("seq", Vector3(1, 2, 3), false);
        ASSERT_NE(go, nullptr);
        played.push_back(ClipOf(go));
    }
    EXPECT_EQ(played, (std::vector<std::string>{"Click", "Crack", "Splash", "Click"}));
    // index holds the clip to play next. Four plays move it 0, 1, 2, 0, 1, so the following call
    // takes "Crack". Advancing a copy of the group inside playSound would leave it at 0 here.
    EXPECT_EQ(AssetManager::clips.at("seq").index, 1) << "the turn is kept in the catalogue";

    GameObject* go = AssetManager::playSound("seq", Vector3(1, 2, 3), false);
    EXPECT_EQ(go->name, "One Shoot");
    EXPECT_EQ(go->transform().position(), Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(SourceOf(go)->minDistance(), 10.0f);
    EXPECT_TRUE(SourceOf(go)->isPlaying());
}

TEST_F(AssetManagerTest, RandomGroupPicksAmongAllItsClips) {
    LoadSounds(R"([ { "name": "any", "mold": ["Click", "Crack", "Splash"] } ])");
    std::set<std::string> heard;
    // If the three clips are equally likely, 80 draws miss a given one with a chance of (2/3)^80,
    // below 1 in 10^13, so the test does not fail by luck.
    for (int i = 0; i < 80; ++i) heard.insert(ClipOf(AssetManager::playSound("any", Vector3(), false)));
    EXPECT_EQ(heard, (std::set<std::string>{"Click", "Crack", "Splash"}));
}

TEST_F(AssetManagerTest, IgnorePauseKeepsPlayingWhileTheListenerIsPaused) {
    LoadSounds(R"([ { "name": "complete", "mold": ["complete"] }, { "name": "Splash", "mold": ["Splash"] } ])");
    // A Ref turns false when its object is destroyed, which is how the later checks can tell an
    // expired sound from a live one.
    Ref<GameObject> keeps = AssetManager::playSound("complete", Vector3(), true);
    Ref<GameObject> held = AssetManager::playSound("Splash", Vector3(), false);
    ASSERT_TRUE(keeps && held);
    // What the game manager does on pause.
    Time::setTimeScale(0);
    AudioDevice::SetListenerPaused(true);
    int heldAt = SourceOf(held.get())->timeSamples();
    int keepsAt = SourceOf(keeps.get())->timeSamples();
    // The audio runs on real time and the sounds' lifetimes on game time. The sleep lets the
    // unheld sound advance; the 30 frames show that lifetimes stand still at a time scale of 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Engine::Get().RunFrames(30);

    ASSERT_TRUE(keeps && held) << "a paused game does not run out the sounds' lifetimes";
    AudioSource* k = SourceOf(keeps.get());
    AudioSource* h = SourceOf(held.get());
    EXPECT_TRUE(k->isPlaying());
    EXPECT_FALSE(k->isHeld());
    EXPECT_GT(k->timeSamples(), keepsAt) << "heard while paused";
    EXPECT_TRUE(h->isHeld());
    EXPECT_EQ(h->timeSamples(), heldAt) << "silenced by the pause";

    Time::setTimeScale(1);
    AudioDevice::SetListenerPaused(false);
    EXPECT_FALSE(h->isHeld());
    EXPECT_TRUE(h->isPlaying());
}

TEST_F(AssetManagerTest, PlayClipWithNegativePitchStartsAtTheLastSample) {
    std::shared_ptr<AudioClip> clip = ClipLibrary::Get("Splash");
    ASSERT_NE(clip, nullptr);
    // Held by the listener pause, the head stays exactly where playback starts.
    AudioDevice::SetListenerPaused(true);
    struct Case {
        float pitch;
        int start;
    };
    // Only the sign of the pitch decides the start: -1 and -2 both begin at samples() - 1, since a
    // backwards sound started at 0 would have nothing left to play.
    for (const Case& c : std::vector<Case>{{-1, clip->samples() - 1}, {1, 0}, {-2, clip->samples() - 1}}) {
        GameObject* go = AssetManager::PlayClip(clip, Vector3(0, 1, 0), c.pitch);
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->name, "One Shoot");
        EXPECT_FLOAT_EQ(SourceOf(go)->pitch(), c.pitch);
        EXPECT_EQ(SourceOf(go)->timeSamples(), c.start) << "pitch " << c.pitch;
        EXPECT_FLOAT_EQ(SourceOf(go)->minDistance(), 10.0f);
    }
    AudioDevice::SetListenerPaused(false);
    // Unheld, the backwards sound moves from the end towards the start.
    GameObject* back = AssetManager::PlayClip(clip, Vector3(), -1);
    // The head may already have moved when it is read, so `first` is merely required to lie in the
    // second half of the clip.
    int first = SourceOf(back)->timeSamples();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Polling ends when the head has moved back, when the sound stops or after 2 s, so a stuck
    // position fails the check instead of hanging the test.
    while (SourceOf(back)->timeSamples() >= first && SourceOf(back)->isPlaying() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_LT(SourceOf(back)->timeSamples(), first);
    EXPECT_GT(first, clip->samples() / 2);
    EXPECT_EQ(AssetManager::PlayClip(nullptr, Vector3(), 1), nullptr);
}

TEST_F(AssetManagerTest, OneShotIsGoneAfterTheClipLength) {
    LoadSounds(R"([ { "name": "Crack", "mold": ["Crack"] } ])");
    double length = ClipLibrary::Get("Crack")->length(); // (s)
    Ref<GameObject> shot = AssetManager::playSound("Crack", Vector3(), false);
    ASSERT_TRUE(shot);
    // Frames are 1/60 s, so a clip of 0.51 s would give 30.6, cut to 30. The object must then be
    // alive after 29 frames and gone after 31; the frame of slack on each side absorbs the cut and
    // rounding in the timer.
    int frames = static_cast<int>(length * 60.0);
    Engine::Get().RunFrames(frames - 1);
    EXPECT_TRUE(shot) << "still there just before the clip ends";
    EXPECT_NE(GameObject::Find("One Shoot"), nullptr);
    Engine::Get().RunFrames(2);
    EXPECT_FALSE(shot) << "gone once the clip has played";
    EXPECT_EQ(GameObject::Find("One Shoot"), nullptr);
}

TEST_F(AssetManagerTest, FirstCatalogueStartedKeepsANameAndItsTemplateOutlivesTheScene) {
    // Both catalogues claim "box", "paint" and "snd" with contents that differ, so tag, colour and
    // clip tell which one won. First stands ahead of Second in the scene and is started ahead of
    // it.
    Engine::Get().LoadSceneNow(WriteScene("a", R"({ "name": "a", "objects": [
        { "name": "First", "components": [ { "type": "AssetManager",
            "assets": [ { "name": "box", "mold": { "ref": "BoxA" } } ],
            "materials": [ { "name": "paint", "mold": { "name": "Red", "color": [1, 0, 0, 1],
                                                         "colors": { "_Color2": [0, 1, 0, 1] } } } ],
            "audioclips": [ { "name": "snd", "mold": ["Click"] } ] } ] },
        { "name": "Second", "components": [ { "type": "AssetManager",
            "assets": [ { "name": "box", "mold": { "ref": "BoxB" } } ],
            "materials": [ { "name": "paint", "mold": { "color": [0, 0, 1, 1] } } ],
            "audioclips": [ { "name": "snd", "mold": ["Crack"] } ] } ] } ],
      "templates": [ { "name": "BoxA", "tag": "A", "children": [ { "name": "Lid" } ] },
                     { "name": "BoxB", "tag": "B" } ] })"));
    Engine::Get().RunFrames(1);

    // createAsset hands out a working copy: it is placed, active and no longer a template,
    // although the mold it came from stays one.
    GameObject* box = AssetManager::createAsset("box", Vector3(4, 0, 0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->tag, "A");
    EXPECT_EQ(box->transform().position(), Vector3(4, 0, 0));
    EXPECT_FALSE(box->isTemplate());
    EXPECT_TRUE(box->activeInHierarchy());
    EXPECT_EQ(ClipOf(AssetManager::playSound("snd", Vector3(), false)), "Click");
    std::shared_ptr<Material> paint = AssetManager::getMaterial("paint", Vector3());
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->name, "Red");
    EXPECT_EQ(paint->GetColor("_Color"), Color::red());
    EXPECT_EQ(paint->GetColor("_Color2"), Color::green());
    EXPECT_TRUE(paint->HasProperty("_Color2"));
    EXPECT_FALSE(paint->HasProperty("_ReflectColor"));
    EXPECT_TRUE(GameObject::Find("First")->GetComponent<AssetManager>()->assets.empty()) << "dropped once registered";
    EXPECT_TRUE(GameObject::Find("Second")->GetComponent<AssetManager>()->assets.empty());

    // Scene "b" replaces "a" but the maps stay. Its "box" loses against the entry from "a", while
    // "crate" is a new name and is accepted, so one load covers both outcomes.
    Engine::Get().LoadSceneNow(WriteScene("b", R"({ "name": "b", "objects": [
        { "name": "Third", "components": [ { "type": "AssetManager",
            "assets": [ { "name": "box", "mold": { "ref": "BoxC" } }, { "name": "crate", "mold": { "ref": "BoxC" } } ] } ] } ],
      "templates": [ { "name": "BoxC", "tag": "C" } ] })"));
    Engine::Get().RunFrames(1);
    GameObject* again = AssetManager::createAsset("box", Vector3());
    ASSERT_NE(again, nullptr) << "the template outlives the scene that registered it";
    EXPECT_EQ(again->tag, "A");
    EXPECT_NE(again->transform().Find("Lid"), nullptr) << "with its whole tree";
    // The copy belongs to the scene now running, even though its template has moved to the
    // persistent scene.
    EXPECT_EQ(again->scene(), &Engine::Get().activeScene());
    // The catalogue points at the very object kept in the persistent scene, not at a copy of it. A
    // template left in the scene that declared it would go away with that scene.
    EXPECT_EQ(Engine::Get().persistentScene().FindTemplate("BoxA"), AssetManager::dic.at("box").mold.get());
    EXPECT_EQ(Engine::Get().persistentScene().FindTemplate("BoxB"), nullptr) << "a losing template is not kept";
    ASSERT_NE(AssetManager::createAsset("crate", Vector3()), nullptr);
    EXPECT_EQ(AssetManager::createAsset("crate", Vector3())->tag, "C");
    EXPECT_EQ(ClipOf(AssetManager::playSound("snd", Vector3(), false)), "Click");
    // The pointer itself is the same: materials are shared between callers, so a change made
    // through one is seen by the others.
    EXPECT_EQ(AssetManager::getMaterial("paint", Vector3()), paint);
}

TEST_F(AssetManagerTest, GroupWithoutClipsCountsAsNotRegistered) {
    Engine::Get().LoadSceneNow(WriteScene("a", R"({ "name": "a", "objects": [
        { "name": "First", "components": [ { "type": "AssetManager",
            "audioclips": [ { "name": "empty", "mold": [] }, { "name": "nulls", "mold": [null] } ] } ] } ] })"));
    Engine::Get().RunFrames(1);
    // Counted after the load, so that a "One Shoot" object made before the clip lookup fails, and
    // then left behind, would show up.
    size_t objects = Engine::Get().objectCount();
    EXPECT_EQ(AssetManager::playSound("empty", Vector3(), false), nullptr);
    EXPECT_EQ(AssetManager::playSound("nulls", Vector3(), false), nullptr);
    EXPECT_EQ(AssetManager::playSound("unknown", Vector3(), true), nullptr);
    EXPECT_EQ(AssetManager::createAsset("unknown", Vector3()), nullptr);
    EXPECT_EQ(AssetManager::getMaterial("unknown", Vector3()), nullptr);
    EXPECT_EQ(Engine::Get().objectCount(), objects) << "unknown names create nothing";

    // The name is still free for a catalogue that has clips for it.
    GameObject* late = GameObject::Create("Late");
    // The object is inactive while the component is added and filled. On an active one the
    // catalogue could start with an empty list and register nothing.
    late->SetActive(false);
    auto* catalogue = late->AddComponent<AssetManager>();
    catalogue->audioclips.push_back(AssetAudio{"empty", false, 0, {ClipLibrary::Get("Crack")}});
    late->SetActive(true);
    Engine::Get().RunFrames(1);
    // "empty" was not stored for First, otherwise the rule that the first catalogue keeps a name
    // would refuse this one.
    EXPECT_EQ(ClipOf(AssetManager::playSound("empty", Vector3(), false)), "Crack");
}

TEST_F(AssetManagerTest, BadCatalogueEntriesNameTheField) {
    struct Case {
        const char* what;
        const char* component;
        std::vector<std::string> mustSay;
    };
    // Each path leads to the element at fault, counted from 0: audioclips[0].mold[1] is the second
    // clip of the first group, where "Nope" stands after a valid "Click".
    const std::vector<Case> cases = {
        {"unknown sound", R"("audioclips": [ { "name": "s", "mold": ["Click", "Nope"] } ])",
         {"AssetManager.audioclips[0].mold[1]", "Nope"}},
        {"sound not a name", R"("audioclips": [ { "name": "s", "mold": [3] } ])", {"audioclips[0].mold[0]", "sound name"}},
        {"material key", R"("materials": [ { "name": "m", "mold": { "colour": [1, 0, 0, 1] } } ])",
         {"materials[0].mold.colour", "unknown material key"}},
        {"material colour", R"("materials": [ { "name": "m", "mold": { "colors": { "_Color2": [1, 0] } } } ])",
         {"materials[0].mold.colors._Color2"}},
    };
    for (const Case& c : cases) {
        std::string path = WriteScene("bad", std::string(R"({ "name": "bad", "objects": [ { "name": "Cat",
            "components": [ { "type": "AssetManager", )") + c.component + " } ] } ] }");
        // A load that does not throw is recorded without stopping, so the remaining cases are
        // still tried.
        try {
            Engine::Get().LoadSceneNow(path);
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const LoadError& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find("object \"Cat\""), std::string::npos) << c.what << ": " << msg;
            for (const std::string& s : c.mustSay) EXPECT_NE(msg.find(s), std::string::npos) << c.what << ": " << msg;
        }
    }
}

// ---- Utility ----

TEST(UtilityTest, ParsecolorReadsPointDecimalsAndFallsBackToTheDefault) {
    // The alpha of 0.4 sets the fallback apart from a parsed colour, which has alpha 1.
    const Color fallback(0.1f, 0.2f, 0.3f, 0.4f);
    struct Case {
        const char* text;
        Color expected;
    };
    // Three comma-separated numbers are needed, with blanks and signs allowed. A fourth is
    // ignored, so "0.1,0.2,0.3,0.9" has alpha 1, and values outside 0 to 1 are kept. One bad field
    // rejects the whole text, also when it is not finite: 1e999 overflows to infinity.
    const std::vector<Case> cases = {
        {"0.50,0.25,1.00", {0.5f, 0.25f, 1, 1}},
        {"1,0,0", Color::red()},
        {" 0.10, 0.20 ,0.30 ", {0.1f, 0.2f, 0.3f, 1}},
        {"0.1,0.2,0.3,0.9", {0.1f, 0.2f, 0.3f, 1}},
        {"+0.5,-0.5,2", {0.5f, -0.5f, 2, 1}},
        {"", fallback},
        {"abc", fallback},
        {"0.5,0.5", fallback},
        {"0.5,,0.5", fallback},
        {"0.5x,0,0", fallback},
        {"nan,0,0", fallback},
        {"inf,0,0", fallback},
        {"1e999,0,0", fallback},
        {"0;5,0,0", fallback},
    };
    auto check = [&](const char* when) {
        for (const Case& c : cases) {
            Color got = Utility::Parsecolor(fallback, c.text);
            EXPECT_TRUE(got.ApproxEqual(c.expected)) << when << " \"" << c.text << "\": " << got.r << "," << got.g
                                                     << "," << got.b << "," << got.a;
        }
    };
    check("C locale");
    TestFolder dir("locale");
    GermanLocale german(dir.path());
    if (!german.active()) GTEST_SKIP() << "German case not run: " << german.reason();
    // Under a comma locale strtof stops at the point and returns 0. Without this check the second
    // pass could run with point decimals and prove nothing new.
    ASSERT_EQ(std::strtof("0.5", nullptr), 0.0f) << "the locale reads commas";
    check("de_DE locale");
}

TEST(UtilityTest, IsMoldGhostTellsTemplatesFromSceneObjectsAndLeavesNoProbe) {
    Engine::Reset();
    {
        // The folder is needed just while the file is read; the loaded scene stays in the engine
        // after this block.
        TestFolder dir("ghost");
        Engine::Get().LoadSceneNow(dir.Write("s.json", R"({ "name": "s",
            "objects": [ { "name": "Alone" }, { "name": "Parent", "children": [ { "name": "C1" }, { "name": "C2" } ] } ],
            "templates": [ { "name": "Mold", "children": [ { "name": "M1" }, { "name": "M2" } ] } ] })"));
    }
    Scene& scene = Engine::Get().activeScene();
    GameObject* kept = GameObject::Create("Kept");
    DontDestroyOnLoad(kept);

    struct Case {
        const char* what;
        Transform* t;
        bool ghost;
    };
    GameObject* mold = scene.FindTemplate("Mold");
    const std::vector<Case> cases = {
        {"template", &mold->transform(), true},
        {"template child", mold->transform().Find("M1"), true},
        {"scene root", &GameObject::Find("Alone")->transform(), false},
        {"scene child", &GameObject::Find("Parent/C1")->transform(), false},
        {"lone object kept across loads", &kept->transform(), false},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.t, nullptr) << c.what;
        // IsMoldGhost works with a temporary probe object, so the root counts, child count and
        // sibling index are noted first. No frame runs before they are compared, so a probe left
        // for the end of the frame would be noticed.
        size_t roots = scene.roots().size();
        size_t keptRoots = Engine::Get().persistentScene().roots().size();
        int siblings = c.t->parent() ? c.t->parent()->childCount() : 0;
        int index = c.t->GetSiblingIndex();
        EXPECT_EQ(Utility::IsMoldGhost(*c.t), c.ghost) << c.what;
        EXPECT_EQ(c.t->GetSiblingIndex(), index) << c.what << ": order restored";
        EXPECT_EQ(scene.roots().size(), roots) << c.what << ": probe gone at once";
        EXPECT_EQ(Engine::Get().persistentScene().roots().size(), keptRoots) << c.what;
        if (c.t->parent()) {
            EXPECT_EQ(c.t->parent()->childCount(), siblings) << c.what;
        }
        EXPECT_EQ(GameObject::Find("IsMoldGhost probe"), nullptr) << c.what;
    }
}

TEST(UtilityTest, DisableChildDeactivatesDirectChildrenOnly) {
    Engine::Reset();
    GameObject* parent = GameObject::Create("P");
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject* grand = GameObject::Create("G");
    a->transform().SetParent(&parent->transform());
    b->transform().SetParent(&parent->transform());
    grand->transform().SetParent(&a->transform());
    Utility::DisableChild(parent->transform());
    EXPECT_TRUE(parent->activeSelf());
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    // A recursive version would clear G's own flag too, and G would then stay off when A is
    // switched on again.
    EXPECT_TRUE(grand->activeSelf()) << "grandchildren keep their own flag";
    EXPECT_FALSE(grand->activeInHierarchy());
}
