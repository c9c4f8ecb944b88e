/*
 * Queues pointer input and later turns it into hook calls on UI components. Process takes the
 * queued entries in order and hands each to Down, Move, Up or ClickWidget. Down raycasts through
 * the graphics that UIGraph collects and stores a press and a drag target in a record for that
 * finger; Move and Up work from this record and ignore a finger that has none. Deliver is the path
 * from there to the component hooks, filtered by Claims and, for gated events, Locked.
 */
#include "platform/ui/UIEvents.h"

#include <map>

#include "platform/engine/Engine.h"
#include "platform/engine/TypeInfo.h"
#include "platform/log/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIBehaviour.h"
#include "platform/ui/UIGraph.h"

namespace tw {

float UIEvents::dragThreshold = 5;

namespace {

// Must keep the order of UIEvents::Pending::Kind, because Waiting casts one to the other by
// number.
enum class Kind { Down, Move, Up, Click };

struct Queued {
    Kind kind;
    int finger;
    Vector2 position;
    Ref<GameObject> widget; // for Click
};

struct Finger {
    Ref<GameObject> press; // where down, up and click go
    Ref<GameObject> drag;  // where the drag events go
    Vector2 pressPosition; // (px)
    Vector2 lastPosition;  // (px)
    bool dragging = false;
    // Stays true through a drag on the press object itself, so a release there still clicks; Move
    // clears it when the drag belongs to another object.
    bool eligibleForClick = true;
};

std::vector<Queued> queue;
std::map<int, Finger> fingers;

bool IsPassive(const Component& c) { return dynamic_cast<const RectTransform*>(&c) != nullptr; }

// Gives the event bits a component takes, or 0 when it is dead, disabled or a RectTransform, so
// callers need only test the mask.
unsigned Claims(const Component& c) {
    if (!c.alive() || !c.isActiveAndEnabled() || IsPassive(c)) return 0;
    if (const auto* ui = dynamic_cast<const UIBehaviour*>(&c)) return ui->pointerEvents();
    // Other components take the events whose hooks they override.
    return c.type().pointerHooks;
}

bool Handles(const GameObject& go, unsigned mask) {
    for (const auto& c : go.components()) {
        if (Claims(*c) & mask) return true;
    }
    return false;
}

// From the hit object up to its canvas, the first object that takes one of the events.
GameObject* FindTarget(GameObject* hit, unsigned mask) {
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        if (Handles(*go, mask)) return go;
        // Tested after Handles, so the root canvas object can itself be the target but nothing
        // above it can.
        if (const Canvas* c = go->GetComponent<Canvas>(); c && c->isRootCanvas()) break;
    }
    return nullptr;
}

// A control that is not interactable keeps the events from its whole object.
bool Locked(const GameObject& go) {
    for (Selectable* s : go.GetComponents<Selectable>()) {
        if (s->isActiveAndEnabled() && !s->IsInteractable()) return true;
    }
    return false;
}

// Gated events (down, click, begin drag, drag) stop at a locked object. Up and end drag are sent
// ungated, so a control that becomes non-interactable while pressed still learns of the release.
template <class Fn>
void Deliver(const Ref<GameObject>& target, unsigned bit, bool gated, Fn fn) {
    GameObject* go = target.get();
    if (!go || !go->activeInHierarchy()) return;
    if (gated && Locked(*go)) return;
    // A hook may add or remove components, so the loop runs over a copy of the list; Claims is
    // asked again just before each call, because an earlier hook may have disabled a later
    // component.
    std::vector<Component*> snapshot;
    for (const auto& c : go->components()) snapshot.push_back(c.get());
    for (Component* c : snapshot) {
        if (Claims(*c) & bit) fn(*c);
    }
}

PointerEvent MakeEvent(int finger, const Finger& f, const Vector2& pos) {
    return PointerEvent{finger, pos, f.pressPosition, pos - f.lastPosition};
}

void Move(int finger, const Vector2& pos) {
    auto it = fingers.find(finger);
    if (it == fingers.end()) return;
    Finger& f = it->second;
    if (pos == f.lastPosition) return;
    // Built before lastPosition changes, since the event's delta is measured from it.
    PointerEvent e = MakeEvent(finger, f, pos);
    // The distance is taken from the press point, not the last position, so slow movement adds up.
    // With a threshold of 5, a press at (0, 0) that moves to (3, 4) is exactly 5 away and starts
    // the drag.
    if (!f.dragging && f.drag && (pos - f.pressPosition).magnitude() >= UIEvents::dragThreshold) {
        f.dragging = true;
        if (f.press.get() != f.drag.get()) {
            // The drag belongs to another object (a scroll view behind a button): the press is off.
            Deliver(f.press, PointerMask::Up, false, [&](Component& c) { c.OnPointerUp(e); });
            f.press.reset();
            f.eligibleForClick = false;
        }
        Deliver(f.drag, PointerMask::BeginDrag, true, [&](Component& c) { c.OnBeginDrag(e); });
    }
    // Also runs in the call that began the drag, so begin drag is followed at once by a first drag
    // event with the same data.
    if (f.dragging) Deliver(f.drag, PointerMask::Drag, true, [&](Component& c) { c.OnDrag(e); });
    f.lastPosition = pos;
}

void Up(int finger, const Vector2& pos) {
    // Plays the last stretch of movement first, which may still start a drag and so cancel the
    // click.
    Move(finger, pos);
    auto it = fingers.find(finger);
    if (it == fingers.end()) return;
    // Copied and erased before any hook runs, so hooks called from here already see the finger as
    // up.
    Finger f = it->second;
    fingers.erase(it);
    PointerEvent e = MakeEvent(finger, f, pos);
    Deliver(f.press, PointerMask::Up, false, [&](Component& c) { c.OnPointerUp(e); });
    // Raycasts afresh after the up event, so changes made by OnPointerUp count. The finger may
    // have left and come back; only the object under the release point matters.
    if (f.eligibleForClick && f.press && FindTarget(UIEvents::Raycast(pos), PointerMask::Press) == f.press.get()) {
        Deliver(f.press, PointerMask::Click, true, [&](Component& c) { c.OnPointerClick(e); });
    }
    if (f.dragging) Deliver(f.drag, PointerMask::EndDrag, false, [&](Component& c) { c.OnEndDrag(e); });
}

void Down(int finger, const Vector2& pos) {
    if (auto it = fingers.find(finger); it != fingers.end()) {
        // A down without its up (a lost event): finish the old press where it was.
        Up(finger, it->second.lastPosition);
    }
    GameObject* hit = UIEvents::Raycast(pos);
    Finger f;
    f.pressPosition = f.lastPosition = pos;
    f.press = FindTarget(hit, PointerMask::Press);
    f.drag = FindTarget(hit, PointerMask::Dragging);
    // Stored before the down event goes out, so OnPointerDown can already query this finger. It is
    // stored even when both targets are null, and the finger then counts as down.
    fingers[finger] = f;
    PointerEvent e{finger, pos, pos, Vector2::zero()};
    Deliver(f.press, PointerMask::Down, true, [&](Component& c) { c.OnPointerDown(e); });
}

// Either direction counts: clicking a label may press the button above it, and clicking a panel
// may press a child at its centre.
bool Related(const GameObject& a, const GameObject& b) {
    return &a == &b || a.transform().IsChildOf(&b.transform()) || b.transform().IsChildOf(&a.transform());
}

void ClickWidget(const Ref<GameObject>& ref) {
    GameObject* widget = ref.get();
    if (!widget) {
        Log::Warning("UI click: the widget is gone");
        return;
    }
    if (!widget->activeInHierarchy()) {
        Log::Warning("UI click on " + widget->path() + ": the widget is not active");
        return;
    }
    RectTransform::Frame fr = RectTransform::FrameOf(*widget);
    Vector2 centre = fr.toScreen.Apply(fr.rect.center());
    Down(UIEvents::kClickFinger, centre);
    // Must be read between Down and Up, since Up erases the finger's record.
    GameObject* got = UIEvents::PressTarget(UIEvents::kClickFinger);
    Up(UIEvents::kClickFinger, centre);
    if (!got) {
        Log::Warning("UI click on " + widget->path() + ": nothing that takes clicks is at its centre");
    } else if (!Related(*got, *widget)) {
        Log::Warning("UI click on " + widget->path() + ": " + got->path() + " covers its centre and took the click");
    }
}

} // namespace

void UIEvents::PointerDown(int finger, const Vector2& screenPos) { queue.push_back({Kind::Down, finger, screenPos, {}}); }
void UIEvents::PointerMove(int finger, const Vector2& screenPos) { queue.push_back({Kind::Move, finger, screenPos, {}}); }
void UIEvents::PointerUp(int finger, const Vector2& screenPos) { queue.push_back({Kind::Up, finger, screenPos, {}}); }
// Stores no position; the centre is worked out when the entry is processed, from the layout at
// that time.
void UIEvents::Click(GameObject& widget) { queue.push_back({Kind::Click, kClickFinger, {}, Ref<GameObject>(&widget)}); }

std::vector<UIEvents::Pending> UIEvents::Waiting() {
    std::vector<Pending> out;
    for (const auto& q : queue) {
        GameObject* w = q.widget.get();
        out.push_back({static_cast<Pending::Kind>(q.kind), q.finger, q.position, w ? w->path() : std::string()});
    }
    return out;
}

void UIEvents::Process() {
    std::vector<Queued> batch;
    // Input queued by a hook lands in the emptied queue and waits for the next Process, so a hook
    // that queues a click cannot keep this loop running.
    batch.swap(queue);
    for (const Queued& q : batch) {
        switch (q.kind) {
        case Kind::Down: Down(q.finger, q.position); break;
        case Kind::Move: Move(q.finger, q.position); break;
        case Kind::Up: Up(q.finger, q.position); break;
        case Kind::Click: ClickWidget(q.widget); break;
        }
    }
}

void UIEvents::Reset() {
    queue.clear();
    fingers.clear();
}

GameObject* UIEvents::Raycast(const Vector2& screenPos) {
    std::vector<UIGraph::Element> elements = UIGraph::Collect();
    // Collect returns drawing order, so walking it backwards meets the top-most graphic first.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->graphic->raycastTarget || !it->blocksRaycasts) continue;
        if (it->clip && !it->clip->Contains(screenPos)) continue;
        Affine2 inv;
        // The point is taken into the graphic's own space, so a rotated rect is tested by its true
        // shape. A transform with no inverse cannot be hit.
        if (it->toScreen.Inverse(inv) && it->rect.Contains(inv.Apply(screenPos))) return it->graphic->gameObject();
    }
    return nullptr;
}

bool UIEvents::IsFingerDown(int finger) { return fingers.count(finger) > 0; }

// Leaves screenPos untouched when it returns false.
bool UIEvents::FingerPosition(int finger, Vector2& screenPos) {
    auto it = fingers.find(finger);
    if (it == fingers.end()) return false;
    screenPos = it->second.lastPosition;
    return true;
}

// Null for a finger that is up, and also for one whose press found no target or was given up to a
// drag elsewhere.
GameObject* UIEvents::PressTarget(int finger) {
    auto it = fingers.find(finger);
    return it == fingers.end() ? nullptr : it->second.press.get();
}

} // namespace tw
