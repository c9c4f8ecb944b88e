/*
 * Holds the current player and pause state of a scene, applies the stored graphics settings and
 * reports player changes and falls. Awake resets the shared state first: action table, input
 * tables, time scale and sound. Start then picks and places a player if none was assigned, and
 * each Update handles the back key and rescues a fallen player. The static functions work through
 * `instance`, while the two events are static and keep their subscribers from scene to scene,
 * which is why each subscriber is stored with its owner's handle.
 */
#include "core/GameManager.h"

#include <algorithm>
#include <string>

#include "core/GameGUI.h"
#include "core/NavigationManager.h"
#include "input/CrossInput.h"
#include "platform/audio/AudioDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Time.h"
#include "platform/log/Log.h"
#include "platform/render/QualitySettings.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Terrain.h"
#include "platform/settings/Settings.h"

using namespace tw;

Ref<GameManager> GameManager::instance;
GameManager::PlayerChangedEvent GameManager::PlayerChanged;
GameManager::PlayerChangedEvent GameManager::PlayerFell;
int GameManager::level = -1;

void GameManager::PlayerChangedEvent::Subscribe(OnPlayerChanged fn, const Object* owner) {
    subscribers_.push_back({std::move(fn), owner ? owner->handle() : nullptr});
}

void GameManager::PlayerChangedEvent::Unsubscribe(const Object* owner) {
    // Callbacks whose owner is gone, or that never had one, are dropped in the same pass, whoever
    // unsubscribes.
    std::erase_if(subscribers_, [owner](const Subscriber& s) {
        return !s.owner || !s.owner->object || s.owner->object == owner;
    });
}

void GameManager::PlayerChangedEvent::Invoke(GameObject* Player) {
    // A callback may subscribe or unsubscribe while it runs.
    std::vector<Subscriber> snapshot = subscribers_;
    for (const Subscriber& s : snapshot) {
        if (s.fn && (!s.owner || s.owner->object)) s.fn(Player);
    }
}

void GameManager::Reflect(FieldList<GameManager>& f) {
    // Priority -1000 comes before the -900 of NavigationManager, so the tables emptied in Awake
    // are cleared before later components fill them.
    f.Field("player", &GameManager::player)
        .Field("disableOnPause", &GameManager::disableOnPause)
        .Field("starter", &GameManager::starter)
        .Field("splash", &GameManager::splash)
        .Field("fadetime", &GameManager::fadetime)
        .Field("fallLimit", &GameManager::fallLimit)
        .Priority(-1000);
}

GameObject* GameManager::GetPlayer() { return instance ? instance->player.get() : nullptr; }

void GameManager::SetPlayer(GameObject* g, bool destroyold) {
    if (!instance) {
        Log::Warning("SetPlayer: no GameManager in the scene; the player is not set");
        return;
    }
    GameObject* old = instance->player.get();
    // Making the current player the player again must not destroy it.
    if (destroyold && old && old != g) tw::Destroy(old);
    // Set before the event is raised, so that subscribers calling GetPlayer or InPlay already get
    // the new player. A null `g` is passed on to them as well.
    instance->player = g;
    PlayerChanged.Invoke(g);
}

bool GameManager::InPlay(const Component& c) {
    if (!c.isActiveAndEnabled()) return false;
    GameObject* p = GetPlayer();
    return !p || c.transform()->IsChildOf(&p->transform());
}

bool GameManager::MoveToStart(GameObject& g) {
    GameObject* baspos = GameObject::Find("baspos");
    if (!baspos) return false;
    g.transform().setPosition(baspos->transform().position());
    g.transform().setRotation(baspos->transform().rotation());
    return true;
}

void GameManager::TogglePause() {
    if (instance) instance->pause();
}

void GameManager::pause(const Args&) {
    bool wasPaused = paused;
    paused = !paused;
    for (const Ref<GameObject>& go : disableOnPause) {
        // The listed objects are active only while the game runs: pausing passes false here,
        // resuming passes true.
        if (go) go->SetActive(wasPaused);
    }
    Time::setTimeScale(wasPaused ? 1.0f : 0.0f);
    AudioDevice::SetListenerPaused(!wasPaused);
}

void GameManager::ApplyStoredGraphics() {
    int quality = Settings::GetInt("quality", 2);
    int last = QualitySettings::levelCount() - 1;
    if (quality < 0 || quality > last) {
        Log::Warning("GameManager: stored \"quality\" " + std::to_string(quality) + " is not a level from 0 to " +
                     std::to_string(last) + "; clamped");
    }
    QualitySettings::SetQualityLevel(quality);

    // For both settings -1 means nothing is stored, and the terrains then keep the values they
    // have in the scene.
    int drawtree = Settings::GetInt("drawtree", -1);
    float terrainerror = Settings::GetFloat("terrainerror", -1);
    bool setError = terrainerror != -1;
    // The stored number counts downwards: 150 gives an error of 50 pixels, and 199.5 gives 0.5,
    // which is raised to 1.
    float pixelError = 200 - terrainerror; // (px)
    if (setError && !(pixelError >= 1 && pixelError <= 200)) {
        Log::Warning("GameManager: stored \"terrainerror\" " + FormatFloat(terrainerror) +
                     " gives a pixel error outside 1 to 200; clamped");
        pixelError = std::clamp(pixelError, 1.0f, 200.0f);
    }
    for (Terrain* t : Engine::Get().FindObjectsOfType<Terrain>(true)) {
        // A stored 1 turns trees and foliage on; other values except -1 turn them off.
        if (drawtree != -1) t->drawTreesAndFoliage = drawtree == 1;
        if (setError) t->heightmapPixelError = pixelError;
    }
}

void GameManager::Awake() {
    instance = this;
    ApplyStoredGraphics();
    GameGUI::Clear();
    // Must follow Clear, which would otherwise drop this action too.
    GameGUI::RegisterP("pause", [this](const Args& a) { pause(a); }, this);
    // Time scale and listener pause are process-wide, so a scene left while paused would otherwise
    // leave the next one frozen and silent.
    Time::setTimeScale(1);
    AudioDevice::SetListenerPaused(false);
    CrossInput::axis.clear();
    CrossInput::button.clear();
    if (player) player->tag = "Player";
}

void GameManager::Start() {
    // A player assigned in the scene stays where it stands, and a scene without a start point gets
    // no player from here.
    if (player || !GameObject::Find("baspos")) return;
    // A level scene may hold a car of its own for playing it directly; a car carried over from
    // the garage takes its place, so only one "Player" stands at the start point.
    auto carriedOver = [](const GameObject* go) { return go->scene() && go->scene()->persistent(); };
    std::vector<GameObject*> tagged = GameObject::FindGameObjectsWithTag("Player");
    // A car marked with DontDestroyOnLoad sits in the persistent scene, which tells it apart from
    // the level's own car.
    auto found = std::find_if(tagged.begin(), tagged.end(), carriedOver);
    GameObject* carried = found == tagged.end() ? nullptr : *found;
    if (carried) {
        for (GameObject* go : tagged) {
            // At once, before this scene's screens are registered: its leaving must not hide them.
            if (!carriedOver(go)) DestroyImmediate(go);
        }
    }
    // With no carried car, the level's own tagged car is used.
    player = carried ? carried : GameObject::FindWithTag("Player");
    if (!player) return;
    MoveToStart(*player);
    // Until now no player was set, so every car took the vehicle actions (the level's own car
    // too, which has just gone): the one chosen takes them back, as after SetPlayer.
    PlayerChanged.Invoke(player.get());
}

void GameManager::Update() {
    NavigationManager::HandleBackKey(starter);
    CatchFall();
}

void GameManager::CatchFall() {
    GameObject* p = player.get();
    if (!p) return;
    // A different player is recorded before its height is tested, so the fallback start belongs to
    // the car now in play and not to the previous one.
    if (seen_.get() != p) {
        seen_ = p;
        start_ = p->transform().position();
        startRotation_ = p->transform().rotation();
    }
    // A height that is not a number fails this comparison too, so such a player is also put back.
    if (p->transform().position().y >= fallLimit) return;
    Log::Info("GameManager: the player fell below " + std::to_string(fallLimit) + " m; put back at its start");
    PlayerFell.Invoke(p);
    if (!MoveToStart(*p)) {
        p->transform().setPosition(start_);
        p->transform().setRotation(startRotation_);
    }
    // Moving the transform leaves the speed of the fall in the bodies, so each one on the car and
    // its children is stopped; otherwise the car would hit the ground at its start with that
    // speed.
    for (Rigidbody* rb : p->GetComponentsInChildren<Rigidbody>()) {
        rb->setVelocity(Vector3::zero());
        rb->setAngularVelocity(Vector3::zero());
    }
}

TW_COMPONENT(GameManager, Behaviour)
