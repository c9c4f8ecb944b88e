#pragma once
// A fixture that loads a small scene built in code, with the game's layer names, and steps it.
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "tests/support/TestFolder.h"

class WeaponScene : public ::testing::Test {
protected:
    void SetUp() override {
        tw::Engine::Reset();
        tw::Layers::ResetNames();
        tw::Layers::SetName(8, "Player");
        tw::Layers::SetName(9, "Bot");
        tw::Layers::SetName(10, "Projectile");
    }
    void TearDown() override {
        tw::Engine::Reset();
        tw::Layers::ResetNames();
    }
    // `objects` and `templates` are JSON array bodies; the scene is started with one frame.
    void Load(const std::string& objects, const std::string& templates = "") {
        tw::Engine::Get().LoadSceneNow(
            dir_.Write("scene.json", R"({ "name": "range", "objects": [ )" + objects + R"( ], "templates": [ )" +
                                         templates + " ] }"));
        tw::Engine::Get().RunFrames(1);
    }
    void Seconds(float s) { tw::Engine::Get().RunFrames(static_cast<int>(s * 60 + 0.5f)); }
    TestFolder dir_{"weapons"};
};
