/*
 * Keeps one shared list of draw callbacks, each paired with its owner's handle, and runs them in
 * the order they were added.
 */
#include "platform/ui/ImmediatePass.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/engine/Object.h"

namespace tw {
namespace {
struct Entry {
    std::shared_ptr<Handle> owner;
    std::function<void()> draw;
};
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}
} // namespace

void ImmediatePass::Add(const Object* owner, std::function<void()> draw) {
    if (owner && draw) Entries().push_back({owner->handle(), std::move(draw)});
}

void ImmediatePass::Remove(const Object* owner) {
    if (!owner) return;
    std::erase_if(Entries(), [&](const Entry& e) { return e.owner == owner->handle(); });
}

void ImmediatePass::Run() {
    // The entry shares the handle, so it can still be read here once its object pointer is null.
    std::erase_if(Entries(), [](const Entry& e) { return !e.owner->object; });
    std::vector<Entry> snapshot = Entries(); // a callback may add or remove others
    for (const Entry& e : snapshot) {
        // Checked again because an earlier callback in this pass may have ended this owner.
        if (e.owner->object) e.draw();
    }
}

} // namespace tw
