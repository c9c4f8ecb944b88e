#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioClipCodec.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/render/Material.h"

// A named object template.
struct Asset {
    std::string name;
    tw::Ref<tw::GameObject> mold;
    bool pool = false;
    static void Reflect(tw::FieldList<Asset>& f) {
        f.Field("name", &Asset::name).Field("mold", &Asset::mold).Field("pool", &Asset::pool);
    }
};

// A named material.
struct AssetMaterial {
    std::string name;
    std::shared_ptr<tw::Material> mold;
    static void Reflect(tw::FieldList<AssetMaterial>& f) {
        f.Field("name", &AssetMaterial::name).Field("mold", &AssetMaterial::mold);
    }
};

// A named group of sounds: played in turn from `index` when isContinious, else at random.
struct AssetAudio {
    std::string name;
    bool isContinious = false;
    int index = 0; // the next clip to play in turn
    std::vector<std::shared_ptr<tw::AudioClip>> mold;
    static void Reflect(tw::FieldList<AssetAudio>& f) {
        f.Field("name", &AssetAudio::name)
            .Field("isContinious", &AssetAudio::isContinious)
            .Field("index", &AssetAudio::index)
            .Field("mold", &AssetAudio::mold);
    }
};

// The catalogue of sounds, templates and materials reached by name. Every scene's
// catalogues add to it before their first frame; the first to register a name keeps it for
// the whole run, and its template is kept past the scene that registered it.
class AssetManager : public tw::Behaviour {
public:
    static void Reflect(tw::FieldList<AssetManager>& f);

    std::vector<Asset> assets; // emptied once registered
    std::vector<AssetMaterial> materials;
    std::vector<AssetAudio> audioclips;

    static inline std::unordered_map<std::string, Asset> dic;
    static inline std::unordered_map<std::string, std::shared_ptr<tw::Material>> mats;
    static inline std::unordered_map<std::string, AssetAudio> clips;

    // A one-shot sound of the named group at position; nothing for a name with no clips.
    static tw::GameObject* playSound(const std::string& name, const tw::Vector3& position, bool ignorepause);
    // A one-shot sound of clip at pitch; a negative pitch plays it backwards from its end.
    static tw::GameObject* PlayClip(const std::shared_ptr<tw::AudioClip>& name, const tw::Vector3& position,
                                    float pitch);
    // A copy of the named template at position, unrotated; nothing for an unknown name.
    static tw::GameObject* createAsset(const std::string& name, const tw::Vector3& position);
    // position is not used.
    static std::shared_ptr<tw::Material> getMaterial(const std::string& name, const tw::Vector3& position);

    void Start() override;

private:
    // The "One Shoot" object playing clip once, gone after the clip's length.
    static tw::GameObject* OneShot(const std::shared_ptr<tw::AudioClip>& clip, const tw::Vector3& position,
                                   float pitch, bool ignorepause);
};
