#pragma once
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/math/Vector.h"

namespace tw {

// Pointer dispatch to the retained UI. Windows and scripts queue pointer input here;
// Process() (from the engine's inputEvents phase) delivers it.
//
// Hit: the top-most graphic under the point with raycastTarget, active and enabled,
// inside its masks, with no CanvasGroup above it that blocks raycasts off.
// Target: from the hit object up to the canvas, the first object with a component
// that takes the event (UIBehaviour::pointerEvents; any other component takes all).
// Press events (down, up, click) and drag events look for their targets separately,
// so a drag that starts on a button inside a scroll view moves the view. Every active,
// enabled component of the target object receives the event, unless the object has a
// Selectable that is not interactable: then the event stops there, unseen.
// Each finger stays with the objects it went down on: up goes where down went, click
// only when released over the same object without a drag that went elsewhere; a drag
// starts once the finger has moved dragThreshold px. Order on release: up, click, end drag.
class UIEvents {
public:
    static void PointerDown(int finger, const Vector2& screenPos);
    static void PointerMove(int finger, const Vector2& screenPos);
    static void PointerUp(int finger, const Vector2& screenPos);
    // A down and an up at the widget's screen-rect centre, on a finger of its own.
    static void Click(GameObject& widget);
    // Delivers the queued input; call once per frame from the inputEvents phase.
    static void Process();
    // Drops queued input and every finger's state.
    static void Reset();

    // Input queued for the next Process, in order (what a recording of the session keeps).
    struct Pending {
        enum class Kind { Down, Move, Up, Click } kind;
        int finger;
        Vector2 position;  // (px) for Down, Move and Up
        std::string widget; // the clicked object's path, for Click
    };
    static std::vector<Pending> Waiting();

    // The top-most object a pointer at this point would hit, or null.
    static GameObject* Raycast(const Vector2& screenPos);
    static bool IsPointerOverUI(const Vector2& screenPos) { return Raycast(screenPos) != nullptr; }
    // Whether a finger is down, and the object its press went to.
    static bool IsFingerDown(int finger);
    static GameObject* PressTarget(int finger);
    // Where a finger that is down was last seen (px); false while it is up.
    static bool FingerPosition(int finger, Vector2& screenPos);

    static float dragThreshold; // (px) movement before a drag begins
    // The finger Click uses.
    static constexpr int kClickFinger = -100;
};

} // namespace tw
