/*
 * Turns OBJ text into a Mesh and resolves asset names to paths inside the assets folder. Load
 * reads a whole file and hands it to Parse, which runs a Parser over it line by line. The parser
 * gathers positions, normals and uvs as they appear, and each face corner picks one of each,
 * becoming a mesh vertex that is reused when the same combination returns. X is negated and the
 * winding reversed, which converts the file's right-handed space to the engine's left-handed one.
 * Bad input ends in a MeshLoadError.
 */
#include "platform/render/ObjFile.h"

#include <algorithm>
#include <filesystem>

#include "platform/engine/Assets.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace tw {
namespace {
// The words of one line, split at white space as a stream would split them; string streams made
// the models' parse a tenth of the garage's start.
class Words {
public:
    // Keeps a view and copies nothing, so the text must outlive this object and the words it
    // returns.
    explicit Words(std::string_view line) : rest_(line) {}
    // Returns false with an empty word once only white space is left. A carriage return counts as
    // white space, so files with CRLF line ends parse the same.
    bool Next(std::string_view& word) {
        size_t start = 0;
        while (start < rest_.size() && Space(rest_[start])) ++start;
        size_t end = start;
        while (end < rest_.size() && !Space(rest_[end])) ++end;
        word = rest_.substr(start, end - start);
        rest_ = rest_.substr(end);
        return !word.empty();
    }

private:
    static bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
    std::string_view rest_;
};

class Parser {
public:
    Parser(const std::string& source) : source_(source) {}

    std::shared_ptr<Mesh> Run(const std::string& text) {
        for (size_t at = 0; at < text.size();) {
            // The last line may lack a newline; it then runs to the end of the text, and the loop
            // stops after it.
            size_t newline = text.find('\n', at);
            std::string_view line(text.data() + at, (newline == std::string::npos ? text.size() : newline) - at);
            at = newline == std::string::npos ? text.size() : newline + 1;
            ++lineNo_;
            Words words(line);
            std::string_view key;
            if (!words.Next(key) || key[0] == '#') continue;
            if (key == "v") {
                Vector3 p = Read3(words, "a position");
                // Mirrors X to change handedness. Normals are mirrored the same way below, and
                // Face reverses the winding to match.
                positions_.push_back({-p.x, p.y, p.z});
            } else if (key == "vn") {
                Vector3 n = Read3(words, "a normal");
                normals_.push_back(Vector3(-n.x, n.y, n.z).normalized());
            } else if (key == "vt") {
                float u = ReadFloat(words, "a texture coordinate");
                float v = ReadFloat(words, "a texture coordinate");
                uvs_.push_back({u, v});
            } else if (key == "f") {
                Face(words);
            } else if (key == "usemtl") {
                // A new sub-mesh starts only if the current one has triangles, so a usemtl before
                // the first face still fills sub-mesh 0. The material's name is not read, and
                // naming one again later starts another sub-mesh.
                if (!subMeshes_.back().empty()) subMeshes_.emplace_back();
            } else if (key != "o" && key != "g" && key != "s" && key != "mtllib" && key != "l") {
                Fail("unknown statement \"" + std::string(key) + "\"");
            }
        }
        while (subMeshes_.size() > 1 && subMeshes_.back().empty()) subMeshes_.pop_back();
        // Vertices are made by face corners alone, so none means that no face was read. The fault
        // belongs to the whole file, so the message carries no line number.
        if (vertices_.empty()) Fail("no faces", false);
        auto mesh = std::make_shared<Mesh>();
        mesh->name = source_;
        // Comes before the uvs, triangles and normals, which are checked against its count.
        mesh->setVertices(vertices_);
        bool allNormals = true;
        // One corner without a normal is enough to have all of them computed, because the zero
        // stored in its place could not be lit. In the same way uvs are set only if every corner
        // has one.
        for (const Key& k : keys_) allNormals = allNormals && std::get<2>(k) >= 0;
        bool allUV = true;
        for (const Key& k : keys_) allUV = allUV && std::get<1>(k) >= 0;
        if (allUV) mesh->setUV(uv_);
        for (size_t i = 0; i < subMeshes_.size(); ++i) mesh->SetTriangles(subMeshes_[i], static_cast<int>(i));
        if (allNormals) mesh->setNormals(normalsOut_);
        else mesh->RecalculateNormals();
        return mesh;
    }

private:
    using Key = std::tuple<int, int, int>; // position, uv, normal; -1 for none
    // A missing part, -1, becomes 0xFFFFFFFF here. The map still compares whole keys, so two keys
    // with the same hash only cost time.
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<uint64_t>()((static_cast<uint64_t>(static_cast<uint32_t>(std::get<0>(k))) << 32) ^
                                         (static_cast<uint64_t>(static_cast<uint32_t>(std::get<1>(k))) << 16) ^
                                         static_cast<uint32_t>(std::get<2>(k)));
        }
    };

    [[noreturn]] void Fail(const std::string& what, bool withLine = true) const {
        throw MeshLoadError(source_ + (withLine ? ":" + std::to_string(lineNo_) : std::string()) + ": " + what);
    }

    float ReadFloat(Words& words, const char* what) {
        std::string_view w;
        if (!words.Next(w)) Fail(std::string("expected ") + what + ", the line ends");
        float f = 0;
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), f);
        // The whole word must be used up, so "1.5x" fails instead of reading as 1.5. from_chars
        // accepts "inf" and "nan", which the finite test turns away.
        if (ec != std::errc() || end != w.data() + w.size() || !std::isfinite(f)) {
            Fail(std::string("expected a number in ") + what + ", got \"" + std::string(w) + "\"");
        }
        return f;
    }

    Vector3 Read3(Words& words, const char* what) {
        float x = ReadFloat(words, what);
        float y = ReadFloat(words, what);
        float z = ReadFloat(words, what);
        return {x, y, z};
    }

    // OBJ indices count from 1; negative ones count back from the latest element.
    int Index(std::string_view text, size_t count, const char* what) {
        int i = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
        if (ec != std::errc() || end != text.data() + text.size() || i == 0) {
            Fail(std::string("bad ") + what + " index \"" + std::string(text) + "\"");
        }
        // With 8 elements so far, "3" gives 2 and "-1" gives 7, the latest. Only elements above
        // the face's line count, so a reference to a later one is refused.
        long resolved = i > 0 ? i - 1 : static_cast<long>(count) + i;
        if (resolved < 0 || resolved >= static_cast<long>(count)) {
            Fail(std::string(what) + " index " + std::string(text) + " is outside the " + std::to_string(count) +
                 " defined so far");
        }
        return static_cast<int>(resolved);
    }

    // Returns the mesh vertex for a corner written as p, p/t, p//n or p/t/n. "5//2" splits into
    // "5", an empty part and "2", giving the key (4, -1, 1).
    int Corner(std::string_view word) {
        std::string_view parts[3];
        size_t at = 0;
        int n = 0;
        for (; n < 3; ++n) {
            size_t slash = word.find('/', at);
            parts[n] = word.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
            if (slash == std::string::npos) break;
            at = slash + 1;
        }
        // n reaches 3 only when the third part is followed by another slash.
        if (n == 3) Fail("bad face corner \"" + std::string(word) + "\"");
        Key key{Index(parts[0], positions_.size(), "position"),
                parts[1].empty() ? -1 : Index(parts[1], uvs_.size(), "texture coordinate"),
                parts[2].empty() ? -1 : Index(parts[2], normals_.size(), "normal")};
        auto it = lookup_.find(key);
        // Sharing a vertex needs the same position, uv and normal. A cube corner with three face
        // normals therefore becomes three vertices.
        if (it != lookup_.end()) return it->second;
        int index = static_cast<int>(vertices_.size());
        // The three output arrays and keys_ grow together, so index is valid in each; Run depends
        // on that when it checks the keys.
        vertices_.push_back(positions_[static_cast<size_t>(std::get<0>(key))]);
        uv_.push_back(std::get<1>(key) >= 0 ? uvs_[static_cast<size_t>(std::get<1>(key))] : Vector2::zero());
        normalsOut_.push_back(std::get<2>(key) >= 0 ? normals_[static_cast<size_t>(std::get<2>(key))]
                                                    : Vector3::zero());
        keys_.push_back(key);
        lookup_[key] = index;
        return index;
    }

    void Face(Words& words) {
        std::vector<int> corners;
        std::string_view w;
        while (words.Next(w)) corners.push_back(Corner(w));
        if (corners.size() < 3) Fail("a face needs at least 3 corners, got " + std::to_string(corners.size()));
        // A fan, wound the other way round: with X mirrored, that keeps the file's front faces in front.
        for (size_t i = 1; i + 1 < corners.size(); ++i) {
            // Corners 0 1 2 3 give the triangles 0 2 1 and 0 3 2; a face of n corners gives n - 2.
            // A fan from one corner fits convex faces.
            subMeshes_.back().insert(subMeshes_.back().end(), {corners[0], corners[i + 1], corners[i]});
        }
    }

    std::string source_;
    int lineNo_ = 0;
    std::vector<Vector3> positions_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uvs_;
    std::vector<Vector3> vertices_;
    std::vector<Vector3> normalsOut_;
    std::vector<Vector2> uv_;
    std::vector<Key> keys_;
    std::unordered_map<Key, int, KeyHash> lookup_;
    // Begins with one empty sub-mesh, so back() is valid for faces that come before any usemtl.
    std::vector<std::vector<int>> subMeshes_{1};
};
} // namespace

std::string ObjFile::AssetPath(const std::string& relative) {
    namespace fs = std::filesystem;
    // Throws on every call, so the code after a refuse is reached only when its check passed.
    auto refuse = [&](const std::string& why) -> std::string {
        throw MeshLoadError("\"" + relative + "\": " + why);
    };
    fs::path rel(relative);
    // A root path covers absolute names and, on Windows, drive letters; joined to the root below,
    // either could replace it. A zero byte would cut the name short in system calls.
    if (relative.empty() || relative.find('\0') != std::string::npos || rel.has_root_path()) {
        refuse("expected a path inside the assets folder");
    }
    // Normalizing first resolves inner steps: "a/../b.obj" becomes "b.obj" and passes, while
    // "a/../../b.obj" still begins with ".." and is refused.
    for (const fs::path& part : rel.lexically_normal()) {
        if (part == "..") refuse("expected a path inside the assets folder, without \"..\"");
    }
    std::error_code ec;
    fs::path root = fs::canonical(Assets::Root(), ec);
    if (ec) refuse("the assets folder " + Assets::Root() + " cannot be read: " + ec.message());
    // Links are followed, so the check is on where the file really is.
    fs::path full = fs::weakly_canonical(root / rel, ec);
    if (ec) refuse(ec.message());
    // Compares whole path components, so a sibling folder such as "assets2" does not pass for
    // "assets" as it would in a text prefix test. The whole root must match.
    auto [r, f] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
    if (r != root.end()) refuse("the file lies outside the assets folder");
    return full.string();
}

std::shared_ptr<Mesh> ObjFile::Load(const std::string& path) {
    std::error_code ec;
    // AssetPath also accepts names of files that do not exist, so a missing file is reported here.
    // Folders are refused too.
    if (!std::filesystem::is_regular_file(path, ec)) throw MeshLoadError(path + ": not a readable file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw MeshLoadError(path + ": cannot open the file");
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path);
}

// source serves as the mesh's name and as the prefix of error messages.
std::shared_ptr<Mesh> ObjFile::Parse(const std::string& text, const std::string& source) {
    return Parser(source).Run(text);
}

} // namespace tw
