#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace tw {

class GameObject;

enum class Space { World, Self };

// Position, rotation and scale of one object, relative to its parent.
class Transform : public Object {
public:
    explicit Transform(GameObject* owner) : gameObject_(owner) {}

    GameObject* gameObject() const { return gameObject_; }

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    void setLocalPosition(const Vector3& p);
    void setLocalRotation(const Quaternion& q);
    void setLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); } // (deg) in [0, 360)
    void setLocalEulerAngles(const Vector3& e) { setLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void setPosition(const Vector3& p);
    void setRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); } // (deg) in [0, 360)
    void setEulerAngles(const Vector3& e) { setRotation(Quaternion::Euler(e)); }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void setForward(const Vector3& f) { setRotation(Quaternion::LookRotation(f)); }

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;
    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    void Translate(const Vector3& delta, Space space = Space::Self);
    void Rotate(const Vector3& eulers, Space space = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space space = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    void LookAt(const Vector3& target, const Vector3& worldUp = Vector3::up());
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }

    Transform* parent() const { return parent_; }
    // Keeps the world pose by default, as a game designer expects when regrouping.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();
    bool IsChildOf(const Transform* other) const;
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();
    // Finds a descendant by a path of child names ("Wheels/FL"), inactive ones too.
    Transform* Find(const std::string& path) const;

    // Set by every pose write; readers clear it.
    bool hasChanged = false;

    // Called after any pose write (physics moves its body at once).
    using WriteObserver = void (*)(Transform&);
    static void SetWriteObserver(WriteObserver observer);

private:
    friend class GameObject;
    friend class Engine;
    friend class SceneBuilder;
    void Written();
    void SetParentRaw(Transform* parent);
    // Drops every cached world pose: some transform's own pose or parent changed.
    static void PosesChanged() { ++poseGeneration_; }

    // World pose read again and again between writes (wheels, controllers, AI): kept until any
    // transform changes, computed exactly as without the cache.
    static inline uint64_t poseGeneration_ = 1;
    mutable uint64_t positionGeneration_ = 0;
    mutable uint64_t rotationGeneration_ = 0;
    mutable Vector3 worldPosition_;     // (m) valid at positionGeneration_
    mutable Quaternion worldRotation_;  // valid at rotationGeneration_

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_;                           // (m) relative to the parent
    Quaternion localRotation_ = Quaternion::identity();
    Vector3 localScale_ = Vector3::one();
};

} // namespace tw
