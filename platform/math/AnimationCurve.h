#pragma once

#include <vector>

namespace tw {

struct Keyframe {
    float time = 0;       // (s) or whatever unit the curve's input is in
    float value = 0;
    float inTangent = 0;  // (value per time unit) slope arriving at the key; infinite means stepped
    float outTangent = 0; // (value per time unit) slope leaving the key; infinite means stepped

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_, float inTangent_ = 0, float outTangent_ = 0)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}
};

constexpr bool operator==(const Keyframe& a, const Keyframe& b) {
    return a.time == b.time && a.value == b.value && a.inTangent == b.inTangent && a.outTangent == b.outTangent;
}

// Keys kept sorted by time; cubic Hermite between neighbours, held flat outside the keys.
class AnimationCurve {
public:
    AnimationCurve() = default;
    // Sorted by time (keys with equal times keep their order).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Straight line; a zero-length span gives flat tangents.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // S-shaped, flat at both ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float v);

    const std::vector<Keyframe>& keys() const { return keys_; }
    void setKeys(std::vector<Keyframe> keys);
    int length() const { return static_cast<int>(keys_.size()); }
    // Throws std::out_of_range for a bad index.
    const Keyframe& operator[](int index) const;

    // Flat tangents. Returns the new key's index, or -1 (curve unchanged) when a key already sits at that time.
    int AddKey(float time, float value);
    int AddKey(const Keyframe& key);
    // Throws std::out_of_range for a bad index.
    void RemoveKey(int index);
    // Replaces the key at index and re-sorts; returns its new index, or -1 (curve unchanged) when another
    // key already sits at key.time. Throws std::out_of_range for a bad index.
    int MoveKey(int index, const Keyframe& key);

    // 0 with no keys; the nearest end key's value outside the key range.
    float Evaluate(float t) const;

private:
    int InsertSorted(const Keyframe& key);

    std::vector<Keyframe> keys_;
};

} // namespace tw
