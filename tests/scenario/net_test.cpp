// Two tiltwing programs in one network session on the loopback address: each drives its own
// kit car from a script, and each one's dump shows the other's car where its owner has it.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
// Flat ground and one networked kit car, the local player's in each program.
json NetScene() {
    json car = {{"name", "Car"}, {"tag", "Player"}, {"position", {0, 0.1, 0}}};
    json wheels = json::array(), children = json::array();
    children.push_back({{"name", "Body"}, {"position", {0, 0.6, 0}},
                        {"components", {{{"type", "BoxCollider"}, {"size", {1.7, 0.5, 4}}}}}});
    const char* names[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i) {
        children.push_back({{"name", names[i]},
                            {"position", {i % 2 ? 0.8 : -0.8, 0.45, i < 2 ? 1.3 : -1.3}},
                            {"components", {{{"type", "WheelCollider"}, {"radius", 0.32}, {"suspensionDistance", 0.2}}}}});
        wheels.push_back({{"collider", {{"ref", std::string("Car/") + names[i]}}}, {"steer", i < 2}, {"drive", i < 2}});
    }
    car["children"] = children;
    car["components"] = {{{"type", "Rigidbody"}, {"mass", 1300}},
                         {{"type", "VehicleController"}, {"wheels", wheels}},
                         {{"type", "vehiclenetwork"}}};
    json ground = {{"name", "Ground"}, {"position", {0, -0.5, 0}},
                   {"components", {{{"type", "BoxCollider"}, {"size", {400, 1, 400}}}}}};
    return {{"name", "netdrive"}, {"objects", {ground, car}}};
}

// Full throttle, a turn to one side, then the pedal back to brake and let go.
json Drive(double steer) {
    return json::array({{{"at", 0.5}, {"axis", "Vertical"}, {"value", 1}},
                        {{"at", 1.5}, {"axis", "Horizontal"}, {"value", steer}},
                        {{"at", 2.5}, {"axis", "Horizontal"}, {"value", 0}},
                        {{"at", 3}, {"axis", "Vertical"}, {"value", -1}},
                        {{"at", 4.5}, {"axis", "Vertical"}, {"value", 0}}});
}

const json* Find(const json& dump, const std::string& path) {
    for (const json& o : dump["objects"]) {
        if (o["path"] == path) return &o;
    }
    return nullptr;
}

double Distance(const json& a, const json& b) {
    double d = 0;
    for (int i = 0; i < 3; ++i) d += std::pow(a["position"][i].get<double>() - b["position"][i].get<double>(), 2);
    return std::sqrt(d);
}

class NetScenarioTest : public ScenarioTest {
protected:
    ProgramRun Peer(const std::string& who, const std::string& session, const json& script, double seconds) {
        std::filesystem::path scratch = dir_ / who;
        std::filesystem::create_directories(scratch);
        std::string steps = Write(who + ".json", script.dump());
        return RunTiltwing("--headless --data-dir '" + (scratch / "data").string() + "' --scene '" + scene_ + "' " +
                               session + " --script '" + steps + "' --seconds " + std::to_string(seconds) + " --dump -",
                           scratch);
    }
    std::string scene_ = Write("netdrive.json", NetScene().dump());
};

TEST_F(NetScenarioTest, EachPeerSeesTheOthersCarWhereItsOwnerHasIt) {
    std::string port = std::to_string(20000 + ::getpid() % 20000);
    ProgramRun host, client;
    std::thread hostThread([&] { host = Peer("host", "--host " + port, Drive(-0.5), 10); });
    // The client starts once the host listens and stops when it does, so both dumps are of one moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    client = Peer("client", "--connect 127.0.0.1:" + port, Drive(0.5), 9.5);
    hostThread.join();
    ASSERT_EQ(host.status, 0) << host.err;
    ASSERT_EQ(client.status, 0) << client.err;
    json h = host.Dump(), c = client.Dump();
    // Each program's own car is "Car"; the copy of another's is named after its id (host 1, client 2).
    const json *hostCar = Find(h, "Car"), *hostCopy = Find(c, "Car 1");
    const json *clientCar = Find(c, "Car"), *clientCopy = Find(h, "Car 2");
    ASSERT_TRUE(hostCar && hostCopy && clientCar && clientCopy) << host.err << client.err;
    EXPECT_GT(Distance(*hostCar, *clientCar), 3) << "the cars drove apart";
    EXPECT_GT(std::abs((*hostCar)["position"][2].get<double>()), 3) << "the host's car drove";
    EXPECT_LT(Distance(*hostCar, *hostCopy), 0.5);
    EXPECT_LT(Distance(*clientCar, *clientCopy), 0.5);
}
} // namespace
