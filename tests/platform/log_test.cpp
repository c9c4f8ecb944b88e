// Log lines as they reach a terminal or a log file.
#include <gtest/gtest.h>

#include "platform/log/Log.h"

using namespace tw;

TEST(LogTest, ControlCharactersFromNamesAreWrittenAsEscapes) {
    struct Case {
        std::string line;
        std::string written;
    };
    // The control bytes tried here become \x and two hex digits, while tab and UTF-8 letters pass
    // through. The nul row gives its length, 7, because a plain literal would end at the zero
    // byte.
    const std::vector<Case> cases = {
        {"object \"\x1b]0;owned\x07\x1b[2J\"", "object \"\\x1b]0;owned\\x07\\x1b[2J\""},
        {"two\nlines\r", "two\\x0alines\\x0d"},
        {std::string("nul\0cut", 7), "nul\\x00cut"},
        {"tab\tand Grüße stay", "tab\tand Grüße stay"},
        {"del\x7f", "del\\x7f"},
    };
    Log::SetQuiet(true);
    for (const Case& c : cases) {
        Log::StartCapture();
        Log::Warning(c.line);
        // The closing newline belongs to the logger and stays unescaped.
        EXPECT_EQ(Log::StopCapture(), "warning: " + c.written + "\n");
    }
    Log::SetQuiet(false);
}
