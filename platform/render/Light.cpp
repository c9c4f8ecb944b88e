/*
 * Registers the light component and lists the lights found in the scene, leaving out those not
 * enabled.
 */
#include "platform/render/Light.h"

#include "platform/engine/Engine.h"

namespace tw {

TW_COMPONENT(Light, Behaviour)

std::vector<Light*> Light::allLights() {
    std::vector<Light*> lights;
    for (Light* l : Engine::Get().FindObjectsOfType<Light>()) {
        if (l->enabled()) lights.push_back(l);
    }
    return lights;
}

} // namespace tw
