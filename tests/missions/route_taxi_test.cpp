// The route task with its points, and the taxi fare loop with its hold, fare and texts.
#include "tests/missions/MissionTest.h"

#include "cameras/NewCamera.h"
#include "missions/TaxiTask.h"
#include "missions/TaxiTaskHelper.h"
#include "missions/TaxiUI.h"
#include "missions/WaypointTask.h"
#include "missions/Waypoints.h"
#include "platform/ui/Text.h"

using namespace tw;

// Moves a car by hand through two missions and checks what each entry into a trigger does. In the
// route mission the task object itself stands on the current point, and a counted entry moves it
// to the next one until the last point completes the level. In the taxi mission a marker stands at
// a stop; a car that halts there is held while the passenger boards, the marker moves to another
// stop, and a second halt pays the fare. Both fixtures only build and wire the objects, so a test
// must run frames before the mission gets going.
class RouteTest : public MissionTest {
protected:
    // A route object at (100, 0, 0) turned 90 degrees, with points written in its local space.
    static Waypoints* MakeRoute(const std::vector<Vector3>& local) {
        GameObject* go = GameObject::Create("Route");
        go->transform().setPosition({100, 0, 0});
        // The quarter turn sends local z to world x, so point (0, 0, 10) belongs at (100 + 10, 0,
        // 0) = (110, 0, 0). Points left in local space would be far from there.
        go->transform().setRotation(Quaternion::Euler(0, 90, 0));
        auto* w = go->AddComponent<Waypoints>();
        w->waypoints = local;
        return w;
    }
    // A level whose task is a route over `local`; `routeFirst` puts the route before the task.
    WaypointTask* Level(const std::vector<Vector3>& local, bool routeFirst = true, bool withRoute = true) {
        GameManager* gm = MakeGameManager();
        car_ = MakeCar({0, 0, -200});
        gm->player = car_->gameObject();
        MakeScreens({"levelcomplete", "levelfailed"});
        arrow_ = GameObject::Create("Arrow");
        way_ = GameObject::Create("WayArrow");
        way_->SetActive(false);
        // Creation order decides which component starts first. The route is made here or after the
        // level, and the points must come out the same.
        Waypoints* route = routeFirst && withRoute ? MakeRoute(local) : nullptr;
        GameManager::level = 1;
        WaypointTask* task = nullptr;
        manager_ = MakeLevels(1, [&](LevelManager& m, std::vector<GameObject*>& g) {
            m.wayarrow = &way_->transform();
            task = AddTask<WaypointTask>(g[0], "Route task");
            auto* box = task->gameObject()->AddComponent<BoxCollider>();
            box->isTrigger = true;
            box->size = {4, 4, 4};
            task->arrow = &arrow_->transform();
        });
        if (!routeFirst && withRoute) route = MakeRoute(local);
        task->waypoint = route;
        return task;
    }
    // Drives the car into the point's volume and out again.
    void Through(const Vector3& p) {
        // A drive-through takes 3 + 3 = 6 frames, 0.1 s at 60 frames a second. The frames outside
        // let the next call count as a fresh entry.
        car_->transform()->setPosition(p);
        Frames(3);
        car_->transform()->setPosition({0, 0, -200});
        Frames(3);
    }
    Rigidbody* car_ = nullptr;
    LevelManager* manager_ = nullptr;
    GameObject* arrow_ = nullptr;
    GameObject* way_ = nullptr;
};

TEST_F(RouteTest, PointsAreInWorldSpaceWhicheverStartsFirst) {
    for (bool routeFirst : {true, false}) {
        SCOPED_TRACE(routeFirst ? "route first" : "task first");
        // Both rounds share one test body, so the second must not find the first round's objects
        // or GUI state.
        Engine::Reset();
        GameGUI::Clear();
        WaypointTask* task = Level({{0, 0, 10}, {0, 0, 20}}, routeFirst);
        Frames(1);
        EXPECT_LT(Vector3::Distance(task->transform()->position(), {110, 0, 0}), 1e-3f);
        EXPECT_LT(Vector3::Distance(task->topos, {110, 0, 0}), 1e-3f);
        EXPECT_LT(Vector3::Distance(task->waypoint->GetWay(1), {120, 0, 0}), 1e-3f);
        // If the points were converted again in this frame, (120, 0, 0) would turn into (100, 0,
        // -120).
        Frames(1);
        EXPECT_LT(Vector3::Distance(task->waypoint->GetWay(1), {120, 0, 0}), 1e-3f) << "converted once";
    }
}

TEST_F(RouteTest, ThreePointsCompleteOnTheThirdDriveThrough) {
    WaypointTask* task = Level({{0, 0, 10}, {0, 0, 20}, {0, 0, 30}});
    Frames(40); // past the first half second of play
    EXPECT_TRUE(way_->activeSelf());
    EXPECT_LT(Vector3::Distance(way_->transform().position(), {110, 2, 0}), 1e-3f);
    // From 2 above the current point to 5 above the next: the direction is (10, 3, 0), a slight
    // upward tilt.
    Vector3 look = (Vector3(120, 5, 0) - Vector3(110, 2, 0)).normalized();
    EXPECT_LT(Vector3::Distance(way_->transform().forward(), look), 1e-3f) << "looks on to the next point, raised";
    EXPECT_LT(Vector3::Distance(arrow_->transform().position(), car_->transform()->position() + task->arrdel), 1e-3f);

    Through({110, 0, 0});
    EXPECT_EQ(task->curr, 1);
    EXPECT_LT(Vector3::Distance(task->transform()->position(), {120, 0, 0}), 1e-3f);
    Frames(30);
    Through({120, 0, 0});
    EXPECT_EQ(task->curr, 2);
    EXPECT_FALSE(manager_->done);
    Frames(30);
    Through({130, 0, 0});
    EXPECT_TRUE(manager_->done);
}

TEST_F(RouteTest, EntriesWithinHalfASecondCountOnce) {
    WaypointTask* task = Level({{0, 0, 10}, {0, 0, 20}, {0, 0, 30}});
    // The entry falls within the first 13 frames, about 0.22 s into play, so it is ignored.
    Frames(10);
    Through({110, 0, 0});
    EXPECT_EQ(task->curr, 0) << "the first half second of play is guarded too";
    Frames(30);
    Through({110, 0, 0});
    ASSERT_EQ(task->curr, 1);
    Through({120, 0, 0}); // 0.1 s later
    EXPECT_EQ(task->curr, 1);
    Frames(24);
    Through({120, 0, 0}); // 0.5 s later
    EXPECT_EQ(task->curr, 2);
}

TEST_F(RouteTest, OnlyThePlayerVehicleDrivesTheRoute) {
    WaypointTask* task = Level({{0, 0, 10}, {0, 0, 20}});
    Rigidbody* other = MakeCar({0, 0, -100}, "Rival");
    // Waits out the opening half second, so the guard cannot be what turns the rival away.
    Frames(40);
    other->transform()->setPosition({110, 0, 0});
    Frames(5);
    EXPECT_EQ(task->curr, 0);
}

TEST_F(RouteTest, AnEmptyRouteDoesNothing) {
    // One case has a route with an empty point list, the other a null route; both must name the
    // waypoint field in the log.
    struct Case {
        const char* what;
        bool withRoute;
    } cases[] = {{"no points", true}, {"no route", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Reset();
        GameGUI::Clear();
        Log::StartCapture();
        WaypointTask* task = Level({}, true, c.withRoute);
        Vector3 at = task->transform()->position();
        Frames(40);
        Through(at);
        Seconds(2);
        std::string log = Log::StopCapture();
        EXPECT_NE(log.find("WaypointTask \"Levels/Level 1/Route task\": field \"waypoint\""), std::string::npos) << log;
        EXPECT_EQ(task->curr, 0);
        EXPECT_FALSE(manager_->done) << "no report and no failure";
        EXPECT_FALSE(ScreenOpen("levelfailed"));
    }
}

// Fixture for the taxi, which runs here without a LevelManager or a level group. Mission wires the
// objects by hand, and its two flags leave out the stops or the passengers for the error cases.
class TaxiTest : public MissionTest {
protected:
    // Stops at x = 0, 50 and 100 (z = 0); a marker with a trigger; one passenger template.
    TaxiTask* Mission(bool stops = true, bool passengers = true) {
        gm_ = MakeGameManager();
        car_ = MakeCar({0, 0, -200});
        // A distinct setting, so the test can tell that the car's own constraints came back and
        // were not merely cleared.
        car_->constraints = RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ;
        gm_->player = car_->gameObject();
        MakeScreens({"taxicomplete"});
        GameObject* poses = GameObject::Create("Stops");
        if (stops) {
            for (float x : {0.0f, 50.0f, 100.0f}) {
                GameObject* s = GameObject::Create("Stop");
                s->transform().SetParent(&poses->transform());
                s->transform().setPosition({x, 0, 0});
            }
        }
        // Made far from the stops, so its place shows whether the taxi has moved it. The box
        // reaches 3 units to each side.
        marker_ = MakeZone("Marker", {0, 0, 500}, {6, 6, 6});
        helper_ = marker_->AddComponent<TaxiTaskHelper>();
        mold_ = GameObject::Create("Passenger");
        mold_->transform().setPosition({0, -100, 0});
        GameObject* uiGo = GameObject::Create("Results");
        ui_ = uiGo->AddComponent<TaxiUI>();
        // The first letter picks the field: S for stex, E for etex, any other for money.
        for (const char* n : {"S", "E", "M"}) {
            GameObject* t = GameObject::Create(n);
            t->transform().SetParent(&uiGo->transform());
            Text* text = t->AddComponent<Text>();
            (n[0] == 'S' ? ui_->stex : n[0] == 'E' ? ui_->etex : ui_->money) = text;
        }
        arrow_ = GameObject::Create("TaxiArrow");
        GameObject* go = GameObject::Create("Taxi");
        // Kept inactive until the fields are set, so the task does not come alive with its stops,
        // marker and passengers still empty.
        go->SetActive(false);
        auto* taxi = go->AddComponent<TaxiTask>();
        taxi->taxiposes = &poses->transform();
        taxi->waypoint = &marker_->transform();
        if (passengers) taxi->characters = {mold_};
        taxi->arrow = &arrow_->transform();
        taxi->ui = ui_;
        go->SetActive(true);
        return taxi;
    }
    // Parks the car in the marker and waits for the stop to act.
    void HoldAtStop(float seconds = 2.6f) {
        car_->transform()->setPosition(marker_->transform().position());
        // The speed is cleared because a car that moves too fast is not served. The stop acts 2 s
        // after the entry, so the default wait of 2.6 s leaves some margin.
        car_->setVelocity(Vector3::zero());
        Seconds(seconds);
    }
    GameManager* gm_ = nullptr;
    Rigidbody* car_ = nullptr;
    GameObject* marker_ = nullptr;
    TaxiTaskHelper* helper_ = nullptr;
    GameObject* mold_ = nullptr;
    TaxiUI* ui_ = nullptr;
    GameObject* arrow_ = nullptr;
};

TEST_F(TaxiTest, FareArithmeticAndTimeTexts) {
    struct Case {
        float wtime, gtime;
        int fare;
    } fares[] = {{40, 50, 91}, {0, 0, 100}, {0.5f, 0.4f, 99}, {999, 0.5f, 0}, {600, 500, 0}, {5000, 0, 0}};
    // The table fits 100 less a tenth of the total time, cut to a whole number and not below 0. 40
    // + 50 gives 100 - 9 = 91, 0.5 + 0.4 gives 99.91 and so 99, and 600 + 500 would give -10 but
    // pays 0.
    for (const Case& c : fares) EXPECT_EQ(TaxiTask::Fare(c.wtime, c.gtime), c.fare) << c.wtime << "+" << c.gtime;
    struct TimeCase {
        float seconds;
        const char* text;
    } texts[] = {{40, "00:40"}, {50, "00:50"}, {95.7f, "01:35"}, {0, "00:00"}, {59.99f, "00:59"}, {3600, "60:00"},
                 {6000, "100:00"}};
    // Seconds are cut, not rounded, so 59.99 stays 00:59. Minutes run on past an hour: 6000 / 60 =
    // 100 gives 100:00.
    for (const TimeCase& t : texts) EXPECT_EQ(TaxiTask::totime(t.seconds), t.text) << t.seconds;
}

TEST_F(TaxiTest, AFarePicksUpDropsOffPausesAndPays) {
    auto* camGo = GameObject::Create("Camera");
    NewCamera* cam = camGo->AddComponent<NewCamera>();
    TaxiTask* taxi = Mission();
    Frames(1);
    ASSERT_TRUE(taxi->ready());
    EXPECT_EQ(helper_->task.get(), taxi);
    EXPECT_TRUE(taxi->inside) << "a passenger waits";
    Vector3 first = taxi->lpos;
    EXPECT_GE(Vector3::Distance(first, Vector3::zero()), TaxiTask::MinHop);
    EXPECT_LT(Vector3::Distance(marker_->transform().position(), first), 1e-3f);
    ASSERT_TRUE(taxi->adam);
    EXPECT_EQ(taxi->adam->transform().parent(), &marker_->transform());
    EXPECT_LT(Vector3::Distance(taxi->adam->transform().position(), first), 1e-3f);
    EXPECT_LT(Vector3::Distance(arrow_->transform().position(), car_->transform()->position() + taxi->upup), 1e-3f);

    Seconds(3);
    HoldAtStop(1);
    EXPECT_EQ(car_->constraints, RigidbodyConstraints::FreezeAll) << "held still while the passenger boards";
    Vector3 held = car_->transform()->position();
    // A free car would be some 500 units away after the half second below.
    car_->AddForce({0, 0, 1000}, ForceMode::VelocityChange);
    Seconds(0.5f);
    EXPECT_LT(Vector3::Distance(car_->transform()->position(), held), 1e-3f) << "the car cannot move";
    ASSERT_TRUE(cam->t_target);
    EXPECT_EQ(cam->t_target.get(), &taxi->adam->transform()) << "the camera watches the passenger";
    Seconds(1.1f);
    EXPECT_FALSE(taxi->inside) << "picked up";
    EXPECT_FALSE(taxi->adam->activeSelf()) << "rides hidden in the car";
    EXPECT_FALSE(cam->t_target);
    EXPECT_EQ(car_->constraints, RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ)
        << "the car's own constraints come back";
    EXPECT_GE(Vector3::Distance(taxi->lpos, first), TaxiTask::MinHop);
    float wtime = taxi->wtime;
    // The sum is all the time run so far, 5.62 s. The pick-up comes a little before its end, which
    // the tolerance covers.
    EXPECT_NEAR(wtime, 3 + 1 + 0.5f + 1.1f + 1.0f / 60, 0.6f);

    car_->setVelocity(Vector3::zero());
    car_->transform()->setPosition({0, 0, -200});
    Seconds(4);
    HoldAtStop();
    EXPECT_EQ(Time::timeScale(), 0.0f) << "a finished fare pauses the game";
    EXPECT_TRUE(ScreenOpen("taxicomplete"));
    int fare = TaxiTask::Fare(wtime, taxi->gtime);
    // About 5 s of waiting plus 6 to 7 s of riding take a little over 1 off the 100.
    EXPECT_GT(fare, 90);
    EXPECT_EQ(Settings::GetInt("money"), fare);
    EXPECT_EQ(ui_->stex->text, TaxiTask::totime(wtime));
    EXPECT_EQ(ui_->etex->text, TaxiTask::totime(taxi->gtime));
    EXPECT_EQ(ui_->money->text, std::to_string(fare));
    EXPECT_TRUE(taxi->inside) << "a new passenger waits at the next stop";
    EXPECT_TRUE(taxi->adam->activeSelf());
    EXPECT_EQ(car_->constraints, RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
    GameGUI::Call("pause");
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(TaxiTest, AFareOfMoreThanAThousandSecondsPaysNothing) {
    Settings::SetInt("money", 20);
    TaxiTask* taxi = Mission();
    Frames(1);
    Seconds(1);
    HoldAtStop();
    ASSERT_FALSE(taxi->inside);
    // Moving the start back makes the ride look 2000 s longer: 100 - 200 would be negative, so the
    // fare must stop at 0.
    taxi->currtime -= 2000; // a very long trip
    car_->transform()->setPosition({0, 0, -200});
    Frames(30);
    HoldAtStop();
    ASSERT_TRUE(ScreenOpen("taxicomplete"));
    EXPECT_EQ(Settings::GetInt("money"), 20) << "the money is not reduced";
    EXPECT_EQ(ui_->money->text, "0");
}

TEST_F(TaxiTest, TheStopActsTwoSecondsAfterTheEntryNotAfterTheHalt) {
    TaxiTask* taxi = Mission();
    Frames(60);
    Vector3 stop = marker_->transform().position();
    // At 3 units a second for 1.5 s the car goes from 2.5 before the centre to 2 beyond it, inside
    // the marker's reach of 3. It does not leave in between, so there is only one entry.
    car_->transform()->setPosition(stop - Vector3(0, 0, 2.5f));
    car_->setVelocity({0, 0, 3}); // too fast to board
    Seconds(1.5f);
    EXPECT_TRUE(taxi->inside);
    EXPECT_NE(car_->constraints, RigidbodyConstraints::FreezeAll) << "not held while moving";
    car_->setVelocity(Vector3::zero()); // halts 1.5 s after the entry
    Seconds(1.2f);
    EXPECT_FALSE(taxi->inside) << "boarded by 2.7 s after the entry, long before 2 s after the halt";
}

TEST_F(TaxiTest, NoStopsOrNoPassengersMeanNoTaxi) {
    struct Case {
        const char* what;
        bool stops, passengers;
        const char* field;
    } cases[] = {{"no stops", false, true, "taxiposes"}, {"no passengers", true, false, "characters"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Reset();
        GameGUI::Clear();
        Log::StartCapture();
        TaxiTask* taxi = Mission(c.stops, c.passengers);
        Frames(30);
        HoldAtStop(3);
        std::string log = Log::StopCapture();
        EXPECT_NE(log.find(std::string("field \"") + c.field + "\""), std::string::npos) << log;
        EXPECT_FALSE(taxi->ready());
        EXPECT_FALSE(taxi->adam);
        EXPECT_FALSE(taxi->inside);
        EXPECT_LT(Vector3::Distance(marker_->transform().position(), {0, 0, 500}), 1e-3f);
        EXPECT_NE(car_->constraints, RigidbodyConstraints::FreezeAll);
        EXPECT_EQ(Time::timeScale(), 1.0f);
    }
}

TEST_F(TaxiTest, TheNextStopIsFarEnoughAwayAndTheChoiceAlwaysEnds) {
    TaxiTask* taxi = Mission();
    Frames(1);
    // The choice is random, so one draw proves little. Of the stops at 0, 50 and 100, at least one
    // is 50 or more away from the last.
    for (int i = 0; i < 50; ++i) {
        Vector3 last = taxi->lpos;
        EXPECT_GE(Vector3::Distance(taxi->GetRandomPos(), last), TaxiTask::MinHop);
    }
    // Both stops are nearer than MinHop, so drawing until one is far enough would not end. The
    // fallback takes the farthest, 3 away rather than 0.
    taxi->poses = {{0, 0, 0}, {3, 0, 0}};
    taxi->lpos = {0, 0, 0};
    EXPECT_EQ(taxi->GetRandomPos(), Vector3(3, 0, 0)) << "too close together: the farthest stop";
}
