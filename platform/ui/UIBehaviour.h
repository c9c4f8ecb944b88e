#pragma once
#include "platform/engine/Component.h"

namespace tw {

// Pointer events a component takes, as a mask.
namespace PointerMask {
constexpr unsigned Down = 1, Up = 2, Click = 4, BeginDrag = 8, Drag = 16, EndDrag = 32;
constexpr unsigned Press = Down | Up | Click;
constexpr unsigned Dragging = BeginDrag | Drag | EndDrag;
constexpr unsigned All = Press | Dragging;
static_assert(All == 63, "the same bits as TypeInfo::pointerHooks");
} // namespace PointerMask

// Base of the toolkit's components. They say which pointer events they take, so
// events bubble past them to a parent that wants them. Components that are not
// UIBehaviours take the events whose hooks they override (the bits match TypeInfo's).
class UIBehaviour : public Behaviour {
public:
    virtual unsigned pointerEvents() const { return 0; }
};

} // namespace tw
