/*
 * When the breakable piece goes, OnBreak takes one of two paths: a non-legacy wing passes its own
 * transform to the pilot found in Start, while a legacy one destroys or rescales its target.
 */
#include "vehicles/EffectWing.h"

#include "aircraft/FlylayControl.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

using namespace tw;

void EffectWing::Reflect(FieldList<EffectWing>& f) {
    f.Field("destroy", &EffectWing::destroy)
        .Field("target", &EffectWing::target)
        .Field("scalex", &EffectWing::scalex)
        .Field("legacy", &EffectWing::legacy);
}

TW_COMPONENT(EffectWing, Behaviour)

void EffectWing::Start() {
    if (!legacy) control = gameObject()->GetComponentInParent<FlylayControl>();
}

void EffectWing::OnBreak() {
    if (!legacy) {
        if (control) control->effectwing(transform());
        return;
    }
    if (!target) return;
    if (destroy) {
        Destroy(target.get());
        return;
    }
    Vector3 s = target->transform().localScale();
    // Only x changes; at the default scalex of 0 the part is squashed flat.
    s.x = scalex;
    target->transform().setLocalScale(s);
}
