#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Reflection.h"
#include "platform/math/Color.h"

namespace tw {

// Surface settings shared by every renderer that draws with it: a main colour ("_Color")
// and further named colour properties ("_Color2", "_ReflectColor").
class Material {
public:
    Material() = default;
    explicit Material(std::string name) : name(std::move(name)) {}

    std::string name;
    Color color = Color::white();
    std::map<std::string, Color> colors; // named properties besides the main colour

    // "_Color" is the main colour.
    void SetColor(const std::string& property, const Color& c);
    // An absent property reads as clear.
    Color GetColor(const std::string& property) const;
    bool HasProperty(const std::string& property) const;
};

// {"name": "Body", "color": [r, g, b, a], "colors": {"_Color2": [r, g, b, a]}}, every key
// optional; null is no material. Copies share the material, as renderers do.
template <>
struct Codec<std::shared_ptr<Material>> {
    static void Read(const json& j, std::shared_ptr<Material>& v, ReadContext& ctx);
    static json Write(const std::shared_ptr<Material>& v, WriteContext& ctx);
    static void Copy(std::shared_ptr<Material>& d, const std::shared_ptr<Material>& s, CloneContext&) { d = s; }
};

} // namespace tw
