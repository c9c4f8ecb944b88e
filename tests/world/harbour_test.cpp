// The boat picked in the garage and carried into the city: it starts in the harbour and answers
// the controls there, while the city's moored boat stays put.
#include <cmath>

#include <gtest/gtest.h>

#include "core/GameGUI.h"
#include "core/GameManager.h"
#include "input/CrossInput.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "world/MotorBoat.h"

using namespace tw;

namespace {
constexpr float Dt = 0.02f; // (s)
void Frames(int n) { Engine::Get().RunFrames(n, Dt); }
} // namespace

TEST(HarbourTest, TheGaragesBoatStartsInTheCityHarbourAndDrivesThere) {
    Engine::Reset();
    GameGUI::Clear();
    CrossInput::axisn = {};
    CrossInput::axis.clear();
    Engine::Get().LoadSceneNow(0);
    Frames(5);
    for (int i = 0; i < 8; ++i) GameGUI::Call("selectornext");
    Frames(300); // the lift goes down, swaps the vehicle and comes back up
    GameObject* picked = GameManager::GetPlayer();
    ASSERT_NE(picked, nullptr);
    bot* boat = picked->GetComponent<bot>();
    ASSERT_NE(boat, nullptr) << picked->name;
    EXPECT_GT(picked->transform().position().y, -1) << "it rides the lift";
    DontDestroyOnLoad(picked);
    Engine::Get().LoadScene("city");
    Frames(5);
    ASSERT_EQ(Engine::Get().activeScene().name(), "city");
    ASSERT_EQ(GameManager::GetPlayer(), picked);
    GameObject* slip = GameObject::Find("BoatSlip");
    ASSERT_NE(slip, nullptr);
    EXPECT_LT(Vector3::Distance(picked->transform().position(), slip->transform().position()), 2);
    GameObject* moored = GameObject::Find("Boat");
    ASSERT_NE(moored, nullptr);
    Vector3 mooredAt = moored->transform().position();
    Frames(100);
    Vector3 start = picked->transform().position();
    EXPECT_NEAR(start.y, -0.8f, 0.8f) << "afloat on the harbour's water";
    CrossInput::SetAxis(CrossInput::Axis::Vertical, 1);
    Frames(250);
    EXPECT_GT(boat->sp, 3) << "(m/s) under way";
    EXPECT_GT(Vector3::Distance(picked->transform().position(), start), 10);
    EXPECT_NEAR(picked->transform().position().y, -0.8f, 0.8f);
    EXPECT_LT(Vector3::Distance(moored->transform().position(), mooredAt), 1) << "the moored boat ignores the controls";
}
