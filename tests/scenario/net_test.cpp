// Two tiltwing programs in one network session of the drive scene on the loopback address: each
// drives its own kit car from a script, and each one's dump shows the other's car where its
// owner has it.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/scenario/Program.h"

using json = nlohmann::json;

namespace {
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
        return RunTiltwing("--headless --data-dir '" + (scratch / "data").string() + "' " + session + " --script '" +
                               steps + "' --seconds " + std::to_string(seconds) + " --dump -",
                           scratch);
    }
};

TEST_F(NetScenarioTest, EachPeerSeesTheOthersCarWhereItsOwnerHasIt) {
    // Both programs keep to real time and stop together; on a loaded machine one may start or
    // stop late and leave before the other dumps, taking its car with it. That is a miss of the
    // timing, not of the session, so such a run is tried again (at most three times).
    ProgramRun host, client;
    json h, c;
    const json *hostCar = nullptr, *hostCopy = nullptr, *clientCar = nullptr, *clientCopy = nullptr;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string port = std::to_string(20000 + (::getpid() + 7919 * attempt) % 12000);
        std::thread hostThread([&] { host = Peer("host", "--host " + port, Drive(-0.5), 10); });
        // The client starts once the host listens and stops when it does, so both dumps are of one moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        client = Peer("client", "--connect 127.0.0.1:" + port, Drive(0.5), 9.5);
        hostThread.join();
        ASSERT_EQ(host.status, 0) << host.err;
        ASSERT_EQ(client.status, 0) << client.err;
        h = host.Dump();
        c = client.Dump();
        // Each program's own car is the scene's hatchback; a copy of another's is named after its
        // id (host 1, client 2). The scene's own player car has made way for it.
        hostCar = Find(h, "Hatchback");
        hostCopy = Find(c, "Hatchback 1");
        clientCar = Find(c, "Hatchback");
        clientCopy = Find(h, "Hatchback 2");
        if (hostCar && hostCopy && clientCar && clientCopy) break;
    }
    EXPECT_EQ(h["scene"]["name"], "drive");
    ASSERT_TRUE(hostCar && hostCopy && clientCar && clientCopy) << host.err << client.err;
    EXPECT_EQ((*hostCar)["tag"], "Player");
    EXPECT_EQ((*clientCopy)["tag"], "Untagged");
    EXPECT_EQ(Find(h, "PlayerCar"), nullptr);
    EXPECT_EQ(Find(c, "PlayerCar"), nullptr);
    EXPECT_GT(Distance(*hostCar, *clientCar), 3) << "the cars drove apart";
    EXPECT_GT(std::abs((*hostCar)["position"][2].get<double>()), 3) << "the host's car drove";
    EXPECT_LT(Distance(*hostCar, *hostCopy), 0.5);
    EXPECT_LT(Distance(*clientCar, *clientCopy), 0.5);
}
} // namespace
