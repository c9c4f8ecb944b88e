/*
 * Turns the loaded scene into a network session. Host and Join both run FindCar first, which
 * readies the scene's networked car, notes its start pose and hands the session a callback into
 * Spawn. Spawn then gives out that car once for the local player and clones it for the other ids,
 * placing each by its id from the shared start pose.
 */
#include "app/NetPlay.h"

#include <charconv>

#include "core/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "vehicles/vehiclenetwork.h"

using namespace tw;

// Splits at the last colon, so "::1:7777" gives host "::1". The digits must run to the end of the
// text ("7777x" is refused), and host and port are written only on success.
bool NetPlay::ParseAddress(const std::string& text, std::string& host, uint16_t& port) {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    unsigned value = 0;
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || value == 0 || value > 65535) return false;
    host = text.substr(0, colon);
    port = static_cast<uint16_t>(value);
    return true;
}

bool NetPlay::FindCar(std::string& error) {
    vehiclenetwork* car = Engine::Get().FindObjectOfType<vehiclenetwork>();
    if (!car) {
        error = "the scene \"" + Engine::Get().activeScene().name() + "\" has no networked car (a vehiclenetwork component)";
        return false;
    }
    car_ = car;
    // The scene keeps it parked for single play; in a session it is the player's car, and the
    // scene's own player car goes (it would answer the same controls).
    GameObject* go = car->gameObject();
    for (GameObject* other : GameObject::FindGameObjectsWithTag("Player")) {
        if (other != go) Destroy(other);
    }
    go->tag = "Player";
    car->setEnabled(true);
    if (GameManager::instance) GameManager::SetPlayer(go, false);
    // Kept before any spawn, since Spawn moves this same car and later places are measured from
    // here.
    start_ = car->transform()->position();
    startRotation_ = car->transform()->rotation();
    // The callback holds this, so the NetPlay must stay at its address while the session can
    // spawn.
    session_.spawn = [this](uint32_t netId, bool local) { return Spawn(netId, local); };
    return true;
}

// With a Spacing of 4, netId 1 stands on the start itself and netId 3 stands 8 m to its right.
vehiclenetwork* NetPlay::Spawn(uint32_t netId, bool local) {
    vehiclenetwork* mold = car_.get();
    if (!mold) return nullptr;
    GameObject* go = mold->gameObject();
    if (local && !claimed_) {
        claimed_ = true;
    } else {
        go = Instantiate(*go);
        go->name = mold->gameObject()->name + " " + std::to_string(netId);
        go->tag = "Untagged"; // the player is the local car only
    }
    // Every peer puts car n at the same place, side by side from the scene's start.
    go->transform().setPosition(start_ + startRotation_ * Vector3::right() * (Spacing * static_cast<float>(netId - 1)));
    go->transform().setRotation(startRotation_);
    return go->GetComponent<vehiclenetwork>();
}

bool NetPlay::Host(uint16_t port, std::string& error) { return FindCar(error) && session_.Host(port, error); }

bool NetPlay::Join(const std::string& address, std::string& error) {
    std::string host;
    uint16_t port = 0;
    // Checked before FindCar, so a malformed address leaves the scene's cars untouched.
    if (!ParseAddress(address, host, port)) {
        error = "--connect: expected HOST:PORT such as 127.0.0.1:7777, got \"" + address + "\"";
        return false;
    }
    if (!FindCar(error) || !session_.Connect(host, port, error)) return false;
    if (!session_.WaitConnected(5)) {
        error = "no host answered at " + address;
        return false;
    }
    return true;
}
