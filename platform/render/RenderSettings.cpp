/*
 * Stores one process-wide set of look values and restores it on request.
 */
#include "platform/render/RenderSettings.h"

namespace tw {

bool RenderSettings::fog = false;
Color RenderSettings::fogColor{0.5f, 0.5f, 0.5f, 1};
float RenderSettings::fogDensity = 0.01f;
Color RenderSettings::ambientLight{0.2f, 0.2f, 0.2f, 1};

// The values repeat the initialisers above, so change both together.
void RenderSettings::Reset() {
    fog = false;
    fogColor = {0.5f, 0.5f, 0.5f, 1};
    fogDensity = 0.01f;
    ambientLight = {0.2f, 0.2f, 0.2f, 1};
}

} // namespace tw
