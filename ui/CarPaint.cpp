/*
 * Paints a vehicle's parts and keeps their colours under the car's name. Each component picks one
 * material in Init, and one with no other CarPaint above it also registers the two colour actions.
 * An action call runs through SetColor or SetColor2 into ApplyColor or ApplyColor2, which paint
 * the part, store the colour and hand it to the components below. RestoreStored goes the other
 * way, from the stored specs to the materials, and writes nothing back.
 */
#include "ui/CarPaint.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "core/GameData.h"
#include "core/GameGUI.h"
#include "core/Utility.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

using namespace tw;

void CarPaint::Reflect(FieldList<CarPaint>& f) {
    f.Field("changereflection", &CarPaint::changereflection)
        .Field("ikirenk", &CarPaint::ikirenk)
        .Field("color2", &CarPaint::color2)
        .Field("target", &CarPaint::target);
}

TW_COMPONENT(CarPaint, Behaviour)

namespace {
bool NameHas(const Material& m, const char* word) {
    // Works on a copy, so the material keeps its name. Only the name is lower-cased, so `word`
    // must be given in lower case.
    std::string lower = m.name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return lower.find(word) != std::string::npos;
}

// The last material whose name holds `word`, or null.
std::shared_ptr<Material> LastNamed(const std::vector<std::shared_ptr<Material>>& mats, const char* word) {
    for (auto it = mats.rbegin(); it != mats.rend(); ++it) {
        if (*it && NameHas(**it, word)) return *it;
    }
    return nullptr;
}
// A stored colour of the car, or nothing when it is absent ("-1") or not colour text.
std::optional<Color> StoredColor(const std::string& car, const std::string& key) {
    std::string text = GameData::CarSpecOf(car, key, "-1");
    if (text == "-1") return std::nullopt;
    // Parsed colours are opaque: a clear result is the fallback of text that did not parse.
    Color c = Utility::Parsecolor(Color::clear(), text);
    if (c.a == 0) {
        Log::Warning("CarPaint: stored colour \"" + key + "\" of \"" + car + "\" is \"" + text +
                     "\", not r,g,b; not painted");
        return std::nullopt;
    }
    return c;
}
} // namespace

void CarPaint::Start() { Init(); }

std::string CarPaint::CarName(const GameObject& part) {
    if (Rigidbody* body = part.GetComponentInParent<Rigidbody>()) return body->gameObject()->name;
    const GameObject* top = &part;
    // The walk starts at the part itself and goes up to the root; each hit replaces the last, so
    // the highest one wins. With no hit the part's own name stands.
    for (const Transform* t = &part.transform(); t; t = t->parent()) {
        if (t->gameObject()->GetComponent<CarPaint>()) top = t->gameObject();
    }
    return top->name;
}

void CarPaint::RestoreStored(GameObject& car) {
    for (CarPaint* paint : car.GetComponentsInChildren<CarPaint>(true)) {
        // Looked up per part, because a part riding on a nested body has its colours under that
        // body's name.
        const std::string name = CarName(*paint->gameObject());
        // With forward false even the main paint only colours itself; the loop reaches the others,
        // each with its own stored colour.
        if (std::optional<Color> main = StoredColor(name, "Color")) paint->ApplyColor(*main, false);
        if (!paint->ikirenk) continue;
        if (std::optional<Color> second = StoredColor(name, "Color2")) paint->ApplyColor2(*second, false);
    }
}

void CarPaint::Init() {
    // Start and both Apply methods come through here, so the guard keeps the actions from being
    // registered twice.
    if (initalized) return;
    Transform* parent = transform()->parent();
    CarPaint* above = nullptr;
    if (parent) {
        above = parent->gameObject()->GetComponentInParent<CarPaint>();
    } else {
        paren = true;
    }
    // A root object leaves `above` null and so is always a main paint. A door below a painted body
    // finds the body and registers nothing.
    if (!above || above == this) {
        Log::Debug(gameObject()->name);
        mainpaint = true;
        GameGUI::RegisterP("carcolor", [this](const Args& a) { SetColor(a); }, this);
        GameGUI::RegisterP("carcolor2", [this](const Args& a) { SetColor2(a); }, this);
    }
    if (MeshRenderer* renderer = GetComponent<MeshRenderer>()) {
        const std::vector<std::shared_ptr<Material>>& mats = renderer->materials();
        if (!mats.empty()) mat = mats.front();
        // A single material is taken whatever its name. Among "Glass", "Car_Paint" and "BodyRed"
        // the choice is "BodyRed"; without that one it is "Car_Paint", and with neither it is the
        // first.
        if (mats.size() > 1) {
            if (auto body = LastNamed(mats, "body")) {
                mat = body;
            } else if (auto paint = LastNamed(mats, "paint")) {
                mat = paint;
            }
        }
    }
    initalized = true;
}

void CarPaint::SetColor(const Args& parameters) {
    if (parameters.empty() || !parameters[0].is<Color>()) return;
    ApplyColor(parameters[0].AsColor(), true);
}

void CarPaint::SetColor2(const Args& parameters) {
    if (parameters.empty() || !parameters[0].is<Color>()) return;
    ApplyColor2(parameters[0].AsColor(), true);
}

void CarPaint::ApplyColor(const Color& c, bool forward) {
    // A colour may arrive before Start has run; without this the material and the main role would
    // not be set yet.
    Init();
    if (mat) {
        mat->SetColor("_Color", c);
        // The reflection is 0.2 darker per channel and opaque: (1, 0.5, 0.2) gives (0.8, 0.3, 0).
        if (changereflection) mat->SetColor("_ReflectColor", Color(c.r - 0.2f, c.g - 0.2f, c.b - 0.2f, 1));
    }
    if (!mainpaint || !forward) return;
    GameData::AddCarSpecOf(CarName(*gameObject()), "Color", c);
    // Handed on without forwarding again: a second main paint on the same car must not bounce it back.
    for (CarPaint* other : gameObject()->GetComponentsInChildren<CarPaint>()) {
        if (other != this) other->ApplyColor(c, false);
    }
}

void CarPaint::ApplyColor2(const Color& c, bool forward) {
    Init();
    if (mat && ikirenk) mat->SetColor("_Color2", c);
    // The main paint stores and forwards the second colour even when it does not take it itself,
    // since parts below may.
    if (!mainpaint || !forward) return;
    GameData::AddCarSpecOf(CarName(*gameObject()), "Color2", c);
    for (CarPaint* other : gameObject()->GetComponentsInChildren<CarPaint>()) {
        if (other != this && other->ikirenk) other->ApplyColor2(c, false);
    }
}
