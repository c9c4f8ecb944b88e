// The AudioSource component on the real engine loop and OpenAL's null driver.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneLoader.h"
#include "tests/support/TestFolder.h"

using namespace tw;

// Loads or builds objects with an AudioSource and checks that component state, object state and
// scene fields arrive at the AudioVoice beneath it. Clips come by name from ClipLibrary, and
// playback is started either by enabling the source or by calling Play. The engine is reset before
// the device opens and again before it closes, so sources are torn down while their device still
// exists. The listener pause is shared by the whole process, which is why both ends of the fixture
// clear it.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        Engine::Reset();
        ASSERT_TRUE(AudioDevice::Open(true));
        AudioDevice::SetListenerPaused(false);
    }
    void TearDown() override {
        Engine::Reset();
        AudioDevice::SetListenerPaused(false);
        AudioDevice::Close();
    }
    std::string WriteScene(const std::string& text) { return dir_.Write("scene.json", text); }
    TestFolder dir_{"audiosource"};
};

TEST_F(AudioSourceTest, SceneFieldsReachTheVoiceAndPlayOnAwakePlays) {
    Engine::Get().LoadSceneNow(WriteScene(R"({ "name": "s", "objects": [
        { "name": "Car", "position": [1, 2, 3], "children": [
            { "name": "Horn", "position": [0, 0, 1], "components": [ { "type": "AudioSource", "clip": "Splash",
              "volume": 0.5, "pitch": 1.5, "loop": true, "minDistance": 3, "spatialBlend": 1,
              "ignoreListenerPause": true } ] } ] },
        { "name": "Quiet", "components": [ { "type": "AudioSource", "clip": "Click", "playOnAwake": false } ] } ] })"));
    auto* horn = GameObject::Find("Car/Horn")->GetComponent<AudioSource>();
    ASSERT_NE(horn, nullptr);
    ASSERT_NE(horn->clip(), nullptr);
    EXPECT_EQ(horn->clip()->name(), "Splash");
    EXPECT_TRUE(horn->isPlaying()) << "playOnAwake plays when the source is enabled";
    // Held by reference, so the position checks further down read the live voice after the object
    // has moved.
    const AudioVoice& v = horn->voice();
    EXPECT_FLOAT_EQ(v.volume(), 0.5f);
    EXPECT_FLOAT_EQ(v.pitch(), 1.5f);
    EXPECT_TRUE(v.loop());
    EXPECT_FLOAT_EQ(v.minDistance(), 3.0f);
    EXPECT_TRUE(v.spatial());
    EXPECT_TRUE(v.ignoreListenerPause());
    EXPECT_FALSE(GameObject::Find("Quiet")->GetComponent<AudioSource>()->isPlaying());

    // The horn sits at (0, 0, 1) under the car, so moving the car to (10, 0, 0) puts it at (10, 0,
    // 1). One frame has to run before the voice picks that up.
    GameObject::Find("Car")->transform().setPosition(Vector3(10, 0, 0));
    Engine::Get().RunFrames(1);
    EXPECT_FLOAT_EQ(v.position().x, 10.0f) << "the voice follows the object's world position";
    EXPECT_FLOAT_EQ(v.position().z, 1.0f);
}

TEST_F(AudioSourceTest, SpatialBlendIsClampedAndSwitchesAtHalf) {
    GameObject* go = GameObject::Create("S");
    auto* s = go->AddComponent<AudioSource>();
    struct Case {
        float blend;
        float stored;
        bool spatial;
    };
    // Values are clamped to 0..1 before they are stored, so -2 reads back as 0 and 3 as 1. The
    // voice is either spatial or not, with 0.5 already on the spatial side.
    for (const Case& c : std::vector<Case>{{0, 0, false}, {0.49f, 0.49f, false}, {0.5f, 0.5f, true},
                                           {1, 1, true}, {-2, 0, false}, {3, 1, true}}) {
        s->setSpatialBlend(c.blend);
        EXPECT_FLOAT_EQ(s->spatialBlend(), c.stored) << c.blend;
        EXPECT_EQ(s->voice().spatial(), c.spatial) << c.blend;
    }
}

TEST_F(AudioSourceTest, UnknownClipNameIsAFieldErrorNamingIt) {
    std::string path = WriteScene(R"({ "name": "s", "objects": [
        { "name": "A", "components": [ { "type": "AudioSource", "clip": "NoSuchSound" } ] } ] })");
    try {
        Engine::Get().LoadSceneNow(path);
        // Reached when no exception was thrown; without it a load that accepts the unknown clip
        // would pass unnoticed.
        ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
        std::string msg = e.what();
        // The message has to lead to the mistake in a scene file: the clip asked for, the
        // component field and the object.
        EXPECT_NE(msg.find("NoSuchSound"), std::string::npos) << msg;
        EXPECT_NE(msg.find("AudioSource.clip"), std::string::npos) << msg;
        EXPECT_NE(msg.find("object \"A\""), std::string::npos) << msg;
    }
    struct Bad {
        const char* name;
        const char* mustSay;
    };
    // A name is a bare file stem. The first entry is refused for its path even though a Click
    // sound exists, the empty name is refused too, and "Cli" must not match Click by its
    // beginning.
    for (const Bad& b : std::vector<Bad>{{"../sounds/Click", "file stem"}, {"", "file stem"}, {"Cli", "Cli"}}) {
        std::string error;
        EXPECT_EQ(ClipLibrary::Get(b.name, &error), nullptr) << b.name;
        EXPECT_NE(error.find(b.mustSay), std::string::npos) << b.name << ": " << error;
    }
    EXPECT_EQ(ClipLibrary::Get("Click"), ClipLibrary::Get("Click")) << "loaded once, shared";
}

TEST_F(AudioSourceTest, PlayPauseStopAndStartSample) {
    GameObject* go = GameObject::Create("S");
    auto* s = go->AddComponent<AudioSource>();
    // Setting a clip after the source was enabled does not start it, because playOnAwake acted at
    // enable, when there was no clip.
    s->setClip(ClipLibrary::Get("Splash"));
    EXPECT_FALSE(s->isPlaying()) << "no clip at enable, nothing to play";
    // Held by the listener pause, the play head stands exactly where it starts.
    AudioDevice::SetListenerPaused(true);
    s->setTimeSamples(1000);
    s->Play();
    // A voice held by the listener pause still counts as playing; it differs from one stopped by
    // Pause(), checked below.
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->timeSamples(), 1000);
    EXPECT_NEAR(s->time(), 1000.0 / 22050.0, 1e-9);
    s->setTime(0.25);
    // 0.25 s at 22050 Hz is 5512.5 samples, and the fraction is dropped.
    EXPECT_EQ(s->timeSamples(), 5512);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    // Stop rewinds to the start, unlike Pause.
    EXPECT_EQ(s->timeSamples(), 0);
}

TEST_F(AudioSourceTest, DisabledOrInactiveSourceStopsAndDoesNotPlay) {
    GameObject* go = GameObject::Create("S");
    // Inactive while the component is added, so the enable comes later, with clip and loop already
    // set.
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->setClip(ClipLibrary::Get("Splash"));
    // Looping keeps the clip from running out, so a change in isPlaying comes from the calls made
    // here and not from time passing.
    s->setLoop(true);
    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying()) << "playOnAwake plays on enable";

    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying()) << "disabling stops";
    s->Play();
    EXPECT_FALSE(s->isPlaying()) << "a disabled source does not play";
    s->setEnabled(true);
    EXPECT_TRUE(s->isPlaying()) << "enabling again plays again";

    go->SetActive(false);
    EXPECT_FALSE(s->isPlaying()) << "deactivating the object stops";
    go->SetActive(true);
    // Activating the object has just started playback again. The flag is cleared first, then
    // disabling stops the sound and enabling shows that nothing restarts it.
    s->setPlayOnAwake(false);
    s->setEnabled(false);
    s->setEnabled(true);
    EXPECT_FALSE(s->isPlaying()) << "without playOnAwake, enabling stays silent";

    s->Play();
    ASSERT_TRUE(s->isPlaying());
    Destroy(go);
    // The destroy is given a frame to finish before the object is looked up.
    Engine::Get().RunFrames(1);
    EXPECT_EQ(GameObject::Find("S"), nullptr) << "a destroyed, looping source is freed with its voice";
}
