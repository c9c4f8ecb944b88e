#pragma once
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector.h"
#include "platform/ui/UIVertex.h"

// Flat-coloured triangles for the vector graphics of the HUD and the menus (dials, icons), in a
// graphic's rect space. Angles are in degrees, counter-clockwise from +x (y up).
namespace shape {

void Triangle(std::vector<tw::UIVertex>& out, tw::Vector2 a, tw::Vector2 b, tw::Vector2 c, const tw::Color& col);
// A four-cornered shape, corners in order around it.
void Quad(std::vector<tw::UIVertex>& out, tw::Vector2 a, tw::Vector2 b, tw::Vector2 c, tw::Vector2 d, const tw::Color& col);
// The band between radii `inner` and `outer` from angle `from` to `to`; inner 0 gives a pie slice.
void Arc(std::vector<tw::UIVertex>& out, tw::Vector2 centre, float inner, float outer, float from, float to,
         const tw::Color& col);
void Disc(std::vector<tw::UIVertex>& out, tw::Vector2 centre, float radius, const tw::Color& col);
// A bar of `width` from a to b.
void Bar(std::vector<tw::UIVertex>& out, tw::Vector2 a, tw::Vector2 b, float width, const tw::Color& col);
// The point at `radius` and `angle` around `centre`.
tw::Vector2 Polar(tw::Vector2 centre, float radius, float angle);

} // namespace shape
