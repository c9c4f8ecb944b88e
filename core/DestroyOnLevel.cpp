/*
 * Compares the build index of each scene reported as loaded with the configured one and, on a
 * match, destroys the whole object rather than just this component.
 */
#include "core/DestroyOnLevel.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"

using namespace tw;

void DestroyOnLevel::Reflect(FieldList<DestroyOnLevel>& f) { f.Field("level", &DestroyOnLevel::level); }

void DestroyOnLevel::OnSceneLoaded(const Scene& scene) {
    if (scene.buildIndex() == level) tw::Destroy(gameObject());
}

TW_COMPONENT(DestroyOnLevel, Behaviour)
