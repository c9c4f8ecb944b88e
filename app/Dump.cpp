/*
 * Builds a JSON snapshot of the running game: the scene and clock, the engine's objects with their
 * components, the active screens and the stored settings. MakeDump gathers the whole and calls
 * DumpObject for each object it visits.
 */
#include "app/Dump.h"

#include "core/NavigationManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Time.h"
#include "platform/settings/Settings.h"

using namespace tw;
using json = nlohmann::json;

namespace {
// Each live component contributes twice: its reflected fields go under "fields" by type name, and
// its DumpState may add keys to the object itself.
json DumpObject(GameObject& go) {
    WriteContext ctx;
    Transform& t = go.transform();
    json o;
    o["path"] = go.path();
    o["tag"] = go.tag;
    o["layer"] = go.layer();
    o["active"] = go.activeInHierarchy();
    // The pose of the last fixed step, as game code reads it; never the one drawn between steps.
    o["position"] = Codec<Vector3>::Write(t.position(), ctx);
    o["rotation"] = Codec<Quaternion>::Write(t.rotation(), ctx);
    o["scale"] = Codec<Vector3>::Write(t.lossyScale(), ctx);
    json types = json::array();
    json fields = json::object();
    for (auto& c : go.components()) {
        if (!c->alive()) continue;
        types.push_back(c->typeName());
        json f = json::object();
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) f["enabled"] = b->enabled();
        c->type().ForEachField(static_cast<const Component&>(*c), [&](const FieldInfo& fi, const void* self) {
            f[fi.name] = fi.write(self, ctx);
        });
        // DumpState gets the whole object, so it can add to or replace what is written above;
        // "components" and "fields" are assigned after the loop and would overwrite its entries of
        // those names.
        c->DumpState(o);
        // Two components of one type: the later ones get a numbered key.
        std::string key = c->typeName();
        // Three components of type Heli become "Heli", "Heli#2" and "Heli#3", so none overwrites
        // another.
        for (int n = 2; fields.contains(key); ++n) key = c->typeName() + "#" + std::to_string(n);
        fields[key] = f;
    }
    o["components"] = types;
    o["fields"] = fields;
    return o;
}
} // namespace

json MakeDump() {
    Engine& e = Engine::Get();
    json d;
    d["scene"] = {{"index", e.activeScene().buildIndex()}, {"name", e.activeScene().name()}};
    d["frame"] = Time::frameCount();
    d["time"] = NiceNumber(Time::time());
    d["timeScale"] = NiceNumber(Time::timeScale());
    json objects = json::array();
    e.ForEachObject([&](GameObject& go) { objects.push_back(DumpObject(go)); }, true);
    d["objects"] = objects;
    json screens = json::array();
    for (auto& [key, screen] : NavigationManager::vals()) {
        // Empty entries and screens hidden by an inactive parent are left out.
        if (screen && screen->gameObject()->activeInHierarchy()) screens.push_back(key);
    }
    // Sorting makes the list independent of the order in which the screens are stored.
    std::sort(screens.begin(), screens.end());
    d["screens"] = screens;
    json settings = json::object();
    for (const SettingsStore::Entry& s : Settings::Store().Entries()) {
        // Each value keeps its stored type, so a string "1" and an integer 1 stay distinct in the
        // dump.
        switch (s.type) {
        case SettingsStore::Entry::Type::Int: settings[s.key] = s.i; break;
        case SettingsStore::Entry::Type::Float: settings[s.key] = NiceNumber(s.f); break;
        case SettingsStore::Entry::Type::String: settings[s.key] = s.s; break;
        }
    }
    d["settings"] = settings;
    return d;
}
