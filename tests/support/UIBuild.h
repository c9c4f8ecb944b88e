#pragma once
// Widgets built in code for UI tests, and UI scenes loaded and clicked on the real frame loop.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEvents.h"

// A rect with an Image, anchored at one point of its parent.
inline tw::GameObject* MakeBox(tw::GameObject* parent, const std::string& name, tw::Vector2 anchor, tw::Vector2 pivot,
                               tw::Vector2 pos, tw::Vector2 size) {
    tw::GameObject* go = tw::GameObject::Create(name);
    go->transform().SetParent(&parent->transform(), false);
    auto* rt = go->AddComponent<tw::RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    go->AddComponent<tw::Image>();
    return go;
}

// A RectTransform of a scene file: a 200 x 50 px cell at row `row` of column `col`, measured from
// the canvas's top left.
inline std::string GridRect(int col, int row) {
    return R"({ "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
        "anchoredPosition": [)" + std::to_string(20 + 220 * col) + ", " + std::to_string(-20 - 60 * row) +
           R"(], "sizeDelta": [200, 50] })";
}

// Loads `scene` (a file, a scene name or a build index) on a fresh engine with a 1280 x 720 screen
// and the toolkit's dispatch as the frame's input, then runs its first frame; `beforeStart` runs
// after the creation hooks, before any first-frame step.
template <class Scene>
void LoadUIScene(const Scene& scene, const std::function<void()>& beforeStart = {}) {
    tw::Engine::Reset();
    tw::UIEvents::Reset();
    tw::Time::setTimeScale(1);
    tw::Canvas::SetScreenSize(1280, 720);
    tw::Engine::Get().inputEvents = [] { tw::UIEvents::Process(); };
    tw::Engine::Get().LoadSceneNow(scene);
    if (beforeStart) beforeStart();
    tw::Engine::Get().RunFrames(1);
}

// A click on the object at `path`, inactive or not, through the toolkit's dispatch; then `frames` frames.
inline void ClickPath(const std::string& path, int frames = 1) {
    tw::GameObject* go = tw::Engine::Get().FindByPath(path);
    ASSERT_NE(go, nullptr) << path;
    tw::UIEvents::Click(*go);
    tw::Engine::Get().RunFrames(frames);
}
