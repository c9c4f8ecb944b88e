/*
 * Keeps one record per component type and finds it by type or by registered name. Field, message
 * and priority lookups start at the type itself and climb through Base(), so the entry nearest to
 * the derived type wins.
 */
#include "platform/engine/TypeInfo.h"

#include <map>
#include <unordered_map>

#include "platform/engine/Component.h"

namespace tw {
namespace {
struct Registry {
    // Owns the records. Each is allocated on its own, so the plain pointers in the name maps and
    // in foundBase stay valid as this map grows.
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType;
    std::map<std::string, TypeInfo*> byName; // in name order, for All()
    // The same, for Find: components are looked up by name every frame (GetComponent("Type")).
    std::unordered_map<std::string, TypeInfo*> lookup;
};
Registry& Reg() {
    // Built on first use, so registrations that run during static start-up find it ready whatever
    // their order.
    static Registry r;
    return r;
}
} // namespace

TypeInfo& TypeRegistry::Entry(std::type_index type) {
    auto& slot = Reg().byType[type];
    // The first request for a type creates a blank record, which Of then fills in.
    if (!slot) slot = std::make_unique<TypeInfo>(type);
    return *slot;
}

void TypeRegistry::Name(TypeInfo& info, const std::string& name) {
    info.name = name;
    info.named = true;
    // Both maps must be written together, or All() and Find would disagree. A name used again
    // points to the latest record.
    Reg().byName[name] = &info;
    Reg().lookup[name] = &info;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
    auto it = Reg().lookup.find(name);
    return it == Reg().lookup.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : Reg().byName) out.push_back(info);
    return out;
}

const TypeInfo* TypeInfo::Base() const {
    if (foundBase || !baseType) return foundBase;
    // Not kept while missing: a base registered later (static start-up order) is found then.
    auto& map = Reg().byType;
    auto it = map.find(*baseType);
    if (it != map.end()) foundBase = it->second.get();
    return foundBase;
}

int TypeInfo::Priority() const {
    if (priority) return *priority;
    // Asks the nearest base that sets a priority; 0 when none does.
    const TypeInfo* b = Base();
    return b ? b->Priority() : 0;
}

const FieldInfo* TypeInfo::FindField(const std::string& field) const {
    for (const TypeInfo* t = this; t; t = t->Base()) {
        for (const FieldInfo& f : t->fields) {
            if (f.name == field) return &f;
        }
    }
    return nullptr;
}

const MessageHandler* TypeInfo::FindMessage(const std::string& message) const {
    for (const TypeInfo* t = this; t; t = t->Base()) {
        auto it = t->messages.find(message);
        if (it != t->messages.end()) return &it->second;
    }
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->Base()) {
        if (t == &other) return true;
    }
    return false;
}

void TypeInfo::ForEachField(Component& c, const std::function<void(const FieldInfo&, void*)>& fn) const {
    if (const TypeInfo* b = Base()) b->ForEachField(c, fn);
    // The field callbacks take an untyped pointer, so the component is first cast to the type that
    // declares the fields. Each level of the recursion makes its own cast, as a base part may lie
    // at another address.
    void* self = this->self ? this->self(&c) : &c;
    for (const FieldInfo& f : fields) fn(f, self);
}

void TypeInfo::ForEachField(const Component& c, const std::function<void(const FieldInfo&, const void*)>& fn) const {
    if (const TypeInfo* b = Base()) b->ForEachField(c, fn);
    const void* self = this->self ? this->self(const_cast<Component*>(&c)) : &c;
    for (const FieldInfo& f : fields) fn(f, self);
}

} // namespace tw
