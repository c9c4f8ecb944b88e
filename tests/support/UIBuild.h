#pragma once
// Widgets built in code for UI tests.
#include <string>

#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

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
