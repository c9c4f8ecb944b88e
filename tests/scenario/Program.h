#pragma once
// Runs the tiltwing program as a player's scripted session: headless or not as the
// arguments say, null audio, stdout and stderr captured.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

// A fresh folder per test, named after it and removed afterwards.
class ScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tw-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& text) {
        std::filesystem::path p = dir_ / name;
        std::ofstream(p) << text;
        return p.string();
    }
    // With the test's own settings folder.
    ProgramRun Tiltwing(const std::string& args) {
        return RunTiltwing("--data-dir '" + (dir_ / "data").string() + "' " + args, dir_);
    }
    std::filesystem::path dir_;
};
