/*
 * Serves objects, materials and sounds by name. Start turns the catalogue lists into maps, in
 * which the first entry for a name wins, and the lookups give null for an unknown name. Both ways
 * of playing a sound end in OneShot, which makes a temporary object and schedules its destruction
 * after the clip's length.
 */
#include "core/AssetManager.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/log/Log.h"

void AssetManager::Reflect(tw::FieldList<AssetManager>& f) {
    f.Field("assets", &AssetManager::assets)
        .Field("materials", &AssetManager::materials)
        .Field("audioclips", &AssetManager::audioclips);
}

TW_COMPONENT(AssetManager, tw::Behaviour)

void AssetManager::Start() {
    std::string where = "AssetManager on " + gameObject()->path();
    for (const Asset& a : assets) {
        // Skipping a known name here also spares a duplicate the warning and the template call
        // below.
        if (dic.count(a.name)) continue;
        if (!a.mold) {
            tw::Log::Warning(where + ": asset \"" + a.name + "\" has no mold; not registered");
            continue;
        }
        tw::Engine::Get().KeepTemplate(a.mold.get());
        dic.emplace(a.name, a);
    }
    for (const AssetMaterial& m : materials) {
        if (mats.count(m.name)) continue;
        if (!m.mold) {
            tw::Log::Warning(where + ": material \"" + m.name + "\" has no mold; not registered");
            continue;
        }
        mats.emplace(m.name, m.mold);
    }
    for (const AssetAudio& a : audioclips) {
        if (clips.count(a.name)) continue;
        AssetAudio group = a;
        // Works on a copy, so the list keeps its entry as it was. With the nulls gone, playSound's
        // count covers real clips only.
        std::erase(group.mold, nullptr);
        if (group.mold.empty()) {
            // Left free, so a later catalogue that has clips for the name can register it.
            tw::Log::Warning(where + ": sound \"" + a.name + "\" has no clips; not registered");
            continue;
        }
        clips.emplace(a.name, std::move(group));
    }
    // The entries now live on as copies in dic.
    assets.clear();
}

tw::GameObject* AssetManager::OneShot(const std::shared_ptr<tw::AudioClip>& clip, const tw::Vector3& position,
                                      float pitch, bool ignorepause) {
    tw::GameObject* go = tw::GameObject::Create("One Shoot");
    auto* source = go->AddComponent<tw::AudioSource>();
    source->setIgnoreListenerPause(ignorepause);
    source->setClip(clip);
    source->setPitch(pitch);
    // A negative pitch plays backwards, so it has to begin at the last sample; from sample 0 there
    // would be nothing left to play.
    if (pitch < 0) source->setTimeSamples(clip->samples() - 1);
    source->setMinDistance(10);
    go->transform().setPosition(position);
    // One made while a scene unloads wakes with the incoming scene, and starts then.
    if (go->activeInHierarchy()) {
        source->Play();
    } else {
        source->setPlayOnAwake(true);
    }
    tw::Destroy(go, static_cast<float>(clip->length()));
    return go;
}

tw::GameObject* AssetManager::playSound(const std::string& name, const tw::Vector3& position, bool ignorepause) {
    auto it = clips.find(name);
    if (it == clips.end() || it->second.mold.empty()) return nullptr;
    // Must be a reference: the advanced index has to reach the map, or a continuous group would
    // repeat one clip.
    AssetAudio& group = it->second;
    const int count = static_cast<int>(group.mold.size());
    int pick;
    if (group.isContinious) {
        // The second modulo brings a negative index into range: with 3 clips, -1 gives -1, then 2.
        // After clip 2 the stored index is 3, which wraps to 0 on the next call.
        pick = ((group.index % count) + count) % count;
        group.index = pick + 1; // the same turn as index + 1, without ever overflowing
    } else {
        // The result indexes the list directly, so this relies on the upper bound being exclusive.
        pick = tw::Random::Range(0, count);
    }
    const std::shared_ptr<tw::AudioClip>& clip = group.mold[static_cast<size_t>(pick)];
    if (!clip) return nullptr;
    return OneShot(clip, position, 1, ignorepause);
}

tw::GameObject* AssetManager::PlayClip(const std::shared_ptr<tw::AudioClip>& name, const tw::Vector3& position,
                                       float pitch) {
    if (!name) {
        tw::Log::Warning("AssetManager.PlayClip: no clip to play");
        return nullptr;
    }
    return OneShot(name, position, pitch, false);
}

tw::GameObject* AssetManager::createAsset(const std::string& name, const tw::Vector3& position) {
    auto it = dic.find(name);
    // Start registers only assets that have a mold, so the second test covers one lost since.
    if (it == dic.end() || !it->second.mold) return nullptr;
    return tw::Instantiate(*it->second.mold, position, tw::Quaternion::identity());
}

std::shared_ptr<tw::Material> AssetManager::getMaterial(const std::string& name, const tw::Vector3&) {
    auto it = mats.find(name);
    return it == mats.end() ? nullptr : it->second;
}
