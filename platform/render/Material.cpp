#include "platform/render/Material.h"

namespace tw {

namespace {
const char* const kMainColor = "_Color";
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
        } else {
            throw FieldError("unknown material key \"" + key + "\" (expected name, color or colors)");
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
    return out;
}

} // namespace tw
