// Legacy animations and animators: playback, holding at the ends and events in both directions.
#include <gtest/gtest.h>

#include "platform/animation/Animation.h"
#include "platform/animation/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneLoader.h"
#include "platform/log/Log.h"
#include "platform/render/MeshRenderer.h"
#include "tests/support/TestFolder.h"

using namespace tw;

namespace {
// Notes every event it receives, with the clip time it arrived at.
class EventLog : public Behaviour {
public:
    // The names given here are the strings a clip's event carries, so an event called "Mark"
    // reaches the method registered as "Mark".
    static void Reflect(FieldList<EventLog>& f) {
        f.Message("Mark", &EventLog::Mark);
        f.Message("Other", &EventLog::Other);
    }
    // Entries have the shape method, colon, argument. The tests compare them as whole strings, so
    // changing this format breaks each expected list.
    void Mark(const Value& v) { seen.push_back("Mark:" + v.AsString()); }
    void Other(const Value& v) { seen.push_back("Other:" + v.AsString()); }
    std::vector<std::string> seen;
};

// One second sliding x from 0 to 10, with events at the start, the middle and the end.
AnimationClip Slide(WrapMode wrap = WrapMode::Once) {
    // No length is set, yet the tests count on the clip lasting one second: its last key and its
    // last event both sit at 1.
    AnimationClip c;
    c.name = "slide";
    c.wrapMode = wrap;
    AnimationBinding b;
    b.property = "localPosition.x";
    // The arguments are start time, start value, end time and end value, so x is ten times the
    // clip time and half a second gives 5.
    b.curve = AnimationCurve::Linear(0, 0, 1, 10);
    c.curves.push_back(b);
    // The outer events lie exactly on the clip's ends, which lets the tests tell whether touching
    // an end counts as crossing it.
    c.events = {{0, "Mark", Value("start")}, {0.5f, "Mark", Value("middle")}, {1, "Mark", Value("end")}};
    return c;
}

// Borrowed pointers to one object and two of its components; nothing here deletes them.
struct Rig {
    GameObject* go;
    Animation* anim;
    EventLog* log;
};

// The object is inactive while its Animation is added and filled in, so the clips and
// playAutomatically are already set when it becomes active. Setting them after activation could
// come too late for automatic play.
Rig MakeRig(const AnimationClip& clip, bool playAutomatically = false) {
    GameObject* go = GameObject::Create("Wing");
    auto* log = go->AddComponent<EventLog>();
    go->SetActive(false);
    auto* anim = go->AddComponent<Animation>();
    anim->playAutomatically = playAutomatically;
    anim->clips = {clip};
    go->SetActive(true);
    return {go, anim, log};
}

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Log::SetQuiet(true);
    }
    // Quiet is a static setting of Log, so it outlives the fixture and has to be switched off for
    // whatever runs next in the same process.
    void TearDown() override { Log::SetQuiet(false); }
};
} // namespace

// The scene-file test below creates this component from JSON by the type name "EventLog".
TW_COMPONENT(EventLog, Behaviour)

TEST_F(AnimationTest, OnceClipPlaysToItsEndAndHoldsThere) {
    Rig r = MakeRig(Slide(), true);
    Engine::Get().RunFrames(30); // half a second
    // At 60 frames a second x moves about 0.167 per frame, so the tolerance of 0.2 forgives being
    // one frame early or late.
    EXPECT_NEAR(r.go->transform().localPosition().x, 5, 0.2f);
    EXPECT_TRUE(r.anim->isPlaying());
    // Together the two runs make 1.5 s, half a second more than the clip holds. An overshoot that
    // was not clamped would show in the exact comparisons below.
    Engine::Get().RunFrames(60);
    EXPECT_FALSE(r.anim->isPlaying()) << "a Once clip stops at its end";
    EXPECT_FLOAT_EQ(r.go->transform().localPosition().x, 10) << "and holds the end's exact pose";
    AnimationState* s = r.anim->state();
    EXPECT_FLOAT_EQ(s->normalizedTime(), 1);

    // Backwards from the end it returns to the start and holds there.
    s->speed = -1;
    // Play carries on from the time the state rests at instead of rewinding: it begins at 1 with
    // speed -1, and 90 frames are more than the second it needs to reach 0.
    r.anim->Play();
    Engine::Get().RunFrames(90);
    EXPECT_FALSE(r.anim->isPlaying());
    EXPECT_FLOAT_EQ(r.go->transform().localPosition().x, 0);
    EXPECT_FLOAT_EQ(s->time(), 0);

    // Played towards the end it already rests at, it stays put and crosses nothing.
    r.log->seen.clear();
    // Speed is still -1 and the time is 0, so there is nothing left to play and the animation has
    // to stop by itself within two frames.
    r.anim->Play();
    Engine::Get().RunFrames(2);
    EXPECT_FALSE(r.anim->isPlaying());
    EXPECT_FLOAT_EQ(r.go->transform().localPosition().x, 0);
    EXPECT_TRUE(r.log->seen.empty());
}

TEST_F(AnimationTest, EventsFireOncePerCrossingInEitherDirection) {
    Rig r = MakeRig(Slide());
    AnimationState* s = r.anim->state("slide");
    ASSERT_NE(s, nullptr);
    r.anim->Play("slide");
    // Two seconds is twice the clip's length, so an event that fired again while the clip holds
    // its end would appear as an extra entry.
    Engine::Get().RunFrames(120);
    EXPECT_EQ(r.log->seen, (std::vector<std::string>{"Mark:start", "Mark:middle", "Mark:end"}));

    // Played back over the same clip: a play starts by crossing the moment it starts from, then the
    // rest fire in reverse order.
    r.log->seen.clear();
    s->speed = -1;
    r.anim->Play("slide");
    Engine::Get().RunFrames(120);
    EXPECT_EQ(r.log->seen, (std::vector<std::string>{"Mark:end", "Mark:middle", "Mark:start"}));

    // Turning round in the middle while playing crosses the middle event again, once.
    r.log->seen.clear();
    s->speed = 1;
    // The backwards run left the time at 0, so this play starts there and "Mark:start" is the
    // first entry.
    r.anim->Play("slide");
    Engine::Get().RunFrames(36); // 0.6 s: past the middle
    // Only the speed changes, without another Play, so the moment of turning is not treated as a
    // new start. Going from 0.6 s back to 0.3 s passes 0.5 s once and never reaches the start
    // event.
    s->speed = -1;
    Engine::Get().RunFrames(18); // back to 0.3 s
    EXPECT_EQ(r.log->seen, (std::vector<std::string>{"Mark:start", "Mark:middle", "Mark:middle"}));

    // From a time set by hand the starting point counts: at exactly the middle, it fires.
    r.log->seen.clear();
    // The state is still playing at about 0.3 s, so no Play is needed after moving it. One frame
    // then runs from 0.5 s to about 0.517 s.
    s->setNormalizedTime(0.5f);
    s->speed = 1;
    Engine::Get().RunFrames(1);
    EXPECT_EQ(r.log->seen, (std::vector<std::string>{"Mark:middle"}));
}

TEST_F(AnimationTest, LoopingAndPingPongCrossTheirEnds) {
    struct Case {
        WrapMode wrap;
        int frames;
        std::vector<std::string> seen;
        // Reaching an end in PingPong flips the sign of the state's own speed, while the other two
        // modes leave it as it was.
        float speedAfter;
    };
    // The frame counts stop each run between events. In the PingPong case 100 frames are 1.67 s:
    // one second out, then back to about 0.33 s, past the middle but short of the start.
    // ClampForever spends its last half second at the end, which must not fire the end event
    // again.
    std::vector<Case> cases = {
        // 1.25 s of a 1 s loop: the seam crosses both the end and the start.
        {WrapMode::Loop, 75, {"Mark:start", "Mark:middle", "Mark:end", "Mark:start"}, 1},
        // Bouncing back at the end: the middle is crossed again on the way back.
        {WrapMode::PingPong, 100, {"Mark:start", "Mark:middle", "Mark:end", "Mark:middle"}, -1},
        {WrapMode::ClampForever, 90, {"Mark:start", "Mark:middle", "Mark:end"}, 1},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole test, not for each case, so the engine is reset here to
        // keep one case's objects out of the next.
        Engine::Reset();
        Rig r = MakeRig(Slide(c.wrap));
        r.anim->Play();
        Engine::Get().RunFrames(c.frames);
        EXPECT_EQ(r.log->seen, c.seen) << static_cast<int>(c.wrap);
        EXPECT_EQ(r.anim->state()->speed, c.speedAfter) << static_cast<int>(c.wrap);
        EXPECT_TRUE(r.anim->isPlaying()) << "these never stop by themselves";
    }
}

TEST_F(AnimationTest, StopRewindsAndMaterialAndRotationCurvesApply) {
    AnimationClip c;
    c.name = "paint";
    c.length = 1;
    AnimationBinding red;
    // The path names a child of the object that carries the Animation, so both curves act on
    // "Body" and not on "Car".
    red.path = "Body";
    red.property = "material._Color.r";
    red.curve = AnimationCurve::Linear(0, 0, 1, 1);
    AnimationBinding turn;
    turn.path = "Body";
    turn.property = "localEulerAngles.y";
    turn.curve = AnimationCurve::Linear(0, 0, 1, 90);
    c.curves = {red, turn};
    GameObject* root = GameObject::Create("Car");
    GameObject* body = GameObject::Create("Body");
    body->transform().SetParent(&root->transform());
    // A tilt about x is set beforehand because the clip only turns y; it would be lost if applying
    // one axis rewrote the other two.
    body->transform().setLocalEulerAngles({10, 0, 0});
    auto* renderer = body->AddComponent<MeshRenderer>();
    // The test keeps its own pointer to the original material, so it can still inspect it once the
    // renderer has switched to a copy.
    auto shared = std::make_shared<Material>("Paint");
    shared->color = Color::black();
    renderer->setSharedMaterial(shared);
    root->SetActive(false);
    auto* anim = root->AddComponent<Animation>();
    anim->playAutomatically = false;
    anim->clips = {c};
    root->SetActive(true);
    anim->Play("paint");
    Engine::Get().RunFrames(90);
    // After animation sharedMaterial() returns the renderer's copy, so this line and the next look
    // at two different materials. The original began black, which makes any red in it a leak.
    EXPECT_FLOAT_EQ(renderer->sharedMaterial()->color.r, 1) << "the renderer's own copy is animated";
    EXPECT_FLOAT_EQ(shared->color.r, 0) << "the shared material is not";
    Vector3 e = body->transform().localEulerAngles();
    EXPECT_NEAR(e.y, 90, 1e-3f);
    EXPECT_NEAR(e.x, 10, 1e-3f) << "an axis the clip leaves alone keeps its pose";
    anim->Play("paint");
    // No frame runs between Play and Stop, so the zero time checked below is the work of these
    // calls alone.
    anim->Stop();
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(anim->state("paint")->time(), 0);
    // An unknown clip name is an ordinary result, not an exception: state() gives null and Play
    // gives false.
    EXPECT_EQ(anim->state("nope"), nullptr);
    EXPECT_FALSE(anim->Play("nope"));
}

TEST_F(AnimationTest, SceneFilesHoldClipsAndNameBadProperties) {
    TestFolder dir("anim");
    // Wraps a list of components in a scene with the single object "Wing" and returns the path.
    // Each call writes the same file name, so a scene has to be loaded before the next one is
    // written.
    auto write = [&](const std::string& components) {
        return dir.Write("anim.json", R"({ "name": "a", "objects": [ { "name": "Wing", "components": [ )" + components +
                                          " ] } ] }");
    };
    Engine::Get().LoadSceneNow(write(R"({ "type": "EventLog" }, { "type": "Animation", "clip": "open",
        "clips": [ { "name": "open", "wrapMode": "Once", "curves": [ { "property": "localScale.x",
                     "curve": { "keys": [[0, 1, 0, 0], [2, 3, 0, 0]] } } ],
                     "events": [ { "time": 1, "function": "Other", "argument": 1 } ] } ] })"));
    GameObject* wing = GameObject::Find("Wing");
    ASSERT_NE(wing, nullptr);
    auto* anim = wing->GetComponent<Animation>();
    EXPECT_FLOAT_EQ(anim->state()->length(), 2) << "the length comes from the last key";
    // 150 frames are 2.5 s, past the last key at 2 s. Nothing calls Play, so the clip named by
    // "clip" has to start by itself.
    Engine::Get().RunFrames(150);
    EXPECT_FLOAT_EQ(wing->transform().localScale().x, 3);
    EXPECT_EQ(wing->GetComponent<EventLog>()->seen, (std::vector<std::string>{"Other:1"}));

    // Each pair holds a JSON fragment for one curve and words the error must contain.
    std::vector<std::pair<std::string, std::string>> bad = {
        {R"("property": "localPosition.w")", "axis x, y or z"},
        {R"("property": "position.x")", "expected localPosition"},
        {R"("property": "material._Color")", "material.<colour>"},
    };
    for (const auto& [property, says] : bad) {
        std::string path = write(R"({ "type": "Animation", "clips": [ { "name": "c", "curves": [ { )" + property + " } ] } ] }");
        try {
            Engine::Get().LoadSceneNow(path);
            // Reached only when the load did not throw; without it a bad property that was
            // accepted would pass unnoticed.
            ADD_FAILURE() << property << " loaded";
        } catch (const LoadError& e) {
            std::string msg = e.what();
            // The message has to lead to the exact entry, array indices included, since a scene
            // may hold many clips and curves.
            EXPECT_NE(msg.find("Animation.clips[0].curves[0].property"), std::string::npos) << msg;
            EXPECT_NE(msg.find(says), std::string::npos) << msg;
        }
    }
}

TEST_F(AnimationTest, UnhandledEventsAreReportedOnce) {
    // Looping brings the event round repeatedly: 200 frames are 3.33 s and cross it at 0.5, 1.5
    // and 2.5 s. A single report therefore proves that repeats are suppressed.
    AnimationClip c = Slide(WrapMode::Loop);
    c.events = {{0.5f, "Nobody", Value()}};
    Rig r = MakeRig(c);
    Log::StartCapture();
    r.anim->Play();
    Engine::Get().RunFrames(200);
    std::string log = Log::StopCapture();
    size_t first = log.find("event \"Nobody\"");
    ASSERT_NE(first, std::string::npos) << log;
    // Searching from one character past the first match finds a second report if there is one.
    EXPECT_EQ(log.find("event \"Nobody\"", first + 1), std::string::npos) << "reported once: " << log;
    EXPECT_NE(log.find("\"Wing\""), std::string::npos) << log;
}

TEST_F(AnimationTest, AnimatorFollowsParametersWithSignedStateSpeeds) {
    GameObject* go = GameObject::Create("Door");
    auto* log = go->AddComponent<EventLog>();
    go->SetActive(false);
    auto* a = go->AddComponent<Animator>();
    a->parameters = {{"open", AnimatorParameterType::Bool}, {"Hold", AnimatorParameterType::Trigger}};
    AnimationClip swing = Slide();
    // The three states share one clip and differ in speed: -1 runs it from its end to its start, 1
    // runs it forwards and 0 leaves its time where it is.
    a->states = {{"Closed", swing, -1, ""}, {"Open", swing, 1, ""}, {"Held", swing, 0, ""}};
    // One Bool drives the door both ways: If needs "open" to be true and IfNot needs it to be
    // false.
    a->transitions = {{"Closed", "Open", {{"open", AnimatorConditionMode::If}}},
                      {"Open", "Closed", {{"open", AnimatorConditionMode::IfNot}}},
                      {"", "Held", {{"Hold", AnimatorConditionMode::If}}}};
    go->SetActive(true);
    Engine::Get().RunFrames(90);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Closed");
    EXPECT_FLOAT_EQ(go->transform().localPosition().x, 0) << "a backwards state runs from its clip's end to the start";

    a->SetBool("open", true);
    Engine::Get().RunFrames(90);
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.name, "Open");
    EXPECT_GT(info.speed, 0);
    EXPECT_FLOAT_EQ(info.normalizedTime, 1) << "a clip that does not loop holds its end";
    EXPECT_FLOAT_EQ(go->transform().localPosition().x, 10);

    log->seen.clear();
    a->SetBool("open", false);
    // The 90 frames cover both the change of state and the full second back. Closed begins again
    // at its clip's end, so x travels from 10 to 0 and not from wherever its first run stopped.
    Engine::Get().RunFrames(90);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Closed");
    EXPECT_LT(a->GetCurrentAnimatorStateInfo(0).speed, 0) << "sounds read the direction from here";
    EXPECT_FLOAT_EQ(go->transform().localPosition().x, 0);
    EXPECT_EQ(log->seen, (std::vector<std::string>{"Mark:end", "Mark:middle", "Mark:start"}))
        << "a state entered backwards starts fresh at its end";

    a->SetTrigger("Hold");
    Engine::Get().RunFrames(1);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Held");
    Engine::Get().RunFrames(1);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Held") << "the trigger was spent";

    Log::StartCapture();
    a->SetTrigger("Nope");
    a->SetTrigger("Nope");
    // "open" was declared as a Bool, so this write is refused with a warning and the false set
    // earlier has to survive.
    a->SetFloat("open", 1);
    std::string warnings = Log::StopCapture();
    EXPECT_NE(warnings.find("no parameter is named \"Nope\""), std::string::npos) << warnings;
    EXPECT_EQ(warnings.find("\"Nope\"", warnings.find("\"Nope\"") + 1), std::string::npos) << "once";
    EXPECT_NE(warnings.find("is a Bool, not a Float"), std::string::npos) << warnings;
    EXPECT_FALSE(a->GetBool("open")) << "a wrong-typed write changes nothing";
}
