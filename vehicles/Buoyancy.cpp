/*
 * Samples the object's collider into points, then pushes and damps each submerged point in every
 * physics step. StartStep does the sampling: it finds water and a body, has Sample collect points
 * and Merge thin them out, and works out the displaced volume; FixedUpdate works from the result.
 * Parts on the same body divide its mass through MassShare, and the static round_ tells them when
 * the split is out of date. A part without water waits dry until OnSceneLoaded finds some, and one
 * that changes body goes through StartStep again.
 */
#include "vehicles/Buoyancy.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/AssetManager.h"
#include "core/GameManager.h"
#include "damage/Breakable.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "vehicles/WaterLevel.h"

using tw::Quaternion;
using tw::Vector3;

TW_COMPONENT(Buoyancy, tw::Behaviour)

namespace {
// Beyond this the merge down to voxelsLimit (quadratic per merged pair) stalls the game.
constexpr int MaxSlices = 10;

// The mesh collider a bare object gets, built from its drawn mesh when it has one.
tw::MeshCollider* AddMeshCollider(tw::GameObject& go) {
    auto* mc = go.AddComponent<tw::MeshCollider>();
    mc->convex = true; // it moves with a body
    if (auto* filter = go.GetComponent<tw::MeshFilter>()) {
        if (const std::shared_ptr<tw::Mesh>& mesh = filter->sharedMesh()) {
            tw::PhysicsMesh pm;
            pm.vertices = mesh->vertices();
            pm.indices = mesh->triangles();
            mc->SetMesh(pm);
        }
    }
    return mc;
}

// Inside when a ray from far out along each axis direction reaches p through the surface.
bool Inside(const tw::MeshCollider& mesh, const Vector3& p) {
    const Vector3 dirs[6] = {Vector3::up(), Vector3::down(), Vector3::left(),
                             Vector3::right(), Vector3::forward(), Vector3::back()};
    for (const Vector3& d : dirs) {
        tw::RaycastHit hit;
        // The ray ends exactly at p, so a hit means the surface lies before it. In a cup open at
        // the top the downward ray arrives unhindered and the point counts as outside.
        if (!mesh.Raycast(tw::Ray{p - d * 1000.0f, d}, hit, 1000.0f)) return false;
    }
    return true;
}
} // namespace

void Buoyancy::Reflect(tw::FieldList<Buoyancy>& f) {
    f.Field("density", &Buoyancy::density)
        .Field("slicesPerAxis", &Buoyancy::slicesPerAxis)
        .Field("isConcave", &Buoyancy::isConcave)
        .Field("voxelsLimit", &Buoyancy::voxelsLimit)
        .Field("waterlevel", &Buoyancy::waterlevel)
        .Field("splash", &Buoyancy::splash)
        .Field("ups", &Buoyancy::ups)
        .Field("nosound", &Buoyancy::nosound)
        .Field("denscale", &Buoyancy::denscale)
        .Field("wdrag", &Buoyancy::wdrag);
}

void Buoyancy::Start() { StartStep(); }

// The counter is shared by all parts, so the change makes each one recompute its share at its next
// MassShare call.
void Buoyancy::OnEnable() { ++round_; }

void Buoyancy::OnDisable() { ++round_; }

void Buoyancy::OnDestroy() { ++round_; }

float Buoyancy::MassShare() {
    if (shareRound_ == round_) return share_;
    // Stamped first, so the early return below also caches its share of 1 until the next round.
    shareRound_ = round_;
    share_ = 1;
    tw::Rigidbody* rb = rigid.get();
    if (!rb || sampledVolume_ <= 0 || voxels.empty()) return share_;
    float total = 0; // (m³)
    for (Buoyancy* b : rb->gameObject()->GetComponentsInChildren<Buoyancy>(false)) {
        if (b->alive() && b->isActiveAndEnabled() && b->rigid.get() == rb) total += b->sampledVolume_;
    }
    // Sampled volumes of 2 and 6 m³ give shares of 0.25 and 0.75. The cap covers a part missing
    // from its own total, such as one that is inactive.
    if (total > 0) share_ = std::min(1.0f, sampledVolume_ / total);
    const float weight = WATER_DENSITY * std::abs(tw::Physics::gravity().y) * displaced_ * share_; // (N)
    // A 1000 kg body of density 500 displaces 2 m³; at gravity 9.81 and share 0.25 that is 4905 N,
    // or 490.5 N for each of 10 points.
    localArchimedesForce = Vector3(0, weight / static_cast<float>(voxels.size()), 0);
    return share_;
}

void Buoyancy::Resample() {
    // StartStep refills voxels, which the point loop in FixedUpdate is walking, so a call made
    // inside the loop is only noted.
    if (stepping_) {
        resample_ = true;
    } else {
        StartStep();
    }
}

void Buoyancy::Refuse(const std::string& why) {
    tw::Log::Warning("Buoyancy on " + gameObject()->path() + ": " + why + "; the object does not float");
    voxels.clear();
    forces.clear();
    tw::Destroy(this);
}

void Buoyancy::StartStep() {
    if (!alive()) return;
    WaterLevel* water = tw::Engine::Get().FindObjectOfType<WaterLevel>();
    if (!water) {
        // Nothing to float on here, but a car made in the garage is carried to water: it waits,
        // unsampled, for a scene that has some.
        voxels.clear();
        forces.clear();
        dry_ = true;
        return;
    }
    dry_ = false;
    if (slicesPerAxis <= 0 || slicesPerAxis > MaxSlices) {
        Refuse("field \"slicesPerAxis\" is " + std::to_string(slicesPerAxis) + ", expected 1 to " +
               std::to_string(MaxSlices));
        return;
    }
    if (!std::isfinite(density) || density <= 0) {
        Refuse("field \"density\" is " + std::to_string(density) + ", expected a positive number");
        return;
    }
    tw::GameObject* go = gameObject();
    level = water;
    bk = go->GetComponent<Breakable>();
    tw::Rigidbody* rb = go->GetComponentInParent<tw::Rigidbody>();
    if (!rb) rb = go->AddComponent<tw::Rigidbody>();
    rigid = rb;
    forces.clear();

    // Sampled in an unrotated frame at the origin, so the bounds fit the shape tightly.
    tw::Transform& t = go->transform();
    const Vector3 localPos = t.localPosition();
    const Quaternion localRot = t.localRotation();
    t.SetPositionAndRotation(Vector3::zero(), Quaternion::identity());
    tw::Collider* collider = go->GetComponent<tw::Collider>();
    if (!collider) collider = AddMeshCollider(*go);
    isMeshCollider = dynamic_cast<tw::MeshCollider*>(collider) != nullptr;
    const Vector3 s = collider->bounds().size();
    const float thin = std::min({s.x, s.y, s.z});
    const bool thick = std::isfinite(thin) && thin >= MinThickness;
    voxels.clear();
    if (thick) {
        // The thinnest side sets the height for every point: a 4 x 1 x 2 m box cut in 2 gives 0.25
        // m.
        voxelHalfHeight = thin / (2.0f * static_cast<float>(slicesPerAxis));
        Sample(*collider, isMeshCollider && isConcave);
    }
    // Put back before any refusal below, and in local terms, so the object keeps its place under
    // its parent.
    t.setLocalPosition(localPos);
    t.setLocalRotation(localRot);
    if (!thick) {
        Refuse("the collider's bounds are " + std::to_string(thin) + " m thin, nothing to sample");
        return;
    }
    if (voxels.empty()) {
        Refuse("the collider gave no sampling points");
        return;
    }

    // Counted before Merge, which lowers the number of points but not the volume they stand for:
    // the same box has 8 cells of 1 m³.
    const float cell = s.x * s.y * s.z / static_cast<float>(slicesPerAxis * slicesPerAxis * slicesPerAxis); // (m³)
    sampledVolume_ = cell * static_cast<float>(voxels.size());
    displaced_ = rb->effectiveMass() / density;
    Merge();
    // Raised before MassShare runs, otherwise the share cached before this sampling could be
    // returned.
    ++round_;
    MassShare();
    wat = water;
    waterlevel = water->level;
    if (!splash && GameManager::instance) splash = GameManager::instance->splash;
}

void Buoyancy::Sample(tw::Collider& collider, bool concave) {
    const tw::ColliderBounds b = collider.bounds();
    const Vector3 m = b.min, s = b.size();
    const int n = slicesPerAxis;
    const float fn = static_cast<float>(n);
    tw::MeshCollider* mesh = concave ? dynamic_cast<tw::MeshCollider*>(&collider) : nullptr;
    const bool wasConvex = mesh && mesh->convex;
    if (mesh) mesh->convex = false; // inside tests need the real triangles, not the hull
    tw::Transform* t = transform();
    for (int ix = 0; ix < n; ++ix) {
        for (int iy = 0; iy < n; ++iy) {
            for (int iz = 0; iz < n; ++iz) {
                Vector3 p(m.x + s.x / fn * (static_cast<float>(ix) + 0.5f),
                          m.y + s.y / fn * (static_cast<float>(iy) + 0.5f),
                          m.z + s.z / fn * (static_cast<float>(iz) + 0.5f));
                if (mesh && !Inside(*mesh, p)) continue;
                voxels.push_back(t->InverseTransformPoint(p));
            }
        }
    }
    if (mesh) {
        // A thin shell may have no cell centre inside it; one point at the middle keeps it from
        // being refused.
        if (voxels.empty()) voxels.push_back(t->InverseTransformPoint(b.center()));
        mesh->convex = wasConvex;
    }
}

void Buoyancy::Merge() {
    // A limit below 2 switches merging off.
    if (voxels.size() <= 2 || voxelsLimit < 2) return;
    while (static_cast<int>(voxels.size()) > voxelsLimit) {
        size_t bi = 0, bj = 1;
        float best = std::numeric_limits<float>::max();
        for (size_t i = 0; i < voxels.size(); ++i) {
            for (size_t j = i + 1; j < voxels.size(); ++j) {
                float d = Vector3::Distance(voxels[i], voxels[j]);
                if (d < best) {
                    best = d;
                    bi = i;
                    bj = j;
                }
            }
        }
        Vector3 mid = (voxels[bi] + voxels[bj]) * 0.5f;
        // bj is the larger index and goes first; erasing bi first would shift it.
        voxels.erase(voxels.begin() + static_cast<std::ptrdiff_t>(bj));
        voxels.erase(voxels.begin() + static_cast<std::ptrdiff_t>(bi));
        voxels.push_back(mid);
    }
}

float Buoyancy::GetWaterLevel(float x, float z) {
    if (wat && wat->dalgaanim) {
        // The wave depends on x + z + time, so it travels diagonally towards smaller x and z, and
        // the curve's value counts double.
        ek = wat->dalga.Evaluate(x + z + tw::Time::time()) * 2;
        return waterlevel + ek;
    }
    return waterlevel;
}

void Buoyancy::FixedUpdate() {
    forces.clear();
    // Released, or carried off by a parent that broke loose: the body it rides on now floats it.
    tw::Rigidbody* carrier = gameObject()->GetComponentInParent<tw::Rigidbody>();
    // Parts without points are left out, since they wait for water. StartStep may refuse and
    // destroy this component, hence the alive() test that follows.
    if (carrier && carrier != rigid.get() && !voxels.empty()) StartStep();
    // Never the last scene's water: without water in this one there is nothing to push.
    if (!alive() || !wat || !rigid || voxels.empty()) return;
    tw::Rigidbody* rb = rigid.get();
    tw::Transform* t = transform();
    const float mass = rb->effectiveMass() * MassShare(); // (kg) this part's share of the body
    stepping_ = true;
    for (const Vector3& p : voxels) {
        const Vector3 w = t->TransformPoint(p);
        const float h = GetWaterLevel(w.x, w.z);
        if (!(w.y - voxelHalfHeight < h)) continue;
        // With a half height of 0.25 m, k is 0 for a point 0.25 m above the surface, 0.5 at it and
        // 1 at 0.25 m below. It is not capped: 0.75 m below gives 2.
        const float k = std::max(0.0f, (h - w.y) / (2 * voxelHalfHeight) + 0.5f);
        const Vector3 d = -rb->GetPointVelocity(w) * DAMPFER;
        // Damping takes the part's whole mass share at each point, so it grows with the number of
        // points in the water, whereas the lift was already divided among them.
        Vector3 force = d * mass + localArchimedesForce * (std::sqrt(k) * denscale);
        const float damping = d.magnitude(); // (m/s²)
        if (damping > SplashDamping) {
            const float now = tw::Time::time();
            if (damping > BreakDamping && k > 0.2f && bk) {
                bk->Crash();
                // lplay limits this object to one break sound a second, while pplay below spaces
                // out impact sounds over all objects.
                if (now - lplay > 1) {
                    if (!nosound) AssetManager::playSound("Splash", t->position(), false);
                    lplay = now;
                }
            }
            if (splash && h - w.y < 2) {
                splash->transform()->setPosition(w);
                // The count is cut to a whole number: 1 m/s² emits one particle, and below about
                // 0.67, or 6.7 m/s, none.
                splash->Emit(static_cast<int>(damping * 1.5f));
                if (k > 0.2f && damping > BreakDamping && now - pplay > 3) {
                    if (!nosound) AssetManager::playSound("Splash", t->position(), false);
                    pplay = now;
                }
            }
        }
        // The part broke loose: its old body no longer carries it; sample it afresh below.
        if (resample_) break;
        force = ups ? Vector3(0, force.y, 0) : Vector3::Scale(force, wdrag);
        rb->AddForceAtPosition(force, w);
        forces.emplace_back(w, force);
    }
    stepping_ = false;
    if (resample_) {
        resample_ = false;
        StartStep();
    }
}

void Buoyancy::OnSceneLoaded(const tw::Scene&) {
    wat = tw::Engine::Get().FindObjectOfType<WaterLevel>();
    if (wat) waterlevel = wat->level;
    // A part that was already sampled keeps its points and only takes the new water's height.
    if (wat && dry_) StartStep();
}
