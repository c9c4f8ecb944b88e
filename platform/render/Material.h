#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Reflection.h"
#include "platform/math/Color.h"

namespace tw {

// The procedural surface a material draws with; Flat is the plain colour.
enum class Surface { Flat, Grass, Dirt, Sand, Asphalt, Concrete, Rock, Metal, Water };
template <>
struct EnumNames<Surface> {
    static constexpr std::array<const char*, 9> names{"flat",     "grass", "dirt",  "sand", "asphalt",
                                                      "concrete", "rock",  "metal", "water"};
};

// Where a surface's texture coordinates come from.
enum class SurfaceUV { World, Mesh };
template <>
struct EnumNames<SurfaceUV> {
    static constexpr std::array<const char*, 2> names{"world", "mesh"};
};

// Lines painted on a surface along the longer side of its mesh's uv square, upward faces only:
// a road's dashed centre line and edge lines, or a runway's centre dashes, edges and threshold bars.
enum class LaneMarks { None, Road, Runway };
template <>
struct EnumNames<LaneMarks> {
    static constexpr std::array<const char*, 3> names{"none", "road", "runway"};
};

// Surface settings shared by every renderer that draws with it: a main colour ("_Color")
// and further named colour properties ("_Color2", "_ReflectColor"), and the procedural surface.
class Material {
public:
    Material() = default;
    explicit Material(std::string name) : name(std::move(name)) {}

    std::string name;
    Color color = Color::white();
    std::map<std::string, Color> colors; // named properties besides the main colour
    // The surface's detail multiplies the main colour; water draws its own waves and sheen.
    Surface texture = Surface::Flat;
    SurfaceUV uv = SurfaceUV::World;
    float tiling = 4; // (m) per repeat with world coordinates, repeats per unit with the mesh's
    LaneMarks marks = LaneMarks::None;
    // Crossing roads leave the marks out: the first crossing's centre from the mesh's start, the
    // spacing of the crossings (0: no crossings) and their width, all along the marks.
    float junctionFirst = 0; // (m)
    float junctionEvery = 0; // (m)
    float junctionWidth = 0; // (m)
    // Steps of depth bias towards the eye, so a flat road laid on the ground or over another road
    // always wins the depth test instead of flickering with it; a crossing road takes a higher step.
    int decal = 0;

    // "_Color" is the main colour.
    void SetColor(const std::string& property, const Color& c);
    // An absent property reads as clear.
    Color GetColor(const std::string& property) const;
    bool HasProperty(const std::string& property) const;
};

// {"name": "Body", "color": [r, g, b, a], "colors": {"_Color2": [r, g, b, a]}, "texture": "grass",
// "uv": "world", "tiling": 4, "marks": "road", "junctions": [first, every, width], "decal": 1}, every key
// optional; null is no material. "texture" is one of flat (the default: plain colour), grass, dirt, sand,
// asphalt, concrete, rock, metal or water; "uv" is world (planar along the face's main axis) or mesh;
// "marks" is none, road or runway (on the mesh's uv whatever "uv" says); "decal" is 0 to 8. Copies
// share the material, as renderers do.
template <>
struct Codec<std::shared_ptr<Material>> {
    static void Read(const json& j, std::shared_ptr<Material>& v, ReadContext& ctx);
    static json Write(const std::shared_ptr<Material>& v, WriteContext& ctx);
    static void Copy(std::shared_ptr<Material>& d, const std::shared_ptr<Material>& s, CloneContext&) { d = s; }
};

} // namespace tw
