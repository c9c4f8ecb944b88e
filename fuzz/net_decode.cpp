// libFuzzer target: any bytes through the frame decoder and, by kind, the networked car's
// decoders. Reading must refuse or accept, never crash, and accepted values stay in bounds.
#include <cmath>
#include <cstdlib>

#include "platform/net/Wire.h"
#include "vehicles/VehicleWire.h"

using namespace tw::net;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Frame f;
    if (DecodeFrame(data, size, f) != Refusal::None) return 0;
    WireReader r(f.body, f.bodySize);
    if (f.kind == Kind::Update || f.kind == Kind::Spawn) {
        vehiclewire::Inputs in;
        if (f.kind == Kind::Spawn) {
            uint8_t flags = 0;
            r.U8(flags);
        }
        if (vehiclewire::ReadInputs(r, f.kind == Kind::Spawn, in)) {
            if (!(std::abs(in.steer) <= 1 && std::abs(in.throttle) <= 1)) std::abort();
            if (in.bits & ~(vehiclewire::SteerBit | vehiclewire::ThrottleBit)) std::abort();
        }
    } else if (f.kind == Kind::State) {
        vehiclewire::Pose p;
        if (vehiclewire::ReadPose(r, p)) {
            float n = p.rotation.x * p.rotation.x + p.rotation.y * p.rotation.y + p.rotation.z * p.rotation.z +
                      p.rotation.w * p.rotation.w;
            if (!(std::abs(n - 1) < 1e-3f) || !(p.position.sqrMagnitude() <= 3 * vehiclewire::MaxCoordinate * vehiclewire::MaxCoordinate)) std::abort();
        }
    }
    return 0;
}
