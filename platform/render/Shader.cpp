#include "platform/render/Shader.h"

#include <epoxy/gl.h>

#include <vector>

namespace tw {
namespace {
bool Compile(GLuint shader, const std::string& source, std::string* log) {
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> buffer(static_cast<size_t>(length > 0 ? length : 1));
    glGetShaderInfoLog(shader, static_cast<GLsizei>(buffer.size()), nullptr, buffer.data());
    if (log) *log = buffer.data();
    return false;
}
} // namespace

Shader::~Shader() { Destroy(); }

std::string Shader::Preamble(bool fragment) {
#ifdef TW_GLES
    // World positions need highp in the fragment stage too (fog, water, shadows).
    return fragment ? "#version 300 es\nprecision highp float;\n" : "#version 300 es\n";
#else
    (void)fragment;
    return "#version 330 core\n";
#endif
}

bool Shader::Build(const std::string& name, const char* vertexBody, const char* fragmentBody, std::string* error) {
    Destroy();
    GLuint vs = glCreateShader(GL_VERTEX_SHADER);
    GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
    std::string log;
    bool ok = true;
    if (!Compile(vs, Preamble(false) + vertexBody, &log)) {
        if (error) *error = "shader \"" + name + "\", vertex stage: " + log;
        ok = false;
    } else if (!Compile(fs, Preamble(true) + fragmentBody, &log)) {
        if (error) *error = "shader \"" + name + "\", fragment stage: " + log;
        ok = false;
    }
    if (ok) {
        GLuint program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked) {
            program_ = program;
        } else {
            std::vector<char> buffer(4096);
            glGetProgramInfoLog(program, static_cast<GLsizei>(buffer.size()), nullptr, buffer.data());
            if (error) *error = "shader \"" + name + "\", link: " + buffer.data();
            glDeleteProgram(program);
            ok = false;
        }
    }
    glDeleteShader(vs);
    glDeleteShader(fs);
    return ok;
}

void Shader::Destroy() {
    if (program_) glDeleteProgram(program_);
    program_ = 0;
    uniforms_.clear();
}

void Shader::Use() const { glUseProgram(program_); }

int Shader::Uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    int location = glGetUniformLocation(program_, name);
    uniforms_[name] = location;
    return location;
}

} // namespace tw
