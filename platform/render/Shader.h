#pragma once
#include <string>
#include <unordered_map>

namespace tw {

// One GL program. Sources are written once in the subset that GLSL 3.30 core and GLSL ES 3.00 share;
// Build puts the right version line (and the ES precision) in front. Needs a current GL context.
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

    // The version line and precision that start every source on this build.
    static std::string Preamble(bool fragment);

private:
    unsigned program_ = 0;
    std::unordered_map<std::string, int> uniforms_;
};

} // namespace tw
