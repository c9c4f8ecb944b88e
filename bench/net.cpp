// The networked car on the wire: the cost of encoding and of decoding one input update and one
// pose (decoding through a host's session, checks and all, from a client joined over loopback),
// and the bytes one car costs per second while its owner steers all the time.
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/net/NetSession.h"
#include "vehicles/vehiclenetwork.h"

using namespace tw;
using namespace tw::net;

namespace {
constexpr double Dt = 0.02; // (s) one frame, one physics step

vehiclenetwork* Car(const std::string& name) { return GameObject::Create(name)->AddComponent<vehiclenetwork>(); }

// A host and one client over loopback, each with its own car (bare: no physics, the pose is the
// object's place).
struct Session {
    NetSession host, client;
    bool ok = false;
    Session() {
        Engine::Reset();
        Log::SetQuiet(true); // a join a run is no news
        host.spawn = [](uint32_t id, bool) { return Car("host car " + std::to_string(id)); };
        client.spawn = [](uint32_t id, bool) { return Car("client car " + std::to_string(id)); };
        host.limits.updatesPerSecond = host.limits.updateBurst = 1e12; // the bench is the flood
        std::string error;
        if (!host.Host(0, error, "127.0.0.1") || !client.Connect("127.0.0.1", host.port(), error)) return;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!(host.Find(2) && client.Find(1)) && std::chrono::steady_clock::now() < until) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ok = host.Find(2) && client.Find(1);
    }
    void Frame() {
        host.Poll();
        client.Poll();
        Engine::Get().Frame(Dt);
        host.Flush();
        client.Flush();
    }
};

std::vector<uint8_t> UpdateMessage(vehiclenetwork& car, uint32_t netId) {
    std::vector<uint8_t> body, frame;
    WireWriter w(body);
    car.OnSerialize(w, false);
    EncodeFrame(frame, Kind::Update, netId, body.data(), body.size());
    return frame;
}

std::vector<uint8_t> PoseMessage(vehiclenetwork& car, uint32_t netId) {
    std::vector<uint8_t> body, frame;
    WireWriter w(body);
    car.OnSerializeState(w);
    EncodeFrame(frame, Kind::State, netId, body.data(), body.size());
    return frame;
}

void BM_EncodeUpdate(benchmark::State& state) {
    Engine::Reset();
    vehiclenetwork* car = Car("car");
    std::vector<uint8_t> body, frame;
    float steer = 0;
    for (auto _ : state) {
        car->steerInput = steer;
        car->SetDirtyBit(vehiclenetwork::SteerBit | vehiclenetwork::ThrottleBit);
        body.clear();
        frame.clear();
        WireWriter w(body);
        car->OnSerialize(w, false);
        EncodeFrame(frame, Kind::Update, 2, body.data(), body.size());
        benchmark::DoNotOptimize(frame.data());
        steer = steer > 1 ? -1 : steer + 1e-3f;
    }
    state.counters["bytes"] = static_cast<double>(frame.size());
}
BENCHMARK(BM_EncodeUpdate);

void BM_EncodePose(benchmark::State& state) {
    Engine::Reset();
    vehiclenetwork* car = Car("car");
    std::vector<uint8_t> body, frame;
    for (auto _ : state) {
        body.clear();
        frame.clear();
        WireWriter w(body);
        car->OnSerializeState(w);
        EncodeFrame(frame, Kind::State, 2, body.data(), body.size());
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["bytes"] = static_cast<double>(frame.size());
}
BENCHMARK(BM_EncodePose);

// Frame decode, owner check, rate limit, the car's decoder and the relay (to nobody else here).
void Decode(benchmark::State& state, bool pose) {
    Session s;
    if (!s.ok) {
        state.SkipWithError("no loopback session");
        return;
    }
    vehiclenetwork* mine = static_cast<vehiclenetwork*>(s.client.Find(2));
    mine->steerInput = 0.3f;
    mine->throttleInput = 1;
    mine->SetDirtyBit(vehiclenetwork::SteerBit | vehiclenetwork::ThrottleBit);
    std::vector<uint8_t> m = pose ? PoseMessage(*mine, 2) : UpdateMessage(*mine, 2);
    uint32_t peer = s.host.peerIds().at(0);
    for (auto _ : state) benchmark::DoNotOptimize(s.host.Receive(peer, m.data(), m.size()));
    if (s.host.counters().refusedTotal() != 0) state.SkipWithError("the message was refused");
    state.counters["bytes"] = static_cast<double>(m.size());
}
void BM_DecodeUpdate(benchmark::State& state) { Decode(state, false); }
void BM_DecodePose(benchmark::State& state) { Decode(state, true); }
BENCHMARK(BM_DecodeUpdate);
BENCHMARK(BM_DecodePose);

// Ten simulated seconds of a client whose owner turns the wheel every step: our messages, and
// what ENet put on the wire for them (its headers, acknowledgements and pings; UDP and IP add
// 28 bytes a datagram more).
void BM_BytesPerCarPerSecond(benchmark::State& state) {
    for (auto _ : state) {
        Session s;
        if (!s.ok) {
            state.SkipWithError("no loopback session");
            return;
        }
        auto* mine = static_cast<vehiclenetwork*>(s.client.Find(2));
        uint64_t ours = s.client.counters().sentBytes, wire = s.client.wireBytesSent();
        uint64_t messages = s.client.counters().sentMessages;
        const int frames = static_cast<int>(10 / Dt);
        for (int i = 0; i < frames; ++i) {
            mine->NetworksteerInput(std::sin(static_cast<float>(i) * 0.05f));
            mine->transform()->setPosition({static_cast<float>(i) * 0.3f, 0, 0});
            s.Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.counters["messages_per_s"] = static_cast<double>(s.client.counters().sentMessages - messages) / 10;
        state.counters["bytes_per_car_s"] = static_cast<double>(s.client.counters().sentBytes - ours) / 10;
        state.counters["enet_bytes_per_car_s"] = static_cast<double>(s.client.wireBytesSent() - wire) / 10;
    }
}
BENCHMARK(BM_BytesPerCarPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
