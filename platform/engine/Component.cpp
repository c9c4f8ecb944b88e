/*
 * Passes routines and enable changes on to the one Engine, which keeps the lists and runs the
 * hooks.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Engine.h"

namespace tw {

Transform* Component::transform() const { return &gameObject_->transform(); }

const std::string& Component::typeName() const { return type_->name; }

bool Component::isActiveAndEnabled() const { return alive() && enabledCalled_; }

RoutineId Component::StartRoutine(Routine routine) { return Engine::Get().StartRoutine(this, std::move(routine)); }

void Component::StopRoutine(RoutineId id) { Engine::Get().StopRoutines(this, id); }

void Component::StopAllRoutines() { Engine::Get().StopRoutines(this, std::nullopt); }

void Component::Invoke(std::function<void()> fn, float delay) { InvokeRepeating(std::move(fn), delay, 0); }

// The flag is stored even when no hook can run yet; activation reads it later through isEnabled.
// Only for an awake component in an active object does OnEnable or OnDisable run at once.
void Behaviour::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    GameObject* go = gameObject();
    if (!go || !alive() || !awoken() || !go->activeInHierarchy()) return;
    if (enabled) {
        Engine::Get().EnableComponent(this);
    } else {
        Engine::Get().DisableComponent(this);
    }
}

} // namespace tw
