#pragma once
// Byte strings of the network layer's wire format, spelled out for the tests.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/net/Wire.h"

namespace wirebytes {
using Bytes = std::vector<uint8_t>;

inline Bytes Packed(uint32_t v) {
    Bytes out;
    tw::net::WireWriter(out).Packed(v);
    return out;
}

inline Bytes F(float f) {
    Bytes out;
    tw::net::WireWriter(out).Float(f);
    return out;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Message(tw::net::Kind kind, uint32_t netId, const Bytes& body) {
    Bytes out;
    tw::net::EncodeFrame(out, kind, netId, body.data(), body.size());
    return out;
}
} // namespace wirebytes
