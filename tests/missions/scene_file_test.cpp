// A level pack scene file sets every mission component by its game field names.
#include "tests/missions/MissionTest.h"

#include "missions/DropTask.h"
#include "missions/ForceTask.h"
#include "missions/QuestUI.h"
#include "missions/SpeedTask.h"
#include "missions/TaxiTask.h"
#include "missions/TaxiTaskHelper.h"
#include "missions/TimerTask.h"
#include "missions/TriggerTask.h"
#include "missions/WaypointTask.h"
#include "missions/Waypoints.h"

using namespace tw;

// Loads one scene written as JSON text in which the mission components take their values and
// references by field name, then checks them after the first frame. Some checks read a field
// straight back; others look at what a component did with it, such as the panel text, the route
// point or the passenger, which also shows that references to other objects were resolved. The
// names in the text must match those the components read, so a renamed field has to change in
// scene files too.
class SceneFileTest : public MissionTest {};

TEST_F(SceneFileTest, EveryMissionComponentReadsItsFields) {
    // References are paths from the root of the scene, as in Canvas/Panel/Time. Rider stands under
    // templates rather than objects, yet is referred to in the same way.
    UseIndex({{"pack", R"({ "name": "pack", "objects": [
        { "name": "GameManager", "components": [ { "type": "GameManager" } ] },
        { "name": "Canvas", "children": [
            { "name": "Timer", "active": false, "components": [ { "type": "Text" } ] },
            { "name": "Bar", "active": false, "components": [ { "type": "Slider" } ] },
            { "name": "Counter", "active": false, "components": [ { "type": "Text" } ] },
            { "name": "Panel", "active": false, "components": [ { "type": "QuestUI", "items": [
                { "key": "time", "obj": { "ref": "Canvas/Panel/Time" }, "text": { "ref": "Canvas/Panel/Time" } } ] } ],
              "children": [ { "name": "Time", "components": [ { "type": "Text" } ] } ] },
            { "name": "Results", "components": [ { "type": "TaxiUI", "stex": { "ref": "Canvas/Timer" } } ] } ] },
        { "name": "WayArrow", "active": false },
        { "name": "Route", "position": [10, 0, 0], "components": [ { "type": "Waypoints", "waypoints": [[0, 0, 5], [0, 0, 10]] } ] },
        { "name": "Stops", "children": [ { "name": "A", "position": [0, 0, 0] }, { "name": "B", "position": [40, 0, 0] } ] },
        { "name": "Marker", "components": [ { "type": "BoxCollider", "isTrigger": true }, { "type": "TaxiTaskHelper" } ] },
        { "name": "Levels", "components": [ { "type": "LevelManager",
            "Timer": { "ref": "Canvas/Timer" }, "stimer": { "ref": "Canvas/Bar" }, "counter": { "ref": "Canvas/Counter" },
            "ui": { "ref": "Canvas/Panel" }, "wayarrow": { "ref": "WayArrow" },
            "LevelQuests": [ { "tasks": [ { "key": "time", "format": "in {0} seconds", "count": 90 } ] } ] } ],
          "children": [ { "name": "Level 1", "active": false, "children": [
            { "name": "Clock", "components": [ { "type": "TimerTask", "time": 90 } ] },
            { "name": "Push", "components": [ { "type": "ForceTask", "forcecount": 2, "desc": "push", "optional": true } ] },
            { "name": "Bag", "components": [ { "type": "DropTask", "dropname": "bag" } ] },
            { "name": "Trap", "components": [ { "type": "SpeedTask", "highspeed": 80, "slowspeed": 5 } ] },
            { "name": "Zone", "components": [ { "type": "TriggerTask", "stay": true, "staytime": 3 } ] },
            { "name": "Way", "components": [ { "type": "WaypointTask", "waypoint": { "ref": "Route" }, "arrdel": [0, 3, 0] } ] },
            { "name": "Taxi", "components": [ { "type": "TaxiTask", "taxiposes": { "ref": "Stops" },
                "waypoint": { "ref": "Marker" }, "characters": [ { "ref": "Rider" } ], "upup": [0, 5, 0] } ] } ] } ] } ],
        "templates": [ { "name": "Rider" } ] })"}});
    GameManager::level = 1;
    Engine::Get().LoadSceneNow(1);
    ASSERT_EQ(Engine::Get().loadError(), "");
    // The components act on their fields in this frame: the panel fills its text, the countdown
    // reports and the route task moves.
    Frames(1);
    LevelManager* m = LevelManager::instance.get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->LevelQuests[0].tasks[0].Text(), "in 90 seconds");
    // The level has seven objects with tasks. Without the clock, the optional push and the taxi,
    // which is not counted, four are left.
    EXPECT_EQ(m->tasks.size(), 4u) << "bag, trap, zone and route; the clock reported, the push is optional";
    EXPECT_EQ(GameObject::Find("Canvas/Panel/Time")->GetComponent<Text>()->text, "in 90 seconds");
    EXPECT_EQ(GameObject::Find("Canvas/Timer")->GetComponent<Text>()->text, "090");
    EXPECT_EQ(GameObject::Find("Levels/Level 1/Push")->GetComponent<ForceTask>()->forcecount, 2);
    // 80 differs from the limit of 100 that SpeedTask has by itself, so a field that was not read
    // would show.
    EXPECT_EQ(GameObject::Find("Levels/Level 1/Trap")->GetComponent<SpeedTask>()->highspeed, 80.0f);
    EXPECT_EQ(GameObject::Find("Levels/Level 1/Zone")->GetComponent<TriggerTask>()->staytime, 3.0f);
    // The route stands at (10, 0, 0) without a turn, so its first point (0, 0, 5) is (10, 0, 5) in
    // the world.
    EXPECT_LT(Vector3::Distance(GameObject::Find("Levels/Level 1/Way")->transform().position(), {10, 0, 5}), 1e-3f);
    TaxiTask* taxi = GameObject::Find("Levels/Level 1/Taxi")->GetComponent<TaxiTask>();
    EXPECT_TRUE(taxi->ready());
    ASSERT_TRUE(taxi->adam);
    // Tests only that the name starts with Rider, which leaves room for a suffix on the passenger
    // made from the template.
    EXPECT_EQ(taxi->adam->name.rfind("Rider", 0), 0u);
    // The scene gives the helper no task; the taxi fills it in.
    EXPECT_EQ(GameObject::Find("Marker")->GetComponent<TaxiTaskHelper>()->task.get(), taxi);
}
