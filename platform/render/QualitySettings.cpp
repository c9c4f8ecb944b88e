/*
 * Keeps one process-wide level, always a valid index into the name list.
 */
#include "platform/render/QualitySettings.h"

#include <algorithm>

namespace tw {

int QualitySettings::level_ = 2;

const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> levels{"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    return levels;
}

// With six names, 9 becomes 5 and -3 becomes 0.
void QualitySettings::SetQualityLevel(int index) { level_ = std::clamp(index, 0, levelCount() - 1); }

} // namespace tw
