/*
 * Turns messages into bytes and back. EncodeFrame uses a WireWriter to put version, kind and
 * length ahead of the object id and body; DecodeFrame walks the same order with a WireReader and
 * hands back a view of the body. The reader keeps its first error and position, so a caller can
 * chain reads and look at the error once at the end.
 */
#include "platform/net/Wire.h"

#include <cmath>
#include <cstring>

namespace tw::net {

const char* RefusalName(Refusal r) {
    switch (r) {
    case Refusal::None: return "none";
    case Refusal::Truncated: return "truncated";
    case Refusal::Overlong: return "overlong";
    case Refusal::BadVersion: return "bad version";
    case Refusal::BadPacked: return "bad packed integer";
    case Refusal::UnknownKind: return "unknown kind";
    case Refusal::UnknownObject: return "unknown object";
    case Refusal::UnknownField: return "unknown field";
    case Refusal::TrailingBytes: return "trailing bytes";
    case Refusal::NonFinite: return "non-finite value";
    case Refusal::OutOfRange: return "value out of range";
    case Refusal::NotOwner: return "not the owner";
    case Refusal::Duplicate: return "duplicate object";
    case Refusal::Count: break;
    }
    return "?";
}

// 300 goes out as AC 02: its low seven bits 0x2C with the high bit set, then 300 >> 7 = 2. Zero
// still takes one byte. The form is the shortest one, which the reader insists on.
void WireWriter::Packed(uint32_t v) {
    while (v >= 0x80) {
        out_.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out_.push_back(static_cast<uint8_t>(v));
}

void WireWriter::Float(float v) {
    uint32_t bits;
    // Copies the bit pattern, not the value; the shifts then fix the byte order whatever the
    // machine's own is.
    std::memcpy(&bits, &v, 4);
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

bool WireReader::Fail(Refusal why) {
    if (error_ == Refusal::None) error_ = why;
    return false;
}

bool WireReader::U8(uint8_t& v) {
    if (!ok()) return false;
    if (pos_ >= size_) return Fail(Refusal::Truncated);
    v = data_[pos_++];
    return true;
}

bool WireReader::Packed(uint32_t& v) {
    if (!ok()) return false;
    // Collected in a local, so v keeps its old value when the number is refused.
    uint32_t value = 0;
    for (size_t i = 0; i < kMaxPackedBytes; ++i) {
        if (pos_ >= size_) return Fail(Refusal::Truncated);
        uint8_t b = data_[pos_++];
        // The fifth byte holds bits 28..31 only, and ends the number.
        if (i == kMaxPackedBytes - 1 && b > 0x0F) return Fail(Refusal::BadPacked);
        value |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) {
            // A zero last byte after others means a longer form than needed: one value, one spelling.
            if (i > 0 && b == 0) return Fail(Refusal::BadPacked);
            v = value;
            return true;
        }
    }
    return Fail(Refusal::BadPacked);
}

bool WireReader::Float(float& v) {
    if (!ok()) return false;
    // pos_ never passes size_, so this subtraction cannot wrap.
    if (size_ - pos_ < 4) return Fail(Refusal::Truncated);
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 4;
    float f;
    std::memcpy(&f, &bits, 4);
    if (!std::isfinite(f)) return Fail(Refusal::NonFinite);
    v = f;
    return true;
}

bool WireReader::DirtyBits(uint32_t& bits, uint32_t known) {
    if (!Packed(bits)) return false;
    // With known = 0b011, an incoming 0b101 leaves 0b100 and is refused. bits has been overwritten
    // by then, so use it only when this returns true.
    if (bits & ~known) return Fail(Refusal::UnknownField);
    return true;
}

bool WireReader::End() {
    if (!ok()) return false;
    if (pos_ != size_) return Fail(Refusal::TrailingBytes);
    return true;
}

void EncodeFrame(std::vector<uint8_t>& out, Kind kind, uint32_t netId, const uint8_t* body, size_t bodySize) {
    // The id is packed first because the length field counts it: id 300 takes two bytes, so a
    // 10-byte body gives length 12.
    std::vector<uint8_t> id;
    WireWriter(id).Packed(netId);
    WireWriter w(out);
    w.U8(kProtocolVersion);
    w.U8(static_cast<uint8_t>(kind));
    w.Packed(static_cast<uint32_t>(id.size() + bodySize));
    out.insert(out.end(), id.begin(), id.end());
    out.insert(out.end(), body, body + bodySize);
}

Refusal DecodeFrame(const uint8_t* data, size_t size, Frame& out) {
    if (size > kMaxMessage) return Refusal::Overlong;
    WireReader r(data, size);
    uint8_t version = 0, kind = 0;
    uint32_t length = 0;
    if (!r.U8(version)) return r.error();
    if (version != kProtocolVersion) return Refusal::BadVersion;
    if (!r.U8(kind) || !r.Packed(length)) return r.error();
    // Relies on the kinds being numbered without gaps from Spawn to State; a kind added after
    // State must move the upper bound.
    if (kind < static_cast<uint8_t>(Kind::Spawn) || kind > static_cast<uint8_t>(Kind::State)) {
        return Refusal::UnknownKind;
    }
    // The length must match what is left exactly, so a buffer holds one frame and nothing more.
    if (length > r.remaining()) return Refusal::Truncated;
    if (length < r.remaining()) return Refusal::TrailingBytes;
    uint32_t netId = 0;
    if (!r.Packed(netId)) return r.error();
    // What remains after the id is the body. out is filled only now that every check has passed,
    // and its body points into data, which must outlive it.
    size_t bodyStart = size - r.remaining();
    out.kind = static_cast<Kind>(kind);
    out.netId = netId;
    out.body = data + bodyStart;
    out.bodySize = size - bodyStart;
    return Refusal::None;
}

} // namespace tw::net
