/*
 * Picks one material of a renderer and writes a colour to it when the channel name matches. Awake
 * picks the material, so it is ready when a MatColorControl calls Set; Start makes sure that
 * control has restored the stored colours.
 */
#include "ui/MatColor.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "ui/MatColorControl.h"

using namespace tw;

TW_COMPONENT(MatColor, Behaviour)

namespace {
// The last material whose lower-cased name holds `word`, or null.
std::shared_ptr<Material> LastNamed(const std::vector<std::shared_ptr<Material>>& mats, const std::string& word) {
    for (auto it = mats.rbegin(); it != mats.rend(); ++it) {
        if (!*it) continue;
        std::string lower = (*it)->name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
        // The name is lower-cased but `word` is not, so `mm` matches only when written in lower
        // case.
        if (lower.find(word) != std::string::npos) return *it;
    }
    return nullptr;
}
} // namespace

void MatColor::Awake() {
    MeshRenderer* renderer = GetComponent<MeshRenderer>();
    if (!renderer) return;
    const std::vector<std::shared_ptr<Material>>& mats = renderer->materials();
    if (mats.empty()) return;
    mat = mats.front();
    if (mats.size() < 2) return;
    if (auto body = LastNamed(mats, "body")) {
        mat = body;
    } else if (auto named = LastNamed(mats, mm)) {
        mat = named;
    }
}

void MatColor::Start() {
    // If the control has already visited this part there is nothing to do; otherwise its Init runs
    // now, and returns at once if it ran before.
    if (set) return;
    if (MatColorControl* control = gameObject()->GetComponentInParent<MatColorControl>()) control->Init();
}

void MatColor::Set(const std::string& targ, const Color& col) {
    // With c "carcolor" and nn "2", only "carcolor2" is accepted.
    if (targ != channel() || !mat) return;
    mat->SetColor(target, col);
}
