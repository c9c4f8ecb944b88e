#pragma once
#include "platform/ui/UIBehaviour.h"

namespace tw {

// Clips the drawing and the pointer hits of everything below it to its screen rect
// (a scroll view's viewport).
class RectMask2D : public UIBehaviour {};

} // namespace tw
