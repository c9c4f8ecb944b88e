// Store links: the exact links, the package-name check, the opener's argument vector (no
// shell), "rated" stored only once the page opened, and the app panel's buttons.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"
#include "platform/system/UrlOpener.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/support/TestFolder.h"
#include "ui/RateApp.h"
#include "ui/StoreLink.h"
#include "ui/apppanel.h"

using namespace tw;
namespace fs = std::filesystem;

namespace {
// Both kinds of button start their link with this text, and the package name follows it directly.
const std::string kDetails = "market://details?id=";
// The whole referrer is the value of one query parameter, so its inner "=" and "&" are written %3D
// and %26. A plain "&" would end the referrer early.
const std::string kReferrerTail = "%26utm_medium%3Dproduct_listing%26utm_term%3D%26utm_content%3D%26utm_campaign%3D";

class StoreLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Log::SetQuiet(true);
        ASSERT_TRUE(Settings::Open((dir_ / "settings.db").string()));
        UrlOpener::SetLauncher([this](const std::vector<std::string>& argv) {
            launched_.push_back(argv);
            return opens_;
        });
    }
    void TearDown() override {
        // The launcher captured this fixture, so it has to be dropped before the fixture is
        // destroyed.
        UrlOpener::SetLauncher(nullptr);
        Settings::Close();
    }
    template <class T>
    T* Button(const std::string& packagename) {
        GameObject* go = GameObject::Create("Button");
        auto* c = go->AddComponent<T>();
        c->packagename = packagename;
        return c;
    }
    TestFolder dir_{"store"};
    std::vector<std::vector<std::string>> launched_;
    bool opens_ = true;
};
} // namespace

// A valid name gives two launches in click order: the plain link from RateMe, then the one with a
// referrer from apppanelhelper. An invalid name must be refused before the launcher is reached.
TEST_F(StoreLinksTest, ButtonsOpenTheExactLinkAsOneArgumentOrNothing) {
    struct Case {
        std::string packagename;
        bool valid;
    };
    const std::vector<Case> cases{
        {"com.example.game", true},
        {"com.Example_2.a1", true},
        {"game", false},                    // one part
        {"com..game", false},               // empty part
        {"com.1game", false},               // part starts with a digit
        {"-o.evil", false},                 // would read as an option
        {"com.example.game&x=1", false},    // extra query
        {"com.example; rm -rf ~", false},   // shell text
        {"com.example.$(touch x)", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // Without this, index 0 and 1 below would still point at the clicks of an earlier case.
        launched_.clear();
        Button<RateMe>(c.packagename)->OnPointerClick({});
        Button<apppanelhelper>(c.packagename)->OnPointerClick({});
        if (!c.valid) {
            EXPECT_TRUE(launched_.empty()) << c.packagename;
            continue;
        }
        // This stops the test on a wrong count, because the next lines index into the list.
        ASSERT_EQ(launched_.size(), 2u) << c.packagename;
        EXPECT_EQ(launched_[0], (std::vector<std::string>{"xdg-open", kDetails + c.packagename}));
        EXPECT_EQ(launched_[1], (std::vector<std::string>{"xdg-open", kDetails + c.packagename +
                                                                          "&referrer=utm_source%3DvobTiltwing" +
                                                                          kReferrerTail}));
    }
    // Traced by character: space gives %20, "&" gives %26, "/" gives %2F, "+" gives %2B, and "ü"
    // is two UTF-8 bytes, hence %C3%BC.
    EXPECT_EQ(*StoreLink::PanelUrl("com.example.game", "Tilt Wing & Co/2+ü"),
              kDetails + "com.example.game&referrer=utm_source%3DvobTilt%20Wing%20%26%20Co%2F2%2B%C3%BC" + kReferrerTail)
        << "the product name is percent-encoded";
}

// One RateApp is clicked three times: the opener fails, the package name is refused, then the page
// opens. Only the last click may write the key, and a second RateApp after a restart must act on
// it.
TEST_F(StoreLinksTest, RatedIsStoredOnlyOnceThePageOpenedAndHidesTheReminderForGood) {
    auto makeRate = [&](const std::string& packagename) {
        GameObject* reminder = GameObject::Create("Reminder");
        GameObject* go = GameObject::Create("Rate");
        // The object stays inactive until key, packagename and todisable are set, so the component
        // does not begin its work with empty fields.
        go->SetActive(false);
        auto* rate = go->AddComponent<RateApp>();
        rate->key = "rated";
        rate->packagename = packagename;
        rate->todisable = reminder;
        go->SetActive(true);
        Engine::Get().RunFrames(1);
        return rate;
    };
    RateApp* rate = makeRate("com.example.game");
    EXPECT_TRUE(rate->todisable->activeSelf()) << "not rated yet";

    opens_ = false;
    rate->OnPointerClick({});
    // A request can still be pending when the click returns, so a frame runs before the stored key
    // is checked.
    Engine::Get().RunFrames(1);
    EXPECT_FALSE(Settings::HasKey("rated")) << "the store did not open";

    // The failed attempt above was recorded too, so the list must be emptied before checking that
    // a bad name launches nothing.
    launched_.clear();
    rate->packagename = "not a package";
    rate->OnPointerClick({});
    Engine::Get().RunFrames(1);
    EXPECT_TRUE(launched_.empty());
    EXPECT_FALSE(Settings::HasKey("rated"));

    opens_ = true;
    rate->packagename = "com.example.game";
    rate->OnPointerClick({});
    Engine::Get().RunFrames(1);
    EXPECT_EQ(Settings::GetInt("rated"), 1);

    // A restart: the stored record hides the reminder.
    Settings::Close();
    // Nothing made before this reset is used after it; the second RateApp knows about the rating
    // only through the reopened settings file.
    Engine::Reset();
    ASSERT_TRUE(Settings::Open((dir_ / "settings.db").string()));
    EXPECT_FALSE(makeRate("com.example.game")->todisable->activeSelf());
}

// The real opener, with a stand-in xdg-open first on PATH that records its arguments.
TEST_F(StoreLinksTest, TheOpenerGetsTheLinkVerbatimWithoutAShell) {
    UrlOpener::SetLauncher(nullptr);
    fs::path bin = dir_ / "bin", out = dir_ / "args.txt";
    fs::create_directories(bin);
    // printf repeats its format for each argument, so one argument gives "link|" and two would
    // give "a|b|". A link containing "fail" makes the script exit with 4. The temporary stream
    // closes at the end of the statement, so the script is complete before it is run.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << out.string()
                                    << "'\ncase \"$1\" in *fail*) exit 4;; esac\n";
    // The script needs execute permission to be started by name.
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    // Polls 500 times at 10 ms, about 5 s at most. An opener that hangs then shows up as Pending
    // in the comparison instead of blocking the test run.
    auto wait = [](const std::shared_ptr<const UrlOpener::Request>& r) {
        for (int i = 0; i < 500 && r->outcome() == UrlOpener::Outcome::Pending; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return r->outcome();
    };
    // The link holds characters that a shell would act on. Its space is written %20 because a link
    // with a plain space is refused, as checked below.
    std::string url = "market://details?id=a.b&x=$(touch%20pwned);`id`|*";
    EXPECT_EQ(wait(UrlOpener::Open(url)), UrlOpener::Outcome::Opened);
    // The script writes this file in another process, so it is read only after the wait.
    std::ifstream in(out);
    std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(args, url + "|") << "one argument, untouched";
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
    EXPECT_EQ(wait(UrlOpener::Open("market://fail")), UrlOpener::Outcome::Failed) << "the opener's failure is seen";
    // There is no wait here or for the missing opener: both requests must already be Failed when
    // Open returns.
    EXPECT_EQ(UrlOpener::Open("market://a b")->outcome(), UrlOpener::Outcome::Failed) << "not a plain link";
    setenv("PATH", "/nonexistent", 1);
    EXPECT_EQ(UrlOpener::Open("market://x")->outcome(), UrlOpener::Outcome::Failed) << "no opener";
    // The environment belongs to the whole process, so later tests need the old PATH back.
    setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(StoreLinksTest, AppPanelMakesOneButtonPerAppOrRemovesItself) {
    // Builds Apps > Panel > Template > Label and switches the panel on only after its list is
    // filled. With no apps the returned holder may already be gone, so that caller ignores it.
    auto makePanel = [](int apps) {
        GameObject* holder = GameObject::Create("Apps");
        GameObject* panel = GameObject::Create("Panel");
        panel->transform().SetParent(&holder->transform());
        GameObject* mold = GameObject::Create("Template");
        mold->transform().SetParent(&panel->transform());
        mold->transform().setLocalScale({2, 2, 2});
        mold->AddComponent<Image>()->sprite = "blank";
        GameObject* label = GameObject::Create("Label");
        label->transform().SetParent(&mold->transform());
        label->AddComponent<Text>()->text = "App";
        panel->SetActive(false);
        auto* p = panel->AddComponent<apppanel>();
        for (int i = 0; i < apps; ++i) {
            p->apps.push_back({"App " + std::to_string(i), "icon" + std::to_string(i), "com.example.app" + std::to_string(i)});
        }
        panel->SetActive(true);
        Engine::Get().RunFrames(1);
        return holder;
    };
    makePanel(0);
    // The panel has to remove its parent holder, not just its own object.
    EXPECT_EQ(GameObject::Find("Apps"), nullptr) << "no apps: the whole panel goes";

    Engine::Reset();
    GameObject* holder = makePanel(3);
    Transform& panel = *holder->transform().GetChild(0);
    // The template must be gone after a single frame, otherwise there would be four children.
    ASSERT_EQ(panel.childCount(), 3) << "three buttons and no template";
    for (int i = 0; i < 3; ++i) {
        GameObject* b = panel.GetChild(i)->gameObject();
        EXPECT_EQ(b->GetComponent<Image>()->sprite, "icon" + std::to_string(i));
        EXPECT_EQ(b->GetComponentInChildren<Text>()->text, "App " + std::to_string(i));
        // The template's scale of 2 has to survive copying and attaching to the panel.
        EXPECT_EQ(b->transform().localScale(), Vector3(2, 2, 2));
        launched_.clear();
        b->GetComponent<apppanelhelper>()->OnPointerClick({});
        ASSERT_EQ(launched_.size(), 1u);
        // Element 0 is the program and element 1 the link. The start of the link is enough here,
        // since the first test compares the whole text.
        EXPECT_TRUE(launched_[0][1].starts_with(kDetails + "com.example.app" + std::to_string(i) + "&referrer="));
    }
}
