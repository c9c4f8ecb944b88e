/*
 * Keeps each pose relative to the parent and derives world values by walking up the parent chain.
 * World setters first convert their input into the parent's space, then store it as a local value.
 * Pose changes end in Written, which outdates the world poses cached by every transform and then
 * tells the observer. Reparenting also keeps the scene's root list in step with the parent links.
 */
#include "platform/engine/Transform.h"

#include <algorithm>
#include <climits>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace tw {
namespace {
Transform::WriteObserver observer = nullptr;

// Divides per component and gives 0 where the divisor is almost 0, so a flattened axis yields no
// infinity: (4, 5, 6) by (2, 0, 1) is (2, 0, 6).
Vector3 Div(const Vector3& a, const Vector3& b) {
    auto d = [](float x, float y) { return std::abs(y) < 1e-12f ? 0.0f : x / y; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
} // namespace

void Transform::SetWriteObserver(WriteObserver o) { observer = o; }

void Transform::Written() {
    // Comes before the observer call, because an observer that reads position() would otherwise
    // get the cached pose from before the write.
    PosesChanged();
    hasChanged = true;
    if (observer) observer(*this);
}

void Transform::setLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Written();
}

void Transform::setLocalRotation(const Quaternion& q) {
    localRotation_ = q.normalized();
    Written();
}

void Transform::setLocalScale(const Vector3& s) {
    localScale_ = s;
    Written();
}

Vector3 Transform::position() const {
    if (!parent_) return localPosition_;
    // The generation is shared by all transforms, so an ancestor's move is noticed here without
    // visiting its descendants. The price is that one write anywhere makes each cached pose be
    // computed again on its next read.
    if (positionGeneration_ != poseGeneration_) {
        worldPosition_ = parent_->TransformPoint(localPosition_);
        positionGeneration_ = poseGeneration_;
    }
    return worldPosition_;
}

Quaternion Transform::rotation() const {
    if (!parent_) return localRotation_;
    if (rotationGeneration_ != poseGeneration_) {
        worldRotation_ = parent_->rotation() * localRotation_;
        rotationGeneration_ = poseGeneration_;
    }
    return worldRotation_;
}

// Multiplies the scales along the chain per component and ignores rotation, so below a rotated
// parent with uneven scale it only approximates the true world scale.
Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::setPosition(const Vector3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Written();
}

void Transform::setRotation(const Quaternion& q) {
    localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized();
    Written();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized();
    // One call for both parts, so the observer never sees the new position with the old rotation.
    Written();
}

// Applies scale, then rotation, then translation, and hands the result to the parent. With local
// position (1, 0, 0), no rotation and scale 2, the point (3, 0, 0) becomes (7, 0, 0) in the
// parent's space.
Vector3 Transform::TransformPoint(const Vector3& p) const {
    Vector3 local = localPosition_ + localRotation_ * Vector3::Scale(localScale_, p);
    return parent_ ? parent_->TransformPoint(local) : local;
}

// Undoes TransformPoint in reverse order, outermost parent first: (7, 0, 0) less (1, 0, 0),
// divided by scale 2, is (3, 0, 0) again. An axis with zero scale comes back as 0.
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    Vector3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    return Div(Quaternion::Inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vector3 Transform::TransformVector(const Vector3& v) const {
    Vector3 local = localRotation_ * Vector3::Scale(localScale_, v);
    return parent_ ? parent_->TransformVector(local) : local;
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    Vector3 inParent = parent_ ? parent_->InverseTransformVector(v) : v;
    return Div(Quaternion::Inverse(localRotation_) * inParent, localScale_);
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

void Transform::Translate(const Vector3& delta, Space space) {
    // TransformDirection only rotates, so a Self move keeps its length in world units whatever the
    // scale.
    setPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulers, Space space) {
    Quaternion q = Quaternion::Euler(eulers);
    if (space == Space::Self) {
        // Multiplied on the right, the turn is about the object's own axes.
        setLocalRotation(localRotation_ * q);
    } else {
        // Multiplied on the left, the turn is about the world axes, so it has to go through the
        // world rotation.
        setRotation(q * rotation());
    }
}

void Transform::Rotate(const Vector3& axis, float angle, Space space) {
    if (space == Space::Self) {
        setLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
    } else {
        setRotation(Quaternion::AngleAxis(angle, axis) * rotation());
    }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    Quaternion q = Quaternion::AngleAxis(angle, axis);
    // Turns the offset from the pivot as well as the object. With pivot (1, 0, 0), position (3, 0,
    // 0) and 180 degrees about y, the offset (2, 0, 0) becomes (-2, 0, 0) and the position (-1, 0,
    // 0).
    SetPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 dir = target - position();
    // A target at the object's own position gives no direction to face, so the rotation stays.
    if (dir.sqrMagnitude() < 1e-12f) return;
    setRotation(Quaternion::LookRotation(dir, worldUp));
}

// Changes only the links on both sides. The local pose, the scene's root list and the
// notifications are left to the caller.
void Transform::SetParentRaw(Transform* parent) {
    PosesChanged();
    if (parent_) {
        std::erase(parent_->children_, this);
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Refusing a descendant as parent prevents a cycle, on which the walks up the parent chain
    // would never end.
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
    GameObject* go = gameObject_;
    if (go->isTemplate() || (parent && parent->gameObject()->isTemplate())) return;
    // Read before the links change, since these values depend on the old parent.
    Vector3 p = position();
    Quaternion r = rotation();
    Vector3 s = lossyScale();
    Scene* scene = go->scene();
    if (!parent_ && scene) scene->RemoveRoot(go);
    SetParentRaw(parent);
    // Here parent_ is already the new one: an object that lost its parent becomes a root, just as
    // one that gained a parent left the list above.
    if (!parent_ && scene) scene->AddRoot(go);
    if (parent && parent->gameObject()->scene() != scene) {
        Engine::Get().MoveToScene(*go, *parent->gameObject()->scene());
    }
    if (worldPositionStays) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
        localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * r : r).normalized();
        // For example, a world scale of 6 under a parent of scale 3 is stored as 2.
        localScale_ = parent_ ? Div(s, parent_->lossyScale()) : s;
    }
    // Needed even when the local values were kept, because the new parent changes the world pose.
    Written();
    Engine::Get().Reparented(*go);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == other) return true;
    }
    return false;
}

int Transform::GetSiblingIndex() const {
    const GameObject* go = gameObject_;
    if (go->isTemplate() && !parent_) return 0;
    const std::vector<Transform*>* list = nullptr;
    std::vector<Transform*> roots;
    if (parent_) {
        list = &parent_->children_;
    } else if (go->scene()) {
        // Roots have no parent to list them, so their order comes from the scene.
        for (GameObject* r : go->scene()->roots()) roots.push_back(&r->transform());
        list = &roots;
    }
    if (!list) return 0;
    auto it = std::find(list->begin(), list->end(), this);
    return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
    GameObject* go = gameObject_;
    // A template root is not part of any scene's order.
    if (go->isTemplate() && !parent_) return;
    auto move = [index](auto& list, auto item) {
        std::erase(list, item);
        // Clamped after the removal, so the index counts among the other siblings: in a list of
        // four, index 9 becomes 3, which is the end.
        size_t i = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), item);
    };
    if (parent_) {
        move(parent_->children_, this);
    } else if (go->scene()) {
        move(go->scene()->roots_, go);
    }
}

void Transform::SetAsLastSibling() { SetSiblingIndex(INT_MAX); }

void Transform::DetachChildren() {
    // A copy, because each SetParent call removes an entry from children_.
    std::vector<Transform*> kids = children_;
    for (Transform* c : kids) c->SetParent(nullptr, true);
}

Transform* Transform::Find(const std::string& path) const {
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (Transform* c : children_) {
        if (!c->gameObject()->alive() || c->gameObject()->name != first) continue;
        if (slash == std::string::npos) return c;
        // If the rest of the path fails below this child, the loop goes on to later siblings of
        // the same name.
        if (Transform* t = c->Find(path.substr(slash + 1))) return t;
    }
    return nullptr;
}

} // namespace tw
