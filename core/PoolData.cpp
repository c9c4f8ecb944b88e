/*
 * Moves clones of one template between a free list and an in-use list. Initialize has to run
 * first, because creating, handing out and parking all depend on the holder. GetObject takes from
 * the front of the free list and ReturnObject appends to its back, so parked objects are reused in
 * turn. Entries can go empty when an object is destroyed elsewhere, so they are purged before a
 * pick.
 */
#include "core/PoolData.h"

#include <algorithm>

#include "core/TransformExtensions.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"

namespace {

void DropGone(std::vector<tw::Ref<tw::GameObject>>& list) {
    std::erase_if(list, [](const tw::Ref<tw::GameObject>& r) { return !r; });
}

} // namespace

void PoolData::Initialize(const tw::GameObject* aMold, int anAmount) {
    if (!aMold || !aMold->alive()) {
        tw::Log::Error("PoolData.Initialize: no template to pool");
        return;
    }
    tw::GameObject* h = tw::GameObject::Create(aMold->name + "_Pool");
    holder = h;
    freeObjects.clear();
    inUseObjects.clear();
    tw::GameObject* first = tw::Instantiate(*aMold, &h->transform());
    source = first;
    TransformExtensions::ResetToParent(first->transform(), *h);
    freeObjects.push_back(first);
    // Counts from 1 because the first copy is already parked: an amount of 5 adds four more, and 0
    // or less still leaves one.
    for (int i = 1; i < anAmount; ++i) CreateObject(*first);
    h->SetActive(false);
}

void PoolData::CreateObject(const tw::GameObject& aSourceObject) {
    if (!holder) {
        tw::Log::Error("PoolData.CreateObject: the pool of \"" + aSourceObject.name + "\" has no holder");
        return;
    }
    // Made under the holder, so a parked clone never runs hooks before it is handed out.
    tw::GameObject* clone = tw::Instantiate(aSourceObject, &holder->transform());
    if (source) clone->name = source->name;
    TransformExtensions::ResetToParent(clone->transform(), *holder);
    freeObjects.push_back(clone);
    lastClone = clone;
}

tw::GameObject* PoolData::Pattern() const {
    if (source) return source.get();
    for (const auto* list : {&freeObjects, &inUseObjects}) {
        for (const auto& r : *list) {
            if (r) return r.get();
        }
    }
    return nullptr;
}

tw::GameObject* PoolData::GetObject() {
    tw::GameObject* got = nullptr;
    // Each pass takes a parked object, or makes one available and checks again. With three handed
    // out, none free, allowNew off and forceReturn on, the first pass parks the oldest and the
    // second takes it.
    while (!got) {
        // Hooks run by each step may destroy pooled objects, or the holder, elsewhere.
        if (!holder) return nullptr;
        DropGone(freeObjects);
        DropGone(inUseObjects);
        if (!freeObjects.empty()) {
            got = freeObjects.front().get();
            freeObjects.erase(freeObjects.begin());
        } else if (tw::GameObject* pattern = allowNew ? Pattern() : nullptr) {
            CreateObject(*pattern);
        } else if (forceReturn && !inUseObjects.empty()) {
            ReturnObject(inUseObjects.front().get());
        } else {
            return nullptr;
        }
    }
    got->transform().SetParent(nullptr);
    got->SetActive(true);
    inUseObjects.push_back(got);
    return got;
}

void PoolData::ReturnObject(tw::GameObject* anObject) {
    auto it = std::find_if(inUseObjects.begin(), inUseObjects.end(),
                           [&](const tw::Ref<tw::GameObject>& r) { return r && r.get() == anObject; });
    if (!anObject || it == inUseObjects.end()) return;
    // Removed before the holder check, so with the holder gone the object merely leaves the pool
    // and stays as it is.
    inUseObjects.erase(it);
    if (!holder) return;
    TransformExtensions::ResetToParent(anObject->transform(), *holder);
    // Clears the object's own flag although the holder is inactive; otherwise detaching it in
    // GetObject would already activate it.
    anObject->SetActive(false);
    freeObjects.push_back(anObject);
}

void PoolData::Destroy() {
    // An empty entry would keep the loop below from ending, as ReturnObject ignores null and
    // removes nothing.
    DropGone(inUseObjects);
    while (!inUseObjects.empty()) ReturnObject(inUseObjects.back().get());
    tw::Destroy(holder.get());
    holder.reset();
    freeObjects.clear();
}
