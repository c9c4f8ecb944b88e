#include "missions/LoadScreen.h"

#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "ui/PlayerLanguage.h"

using namespace tw;

void LoadScreen::Reflect(FieldList<LoadScreen>& f) {
    f.Field("load", &LoadScreen::load)
        .Field("scene", &LoadScreen::scene)
        .Field("loading", &LoadScreen::loading)
        .Field("alpha", &LoadScreen::alpha)
        .Field("sc1", &LoadScreen::sc1)
        .Field("sc2", &LoadScreen::sc2)
        .Field("destroy", &LoadScreen::destroy)
        .Field("bar", &LoadScreen::bar)
        .Field("_texture", &LoadScreen::_texture)
        .Field("c", &LoadScreen::c);
}

TW_COMPONENT(LoadScreen, tw::Behaviour)

void LoadScreen::Start() {
    Time::setTimeScale(1);
    if (load) Begin();
    // The player's language, not a fixed one: the overlay only makes sure it is loaded.
    if (!initdil) {
        initdil = true;
        PlayerLanguage::Apply();
    }
}

void LoadScreen::Show(int buildIndex) {
    scene = buildIndex;
    load = true;
    gameObject()->SetActive(true);
    // A first activation runs Start, which begins the load.
    if (started()) Begin();
}

void LoadScreen::Begin() {
    if (running_) return;
    running_ = true;
    Time::setTimeScale(1);
    // Only an overlay that loads survives the change: nothing else would remove it.
    DontDestroyOnLoad(gameObject());
    if (bar) bar->fillAmount = 0;
    StartRoutine(loadit());
}

Routine LoadScreen::loadit() {
    co_await WaitRealtime{1};
    time = Time::unscaledTime();
    try {
        async = Engine::Get().LoadSceneAsync(scene);
    } catch (const LoadError& e) {
        Log::Error("LoadScreen on " + gameObject()->path() + ": " + e.what());
    }
    while (async && !async->isDone()) {
        if (bar) bar->fillAmount = async->progress();
        co_await NextFrame{};
    }
    if (bar && async) bar->fillAmount = 1;
    float left = kMinShown - (Time::unscaledTime() - time);
    if (left > 0) co_await WaitRealtime{left};
    Finish();
    // Real time: the level may start paused, and the overlay must not stay over it.
    co_await WaitRealtime{1};
    if (destroy) Destroy(destroy.get());
    co_await WaitRealtime{1};
    Destroy(gameObject());
}

void LoadScreen::Finish() {
    if (sc1) sc1->setEnabled(false);
    if (sc2) {
        Vector3 from = sc1 ? sc1->transform()->localScale() : sc2->transform()->localScale();
        sc2->from = from;
        sc2->transform()->setLocalScale(from);
        sc2->PlayForward();
        sc2->Initialise();
    }
    if (alpha) {
        alpha->gameObject()->SetActive(true);
        alpha->PlayForward();
        alpha->Initialise();
        // The level's controls answer while the overlay fades.
        if (CanvasGroup* group = alpha->GetComponent<CanvasGroup>()) group->blocksRaycasts = false;
    }
}
