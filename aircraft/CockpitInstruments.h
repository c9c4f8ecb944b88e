#pragma once
#include <memory>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/physics/Rigidbody.h"

class Aircraft;
namespace tw {
class AudioClip;
class Wing;
}

// A gauge needle driven by one of its aircraft's readouts.
class NeedleInstrument : public tw::Behaviour {
public:
    enum class InstrumentSource {
        AirspeedKnots = 0,
        AltitudeThousandsFeet = 1,
        AltitudeHundredsFeet = 2,
        RateOfClimbFPM = 3,
        EngineRPM = 4,
        Heading = 5,
        Bank = 6
    };

    static void Reflect(tw::FieldList<NeedleInstrument>& f) {
        f.Field("Source", &NeedleInstrument::Source)
            .Field("MinValue", &NeedleInstrument::MinValue)
            .Field("MaxValue", &NeedleInstrument::MaxValue)
            .Field("MinAngleDegrees", &NeedleInstrument::MinAngleDegrees)
            .Field("MaxAngleDegrees", &NeedleInstrument::MaxAngleDegrees)
            .Field("RotationAxis", &NeedleInstrument::RotationAxis);
    }

    InstrumentSource Source = InstrumentSource::AirspeedKnots;
    float MinValue = 0;          // readout at the start of the scale
    float MaxValue = 1;          // readout at the end of the scale
    float MinAngleDegrees = 0;   // (deg) needle at MinValue
    float MaxAngleDegrees = 360; // (deg) needle at MaxValue
    tw::Vector3 RotationAxis{0, 0, 1}; // local needle axis, normalised on creation
    tw::Quaternion InitialRotation;
    tw::Ref<Aircraft> Parent;

    // The readout the needle shows, after the altimeter's and the bank's folding.
    float Reading() const;
    // Where on the scale a reading puts the needle, 0..1; 0 on a scale of no width.
    float ScalePosition(float value) const;

    void Awake() override;
    void Update() override;
};

template <>
struct tw::EnumNames<NeedleInstrument::InstrumentSource> {
    static constexpr std::array<const char*, 7> names{"AirspeedKnots", "AltitudeThousandsFeet", "AltitudeHundredsFeet",
                                                      "RateOfClimbFPM", "EngineRPM", "Heading", "Bank"};
};

// The artificial horizon ball: keeps the aircraft's heading, stays level with the world and
// shows pitch opposite to the airframe's.
class AttitudeIndicator : public tw::Behaviour {
public:
    void Update() override;
};

// Sounds while its wing's angle of attack is at or past the trigger and the aircraft moves.
class StallWarner : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<StallWarner>& f) {
        f.Field("StallWarnerClip", &StallWarner::StallWarnerClip)
            .Field("AngleOfAttackToTrigger", &StallWarner::AngleOfAttackToTrigger);
    }

    std::shared_ptr<tw::AudioClip> StallWarnerClip;
    float AngleOfAttackToTrigger = 12; // (deg) as the wing reports it
    tw::Ref<tw::Wing> AttachedWing;
    tw::Ref<tw::AudioSource> StallWarnerSource;
    tw::Ref<tw::Rigidbody> Parent;

    bool warning() const { return StallWarnerSource && StallWarnerSource->isPlaying(); }

    void Start() override;
    void Update() override;
};
