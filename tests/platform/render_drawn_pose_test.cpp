// Where bodies and what hangs on them are drawn when a frame falls between two fixed steps.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Renderer.h"

using namespace tw;

namespace {
// A step is longer than a frame, so frames regularly end between two steps, which is the situation
// these tests need.
constexpr float Step = 0.02f;   // (s) the fixed step
constexpr float Frame = 1 / 60.0f; // (s)

// Compares axis by axis; a tolerance of 0 asks for exact equality.
void ExpectNear(const Vector3& got, const Vector3& want, float tol, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// Transforming the zero point leaves only the matrix's translation, which is where the object's
// own origin is drawn.
Vector3 Origin(const Matrix4x4& m) { return m.MultiplyPoint3x4(Vector3::zero()); }

class RenderDrawnPoseTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }

    // A weightless ball at 10 m/s along +X, turning 90 deg/s about +Y, with a lamp 1 m to its right.
    struct Ball {
        Rigidbody* body;
        Transform* lamp;
    };
    static Ball MakeBall(RigidbodyInterpolation mode = RigidbodyInterpolation::Interpolate) {
        GameObject* go = GameObject::Create("Ball");
        go->AddComponent<SphereCollider>();
        Rigidbody* rb = go->AddComponent<Rigidbody>();
        // Without gravity or angular drag both velocities stay constant, so a test can work out
        // the previous step's pose by going back one step from the current one.
        rb->useGravity = false;
        rb->angularDrag = 0;
        rb->interpolation = mode;
        rb->setVelocity({10, 0, 0});
        rb->setAngularVelocity({0, Mathf::PI / 2, 0});
        GameObject* lamp = GameObject::Create("Lamp");
        // The false keeps the lamp's local pose instead of its world pose; the offset set next is
        // therefore measured in the ball's axes and turns with it.
        lamp->transform().SetParent(&go->transform(), false);
        lamp->transform().setLocalPosition({1, 0, 0});
        return {rb, &lamp->transform()};
    }
    // Frames of 1/60 s until one ends a third of a step after the last fixed step.
    static float RunToMidStep() {
        Engine::Get().RunFrames(4, Frame); // t = 0.0667 s; the steps ran at 0.02, 0.04 and 0.06 s
        // The fraction of a step that has passed since the last one: (0.0667 - 0.06) / 0.02 is
        // about 0.33.
        return (Time::time() - Time::fixedTime()) / Step;
    }
};
} // namespace

TEST_F(RenderDrawnPoseTest, BodyIsDrawnBetweenItsLastTwoStepsAndItsLoadWithIt) {
    Ball b = MakeBall();
    float a = RunToMidStep();
    // Near 0 or 1 the drawn pose would coincide with one of the two steps and the checks below
    // could not tell blending from its absence.
    ASSERT_GT(a, 0.2f);
    ASSERT_LT(a, 0.5f);
    Vector3 now = b.body->transform()->position();
    Quaternion turned = b.body->transform()->rotation();
    // One step covers 0.2 m. After three steps the ball is at x = 0.6 and was at 0.4, so a third
    // of the way between them is about 0.467.
    Vector3 before = now - Vector3(10 * Step, 0, 0);
    // Takes back one step's turn, 1.8 degrees about the same axis.
    Quaternion turnedBefore = turned * Quaternion::Euler(0, -90 * Step, 0);
    Vector3 drawn = Vector3::Lerp(before, now, a);
    Quaternion drawnTurn = Quaternion::Slerp(turnedBefore, turned, a);

    ExpectNear(Origin(Renderer::ModelMatrix(*b.body->transform())), drawn, 1e-4f, "the ball between its steps");
    EXPECT_GT(Origin(Renderer::ModelMatrix(*b.body->transform())).x, before.x + 0.01f);
    EXPECT_LT(Origin(Renderer::ModelMatrix(*b.body->transform())).x, now.x - 0.01f);
    ExpectNear(Origin(Renderer::ModelMatrix(*b.lamp)), drawn + drawnTurn * Vector3(1, 0, 0), 1e-4f,
               "the lamp at its place on the drawn ball");
    ExpectNear(b.body->transform()->position(), now, 0, "game code still reads the simulated pose");
}

TEST_F(RenderDrawnPoseTest, TeleportedBodyIsDrawnWhereItWasPut) {
    Ball b = MakeBall();
    RunToMidStep();
    // The move happens between steps, so the pose kept from before it must no longer be blended
    // in, or the ball would be drawn partway along the jump.
    b.body->transform()->setPosition({50, 0, 0});
    ExpectNear(Origin(Renderer::ModelMatrix(*b.body->transform())), {50, 0, 0}, 1e-5f, "this frame");
    Engine::Get().RunFrames(1, Frame); // one more step from there
    // This frame ends at 0.0833 s, after the step at 0.08 s, so the fraction is about 0.17. The
    // ball has moved on to x = 50.2 and is drawn near 50.03.
    float a = (Time::time() - Time::fixedTime()) / Step;
    Vector3 now = b.body->transform()->position();
    ExpectNear(Origin(Renderer::ModelMatrix(*b.body->transform())), Vector3::Lerp({50, 0, 0}, now, a), 1e-4f,
               "the next frame, from where it was put, never from where it was");
}

TEST_F(RenderDrawnPoseTest, BodyWithoutInterpolationIsDrawnAtItsLastStep) {
    Ball b = MakeBall(RigidbodyInterpolation::None);
    RunToMidStep();
    // The frame still ends a third of the way into a step; a blended pose would lie more than 0.1
    // m behind and fail.
    ExpectNear(Origin(Renderer::ModelMatrix(*b.body->transform())), b.body->transform()->position(), 1e-5f,
               "interpolation None");
}
