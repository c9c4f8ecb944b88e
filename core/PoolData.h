#pragma once
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

// Copies of one template, parked under an inactive holder and handed out on demand.
// A pooled object is either parked (inactive, under holder, in freeObjects) or handed out
// (active, at the scene root, in inUseObjects).
class PoolData {
public:
    std::string mold;
    tw::Ref<tw::GameObject> holder;
    std::vector<tw::Ref<tw::GameObject>> freeObjects;
    std::vector<tw::Ref<tw::GameObject>> inUseObjects; // oldest first
    bool allowNew = false;    // create a new object when none is free
    bool forceReturn = true;  // else take back the oldest handed-out object
    tw::Ref<tw::GameObject> source;
    tw::Ref<tw::GameObject> lastClone;
    std::vector<std::string> ignoreComponents{"Transform", "MeshFilter", "MeshRenderer", "ParticleSystem",
                                              "ParticleSystem"};

    // Makes anAmount objects (at least one) from the template aMold.
    void Initialize(const tw::GameObject* aMold, int anAmount);
    // Parks one more clone of aSourceObject.
    void CreateObject(const tw::GameObject& aSourceObject);
    // A parked object, activated at the scene root; nothing when none can be had.
    // Objects destroyed elsewhere are dropped from the pool.
    tw::GameObject* GetObject();
    // Parks a handed-out object again; anything else (returned twice, never taken) is ignored.
    void ReturnObject(tw::GameObject* anObject);
    // Takes back every handed-out object, newest first, then destroys the holder with them all.
    void Destroy();

private:
    // The object new clones copy: source, or any live member once source is gone.
    tw::GameObject* Pattern() const;
};
