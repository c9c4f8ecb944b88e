#pragma once
#include <memory>

#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace tw {
class AudioClip;
}

// Tyre roll, louder with the wheel's RPM while it touches the ground.
class WheelAudio : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<WheelAudio>& f) {
        f.Field("WheelRollClip", &WheelAudio::WheelRollClip)
            .Field("RPMForMaxVolume", &WheelAudio::RPMForMaxVolume)
            .Field("MaxVolume", &WheelAudio::MaxVolume);
    }
    std::shared_ptr<tw::AudioClip> WheelRollClip;
    float RPMForMaxVolume = 1000; // (rev/min) where the volume reaches MaxVolume
    float MaxVolume = 0.25f;
    tw::Ref<tw::AudioSource> WheelRoll;

    void Start() override;
    void Update() override;

private:
    tw::Ref<tw::WheelCollider> wheel_;
};

// Airflow noise, louder and higher with speed.
class WindAudio : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<WindAudio>& f) {
        f.Field("WindClip", &WindAudio::WindClip)
            .Field("VelocityForMaxVolume", &WindAudio::VelocityForMaxVolume)
            .Field("MaxVolume", &WindAudio::MaxVolume)
            .Field("MinPitch", &WindAudio::MinPitch)
            .Field("MaxPitch", &WindAudio::MaxPitch);
    }
    std::shared_ptr<tw::AudioClip> WindClip;
    float VelocityForMaxVolume = 100; // (m/s) where volume and pitch reach their maxima
    float MaxVolume = 0.5f;
    float MinPitch = 0.5f;            // at rest
    float MaxPitch = 1.5f;
    tw::Ref<tw::AudioSource> Wind;
    tw::Ref<tw::Rigidbody> AicraftRigdbody;

    void Start() override;
    void Update() override;
};
