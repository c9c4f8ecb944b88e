#include "damage/CarDamage.h"

#include <cmath>

#include "core/NavigationManager.h"
#include "platform/engine/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Collision.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"

using namespace tw;

TW_COMPONENT(CarDamage, Behaviour)

void CarDamage::Start() {
    life_ = can;
    started_ = true;
    sqrDestRange = destroyRange * destroyRange;
    if (meshes.empty()) meshes.emplace_back(GetComponent<MeshFilter>());
    vertices.assign(meshes.size(), {});
    for (size_t i = 0; i < meshes.size(); ++i) {
        // Each filter's own copy: a dent must not show on every car that shares the shape.
        if (MeshFilter* mf = meshes[i].get()) {
            if (std::shared_ptr<Mesh> m = mf->mesh()) vertices[i] = m->vertices();
        }
    }
}

void CarDamage::OnSceneLoaded(const Scene&) {
    if (!started_) return;
    Repair();
    can = life_;
}

void CarDamage::OnCollisionEnter(const Collision& collision) {
    const float v = collision.relativeVelocity.magnitude();
    for (const ContactPoint& c : collision.contacts) {
        can -= v;
        // Without a game-over screen (a free-play scene) the level's own screen stays: hiding it
        // would leave the player with no controls and nothing to go on with.
        NavigationObject* over = can < 0 ? NavigationManager::Get("GameOver") : nullptr;
        if (over) {
            if (NavigationObject* game = NavigationManager::Get("Game")) game->gameObject()->SetActive(false);
            over->gameObject()->SetActive(true);
        }
        if (!alive()) return;
        const Vector3 dirToCar = (transform()->position() - c.point).normalized();
        const float strength = v * Vector3::Dot(c.normal, dirToCar);
        OnMeshForce(c.point, Mathf::Clamp01(strength / maxCollPower), c.normal);
    }
}

Vector3 CarDamage::SlerpDirection(const Vector3& a, const Vector3& b, float t) {
    const Vector3 u = a.normalized(), w = b.normalized();
    if (u == Vector3::zero()) return w;
    if (w == Vector3::zero() || t <= 0) return u;
    if (t >= 1) return w;
    const float dot = Mathf::Clamp(Vector3::Dot(u, w), -1.0f, 1.0f);
    const float angle = std::acos(dot) * Mathf::Rad2Deg;
    Vector3 axis = Vector3::Cross(u, w);
    if (axis.sqrMagnitude() < 1e-12f) {
        if (dot > 0) return u; // the same direction
        // Opposite: any axis across them turns one into the other.
        axis = Vector3::Cross(u, Vector3::up());
        if (axis.sqrMagnitude() < 1e-12f) axis = Vector3::Cross(u, Vector3::right());
    }
    return (Quaternion::AngleAxis(angle * t, axis.normalized()) * u).normalized();
}

void CarDamage::OnMeshForce(const Vector3& originPos, float force, const Vector3& normal) {
    const float f = Mathf::Clamp01(force);
    if (!(f > 0) || !(sqrDestRange > 0)) return;
    const Vector3 carPos = transform()->position();
    const Vector3 inward = normal.normalized();
    for (const Ref<MeshFilter>& ref : meshes) {
        MeshFilter* mf = ref.get();
        if (!mf) continue;
        std::shared_ptr<Mesh> mesh = mf->mesh();
        if (!mesh) continue;
        std::vector<Vector3> verts = mesh->vertices();
        // Each mesh through its own transform, scale included both ways: a dent is metres in the
        // world whatever the body's scale, and lands where the contact was on a scaled child too.
        const Transform* mt = mf->transform();
        bool moved = false;
        for (Vector3& v : verts) {
            const Vector3 w = mt->TransformPoint(v);
            Vector3 d = w - originPos;
            const float sq = d.sqrMagnitude();
            if (!(sq < sqrDestRange)) continue;
            const Vector3 toCar = carPos - w;
            const float falloff = Mathf::Clamp01(sq / sqrDestRange);
            // The contact point lies between the two surfaces, so the vertices that were struck sit
            // a little outside it: their way "away" is mirrored into the body, or a hit would bulge.
            const float out = Vector3::Dot(d, inward);
            if (out < 0) d = d - inward * (2 * out);
            // A vertex on the contact point has no direction away from it (the impact's normal stands
            // in), and one straight above the centre none towards it (the away direction stands in).
            const Vector3 away = d.sqrMagnitude() > MinDirection ? d : inward;
            const Vector3 flat(toCar.x, 0, toCar.z);
            const Vector3 dir = SlerpDirection(away, flat.sqrMagnitude() > MinDirection ? flat : away, dirManipulator);
            if (dir == Vector3::zero()) continue;
            v = v + mt->InverseTransformVector(dir * (maxDamage * f * (1 - falloff)));
            moved = true;
        }
        if (!moved) continue;
        mesh->setVertices(std::move(verts));
        mesh->RecalculateBounds();
    }
}

void CarDamage::Repair() {
    for (size_t i = 0; i < meshes.size() && i < vertices.size(); ++i) {
        MeshFilter* mf = meshes[i].get();
        if (!mf || vertices[i].empty()) continue;
        if (std::shared_ptr<Mesh> m = mf->mesh()) {
            m->setVertices(vertices[i]);
            m->RecalculateBounds();
        }
    }
}
