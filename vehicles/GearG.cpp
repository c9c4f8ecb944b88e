/*
 * Turns a dial about z in steps of roughly a second, each shaped by the curve and added to the
 * angle where the previous step stopped, with an optional tick as each new one begins.
 */
#include "vehicles/GearG.h"

#include "core/AssetManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"

using namespace tw;

void GearG::Reflect(FieldList<GearG>& f) {
    f.Field("curve", &GearG::curve)
        .Field("discount", &GearG::discount)
        .Field("speed", &GearG::speed)
        .Field("clip", &GearG::clip)
        .Field("rot", &GearG::rot);
}

TW_COMPONENT(GearG, Behaviour)

void GearG::Start() {
    if (discount <= 0) {
        Log::Error("GearG on \"" + gameObject()->path() + "\": field \"discount\" must be at least 1, got " +
                   std::to_string(discount) + "; the dial keeps \"rot\"");
        return;
    }
    // A discount of 16 gives 22.5 degrees a step.
    rot = 360.0f / static_cast<float>(discount);
}

void GearG::Update() {
    val += Time::deltaTime();
    if (val > 1) {
        val = 0;
        // The angle shown last frame becomes the base of the new step.
        cval = euler.z;
        if (clip) {
            Camera* cam = Camera::main();
            AssetManager::PlayClip(clip, cam ? cam->transform()->position() : transform()->position(), 1);
        }
    }
    euler.z = cval + curve.Evaluate(speed * val) * rot;
    transform()->setEulerAngles(euler);
}
