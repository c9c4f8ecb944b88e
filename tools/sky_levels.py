#!/usr/bin/env python3
"""Writes the sky pack's objects at the end of assets/scenes/airfield.json: the level UI (copied
from the first pack's canvas), the way arrow, the pack's aeroplane, the carrier and the ten levels.
Objects of other owners stay byte for byte as they are; run it again after changing a level here."""
import copy
import json
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from packkit import box, clock, level_ui, line, renamed, way_arrow  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SCENE = os.path.join(ROOT, "assets", "scenes", "airfield.json")
PACK1 = os.path.join(ROOT, "assets", "scenes", "pack1.json")
GARAGE = os.path.join(ROOT, "assets", "scenes", "garage.json")


def start(pos, yaw):
    return {"name": "Start", "position": pos, "rotation": [0, yaw, 0]}


def hand(level, vehicle, wings=False):
    c = {"type": "LevelVehicle", "vehicle": {"ref": vehicle}, "start": {"ref": f"Levels/Level {level}/Start"}}
    if wings:
        c["wings"] = True
    return {"name": "Vehicle", "components": [c]}


def zone(name, pos, scale, stay=None, color=(0.2, 0.9, 0.3, 0.35)):
    o = box(name, pos, scale, list(color), trigger=True)
    t = {"type": "TriggerTask"}
    if stay is not None:
        t.update({"stay": True, "staytime": stay, "matalpha": True})
    o["components"].append(t)
    return o


def route(level, points, gate=(40, 30, 8)):
    """A waypoint route: the gate hops along the points; the arrow over the player points on."""
    g = box("Gate", [0, 0, 0], list(gate), [1, 0.8, 0.2, 0.35], trigger=True)
    g["components"].append({"type": "WaypointTask", "waypoint": {"ref": f"Levels/Level {level}/Route"},
                            "arrow": {"ref": f"Levels/Level {level}/Arrow"}, "arrdel": [0, 6, 0]})
    arrow = box("Arrow", [0, 0, 0], [0.5, 0.5, 2.5], [1, 0.9, 0.1, 1], collider=False)
    return [{"name": "Route", "components": [{"type": "Waypoints", "waypoints": points}]}, g, arrow]


def beacon(name, pos):
    o = box(name, pos, [6, 6, 6], [1, 0.85, 0.1, 1], trigger=True)
    o["components"].append({"type": "DropTask", "dropname": "beacon"})
    return o


def garage_vehicle(garage, name, as_name):
    """The garage's template `name` as a level's own vehicle, a scene object of its own: its parts
    take the object at the top of their tree for the vehicle."""
    t = next(t for t in garage["templates"] if t["name"] == name)
    t = json.loads(json.dumps(t).replace('"templates/' + name + "/", '"' + as_name + "/"))
    t.update({"name": as_name, "tag": "Untagged", "active": False})
    return t


def level(n, children):
    return {"name": f"Level {n}", "active": False, "children": children}


RING2 = [-15, 110, 300, 70]  # level 2's ring (m) and its clock (s)


def build(scene, pack1, garage):
    objs = {o["name"]: o for o in scene["objects"]}
    ui = level_ui(pack1, "SkyUI", ("Game", "Panel", "levelcomplete", "levelfailed", "taxicomplete"))
    arrow = way_arrow(pack1, "SkyArrow")
    passenger = next(t for t in pack1["templates"] if t["name"] == "Passenger")

    # The pack's own aeroplane: the scene's one is the player of free flight and gives way to a
    # vehicle carried in from the garage.
    plane = renamed(copy.deepcopy(objs["Aeroplane"]), "Aeroplane/", "SkyPlane/")
    plane.update({"name": "SkyPlane", "tag": "Untagged", "active": False})
    rescue = renamed(copy.deepcopy(objs["Helicopter"]), "Helicopter/", "Levels/Level 8/Rescue/")
    rescue.update({"name": "Rescue", "active": False})

    carrier = {"name": "Carrier", "position": [-146, 0, 610], "children": [
        box("Hull", [0, 5, 0], [34, 10, 150], [0.35, 0.38, 0.42, 1]),
        box("Island", [13, 16, 10], [6, 12, 22], [0.45, 0.47, 0.5, 1]),
        box("Pad", [-4, 10.05, -40], [16, 0.1, 16], [0.95, 0.85, 0.2, 1], collider=False)]}

    L, Q = [], []
    # 1: from the north end over the grass east of the field, three gates rising.
    L.append(level(1, [start([220, 0.05, 1100], 180), hand(1, "SkyPlane"), clock(45)] +
                   route(1, [[220, 37, 48], [220, 159, -490], [220, 276, -1081]])))
    Q.append([line("time", "in {0} seconds", 45), line("route", "Take off and fly through the {0} yellow gates", 3)])
    # 2: the kit trainer started on its own starter, off the grass south of the runway and up into the green ring.
    L.append(level(2, [start([-6, 0.05, -1100], 0), hand(2, "SkyTrainer"), clock(RING2[3]),
                       zone("Ring", RING2[:3], [80, 60, 60])]))
    Q.append([line("time", "in {0} seconds", RING2[3]),
              line("reach", "In the kit trainer: hold the starter (R), take off over the field and climb into the green ring", 0)])
    # 3: the helicopter up, along and down onto the apron.
    L.append(level(3, [start([-60, 0.05, -10], 0), hand(3, "Helicopter", wings=True), clock(60)] +
                   route(3, [[-60, 24, 43], [-60, 24, 108]], gate=(24, 16, 6)) +
                   [zone("Apron", [-60, 2, 136], [20, 4, 20], stay=3)]))
    Q.append([line("time", "in {0} seconds", 60), line("route", "Lift off and fly the helicopter through {0} gates", 2),
              line("stay", "then land in the green square and wait {0} s", 3)])
    # 4: the balloon into the warm layer and held there.
    L.append(level(4, [start([-85, 0.05, 20], 0), hand(4, "Balloon"), clock(100),
                       zone("Layer", [-85, 140, 20], [200, 80, 200], stay=5)]))
    Q.append([line("time", "in {0} seconds", 100), line("stay", "Light the burner: rise into the green layer, stay {0} s", 5)])
    # 5: the saucer collects three beacons.
    L.append(level(5, [start([-60, 0.05, 45], 0), hand(5, "Saucer"), clock(70),
                       beacon("Beacon1", [-60, 16.6, 117.4]), beacon("Beacon2", [-60, 35.4, 213]), beacon("Beacon3", [-60, 66.7, 372.8])]))
    Q.append([line("time", "in {0} seconds", 70), line("bag", "Fly the saucer into the {0} yellow beacons", 3)])
    # 6: a route that turns back over the field.
    L.append(level(6, [start([220, 0.05, 1100], 180), hand(6, "SkyPlane"), clock(60)] +
                   route(6, [[216, 80, -122], [201, 136, -338], [207, 228, -623], [238, 359, -1046]], gate=(24, 24, 8))))
    Q.append([line("time", "in {0} seconds", 60), line("route", "Fly the {0} gates: bank right, then left", 4)])
    # 7: out to sea, down onto the carrier's pad.
    L.append(level(7, [start([-150, 0.05, 200], 0), hand(7, "Helicopter", wings=True), clock(90),
                       zone("Deck", [-150, 12, 570], [16, 4, 16], stay=3)]))
    Q.append([line("time", "in {0} seconds", 90), line("stay", "Land on the carrier's yellow pad and stay {0} s", 3)])
    # 8: a climber on the mesa is carried to the hangar apron.
    L.append(level(8, [start([-300, 0.05, -150], 0), hand(8, "Levels/Level 8/Rescue", wings=True), clock(100), rescue,
                       {"name": "Person", "position": [-300, 31, 60], "components": [
                           {"type": "BoxCollider", "isTrigger": True, "size": [12, 20, 12]}, {"type": "RescueTask", "desc": "rescue"}],
                        "children": [box("Quad", [0, 0, 0], [0.5, 1.6, 0.5], [1, 0.5, 0.1, 1], collider=False)]},
                       box("Drop", [-300, 0.1, 175], [30, 0.2, 30], [0.9, 0.9, 0.2, 1])]))
    Q.append([line("time", "in {0} seconds", 100), line("rescue", "Fetch the climber from the mesa, land on the yellow apron", 1)])
    # 9: an air taxi between two helipads.
    L.append(level(9, [start([-60, 0.05, -10], 0), hand(9, "Helicopter", wings=True),
                       {"name": "Stops", "children": [{"name": "A", "position": [-60, 0, 276]}, {"name": "B", "position": [-60, 0, 136]}]},
                       {"name": "Marker", "children": [box("Stop", [0, 2, 0], [20, 4, 20], [1, 0.9, 0.1, 0.3], trigger=True)]},
                       {"name": "Taxi", "components": [{"type": "TaxiTask", "taxiposes": {"ref": "Levels/Level 9/Stops"},
                                                         "waypoint": {"ref": "Levels/Level 9/Marker"},
                                                         "characters": [{"ref": "templates/Passenger"}],
                                                         "arrow": {"ref": "Levels/Level 9/Arrow"}, "ui": {"ref": "SkyUI/taxicomplete"}}]},
                       {"name": "Fare", "components": [{"type": "ScreenTask", "screen": "taxicomplete", "desc": "carry the fare"}]},
                       box("Arrow", [0, 6, 0], [0.5, 0.5, 2.5], [1, 0.9, 0.1, 1], collider=False)]))
    L[-1]["children"][3]["children"][0]["components"].append({"type": "TaxiTaskHelper"})
    Q.append([line("taxi", "Air taxi: land on the yellow pad, wait, carry {0} fare to the next", 1)])
    # 10: round the far gate and back down onto the runway.
    L.append(level(10, [start([-6, 0.05, -1150], 0), hand(10, "SkyPlane"), clock(110)] +
                   route(10, [[-6, 23, 14]]) + [zone("Threshold", [0, 2, 540], [30, 4, 120], stay=3)]))
    Q.append([line("time", "in {0} seconds", 110), line("route", "Round the far gate", 1),
              line("stay", "then land on the runway and stop in the green box ({0} s)", 3)])

    manager = {"type": "LevelManager", "Timer": {"ref": "SkyUI/Game/Timer"}, "stimer": {"ref": "SkyUI/Game/TimerBar"},
               "counter": {"ref": "SkyUI/Game/Counter"}, "ui": {"ref": "SkyUI/Panel"}, "wayarrow": {"ref": "SkyArrow"},
               "LevelQuests": [{"tasks": q} for q in Q]}
    levels = {"name": "Levels", "components": [manager], "children": L}
    trainer = garage_vehicle(garage, "KitTrainer", "SkyTrainer")
    return [ui, arrow, plane, trainer, carrier, levels], [passenger]


def main():
    text = open(SCENE).read()
    scene = json.loads(text)
    pack1 = json.load(open(PACK1))
    mine, templates = build(scene, pack1, json.load(open(GARAGE)))
    # Cut the objects this script wrote before, wherever they stand now; the others stay as written.
    for o in mine:
        start = text.find('\n  {\n   "name": "' + o["name"] + '"')
        if start < 0:
            continue
        end = text.index("\n  }", start + 1) + len("\n  }")
        if text[start - 1] == ",":
            start -= 1
        elif text[end] == ",":
            end += 1
        text = text[:start] + text[end:]
    end = text.rindex('\n ],\n "templates"')
    block = ",\n".join("  " + json.dumps(o, indent=1).replace("\n", "\n  ") for o in mine)
    # Templates of others are kept; this pack's are added once.
    names = {t["name"] for t in json.loads(text)["templates"]}
    kept = json.loads(text)["templates"] + [t for t in templates if t["name"] not in names]
    tail = '\n ],\n "templates": ' + json.dumps(kept, indent=1).replace("\n", "\n ") + "\n}"
    open(SCENE, "w").write(text[:end] + ",\n" + block + tail)


if __name__ == "__main__":
    main()
