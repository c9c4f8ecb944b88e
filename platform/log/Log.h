#pragma once
#include <string>
#include <string_view>

namespace tw {

// Plain text diagnostic lines, to stderr and optionally to a file. Control characters
// (but tab) in a line are written as \xNN, so each line is one line and prints as text.
class Log {
public:
    enum class Level { Debug, Info, Warning, Error };

    // Per-frame diagnostics: kept in the --log file and captures, never on stderr.
    static void Debug(std::string_view line) { Write(Level::Debug, line); }
    static void Info(std::string_view line) { Write(Level::Info, line); }
    static void Warning(std::string_view line) { Write(Level::Warning, line); }
    static void Error(std::string_view line) { Write(Level::Error, line); }
    static void Write(Level level, std::string_view line);
    // Whether a line of this level goes anywhere: debug lines only reach a log file or a capture.
    static bool Wants(Level level);

    // Also append every line to this file; empty closes it. Returns false if it cannot open.
    static bool SetFile(const std::string& path);
    // Stderr output can be silenced (tests); the file and the capture still get lines.
    static void SetQuiet(bool quiet);
    // Keeps the last lines in memory so tests can read what was logged.
    static void StartCapture();
    static std::string StopCapture();
};

} // namespace tw
