/*
 * Steers a rival car through three states: charging a victim, fleeing to a fixed point and
 * reversing when stuck. Cars register themselves in a shared list, from which ResetTarget picks a
 * victim at Start, at each timed review and when a flight ends. Update first keeps the slow-time
 * account, which can override any state with reversing, and then sends one input to the controller
 * for the current state.
 */
#include "world/TestClashai.h"

#include <algorithm>
#include <sstream>

#include "platform/drive/VehicleController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"

using tw::Vector3;

TW_COMPONENT(clashcar, tw::Behaviour)
TW_COMPONENT(TestClashai, tw::Behaviour)

void clashcar::Reflect(tw::FieldList<clashcar>& f) { f.Field("cont", &clashcar::cont); }

const std::vector<tw::Ref<clashcar>>& clashcar::Live() {
    std::erase_if(cars, [](const tw::Ref<clashcar>& c) { return !c; });
    return cars;
}

// Registering in Awake puts the car in the list before a rival's Start makes its first pick.
void clashcar::Awake() {
    cont = GetComponent<tw::VehicleController>();
    cars.emplace_back(this);
    cachedTransform = transform();
}

void TestClashai::Reflect(tw::FieldList<TestClashai>& f) {
    f.Field("controller", &TestClashai::controller)
        .Field("target", &TestClashai::target)
        .Field("durum", &TestClashai::durum)
        .Field("yavassure", &TestClashai::yavassure)
        .Field("gerisure", &TestClashai::gerisure)
        .Field("fleetime", &TestClashai::fleetime)
        .Field("fleepos", &TestClashai::fleepos);
}

void TestClashai::Start() {
    controller = GetComponent<tw::VehicleController>();
    body_ = GetComponent<tw::Rigidbody>();
    ResetTarget(false);
    StartRoutine(changetarget());
}

tw::Routine TestClashai::changetarget() {
    for (;;) {
        co_await tw::Wait{ReviewTime};
        ResetTarget(false);
    }
}

void TestClashai::ResetTarget(bool force) {
    const auto& cars = clashcar::Live();
    tw::Transform& t = *transform();
    const Vector3 pos = t.position(), fwd = t.forward();
    auto angleTo = [&](const clashcar& c) {
        return Vector3::Angle(c.transform()->position() - pos + Vector3::up(), fwd); // (deg)
    };
    // An unforced review keeps a victim that is still listed and within KeepAngle, so the car does
    // not switch at every review.
    if (!force && target && std::find(cars.begin(), cars.end(), target) != cars.end() &&
        angleTo(*target) < KeepAngle) {
        return;
    }
    float best = 360;
    for (const tw::Ref<clashcar>& c : cars) {
        if (c->gameObject() == gameObject()) continue;
        // Lowest score wins, each metre weighing as much as 0.2 degrees: 10 degrees off at 100 m
        // scores 30 and beats 40 degrees off at 20 m, which scores 44. With best starting at 360,
        // a car scoring that or more is not picked, and the old target stays.
        float score = angleTo(*c) + 0.2f * Vector3::Distance(c->transform()->position(), pos);
        // A line per rival per review: for a log file, not the console.
        if (tw::Log::Wants(tw::Log::Level::Debug)) {
            std::ostringstream line;
            line.imbue(std::locale::classic());
            line << gameObject()->name << " " << c->gameObject()->name << " " << score;
            tw::Log::Debug(line.str());
        }
        if (score < best) {
            best = score;
            target = c;
        }
    }
}

float TestClashai::SteerTo(const Vector3& world) const {
    Vector3 local = transform()->InverseTransformPoint(world);
    float len = local.magnitude();
    // Zero length means the car is on the point; going straight avoids dividing by zero.
    return len > 0 ? local.x / len : 0;
}

void TestClashai::Update() {
    if (!controller) return;
    const float dt = tw::Time::deltaTime();
    float fwdSpeed = body_ ? Vector3::Dot(body_->velocity(), transform()->forward()) : controller->speed();
    // Slow time builds at 2 per second and drains at 1, so StuckTime is reached after 1.5 s of
    // slowness. Driving backwards gives a negative speed, which also counts as slow, so the
    // account stays full while reversing.
    if (fwdSpeed < SlowSpeed) {
        yavassure += 2 * dt;
    } else if (yavassure > 0) {
        yavassure -= dt;
    }
    if (yavassure > StuckTime) {
        durum = arabadurum::gerivites;
        Reverse(dt);
        return;
    }
    switch (durum) {
    case arabadurum::flee:
        fleetime += dt;
        if (fleetime > FleeTime) {
            durum = arabadurum::daliyo;
            fleetime = 0;
            // Forced, because the faster victim just fled from could otherwise be kept without
            // comparing the others.
            ResetTarget(true);
        }
        controller->SetInput(SteerTo(fleepos), 1, 0, 0);
        break;
    case arabadurum::daliyo:
        if (!target) break;
        controller->SetInput(SteerTo(target->transform()->position()), 1, 0, 0);
        if (target->cont && target->cont->speed() > controller->speed() + FasterBy) durum = arabadurum::flee;
        break;
    case arabadurum::gerivites:
        Reverse(dt);
        break;
    }
}

void TestClashai::Reverse(float dt) {
    gerisure += dt;
    if (gerisure > ReverseTime) {
        // Both timers must be cleared: a leftover yavassure above StuckTime would send the next
        // Update straight back into reversing.
        yavassure = 0;
        gerisure = 0;
        durum = arabadurum::daliyo;
        return;
    }
    if (!target) return;
    // The steering sign is flipped because a car rolling backwards swings its nose the other way;
    // this keeps it turning towards the victim.
    controller->SetInput(-SteerTo(target->transform()->position()), -1, 0, 0);
}
