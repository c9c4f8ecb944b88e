// The advert controller over the null advert bridge: started once per run, an advert (or
// the smart wall) on every return to the menu scene, nothing on level scenes.
#include <algorithm>
#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "ads/Airbas.h"
#include "ads/adcontrol.h"
#include "platform/ads/AdBridge.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "tests/support/TestFolder.h"

using namespace tw;
namespace fs = std::filesystem;

namespace {
// Each test gets a reset engine, bridge and controller, and a project of two scenes: 0 is the
// menu, 1 the level. Both scenes carry an adcontrol of their own, so a load brings a second one
// beside the survivor.
class AdControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        AdBridge::Reset();
        Airbas::Reset();
        adcontrol::Reset();
        Log::SetQuiet(true);
        oldRoot_ = Assets::Root();
        fs::create_directories(root_ / "scenes");
        root_.Write("scenes/index.json", R"({ "scenes": ["menu.json", "level.json"] })");
        for (const std::string name : {"menu", "level"}) {
            root_.Write("scenes/" + name + ".json",
                        R"({ "name": ")" + name + R"(", "objects": [ { "name": "Ads", "components": [ { "type": "adcontrol" } ] } ] })");
        }
        Assets::SetRoot(root_.path().string());
        // The index is read again after the root has moved, so that 0 and 1 mean these two scenes.
        SceneIndex::Reload();
    }
    // Runs before the fixture's members are destroyed, so the assets no longer point at `root_`
    // when it goes.
    void TearDown() override {
        Assets::SetRoot(oldRoot_);
        SceneIndex::Reload();
    }
    // Compares whole entries, so a push call needs its full "push.PushAdBridge." prefix to be
    // counted.
    static long Count(const std::string& call) {
        const auto& calls = AdBridge::calls();
        return std::count(calls.begin(), calls.end(), call);
    }
    std::string oldRoot_;
    TestFolder root_{"ads"};
};
} // namespace

TEST_F(AdControlTest, StartsOncePerRunAndAdvertisesOnEveryReturnToTheMenu) {
    Engine::Get().LoadSceneNow(0);
    adcontrol* first = adcontrol::instance.get();
    ASSERT_NE(first, nullptr);
    // The controller's object is "Ads" in the scene file; the name must have gained a number from
    // 100 to 999.
    EXPECT_TRUE(std::regex_match(first->gameObject()->name, std::regex("Ads[1-9][0-9][0-9]")))
        << first->gameObject()->name;
    EXPECT_EQ(Count("video.start"), 1);
    EXPECT_EQ(Count("video.fetch"), 1) << "the menu asks for a video advert";
    EXPECT_EQ(Count("runtime.activity"), 0) << "no application id: the push network stays off";

    // The count is taken before each load: starting from 1, it goes 1, 2, 2, 3 over the four
    // loads.
    for (int scene : {1, 0, 1, 0}) {
        long fetches = Count("video.fetch");
        Engine::Get().LoadScene(scene);
        Engine::Get().RunFrames(2);
        EXPECT_EQ(adcontrol::instance.get(), first) << "scene " << scene;
        EXPECT_EQ(Engine::Get().FindObjectsOfType<adcontrol>().size(), 1u) << "the newcomer destroyed itself";
        EXPECT_EQ(Count("video.fetch"), fetches + (scene == 0 ? 1 : 0)) << "scene " << scene;
        // The other test places the end of the 2 s wait between 110 and 130 frames, so 150 let it
        // run out before the next load.
        Engine::Get().RunFrames(150);
    }
    EXPECT_EQ(Count("video.start"), 1) << "the networks start once per run";
    EXPECT_EQ(Count("video.show"), 0) << "the null network never has an advert";
}

TEST_F(AdControlTest, WithAnApplicationIdThePushNetworkShowsTheSmartWall) {
    GameObject* go = GameObject::Create("Ads");
    // Activation runs the start-up that reads `appid`, so the object stays inactive until the id
    // is set.
    go->SetActive(false);
    go->AddComponent<adcontrol>()->appid = "test-app";
    go->SetActive(true);
    const std::string push = "push.PushAdBridge.";
    // The whole call log is compared in order, so a missing, extra or swapped call fails. It
    // already holds one start360Ad and one airSmartWallAd, which the counts of 2 below build on.
    std::vector<std::string> expected{"runtime.activity",         "runtime.new.PushAdBridge",    push + "setAppId",
                                      push + "setPlacementId",    push + "setApiKey",            push + "setSDKStatus",
                                      push + "setCallbackObject", push + "start360Ad",           push + "airSmartWallAd",
                                      "video.start",              "video.listener"};
    EXPECT_EQ(AdBridge::calls(), expected);

    // The menu while the game is still paused: the 2 s wait for a video advert is real time.
    Time::setTimeScale(0);
    Engine::Get().LoadSceneNow(0);
    EXPECT_EQ(Count(push + "start360Ad"), 2);
    EXPECT_EQ(Count("video.fetch"), 1);
    Engine::Get().RunFrames(110);
    EXPECT_EQ(Count(push + "airSmartWallAd"), 1) << "still waiting for the video advert";
    Engine::Get().RunFrames(20);
    EXPECT_EQ(Count(push + "airSmartWallAd"), 2) << "no video advert within 2 s: the smart wall";

    // The two events are checked apart: the count stays at 2 through "show" and goes to 3 on
    // "hide".
    AdBridge::VideoEvent("show", "");
    EXPECT_EQ(Count(push + "airSmartWallAd"), 2);
    AdBridge::VideoEvent("hide", "");
    EXPECT_EQ(Count(push + "airSmartWallAd"), 3) << "a closed video advert is followed by the smart wall";
    // The time scale is shared by the whole program, so it is put back.
    Time::setTimeScale(1);
}
