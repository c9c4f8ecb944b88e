/*
 * Turns a diagnostic line into printable text once and hands the same text to up to three sinks:
 * stderr, an appended file and a memory capture. Write first asks Wants, so unwanted debug lines
 * cost no formatting. The sink settings live in one shared state that the setters change.
 */
#include "platform/log/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

namespace tw {
namespace {
struct LogState {
    std::unique_ptr<std::ofstream> file;
    bool quiet = false;
    bool capturing = false;
    std::string captured;
};
LogState& State() {
    static LogState state;
    return state;
}
const char* Prefix(Log::Level level) {
    switch (level) {
    case Log::Level::Warning: return "warning: ";
    case Log::Level::Error: return "error: ";
    default: return "";
    }
}
} // namespace

bool Log::Wants(Level level) {
    const LogState& s = State();
    return level != Level::Debug || s.file || s.capturing;
}

void Log::Write(Level level, std::string_view line) {
    if (!Wants(level)) return;
    LogState& s = State();
    std::string text = Prefix(level);
    // Names from files reach these lines: an escape sequence must not steer the terminal.
    for (unsigned char c : line) {
        // Reading bytes as unsigned keeps those from 0x80 up out of this test, so UTF-8 names pass
        // unchanged. An ESC byte becomes the four characters \x1b.
        if ((c < 0x20 && c != '\t') || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            text += hex;
        } else {
            text += static_cast<char>(c);
        }
    }
    // Added after the escaping, so it is the one raw newline in the text.
    text += '\n';
    if (!s.quiet && level != Level::Debug) {
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
    if (s.file) {
        *s.file << text;
        // Flushed per line so the last lines before a crash are already out of the stream's
        // buffer.
        s.file->flush();
    }
    if (s.capturing) {
        s.captured += text;
    }
}

bool Log::SetFile(const std::string& path) {
    LogState& s = State();
    // The old file closes before the new one is tried, so a failed open leaves no log file at all.
    s.file.reset();
    if (path.empty()) {
        return true;
    }
    auto f = std::make_unique<std::ofstream>(path, std::ios::app);
    if (!*f) {
        return false;
    }
    s.file = std::move(f);
    return true;
}

void Log::SetQuiet(bool quiet) { State().quiet = quiet; }

void Log::StartCapture() {
    State().capturing = true;
    // Each capture starts empty; the move in StopCapture leaves the string in an unspecified
    // state.
    State().captured.clear();
}

std::string Log::StopCapture() {
    LogState& s = State();
    s.capturing = false;
    return std::move(s.captured);
}

} // namespace tw
