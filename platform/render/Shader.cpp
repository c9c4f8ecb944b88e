/*
 * Turns a vertex and a fragment body into one linked GL program, by way of an optional folder of
 * driver binaries. Build drops the old program, makes a key from the driver's strings and the full
 * sources, and tries LoadCached; on a miss it compiles, links and hands the result to StoreCached.
 * Trouble with the cache is not a Build error: it costs a compile and at most a warning. The
 * folder and the warning flag are shared by the whole process, while the program and its uniform
 * locations belong to one object.
 */
#include "platform/render/Shader.h"

#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/log/Log.h"

namespace tw {
namespace {
namespace fs = std::filesystem;

bool Compile(GLuint shader, const std::string& source, std::string* log) {
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // Zero-filled and at least one char long, so the data reads as a terminated string even when
    // the driver reports no log.
    std::vector<char> buffer(static_cast<size_t>(length > 0 ? length : 1));
    glGetShaderInfoLog(shader, static_cast<GLsizei>(buffer.size()), nullptr, buffer.data());
    if (log) *log = buffer.data();
    return false;
}

// A function static is built at first use, so the folder can be set whatever the order of static
// initialisation.
std::string& CacheSlot() {
    static std::string folder;
    return folder;
}

// A cache file: this header, the key (driver and sources) and the driver's binary.
struct CacheHeader {
    char magic[8];
    uint32_t format;       // the driver's binary format
    uint32_t keyLength;    // (bytes)
    uint32_t binaryLength; // (bytes)
    // Fills what would be padding before the 8-byte checksum: 8 + 4 * 4 = 24. The struct goes to
    // disk as raw bytes, so its layout is the file format.
    uint32_t unused;
    uint64_t checksum; // of the binary
};
// Eight bytes with no terminating null, hence memcmp. Change them along with CacheHeader, or old
// files would be read with the new layout.
constexpr char kMagic[8] = {'T', 'W', 'P', 'R', 'O', 'G', '1', '\n'};
constexpr uint32_t kMaxCacheBytes = 64u << 20; // no program is near this; a larger length is a damaged file

// Serves both as the file name's hash and as the binary's checksum, so any change to it orphans
// the files already stored. The cast to unsigned char keeps bytes from 0x80 up from being
// sign-extended into the high bits.
uint64_t Fnv1a(const char* data, size_t size) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ static_cast<unsigned char>(data[i])) * 1099511628211ull;
    return h;
}

// glGetString gives null on an error, and a std::string must not be built from null.
std::string GlText(GLenum what) {
    const GLubyte* text = glGetString(what);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Binaries only go back to the driver, renderer and version that made them.
std::string CacheKey(const std::string& vertex, const std::string& fragment) {
    // The null char between the sources keeps "ab" + "c" and "a" + "bc" from giving the same key.
    return GlText(GL_VENDOR) + '\n' + GlText(GL_RENDERER) + '\n' + GlText(GL_VERSION) + '\n' +
           GlText(GL_SHADING_LANGUAGE_VERSION) + '\n' + vertex + '\0' + fragment;
}

// Epoxy's 41 means GL 4.1, where program binaries became core. A driver may support the calls and
// still offer no formats, which also turns the cache off.
bool BinariesOffered() {
    if (epoxy_is_desktop_gl() && epoxy_gl_version() < 41 && !epoxy_has_gl_extension("GL_ARB_get_program_binary")) return false;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
}

void WarnOnce(const std::string& what) {
    static bool warned = false;
    if (warned) return;
    warned = true;
    Log::Warning("shader cache: " + what + "; programs are compiled at every start");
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

void Shader::SetCacheFolder(const std::string& folder) { CacheSlot() = folder; }

const std::string& Shader::cacheFolder() { return CacheSlot(); }

// The old program is gone even when the build fails, so afterwards valid() tells the outcome of
// this call alone.
bool Shader::Build(const std::string& name, const char* vertexBody, const char* fragmentBody, std::string* error) {
    Destroy();
    const std::string vertex = Preamble(false) + vertexBody;
    const std::string fragment = Preamble(true) + fragmentBody;
    const bool cached = !cacheFolder().empty() && BinariesOffered();
    std::string key, file;
    if (cached) {
        key = CacheKey(vertex, fragment);
        // 16 hex digits of the 64-bit hash and the terminating null.
        char stem[17];
        std::snprintf(stem, sizeof(stem), "%016llx", static_cast<unsigned long long>(Fnv1a(key.data(), key.size())));
        file = cacheFolder() + "/" + stem + ".bin";
        if (LoadCached(key, file)) return true;
    }
    GLuint vs = glCreateShader(GL_VERTEX_SHADER);
    GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
    std::string log;
    bool ok = true;
    if (!Compile(vs, vertex, &log)) {
        if (error) *error = "shader \"" + name + "\", vertex stage: " + log;
        ok = false;
    } else if (!Compile(fs, fragment, &log)) {
        if (error) *error = "shader \"" + name + "\", fragment stage: " + log;
        ok = false;
    }
    if (ok) {
        GLuint program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        // Must come before glLinkProgram, since the hint takes effect at the next link.
        if (cached) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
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
    // Reached on success and on failure alike. Shaders still attached are only marked here, and GL
    // frees them with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (ok && cached) StoreCached(key, file);
    return ok;
}

bool Shader::LoadCached(const std::string& key, const std::string& file) {
    // A FIFO or a folder in the cache's place is passed over, never opened.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    const uintmax_t size = fs::file_size(file, ec);
    if (ec) return false;
    std::ifstream in(file, std::ios::binary);
    CacheHeader h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof(h))) return false;
    // All lengths are checked before anything is allocated from them. The sum is taken in
    // uintmax_t so it cannot wrap: a 5000-byte key and a 40000-byte binary need a file of exactly
    // 45032 bytes.
    if (std::memcmp(h.magic, kMagic, sizeof(kMagic)) != 0 || h.keyLength != key.size() || h.binaryLength == 0 ||
        h.binaryLength > kMaxCacheBytes || size != sizeof(h) + uintmax_t{h.keyLength} + h.binaryLength) {
        return false;
    }
    std::string storedKey(h.keyLength, '\0');
    std::vector<char> binary(h.binaryLength);
    // The file name is only a hash, which two keys could share; comparing the whole key settles
    // it.
    if (!in.read(storedKey.data(), h.keyLength) || storedKey != key) return false;
    if (!in.read(binary.data(), h.binaryLength) || Fnv1a(binary.data(), binary.size()) != h.checksum) return false;
    GLuint program = glCreateProgram();
    glProgramBinary(program, h.format, binary.data(), static_cast<GLsizei>(binary.size()));
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        // The driver's refusal (a format it no longer reads) is not an error the frame should see.
        while (glGetError() != GL_NO_ERROR) {
        }
        glDeleteProgram(program);
        return false;
    }
    program_ = program;
    fromCache_ = true;
    return true;
}

void Shader::StoreCached(const std::string& key, const std::string& file) const {
    GLint length = 0;
    glGetProgramiv(program_, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || static_cast<uint32_t>(length) > kMaxCacheBytes) return;
    std::vector<char> binary(static_cast<size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program_, length, &written, &format, binary.data());
    if (written <= 0) return;
    // Cut to what the driver really wrote, so the stored length and checksum cover just those
    // bytes.
    binary.resize(static_cast<size_t>(written));
    CacheHeader h{};
    std::memcpy(h.magic, kMagic, sizeof(kMagic));
    h.format = format;
    h.keyLength = static_cast<uint32_t>(key.size());
    h.binaryLength = static_cast<uint32_t>(binary.size());
    h.checksum = Fnv1a(binary.data(), binary.size());
    std::error_code ec;
    fs::create_directories(cacheFolder(), ec);
    if (ec) return WarnOnce("cannot make the folder " + cacheFolder() + " (" + ec.message() + ")");
    // Written aside and renamed over, so a reader (another run) never sees half a file.
    const std::string partial = file + "." + std::to_string(getpid()) + ".part";
    {
        // The enclosing block closes the file before it is renamed.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof(h));
        out.write(key.data(), static_cast<std::streamsize>(key.size()));
        out.write(binary.data(), static_cast<std::streamsize>(binary.size()));
        // A failed write leaves the stream in a failed state, so this one test covers all three
        // writes as well as the flush.
        if (!out.flush()) {
            fs::remove(partial, ec);
            return WarnOnce("cannot write " + partial);
        }
    }
    fs::rename(partial, file, ec);
    if (ec) {
        fs::remove(partial, ec);
        WarnOnce("cannot write " + file);
    }
}

// Uniform locations belong to one program, so they are dropped with it. With no program there is
// no GL call, so an unbuilt Shader can be destroyed without a context.
void Shader::Destroy() {
    if (program_) glDeleteProgram(program_);
    program_ = 0;
    fromCache_ = false;
    uniforms_.clear();
}

void Shader::Use() const { glUseProgram(program_); }

// Looks a name up in GL once per program and remembers the answer, -1 included, so absent uniforms
// are not asked for again either.
int Shader::Uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    int location = glGetUniformLocation(program_, name);
    uniforms_[name] = location;
    return location;
}

} // namespace tw
