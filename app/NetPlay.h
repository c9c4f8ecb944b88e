#pragma once
#include <cstdint>
#include <string>

#include "platform/engine/Object.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"
#include "platform/net/NetSession.h"

class vehiclenetwork;

// A network session of the loaded scene: each peer drives the scene's networked car as its
// own and sees a copy of every other peer's car beside it.
class NetPlay {
public:
    bool Host(uint16_t port, std::string& error);
    bool Join(const std::string& address, std::string& error); // HOST:PORT
    bool active() const { return session_.connected(); }
    void Poll() { session_.Poll(); }
    void Flush() { session_.Flush(); }

    // Splits "HOST:PORT"; false unless both are there and the port is 1..65535.
    static bool ParseAddress(const std::string& text, std::string& host, uint16_t& port);

    static constexpr float Spacing = 4; // (m) between the start places of the peers' cars

private:
    bool FindCar(std::string& error);
    vehiclenetwork* Spawn(uint32_t netId, bool local);

    tw::net::NetSession session_;
    tw::Ref<vehiclenetwork> car_; // the scene's own: the local player's, and the mold of the copies
    bool claimed_ = false;
    tw::Vector3 start_;           // (m) where the scene put its car
    tw::Quaternion startRotation_;
};
