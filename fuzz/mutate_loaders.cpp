// Random mutations of the shipped files fed to the loaders: scenes, scripts, language tables
// and OBJ meshes. A loader may refuse an input with an exception or a logged error; it must not
// crash, hang, or throw anything but its own one-line error. Bounded by a count and a time so a
// CI run takes seconds; the seed makes a run repeatable.
//   mutate_loaders <source dir> <seed> <inputs per loader> <seconds per loader> [loader]
// With a loader's name (scene, script, language, obj) only that one runs: long runs split by loader.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneLoader.h"
#include "platform/log/Log.h"
#include "platform/render/ObjFile.h"
#include "platform/ui/LocalizationTable.h"

namespace fs = std::filesystem;
using namespace tw;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteAll(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Tokens a JSON or OBJ reader treats specially: splicing them in reaches its deeper paths.
const std::vector<std::string> kTokens = {
    "{", "}", "[", "]", ",", ":", "\"", "\\u0000", "\\", "null", "true", "-1", "1e400", "-0", "0.5",
    "2147483648", "\"name\"", "\"children\": [", "\"components\": [{\"type\": ", "\"ref\"", "\n",
    "f 1 2 3\n", "v 1e39 0 0\n", "f -1 -2 -3\n", "usemtl x\n", "f 0 0 0\n", "vt 0 0\n", "vn 0 0 0\n", "//", "/"};

std::string Mutate(std::string text, std::mt19937& random) {
    auto pick = [&](size_t n) { return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    int edits = 1 + static_cast<int>(pick(8));
    for (int e = 0; e < edits; ++e) {
        size_t at = pick(text.size() + 1);
        switch (pick(6)) {
        case 0: if (!text.empty()) text[pick(text.size())] = static_cast<char>(random()); break;
        case 1: text.insert(at, 1, static_cast<char>(random())); break;
        case 2: text.erase(at, pick(64)); break;
        case 3: text.insert(at, kTokens[pick(kTokens.size())]); break;
        case 4: { // repeat a piece: long names, deep or wide nesting
            size_t from = pick(text.size() + 1), len = pick(32);
            std::string piece = text.substr(from, len);
            for (size_t n = pick(64); n > 0; --n) text.insert(at, piece);
            break;
        }
        default: text.insert(at, std::string(pick(400), kTokens[pick(5)][0])); break;
        }
    }
    return text;
}

struct Loader {
    const char* name;
    std::vector<std::string> seeds;
    std::function<void(const std::string& text)> run; // throws on refusal
};

// A refusal is an exception whose message is one line naming the input; anything else fails.
bool Refusal(const char* loader, const std::string& what, const std::string& input) {
    if (what.find('\n') != std::string::npos || what.size() > 4000) {
        std::fprintf(stderr, "%s: an error of %zu characters or several lines: %.200s\n", loader, what.size(), what.c_str());
        return false;
    }
    if (what.find(input) == std::string::npos) {
        std::fprintf(stderr, "%s: an error that does not name %s: %.300s\n", loader, input.c_str(), what.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s <source dir> <seed> <inputs per loader> <seconds per loader> [loader]\n", argv[0]);
        return 2;
    }
    const std::string only = argc == 6 ? argv[5] : "";
    const fs::path source = argv[1];
    const unsigned seed = static_cast<unsigned>(std::stoul(argv[2]));
    const long inputs = std::stol(argv[3]);
    const double seconds = std::stod(argv[4]);
    const fs::path work = fs::temp_directory_path() / ("tw-mutate-" + std::to_string(getpid()));
    fs::create_directories(work / "Lang");
    Log::SetQuiet(true);
    Assets::SetRoot((source / "assets").string());

    std::vector<std::string> scenes, scripts, tables;
    for (const auto& f : fs::directory_iterator(source / "assets" / "scenes")) {
        if (f.path().filename() != "index.json") scenes.push_back(ReadAll(f.path()));
    }
    for (const auto& f : fs::directory_iterator(source / "tests" / "scenario" / "pack1")) {
        scripts.push_back(nlohmann::json::parse(ReadAll(f.path()))["steps"].dump());
    }
    for (const auto& f : fs::directory_iterator(source / "assets" / "Lang")) tables.push_back(ReadAll(f.path()));
    const std::string cube = "o cube\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\n"
                             "usemtl a\nf 1/1/1 2/2/1 3/3/1\nusemtl b\nf 1//1 3//1 4//1\nf 1 2 3 4\n";

    const std::string scenePath = (work / "scene.json").string(), scriptPath = (work / "script.json").string();
    std::vector<Loader> loaders = {
        {"scene", scenes,
         [&](const std::string& text) {
             WriteAll(scenePath, text);
             Engine::Get().LoadSceneNow(scenePath);
         }},
        {"script", scripts,
         [&](const std::string& text) {
             WriteAll(scriptPath, text);
             ScriptRunner().Load(scriptPath);
         }},
        {"language table", tables,
         [&](const std::string& text) {
             // A mutated index goes with the shipped table, a mutated table with the shipped index.
             bool index = text.find("\"languages\"") != std::string::npos;
             WriteAll(work / "Lang" / "languages.json", index ? text : ReadAll(source / "assets/Lang/languages.json"));
             WriteAll(work / "Lang" / "English.json", index ? ReadAll(source / "assets/Lang/English.json") : text);
             Assets::SetRoot(work.string());
             LocalizationTable::Reset();
             LocalizationTable::SetLanguage("English");
             LocalizationTable::Get(nullptr, "play");
             Assets::SetRoot((source / "assets").string());
         }},
        {"obj", {cube}, [](const std::string& text) { ObjFile::Parse(text, "mutated.obj"); }},
    };

    int failures = 0;
    std::mt19937 random(seed);
    for (Loader& l : loaders) {
        if (!only.empty() && std::string(l.name).rfind(only, 0) != 0) continue;
        auto start = std::chrono::steady_clock::now();
        long n = 0;
        for (; n < inputs && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds; ++n) {
            std::string text = Mutate(l.seeds[static_cast<size_t>(random() % l.seeds.size())], random);
            std::string input = std::string(l.name) == "scene" ? scenePath : std::string(l.name) == "script" ? scriptPath
                                : std::string(l.name) == "obj"  ? "mutated.obj" : "";
            try {
                l.run(text);
            } catch (const std::exception& e) {
                // The language tables log what they refuse and go on: they never throw.
                if (input.empty()) std::fprintf(stderr, "%s: threw %.300s\n", l.name, e.what());
                if (input.empty() || !Refusal(l.name, e.what(), input)) {
                    WriteAll(work.parent_path() / ("tw-mutate-failure-" + std::string(l.name)), text);
                    ++failures;
                }
            }
            if (n % 200 == 199) Engine::Reset();
        }
        std::printf("%s: %ld inputs\n", l.name, n);
    }
    Engine::Reset();
    fs::remove_all(work);
    if (failures) std::fprintf(stderr, "%d inputs were not refused cleanly (kept in %s)\n", failures, work.parent_path().c_str());
    return failures ? 1 : 0;
}
