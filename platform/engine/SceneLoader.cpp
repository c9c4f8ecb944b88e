/*
 * Turns scene JSON into objects and keeps the index that maps build numbers and names to scene
 * files. ReadFile checks the nesting and parses the text, then Build hands the document to a
 * SceneBuilder. The builder creates objects depth first, fills in their fields through codecs and
 * type information, and runs the deferred entries of its read context once the whole tree stands.
 * The index is read on first use and shared by the lookup methods under one mutex. Bad input ends
 * in a LoadError that names the file.
 */
#include "platform/engine/SceneLoader.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Reflection.h"

namespace tw {
namespace fs = std::filesystem;

namespace {
struct IndexData {
    bool loaded = false;
    std::vector<std::string> files; // paths by build index
};
// Callers hold IndexMutex while they use the returned reference.
IndexData& Index() {
    static IndexData data;
    return data;
}
// Not recursive: a method that holds it must not call another one that locks it.
std::mutex& IndexMutex() {
    static std::mutex m;
    return m;
}

std::string ScenesDir() { return Assets::Path("scenes"); }

// Deeper than any scene needs (the garage is 18); bounds the recursion of building and of errors.
constexpr int kMaxDepth = 200; // (JSON levels)

// Control characters as \u00XX: a message must not end at a NUL or steer the terminal.
std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Reading bytes as unsigned keeps those from 0x80 up from turning negative and passing the
    // test below 0x20, so UTF-8 text goes through unchanged.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            // A tab, 0x09, becomes a backslash followed by u0009: six characters and the
            // terminator, which fit in 8 bytes.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// nlohmann's message echoes the token it last read, which may be the rest of a long line.
std::string Clipped(const std::string& text) {
    constexpr size_t kShown = 200; // (characters)
    // A text of 200 characters passes whole, while one of 201 keeps 200 and gains the dots.
    return text.size() > kShown ? text.substr(0, kShown) + "..." : text;
}

void LoadIndex() {
    IndexData& idx = Index();
    if (idx.loaded) return;
    // Stays set when there is no index file, so a missing index is looked for once and counts as
    // empty until Reload clears the flag.
    idx.loaded = true;
    idx.files.clear();
    std::string path = ScenesDir() + "/index.json";
    if (!fs::exists(path)) return;
    json doc = SceneLoader::ReadFile(path);
    auto fail = [&](const std::string& what) { throw LoadError(path + ": " + what); };
    if (!doc.is_object()) fail("expected an object with \"scenes\" and \"layers\"");
    for (auto& [key, value] : doc.items()) {
        if (key != "scenes" && key != "layers") fail("unknown key \"" + key + "\"");
    }
    if (doc.contains("scenes")) {
        if (!doc["scenes"].is_array()) fail("field \"scenes\": expected an array of file names");
        for (const json& f : doc["scenes"]) {
            if (!f.is_string()) fail("field \"scenes\": expected an array of file names");
            // The position in the array is the build index: the first file is 0.
            idx.files.push_back(ScenesDir() + "/" + f.get<std::string>());
        }
    }
    if (doc.contains("layers")) {
        if (!doc["layers"].is_object()) fail("field \"layers\": expected {\"8\": \"Player\", ...}");
        for (auto& [key, value] : doc["layers"].items()) {
            // Stays -1 when the key is not a number or does not fit an int, so the range check
            // below refuses it along with the layers under 8.
            int layer = -1;
            try {
                layer = std::stoi(key);
            } catch (const std::exception&) {
            }
            if (layer < 8 || layer > 31 || !value.is_string()) {
                fail("field \"layers\": expected layer numbers 8 to 31 with names, got \"" + key + "\"");
            }
            Layers::SetName(layer, value.get<std::string>());
        }
    }
}

// Makes different spellings of one path comparable, such as scenes/../scenes/a.json and
// scenes/a.json. The file need not exist, and when the lookup fails the path is used as written.
std::string Canonical(const std::string& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p : c.string();
}

// Byte offset to "line:column" for syntax errors.
std::string LineColumn(const std::string& text, size_t offset) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return std::to_string(line) + ":" + std::to_string(col);
}

} // namespace

// Builds the objects of one scene file; a friend of the engine types it fills in.
class SceneBuilder {
public:
    SceneBuilder(const std::string& file, Scene& scene) : file_(file), scene_(scene) {}

    void Run(const json& doc) {
        if (!doc.is_object()) {
            Fail("", "", "expected a scene object {\"name\", \"objects\", \"templates\"}, got " + JsonKind(doc));
        }
        for (auto& [key, value] : doc.items()) {
            if (key != "name" && key != "objects" && key != "templates") Fail("", key, "unknown key");
        }
        if (doc.contains("name") && !doc["name"].is_string()) Fail("", "name", "expected a string");
        // Set before any component is read, because the field readers receive ctx_. The lambda
        // captures this, so it must not be called after the builder is gone.
        ctx_.resolve = [this](const std::string& path) { return Resolve(path); };
        for (const char* list : {"objects", "templates"}) {
            if (!doc.contains(list)) continue;
            if (!doc[list].is_array()) Fail("", list, "expected an array of objects");
            bool templates = std::string(list) == "templates";
            const json& objects = doc[list];
            for (size_t i = 0; i < objects.size(); ++i) {
                BuildObject(objects[i], nullptr, "", std::string(list) + "[" + std::to_string(i) + "]", templates);
            }
        }
        // Runs after both lists are built, so an entry can reach objects that come later in the
        // file, and templates too.
        for (auto& d : ctx_.deferred) {
            try {
                d.fn();
            } catch (const LoadError&) {
                // Passed on unchanged, so that the file and object are not put in front of the
                // message a second time.
                throw;
            } catch (const std::exception& e) {
                // Each entry carries its own path and field, since ctx_ has moved on to other
                // components by now.
                Fail(d.objectPath, d.field, e.what());
            }
        }
    }

private:
    // Empty parts are left out. File a.json, path Car/Wheel and field tag give: a.json: object
    // "Car/Wheel", field "tag": and then the reason.
    [[noreturn]] void Fail(const std::string& objectPath, const std::string& field, const std::string& what) {
        // Names come from the file: a long one is cut short, keeping the end of an object's path.
        constexpr size_t kPathShown = 160; // (characters)
        std::string shownPath = objectPath.size() > kPathShown ? "..." + objectPath.substr(objectPath.size() - kPathShown)
                                                               : objectPath;
        std::string msg = file_ + ":";
        if (!objectPath.empty()) msg += " object \"" + shownPath + "\",";
        if (!field.empty()) msg += " field \"" + Clipped(field) + "\":";
        throw LoadError(Printable(msg + " " + Clipped(what)));
    }

    GameObject* Resolve(const std::string& fullPath) {
        // "templates/Name" names a template even when a scene object has the same name.
        static const std::string kTemplates = "templates/";
        bool templatesOnly = fullPath.rfind(kTemplates, 0) == 0;
        std::string path = templatesOnly ? fullPath.substr(kTemplates.size()) : fullPath;
        // Car/Body/Wheel splits into the root name Car and the rest Body/Wheel. For plain Car the
        // two sizes are equal and the rest is empty, which selects the root itself.
        std::string first = path.substr(0, path.find('/'));
        std::string rest = path.size() > first.size() ? path.substr(first.size() + 1) : std::string();
        std::vector<const std::vector<GameObject*>*> lists = {&scene_.templates()};
        // Roots are searched first, so without the prefix a scene object wins over a template of
        // the same name.
        if (!templatesOnly) lists.insert(lists.begin(), &scene_.roots());
        for (const auto* list : lists) {
            for (GameObject* root : *list) {
                if (root->name != first) continue;
                if (rest.empty()) return root;
                // A miss does not end the search: several roots may share a name, and a later one
                // may hold the child.
                if (Transform* t = root->transform().Find(rest)) return t->gameObject();
            }
        }
        return nullptr;
    }

    // An absent key leaves out as it is, so the caller puts the default there first. An error from
    // the codec is reported with the object's path and the key.
    template <class T>
    void Read(const json& o, const char* key, T& out, const std::string& path) {
        if (!o.contains(key)) return;
        try {
            Codec<T>::Read(o[key], out, ctx_);
        } catch (const std::exception& e) {
            Fail(path, key, e.what());
        }
    }

    // `parentPath` is the parent's path ("" for a root), built once on the way down; `where`
    // names the entry in its list ("objects[2]", "children[0]") for errors before it has a name.
    void BuildObject(const json& o, GameObject* parent, const std::string& parentPath, const std::string& where,
                     bool isTemplate) {
        if (!o.is_object()) Fail(parentPath, where, "expected an object, got " + JsonKind(o));
        std::string name = "GameObject";
        if (o.contains("name")) {
            if (!o["name"].is_string()) Fail(parentPath, where + ".name", "expected a string, got " + JsonKind(o["name"]));
            name = o["name"].get<std::string>();
        }
        // The same slash form that Resolve takes apart.
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        static const char* keys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                     "components", "children"};
        for (auto& [key, value] : o.items()) {
            bool known = false;
            for (const char* k : keys) known = known || key == k;
            if (!known) Fail(path, key, "unknown key (expected one of name, tag, layer, active, position, "
                                        "rotation, scale, components, children)");
        }
        GameObject* go = Engine::Get().CreateObject(name, &scene_);
        if (isTemplate) {
            // The flag is set before AddRoot, which asks isTemplate to choose between the two
            // lists. Only a top-level template is listed; its descendants are reached through
            // their parents.
            go->template_ = true;
            scene_.RemoveRoot(go);
            if (!parent) scene_.AddRoot(go);
        }
        if (parent) {
            // A child must not be listed as a root. RemoveRoot ignores an object that is not in
            // the list, so a template child already taken out above does no harm here.
            scene_.RemoveRoot(go);
            go->transform_->SetParentRaw(&parent->transform());
        }
        Read(o, "tag", go->tag, path);
        if (o.contains("layer")) {
            const json& l = o["layer"];
            // A name must be known to Layers and an integer must lie in 0 to 31. A layer written
            // as 8.0 parses as a floating-point number and is refused.
            int layer = -1;
            if (l.is_string()) {
                layer = Layers::NameToLayer(l.get<std::string>());
                if (layer < 0) Fail(path, "layer", "no layer is named \"" + l.get<std::string>() + "\"");
            } else if (l.is_number_integer()) {
                layer = l.get<int>();
                if (layer < 0 || layer > 31) Fail(path, "layer", "expected a layer from 0 to 31, got " + l.dump());
            } else {
                Fail(path, "layer", "expected a layer number or name, got " + JsonKind(l));
            }
            go->layer_ = layer;
        }
        Read(o, "active", go->activeSelf_, path);
        // An object without these keys sits at its parent's origin, unrotated and at scale one.
        Vector3 p = Vector3::zero(), s = Vector3::one();
        Quaternion r = Quaternion::identity();
        Read(o, "position", p, path);
        Read(o, "rotation", r, path);
        Read(o, "scale", s, path);
        // The pose is written straight into the fields, so PosesChanged has to be called by hand
        // once all three are in place.
        go->transform_->localPosition_ = p;
        go->transform_->localRotation_ = r;
        go->transform_->localScale_ = s;
        Transform::PosesChanged();
        if (o.contains("components")) {
            if (!o["components"].is_array()) Fail(path, "components", "expected an array");
            // An object's own components are attached before its children are built, so parents
            // come before their descendants.
            for (const json& c : o["components"]) BuildComponent(c, *go, path);
        }
        if (o.contains("children")) {
            if (!o["children"].is_array()) Fail(path, "children", "expected an array of objects");
            const json& children = o["children"];
            for (size_t i = 0; i < children.size(); ++i) {
                // Children inherit isTemplate, so the whole subtree of a template is marked.
                BuildObject(children[i], go, path, "children[" + std::to_string(i) + "]", isTemplate);
            }
        }
    }

    void ReadField(Component& comp, const TypeInfo& type, const std::string& typeName, const std::string& key,
                   const json& value, const std::string& path) {
        std::string field = typeName + "." + key;
        if (key == "enabled") {
            // The flag is a member of Behaviour and is handled ahead of the field lookup; for a
            // component of another kind the cast gives null.
            auto* b = dynamic_cast<Behaviour*>(&comp);
            if (!b) Fail(path, field, "this component has no enabled flag");
            if (!value.is_boolean()) Fail(path, field, "expected true or false, got " + JsonKind(value));
            b->enabled_ = value.get<bool>();
            return;
        }
        const FieldInfo* f = type.FindField(key);
        if (!f) Fail(path, field, "unknown field of " + typeName);
        // The field's owner inside the component (a base type's fields sit in its subobject).
        void* self = nullptr;
        type.ForEachField(comp, [&](const FieldInfo& fi, void* s) {
            // Compares addresses, not names: FindField and ForEachField have to hand out the same
            // FieldInfo objects, or self stays null.
            if (&fi == f) self = s;
        });
        ctx_.field = field;
        try {
            f->read(self, value, ctx_);
        } catch (const LoadError&) {
            throw;
        } catch (const std::exception& e) {
            // Uses ctx_.field and not the local name, so a more exact place noted there during the
            // read shows up in the message.
            Fail(path, ctx_.field, e.what());
        }
    }

    void BuildComponent(const json& c, GameObject& go, const std::string& path) {
        if (!c.is_object() || !c.contains("type")) Fail(path, "components", "expected {\"type\": \"Name\", ...}");
        if (!c["type"].is_string()) Fail(path, "type", "expected a component type name");
        std::string typeName = c["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) Fail(path, "type", "unknown component type \"" + typeName + "\"");
        if (!type->create) Fail(path, "type", "\"" + typeName + "\" is abstract and cannot be placed");
        // Attached before its fields are read, so ReadField works on a component that already
        // belongs to the object.
        Component* comp = Engine::Get().Attach(go, type->create(), *type);
        ctx_.objectPath = path;
        for (auto& [key, value] : c.items()) {
            if (key == "type") continue;
            // "fields" holds fields whose names clash with the entry's own keys (a field named "type").
            if (key == "fields" && !type->FindField("fields")) {
                // An entry of type Door with "fields": {"type": 3} sets Door's own field named
                // type. If the component has a field called fields, the key is read as that field
                // instead.
                if (!value.is_object()) Fail(path, typeName + ".fields", "expected an object of fields");
                for (auto& [inner, v] : value.items()) ReadField(*comp, *type, typeName, inner, v, path);
                continue;
            }
            ReadField(*comp, *type, typeName, key, value, path);
        }
        // Keeps the last field's name from lingering in the context after this component.
        ctx_.field.clear();
    }

    std::string file_;
    Scene& scene_;
    // Shared by every field read of one run, so the deferred entries of all components collect in
    // one list.
    ReadContext ctx_;
};

std::string SceneIndex::PathOf(int buildIndex) {
    std::lock_guard lock(IndexMutex());
    LoadIndex();
    IndexData& idx = Index();
    // Checked as a signed number before the cast below, which would turn -1 into a huge index.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(idx.files.size())) {
        throw LoadError(ScenesDir() + "/index.json: no scene with build index " + std::to_string(buildIndex));
    }
    return idx.files[static_cast<size_t>(buildIndex)];
}

// Compares canonical paths, so the spelling of the argument does not matter. The first match
// counts, and -1 means the scene is not in the index.
int SceneIndex::IndexOf(const std::string& path) {
    std::lock_guard lock(IndexMutex());
    LoadIndex();
    std::string want = Canonical(path);
    IndexData& idx = Index();
    for (size_t i = 0; i < idx.files.size(); ++i) {
        if (Canonical(idx.files[i]) == want) return static_cast<int>(i);
    }
    return -1;
}

int SceneIndex::count() {
    std::lock_guard lock(IndexMutex());
    LoadIndex();
    return static_cast<int>(Index().files.size());
}

// scenes/garage.json gives garage. Only the last extension is dropped, so a.b.json gives a.b.
std::string SceneIndex::StemOf(const std::string& path) { return fs::path(path).stem().string(); }

// Tries three readings in order: all digits are a build index, a .json ending or a slash marks a
// path that is returned without checking it, and anything else must match the stem of an indexed
// file.
std::string SceneIndex::Resolve(const std::string& nameOrFile) {
    if (!nameOrFile.empty() && std::all_of(nameOrFile.begin(), nameOrFile.end(), ::isdigit)) {
        int index = -1;
        auto [end, ec] = std::from_chars(nameOrFile.data(), nameOrFile.data() + nameOrFile.size(), index);
        // A number too large for an int fails here and is reported like any other index that does
        // not exist. Leading zeros are fine: 007 is index 7.
        if (ec != std::errc() || end != nameOrFile.data() + nameOrFile.size()) {
            throw LoadError(ScenesDir() + "/index.json: no scene with build index " + nameOrFile);
        }
        // PathOf locks the mutex itself, so this method takes the lock only after this branch.
        return PathOf(index);
    }
    if (nameOrFile.ends_with(".json") || nameOrFile.find('/') != std::string::npos) return nameOrFile;
    std::lock_guard lock(IndexMutex());
    LoadIndex();
    for (const std::string& f : Index().files) {
        // When two indexed files share a stem, the one listed first wins.
        if (StemOf(f) == nameOrFile) return f;
    }
    throw LoadError(ScenesDir() + "/index.json: no scene named \"" + nameOrFile + "\"");
}

void SceneIndex::Reload() {
    std::lock_guard lock(IndexMutex());
    Index().loaded = false;
    // LoadIndex sets only the names the file lists, so without the reset a name deleted from the
    // file would live on. Paths handed out earlier are copies and survive the reload.
    Layers::ResetNames();
    LoadIndex();
}

json SceneLoader::ReadFile(const std::string& path) {
    // Binary mode avoids newline translation, so the offsets used for error positions match the
    // bytes of the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LoadError(path + ": cannot open the file");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // Nesting is refused before parsing, so nothing after (building, errors, freeing) recurses deep.
    // (A parse callback would do it too, but nlohmann's callback parser is quadratic in wide arrays.)
    int depth = 0;
    // Brackets inside strings are text and must not count as nesting.
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the character after a backslash, so an escaped quote does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Level 200 is still accepted, and the bracket that opens level 201 is refused at its
            // own position.
            if (++depth > kMaxDepth) {
                throw LoadError(path + ":" + LineColumn(text, i) + ": nested more than " + std::to_string(kMaxDepth) +
                                " levels deep");
            }
        } else if (c == ']' || c == '}') {
            // Stray closing brackets can take the depth below zero; the parser then rejects the
            // text.
            --depth;
        }
    }
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // nlohmann's message starts with its own prefix; keep the part that says what is wrong.
        size_t colon = what.find("syntax error");
        // The parser counts bytes from 1 and LineColumn takes an offset from 0, so byte 5 becomes
        // offset 4. A byte of 0 stays 0 instead of wrapping around.
        throw LoadError(Printable(path + ":" + LineColumn(text, e.byte > 0 ? e.byte - 1 : 0) + ": invalid JSON: " +
                                  Clipped(colon == std::string::npos ? what : what.substr(colon))));
    } catch (const json::exception& e) {
        // A number too large for a double, say: nlohmann names no place for it.
        std::string what = e.what();
        // The message opens with an identifier in square brackets; going two characters past the
        // match drops the bracket and the space.
        size_t bracket = what.find("] ");
        throw LoadError(Printable(path + ": invalid JSON: " + Clipped(bracket == std::string::npos ? what : what.substr(bracket + 2))));
    }
}

// Nothing is undone when this throws: the scene may then hold part of its objects, and the
// deferred entries may not have run.
void SceneLoader::Build(const json& doc, const std::string& path, Scene& scene) {
    SceneBuilder(path, scene).Run(doc);
}

} // namespace tw
