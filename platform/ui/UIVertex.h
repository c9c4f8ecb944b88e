#pragma once
#include "platform/math/Color.h"
#include "platform/math/Vector.h"

namespace tw {

// One vertex of UI geometry; graphics build triangle lists of them.
struct UIVertex {
    Vector2 position; // (canvas px) in the graphic's rect space: pivot origin, y up
    Color color;
    Vector2 uv;       // texture coordinates, (0, 0) at the sprite's bottom left
};

} // namespace tw
