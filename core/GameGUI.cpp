/*
 * Maps names to callables so that code can trigger or query another component without knowing it.
 * Registering creates the entry for a name on demand, while Call and Get only look it up and do
 * nothing for an unknown one. Each callable is stored with the handle of its owner, which is
 * tested before each call, so a component that goes away without unregistering leaves only skipped
 * callables behind. The Forget functions remove callables of owners that still exist.
 */
#include "core/GameGUI.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Transform.h"

using namespace tw;

namespace {
// The shared handle can still be asked about the object after the object is gone, which a raw
// pointer could not.
std::shared_ptr<Handle> OwnerHandle(const Object* owner) { return owner ? owner->handle() : nullptr; }
} // namespace

GUIVal::GUIVal(val getter, const Object* owner) { SetObj(std::move(getter), owner); }

GUIVal::GUIVal(valwithparam handler, const Object* owner) {
    objparam.push_back({std::move(handler), OwnerHandle(owner)});
}

void GUIVal::SetObj(val getter, const Object* owner) { obj = {std::move(getter), OwnerHandle(owner)}; }

Value GUIVal::GetValue() const { return obj.live() ? obj.fn() : Value(); }

void GUIVal::Invoke(const Args& args) const {
    // A handler may register or clear while it runs: call over a snapshot.
    std::vector<Owned<valwithparam>> snapshot = objparam;
    // Liveness is tested just before each call, so an owner lost to an earlier handler is skipped.
    // A handler merely removed from the entry during the run is still called from the snapshot.
    for (const auto& h : snapshot) {
        if (h.live()) h.fn(args);
    }
}

std::unordered_map<std::string, std::shared_ptr<GUIVal>>& GameGUI::values() {
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static std::unordered_map<std::string, std::shared_ptr<GUIVal>> table;
    return table;
}

GUIVal& GameGUI::Slot(const std::string& key) {
    auto& slot = values()[key];
    if (!slot) slot = std::make_shared<GUIVal>();
    return *slot;
}

void GameGUI::Register(const std::string& key, GUIVal::val getter, const Object* owner) {
    Slot(key).SetObj(std::move(getter), owner);
}

void GameGUI::RegisterP(const std::string& key, GUIVal::valwithparam handler, const Object* owner) {
    GUIVal& slot = Slot(key);
    // Replaces the handlers of all owners, including those added by RegisterPAdd; the getter under
    // the same name stays.
    slot.objparam.clear();
    slot.objparam.push_back({std::move(handler), OwnerHandle(owner)});
}

void GameGUI::RegisterPAdd(const std::string& key, GUIVal::valwithparam handler, const Object* owner) {
    auto& handlers = Slot(key).objparam;
    if (owner) {
        // Replacing in place keeps the handler's position in the call order. Without an owner
        // there is nothing to match, so registering such a handler twice runs it twice.
        auto own = std::find_if(handlers.begin(), handlers.end(),
                                [owner](const auto& h) { return h.owner && h.owner->object == owner; });
        if (own != handlers.end()) {
            own->fn = std::move(handler);
            return;
        }
    }
    handlers.push_back({std::move(handler), OwnerHandle(owner)});
}

void GameGUI::Call(const std::string& key, const Args& param) {
    auto it = values().find(key);
    if (it == values().end()) return;
    std::shared_ptr<GUIVal> entry = it->second; // stays alive if a handler clears the table
    entry->Invoke(param);
}

Value GameGUI::Get(const std::string& key) {
    auto it = values().find(key);
    if (it == values().end()) return {};
    // Held for the same reason as in Call: the getter may clear the table while it runs.
    std::shared_ptr<GUIVal> entry = it->second;
    return entry->GetValue();
}

std::shared_ptr<GUIVal> GameGUI::GetVal(const std::string& key) {
    auto it = values().find(key);
    return it == values().end() ? nullptr : it->second;
}

void GameGUI::Clear() { values().clear(); }

void GameGUI::ForgetOwnedBy(const GameObject& root) {
    auto under = [&root](const std::shared_ptr<Handle>& owner) {
        // A gone owner has a null object, which the cast passes on as null, so its callables do
        // not match here and stay in the entry, skipped by live().
        auto* c = owner ? dynamic_cast<Component*>(owner->object) : nullptr;
        GameObject* go = c ? c->gameObject() : nullptr;
        return go && go->transform().IsChildOf(&root.transform());
    };
    for (auto& [key, entry] : values()) {
        // Only the callables are emptied. Erasing the entry would invalidate this loop and detach
        // pointers handed out by GetVal.
        if (under(entry->obj.owner)) entry->obj = {};
        std::erase_if(entry->objparam, [&](const auto& h) { return under(h.owner); });
    }
}

void GameGUI::Forget(const Object& owner) {
    auto mine = [&owner](const std::shared_ptr<Handle>& h) { return h && h->object == &owner; };
    for (auto& [key, entry] : values()) {
        if (mine(entry->obj.owner)) entry->obj = {};
        std::erase_if(entry->objparam, [&](const auto& h) { return mine(h.owner); });
    }
}

bool GameGUI::Holds(const std::string& key, const Object& owner) {
    std::shared_ptr<GUIVal> entry = GetVal(key);
    if (!entry) return false;
    // Only handlers count; owning just the getter gives false.
    return std::any_of(entry->objparam.begin(), entry->objparam.end(),
                       [&owner](const auto& h) { return h.owner && h.owner->object == &owner; });
}

TW_COMPONENT(GameGUI, Behaviour)
