#pragma once
// The commits a piece of code makes to the settings file, read from the store's debug lines.
#include <sstream>
#include <string>
#include <vector>

#include "platform/log/Log.h"

template <class F>
std::vector<std::string> SavesDuring(F&& action) {
    tw::Log::StartCapture();
    action();
    std::istringstream in(tw::Log::StopCapture());
    std::vector<std::string> saves;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("settings: saved ", 0) == 0) saves.push_back(line);
    }
    return saves;
}

// True when every commit that takes money also sets the ownership key.
inline bool DebitsCarry(const std::vector<std::string>& saves, const std::string& ownershipKey) {
    bool debited = false;
    for (const std::string& s : saves) {
        if (s.find(" money=") == std::string::npos && s.find("saved money=") == std::string::npos) continue;
        debited = true;
        if (s.find(ownershipKey + "=1") == std::string::npos) return false;
    }
    return debited;
}
