/*
 * Stores a curve as keys ordered by time and evaluates it by finding the two keys around a time
 * and blending them with a cubic. Every edit goes through a sort or a sorted insertion, because
 * Evaluate's binary search depends on that order. The factory functions differ just in the
 * tangents they give their two keys.
 */
#include "platform/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace tw {

namespace {

bool EarlierThan(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

void CheckIndex(const char* what, int index, size_t count) {
    if (index < 0 || static_cast<size_t>(index) >= count) {
        throw std::out_of_range(std::string("AnimationCurve::") + what + ": key index " + std::to_string(index) +
                                " out of range (" + std::to_string(count) + " keys)");
    }
}

} // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { setKeys(std::move(keys)); }

void AnimationCurve::setKeys(std::vector<Keyframe> keys) {
    keys_ = std::move(keys);
    std::stable_sort(keys_.begin(), keys_.end(), EarlierThan);
}

// With both tangents equal to the chord's slope the cubic collapses to a line: (0, 0) to (2, 4)
// gets slope 2.
AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({Keyframe(t0, v0, slope, slope), Keyframe(t1, v1, slope, slope)});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({Keyframe(t0, v0), Keyframe(t1, v1)});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    return AnimationCurve({Keyframe(t0, v), Keyframe(t1, v)});
}

const Keyframe& AnimationCurve::operator[](int index) const {
    CheckIndex("operator[]", index, keys_.size());
    return keys_[static_cast<size_t>(index)];
}

int AnimationCurve::AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }

int AnimationCurve::AddKey(const Keyframe& key) {
    // Equal times are refused here, though setKeys accepts them.
    const bool taken = std::any_of(keys_.begin(), keys_.end(), [&](const Keyframe& k) { return k.time == key.time; });
    if (taken) {
        return -1;
    }
    return InsertSorted(key);
}

void AnimationCurve::RemoveKey(int index) {
    CheckIndex("RemoveKey", index, keys_.size());
    keys_.erase(keys_.begin() + index);
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    CheckIndex("MoveKey", index, keys_.size());
    // Checked before the erase, so a refused move changes nothing. The key's own index is skipped
    // so it can be replaced at its present time.
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (static_cast<int>(i) != index && keys_[i].time == key.time) {
            return -1;
        }
    }
    // The returned index counts without the old key: with keys at 0, 1 and 2, moving index 0 to
    // time 1.5 returns 1.
    keys_.erase(keys_.begin() + index);
    return InsertSorted(key);
}

int AnimationCurve::InsertSorted(const Keyframe& key) {
    const auto index = std::upper_bound(keys_.begin(), keys_.end(), key, EarlierThan) - keys_.begin();
    keys_.insert(keys_.begin() + index, key);
    return static_cast<int>(index);
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) {
        return 0.0f;
    }
    // Written so a NaN time lands on the first key rather than indexing off the end.
    if (!(t > keys_.front().time)) {
        return keys_.front().value;
    }
    if (t >= keys_.back().time) {
        return keys_.back().value;
    }
    // The two guards above put t strictly between the end keys, so a right key and a left
    // neighbour both exist. Where two keys share a time, the later one becomes k0, which gives a
    // jump in value.
    const auto right = std::upper_bound(keys_.begin(), keys_.end(), Keyframe(t, 0), EarlierThan);
    const Keyframe& k1 = *right;
    const Keyframe& k0 = *(right - 1);
    const float dt = k1.time - k0.time;
    // A stepped segment holds the left value until the next key. Returning here also keeps
    // infinity times zero, a NaN, out of the sum.
    if (!(dt > 0.0f) || std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) {
        return k0.value;
    }
    const float s = (t - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Tangents are per time unit while s runs from 0 to 1, hence the factor dt. For Linear(0, 0,
    // 2, 4) at t = 1, s is 0.5 and the terms are 0 + 0.5 + 2 - 0.5 = 2.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

} // namespace tw
