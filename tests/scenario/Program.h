#pragma once
// Runs the tiltwing program as a player's scripted session: headless or not as the
// arguments say, null audio, stdout and stderr captured.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/TestFolder.h"

struct ProgramRun {
    int status = -1; // exit status; -1 when it did not exit normally
    std::string out, err;
    // The --dump - snapshot printed on stdout, or a discarded value when there is none.
    nlohmann::json Dump() const { return nlohmann::json::parse(out, nullptr, false); }
};

// `args` follow the binary as they are; `scratch` is a folder for the captured stderr.
inline ProgramRun RunTiltwing(const std::string& args, const std::filesystem::path& scratch) {
    std::filesystem::path errFile = scratch / "stderr.txt";
    std::string cmd = std::string("ALSOFT_DRIVERS=null '") + TW_BINARY + "' " + args + " 2>'" + errFile.string() + "'";
    ProgramRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream e(errFile);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    return r;
}

// Runs of the program with a folder of the test's own for its settings, scripts and scenes.
class ScenarioTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) const { return dir_.Write(name, text); }
    // With the test's own settings folder, <folder>/data.
    ProgramRun Tiltwing(const std::string& args) const {
        return RunTiltwing("--data-dir '" + (dir_ / "data").string() + "' " + args, dir_.path());
    }
    // Plays `script` for `frames` and returns the --dump; an empty object when the run printed none.
    nlohmann::json Play(const std::string& args, const std::vector<nlohmann::json>& script, int frames) const {
        std::string steps = Write("script.json", nlohmann::json(script).dump());
        ProgramRun run = Tiltwing(args + " --script '" + steps + "' --frames " + std::to_string(frames) + " --dump -");
        EXPECT_EQ(run.status, 0) << run.err;
        nlohmann::json dump = run.Dump();
        EXPECT_FALSE(dump.is_discarded()) << run.err;
        return dump.is_discarded() ? nlohmann::json::object() : dump;
    }
    // The object at `path` in a dump, or null.
    static const nlohmann::json* Object(const nlohmann::json& dump, const std::string& path) {
        auto objects = dump.find("objects");
        if (objects == dump.end()) return nullptr;
        for (const nlohmann::json& o : *objects) {
            if (o["path"] == path) return &o;
        }
        return nullptr;
    }

    TestFolder dir_{"scenario"};
};
