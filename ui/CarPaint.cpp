#include "ui/CarPaint.h"

#include <algorithm>
#include <cctype>

#include "core/GameData.h"
#include "core/GameGUI.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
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
} // namespace

void CarPaint::Start() { Init(); }

void CarPaint::Init() {
    if (initalized) return;
    Transform* parent = transform()->parent();
    CarPaint* above = nullptr;
    if (parent) {
        above = parent->gameObject()->GetComponentInParent<CarPaint>();
    } else {
        paren = true;
    }
    if (!above || above == this) {
        Log::Info(gameObject()->name);
        mainpaint = true;
        GameGUI::RegisterP("carcolor", [this](const Args& a) { SetColor(a); }, this);
        GameGUI::RegisterP("carcolor2", [this](const Args& a) { SetColor2(a); }, this);
    }
    if (MeshRenderer* renderer = GetComponent<MeshRenderer>()) {
        const std::vector<std::shared_ptr<Material>>& mats = renderer->materials();
        if (!mats.empty()) mat = mats.front();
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
    Init();
    if (mat) {
        mat->SetColor("_Color", c);
        if (changereflection) mat->SetColor("_ReflectColor", Color(c.r - 0.2f, c.g - 0.2f, c.b - 0.2f, 1));
    }
    if (!mainpaint || !forward) return;
    GameData::AddCarSpec("Color", c);
    // Handed on without forwarding again: a second main paint on the same car must not bounce it back.
    for (CarPaint* other : gameObject()->GetComponentsInChildren<CarPaint>()) {
        if (other != this) other->ApplyColor(c, false);
    }
}

void CarPaint::ApplyColor2(const Color& c, bool forward) {
    Init();
    if (mat && ikirenk) mat->SetColor("_Color2", c);
    if (!mainpaint || !forward) return;
    GameData::AddCarSpec("Color2", c);
    for (CarPaint* other : gameObject()->GetComponentsInChildren<CarPaint>()) {
        if (other != this && other->ikirenk) other->ApplyColor2(c, false);
    }
}
