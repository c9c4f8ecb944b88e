#pragma once
#include <string>
#include <unordered_map>

namespace tw {

// One GL program. Sources are written once in the subset that GLSL 3.30 core and GLSL ES 3.00 share;
// Build puts the right version line (and the ES precision) in front. Needs a current GL context.
//
// With a cache folder set, a linked program is kept there as the driver's binary and the next run
// loads it instead of compiling. A cache file names the driver and holds the whole source it was
// built from; one that is unreadable, truncated, from another driver or source, or that the driver
// refuses, is ignored and written again from a fresh build.
class Shader {
public:
    Shader() = default;
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // False with the compiler's log in `error`; `name` labels it.
    bool Build(const std::string& name, const char* vertexBody, const char* fragmentBody, std::string* error);
    void Destroy();
    void Use() const;
    // -1 for a uniform the program does not use.
    int Uniform(const char* name);
    bool valid() const { return program_ != 0; }
    // The last Build came from the cache folder rather than the compiler.
    bool fromCache() const { return fromCache_; }

    // The version line and precision that start every source on this build.
    static std::string Preamble(bool fragment);

    // Folder of the program cache, made when first written; empty turns the cache off (the default).
    static void SetCacheFolder(const std::string& folder);
    static const std::string& cacheFolder();

private:
    bool LoadCached(const std::string& key, const std::string& file);
    void StoreCached(const std::string& key, const std::string& file) const;

    unsigned program_ = 0;
    bool fromCache_ = false;
    std::unordered_map<std::string, int> uniforms_;
};

} // namespace tw
