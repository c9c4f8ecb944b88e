#pragma once
#include <string>
#include <vector>

namespace tw {

// The render quality level the renderer reads: an index into a fixed list of named levels.
class QualitySettings {
public:
    // "Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic", lowest first.
    static const std::vector<std::string>& names();
    static int levelCount() { return static_cast<int>(names().size()); }
    static int GetQualityLevel() { return level_; }
    // Clamped to the levels that exist.
    static void SetQualityLevel(int index);

private:
    static int level_;
};

} // namespace tw
