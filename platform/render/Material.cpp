/*
 * Stores a material's named colours and converts materials to and from JSON. The property "_Color"
 * stands for the color field and other names live in the colors map; the accessors share that
 * rule, and the reader follows it by storing named colours through SetColor. Reading fills a new
 * material and hands it over only at the end, so input that throws leaves the caller's old one in
 * place. Writing skips parts that are empty or switched off.
 */
#include "platform/render/Material.h"

#include <cmath>

namespace tw {

namespace {
const char* const kMainColor = "_Color";
constexpr int kMaxDecal = 8;

// [first, every, width] in metres: finite, the spacing and width not below 0.
void ReadJunctions(const json& j, Material& m) {
    const char* expected = "[first, every, width] in metres, every and width 0 or more";
    if (!j.is_array() || j.size() != 3) ThrowExpected(expected, j);
    float v[3];
    for (size_t i = 0; i < 3; ++i) {
        if (!j[i].is_number()) ThrowExpected(expected, j);
        v[i] = j[i].get<float>();
        // A JSON number can be too large for a float and turn infinite in the conversion.
        if (!std::isfinite(v[i])) ThrowExpected(expected, j);
    }
    if (v[1] < 0 || v[2] < 0) ThrowExpected(expected, j);
    // Assigned only once all three numbers have passed, so a bad array changes nothing.
    m.junctionFirst = v[0];
    m.junctionEvery = v[1];
    m.junctionWidth = v[2];
}
} // namespace

void Material::SetColor(const std::string& property, const Color& c) {
    if (property == kMainColor) {
        color = c;
    } else {
        colors[property] = c;
    }
}

Color Material::GetColor(const std::string& property) const {
    if (property == kMainColor) return color;
    auto it = colors.find(property);
    // A missing property reads as clear, the same as one set to clear; HasProperty tells the two
    // apart.
    return it == colors.end() ? Color::clear() : it->second;
}

bool Material::HasProperty(const std::string& property) const {
    return property == kMainColor || colors.count(property) > 0;
}

void Codec<std::shared_ptr<Material>>::Read(const json& j, std::shared_ptr<Material>& v, ReadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_object()) ThrowExpected("a material {\"color\": [r, g, b, a], \"colors\": {...}} or null", j);
    auto m = std::make_shared<Material>();
    // The loop rewrites ctx.field to the path of the value being read, such as base +
    // ".colors._Color", so the starting path is kept to build each one and to restore at the end.
    // A throw leaves the path at the offending key.
    std::string base = ctx.field;
    for (auto& [key, value] : j.items()) {
        ctx.field = base + "." + key;
        if (key == "name") {
            Codec<std::string>::Read(value, m->name, ctx);
        } else if (key == "color") {
            Codec<Color>::Read(value, m->color, ctx);
        } else if (key == "colors") {
            if (!value.is_object()) ThrowExpected("an object of named colours", value);
            for (auto& [property, c] : value.items()) {
                ctx.field = base + ".colors." + property;
                Color read;
                Codec<Color>::Read(c, read, ctx);
                m->SetColor(property, read);
            }
        } else if (key == "texture") {
            Codec<Surface>::Read(value, m->texture, ctx);
        } else if (key == "uv") {
            Codec<SurfaceUV>::Read(value, m->uv, ctx);
        } else if (key == "tiling") {
            Codec<float>::Read(value, m->tiling, ctx);
            // The negated test catches NaN along with 0 and negatives; infinity needs its own
            // check.
            if (!(m->tiling > 0) || !std::isfinite(m->tiling)) ThrowExpected("a tiling above 0", value);
        } else if (key == "marks") {
            Codec<LaneMarks>::Read(value, m->marks, ctx);
        } else if (key == "junctions") {
            ReadJunctions(value, *m);
        } else if (key == "decal") {
            // The range is tested in 64 bits before narrowing to int; otherwise 4294967297 could
            // wrap to 1 and pass.
            if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > kMaxDecal) {
                ThrowExpected("a decal step from 0 to 8", value);
            }
            m->decal = value.get<int>();
        } else {
            // An unknown key is an error rather than ignored, so a misspelt name does not silently
            // leave a default in place.
            throw FieldError("unknown material key \"" + key +
                             "\" (expected name, color, colors, texture, uv, tiling, marks, junctions or decal)");
        }
    }
    ctx.field = base;
    v = std::move(m);
}

json Codec<std::shared_ptr<Material>>::Write(const std::shared_ptr<Material>& v, WriteContext& ctx) {
    if (!v) return nullptr;
    json out = json::object();
    if (!v->name.empty()) out["name"] = v->name;
    out["color"] = Codec<Color>::Write(v->color, ctx);
    if (!v->colors.empty()) {
        json colors = json::object();
        for (const auto& [property, c] : v->colors) colors[property] = Codec<Color>::Write(c, ctx);
        out["colors"] = colors;
    }
    // The uv mode and tiling go out only along with a texture, so a Flat material does not carry
    // them through a save.
    if (v->texture != Surface::Flat) {
        out["texture"] = Codec<Surface>::Write(v->texture, ctx);
        out["uv"] = Codec<SurfaceUV>::Write(v->uv, ctx);
        out["tiling"] = Codec<float>::Write(v->tiling, ctx);
    }
    if (v->marks != LaneMarks::None) out["marks"] = Codec<LaneMarks>::Write(v->marks, ctx);
    // A spacing of 0 counts as no junctions, so the first position and width are left out with it.
    if (v->junctionEvery > 0) out["junctions"] = json::array({v->junctionFirst, v->junctionEvery, v->junctionWidth});
    if (v->decal != 0) out["decal"] = v->decal;
    return out;
}

} // namespace tw
