#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tw {

class Scene;
class GameObject;

// A scene file that cannot be loaded; the message is one line naming the file,
// the object path, the field and what was expected.
class LoadError : public std::runtime_error {
public:
    explicit LoadError(const std::string& what) : std::runtime_error(what) {}
};

// assets/scenes/index.json: the scene files by build index, and the layer names above 7.
class SceneIndex {
public:
    static std::string PathOf(int buildIndex); // throws LoadError for an index not listed
    static int IndexOf(const std::string& path); // -1 when not listed
    static int count();
    // A build index, a scene name from the index, or a file path.
    static std::string Resolve(const std::string& nameOrFile);
    static std::string StemOf(const std::string& path);
    // Reads the index again (tests point Assets at their own folder).
    static void Reload();
};

class SceneLoader {
public:
    // Reads and parses a scene file; syntax errors carry line and column.
    static nlohmann::json ReadFile(const std::string& path);
    // Builds every object of `doc` into `scene` (staged: no hooks run). Throws LoadError.
    static void Build(const nlohmann::json& doc, const std::string& path, Scene& scene);
};

} // namespace tw
