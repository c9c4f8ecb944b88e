/*
 * Populates a level by instantiating templates. Both enemy sources share EnemyGenerator::Spawn for
 * choice and placement, one in a single burst and the other through a timed routine limited by a
 * process-wide count. The tagged kind is instead recounted at each physics step, so losses are
 * made good after a random wait.
 */
#include "world/Spawners.h"

#include <algorithm>

#include "core/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "world/BotPlane.h"

using tw::Vector3;

TW_COMPONENT(EnemyGenerator, tw::Behaviour)
TW_COMPONENT(citydestroy, tw::Behaviour)
TW_COMPONENT(Spawner, tw::Behaviour)
TW_COMPONENT(PlayerSpawner, tw::Behaviour)

tw::GameObject* EnemyGenerator::Spawn(const std::vector<tw::Ref<tw::GameObject>>& enemies, const Vector3& centre) {
    if (enemies.empty()) return nullptr;
    // The whole-number Range leaves out its upper bound, so the index stays below size(); the
    // empty list had to be ruled out first.
    const tw::Ref<tw::GameObject>& mold = enemies[static_cast<size_t>(tw::Random::Range(0, static_cast<int>(enemies.size())))];
    if (!mold) return nullptr;
    Vector3 at = centre + RandomDirection() * Radius;
    // Only the height is clamped: an offset of -600 m becomes 0 and one of 700 m becomes 100, so
    // steep directions land nearer than Radius.
    at.y = tw::Mathf::Clamp(at.y, centre.y, centre.y + Above);
    return tw::Instantiate(*mold, at, mold->transform().rotation());
}

namespace {
void NoEnemies(const tw::Component& c) {
    tw::Log::Error(c.typeName() + " on \"" + c.gameObject()->path() + "\": field \"enemies\" is empty; nothing spawns");
}
} // namespace

void EnemyGenerator::Start() {
    if (enemies.empty() && maxenemy > 0) NoEnemies(*this);
    for (int i = 0; i < maxenemy; ++i) Spawn(enemies, transform()->position());
}

void citydestroy::Start() {
    // Level -1 leaves before anything is spawned or counted.
    if (GameManager::level == -1) {
        tw::Destroy(gameObject());
        return;
    }
    if (enemies.empty()) NoEnemies(*this);
    // Level 4 waits 0.5 s between attempts. Level 0 would divide by zero, so it gets an endless
    // wait and only the spawn below.
    spawnrate = GameManager::level > 0 ? 2.0f / static_cast<float>(GameManager::level) : tw::Mathf::Infinity;
    EnemyGenerator::Spawn(enemies, transform()->position());
    ++enemycount;
    StartRoutine(spawn());
}

tw::Routine citydestroy::spawn() {
    for (;;) {
        co_await tw::Wait{spawnrate};
        if (enemycount < maxenemy) {
            EnemyGenerator::Spawn(enemies, transform()->position());
            ++enemycount;
        }
    }
}

void Spawner::FixedUpdate() {
    if (!mold) return;
    // Counts by tag, so objects of that tag placed by anything else also use up maxAmount.
    count = static_cast<int>(tw::GameObject::FindGameObjectsWithTag(mold->tag).size());
    if (count < maxAmount && tw::Time::time() > lastSpawnTime + tempInterval) RandomSpawn();
}

void Spawner::RandomSpawn() {
    lastSpawnTime = tw::Time::time();
    tempInterval = tw::Random::Range(1.0f, maxInterval);
    Vector3 at = transform()->position() + Vector3{tw::Random::Range(-maxRadius, maxRadius), 0,
                                                    tw::Random::Range(-maxRadius, maxRadius)};
    tw::GameObject* g = tw::Instantiate(*mold, at, mold->transform().localRotation());
    if (maxScale > 1) {
        // A maxScale of 4 gives 1, 2 or 3, the same on all axes.
        float s = static_cast<float>(tw::Random::Range(1, maxScale));
        g->transform().setLocalScale({s, s, s});
    }
    g->transform().SetParent(transform(), true);
}

void PlayerSpawner::Start() {
    // The desktop build keeps the pointer free: there is no cursor lock to take.
    if (mold) tw::Instantiate(*mold);
}
