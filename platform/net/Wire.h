#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The bytes of the network layer: packed integers, floats, and the frame every message
// travels in. Nothing here knows the engine, so the decoder can be fuzzed on its own.
namespace tw::net {

// Why a message was refused; the session counts each kind.
enum class Refusal : uint8_t {
    None = 0,
    Truncated,     // fewer bytes than the message says it has
    Overlong,      // longer than any message may be
    BadVersion,    // a protocol version we do not speak
    BadPacked,     // a packed integer past five bytes, with bits past 32, or not in its shortest form
    UnknownKind,   // a message kind we do not know
    UnknownObject, // no networked object has that id
    UnknownField,  // dirty bits or a field tag that name nothing
    TrailingBytes, // bytes left over after the last field
    NonFinite,     // a NaN or an infinity where a number belongs
    OutOfRange,    // a finite number outside what the field can hold
    NotOwner,      // the sender may not write that object (or send that kind)
    Duplicate,     // a spawn for an id that already exists
    Count
};
const char* RefusalName(Refusal r);

constexpr uint8_t kProtocolVersion = 1;
constexpr size_t kMaxMessage = 1024;  // (bytes) a whole frame, header included
constexpr size_t kMaxPackedBytes = 5; // a 32-bit packed integer

enum class Kind : uint8_t {
    Spawn = 1,   // host to client: a new object, its owner flag and its initial state
    Despawn = 2, // host to client: the object is gone
    Update = 3,  // the owner's changed synchronised variables (reliable)
    State = 4,   // the owner's continuous state, such as a pose (unreliable, latest wins)
};

// Appends to a byte buffer.
class WireWriter {
public:
    explicit WireWriter(std::vector<uint8_t>& out) : out_(out) {}
    void U8(uint8_t v) { out_.push_back(v); }
    // Seven bits a byte, low bits first, the high bit says another byte follows.
    void Packed(uint32_t v);
    void Float(float v); // IEEE single, little-endian
    size_t size() const { return out_.size(); }

private:
    std::vector<uint8_t>& out_;
};

// Reads from a byte span; the first refusal sticks and every later read fails.
class WireReader {
public:
    WireReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool U8(uint8_t& v);
    bool Packed(uint32_t& v);
    bool Float(float& v); // refuses a NaN or an infinity
    // Dirty bits that may only name the variables in `known`.
    bool DirtyBits(uint32_t& bits, uint32_t known);
    // True when every byte was read; refuses trailing bytes otherwise. Call before applying.
    bool End();
    bool Fail(Refusal why);

    bool ok() const { return error_ == Refusal::None; }
    Refusal error() const { return error_; }
    size_t remaining() const { return size_ - pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    Refusal error_ = Refusal::None;
};

// One message: version, kind, length of what follows, object id, body.
struct Frame {
    Kind kind = Kind::Update;
    uint32_t netId = 0;
    const uint8_t* body = nullptr;
    size_t bodySize = 0;
};

// Writes a whole frame around `body`.
void EncodeFrame(std::vector<uint8_t>& out, Kind kind, uint32_t netId, const uint8_t* body, size_t bodySize);
// Checks the frame and points `out` into `data`; the body itself is the receiver's to read.
Refusal DecodeFrame(const uint8_t* data, size_t size, Frame& out);

} // namespace tw::net
