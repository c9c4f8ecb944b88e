#pragma once
// What populates a level: enemies around a point, at start or gradually, a tagged kind of
// object kept topped up, and one object at start.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

// Places a fixed number of enemies on a sphere around itself at start.
class EnemyGenerator : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<EnemyGenerator>& f) {
        f.Field("maxenemy", &EnemyGenerator::maxenemy).Field("enemies", &EnemyGenerator::enemies);
    }
    int maxenemy = 5;
    std::vector<tw::Ref<tw::GameObject>> enemies; // templates to choose from

    static constexpr float Radius = 1000; // (m) of the spawn sphere
    static constexpr float Above = 100;   // (m) highest spawn above the generator

    // One enemy chosen uniformly from `enemies`, 1000 m away in a random direction, its height
    // kept within 100 m above `centre`. Nothing when `enemies` holds no template.
    static tw::GameObject* Spawn(const std::vector<tw::Ref<tw::GameObject>>& enemies, const tw::Vector3& centre);

    void Start() override;
};

// Sends enemies over the city gradually, faster at higher levels.
class citydestroy : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<citydestroy>& f) {
        f.Field("maxenemy", &citydestroy::maxenemy).Field("enemies", &citydestroy::enemies)
            .Field("spawnrate", &citydestroy::spawnrate);
    }
    // Spawns of every citydestroy in the process; it is never lowered, so once `maxenemy` have
    // come (across levels and reloads too) later levels get only their one spawn at start.
    static inline int enemycount = 0;
    int maxenemy = 5;
    std::vector<tw::Ref<tw::GameObject>> enemies;
    float spawnrate = 0; // (s) between spawn attempts: 2 / level

    void Start() override;

private:
    tw::Routine spawn();
};

// Keeps up to `maxAmount` objects tagged like `mold` alive, spawning them around itself.
class Spawner : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<Spawner>& f) {
        f.Field("mold", &Spawner::mold).Field("maxAmount", &Spawner::maxAmount)
            .Field("maxInterval", &Spawner::maxInterval).Field("maxRadius", &Spawner::maxRadius)
            .Field("maxScale", &Spawner::maxScale).Field("lastSpawnTime", &Spawner::lastSpawnTime)
            .Field("tempInterval", &Spawner::tempInterval).Field("count", &Spawner::count);
    }
    tw::Ref<tw::GameObject> mold; // its tag names the kind counted
    int maxAmount = 0;
    float maxInterval = 0;  // (s) upper bound of the random wait
    float maxRadius = 0;    // (m) half-size of the square spawn area
    int maxScale = 1;       // exclusive upper bound of a random whole scale

    // Run-time state.
    float lastSpawnTime = 0; // (s)
    float tempInterval = 0;  // (s) current wait
    int count = 0;           // active objects with the tag, at the last physics step

    void FixedUpdate() override;

private:
    void RandomSpawn();
};

// Creates one object at start.
class PlayerSpawner : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<PlayerSpawner>& f) { f.Field("mold", &PlayerSpawner::mold); }
    tw::Ref<tw::GameObject> mold;
    void Start() override;
};
