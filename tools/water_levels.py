#!/usr/bin/env python3
"""Writes the water pack: its objects at the end of assets/scenes/water.json (the level UI taken
from the first pack's canvas, the way arrow, the pack's amphibious car and boat, the buoys of its
races and the ten levels) and each level's scripted play-through in tests/scenario/water/.
Objects of other owners stay byte for byte as they are; run it again after changing a level here,
then tools/dress_scenes.py.

The harbour: the shore and its slipway lie south of z = 0, the quay and pier east of the slipway,
the open sea north of them with the sunken basin (floor 20 m down) and its wreck at z 180..300."""
import copy
import json
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from jsonspans import SpanParser  # noqa: E402
from packkit import box, clock, level_ui, line, renamed, way_arrow, write_plays  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SCENE = os.path.join(ROOT, "assets", "scenes", "water.json")
PACK1 = os.path.join(ROOT, "assets", "scenes", "pack1.json")
CITY = os.path.join(ROOT, "assets", "scenes", "city.json")
SCRIPTS = os.path.join(ROOT, "tests", "scenario", "water")
UI = "WaterUI"
BRIEFING = 180  # (frames) the mission panel holds the game this long
GREEN = [0.2, 0.9, 0.3, 0.35]
YELLOW = [0.95, 0.75, 0.1, 1]
ORANGE = [1, 0.45, 0.05, 1]


def start(pos, yaw=0):
    return {"name": "Start", "position": pos, "rotation": [0, yaw, 0]}


def hand(n, vehicle, paddles=False):
    c = {"type": "LevelVehicle", "vehicle": {"ref": vehicle}, "start": {"ref": f"Levels/Level {n}/Start"}}
    if paddles:
        c["wings"] = True
    return {"name": "Vehicle", "components": [c]}


def zone(name, pos, scale, stay=None):
    o = box(name, pos, scale, GREEN, trigger=True)
    t = {"type": "TriggerTask"}
    if stay is not None:
        t.update({"stay": True, "staytime": stay, "matalpha": True})
    o["components"].append(t)
    return o


def find(name, pos, what, reach=(8, 6, 8), color=YELLOW, size=(1.2, 1.2, 1.2)):
    """Something to touch: drawn small, caught by a roomier trigger."""
    o = box(name, pos, list(size), color, collider=False)
    o["components"] += [{"type": "BoxCollider", "isTrigger": True, "size": [reach[0] / size[0], reach[1] / size[1], reach[2] / size[2]]},
                        {"type": "DropTask", "dropname": what}]
    return o


def buoys(points, half=7):
    """A pair of drawn buoys either side of each gate, across the way to it from the one before."""
    out = []
    for i, (x, z) in enumerate(points):
        px, pz = points[i - 1] if i else (x, z - 1)
        dx, dz = x - px, z - pz
        n = (dx * dx + dz * dz) ** 0.5 or 1
        sx, sz = dz / n * half, -dx / n * half
        for side, s in (("L", -1), ("R", 1)):
            out.append(box(f"Buoy{i + 1}{side}", [round(x + s * sx, 2), 0.4, round(z + s * sz, 2)], [0.9, 1.2, 0.9], ORANGE,
                           collider=False, mesh="cylinder"))
    return out


def route(n, points, y=0.5):
    gate = box("Gate", [0, y, 0], [18, 6, 18], [1, 0.8, 0.2, 0.3], trigger=True)
    gate["components"].append({"type": "WaypointTask", "waypoint": {"ref": f"Levels/Level {n}/Route"},
                               "arrow": {"ref": f"Levels/Level {n}/Arrow"}, "arrdel": [0, 3, 0]})
    arrow = box("Arrow", [0, 3, 0], [0.3, 0.3, 1.2], [1, 0.9, 0.1, 1], collider=False)
    return [{"name": "Route", "components": [{"type": "Waypoints", "waypoints": [[x, y, z] for x, z in points]}]},
            gate, arrow] + buoys(points)


def person(pos, reach=6):
    """Someone in the water, picked up by the vehicle named "Rescue" (the task rides on it then)."""
    return {"name": "Person", "position": pos, "components": [
        {"type": "BoxCollider", "isTrigger": True, "size": [reach, 4, reach]}, {"type": "RescueTask", "desc": "rescue"}],
        "children": [box("Quad", [0, 0, 0], [0.6, 1.6, 0.6], [1, 0.5, 0.1, 1], collider=False)]}


def mark(x, z):
    """Where a rescued person is handed over: a pad just under the surface that no hull touches
    but the rider's reach does, and a ring drawn on the water over it."""
    return [box("Drop", [x, -1.1, z], [12, 0.6, 12], [0.9, 0.8, 0.1, 1]),
            box("Ring", [x, 0.05, z], [12, 0.05, 12], [1, 0.85, 0.1, 0.5], collider=False, mesh="cylinder")]


def step(frame, **kw):
    s = {"frame": frame}
    s.update(kw)
    return s


def drive(frame, points, cruise, stop=False, **kw):
    s = step(frame, drive=points, speed=cruise, **kw)
    if stop:
        s["stop"] = True
    return s


def paddles(frame, on=True):
    return step(frame, call="setwings", args=[on])


def ballast(frame, value):
    return step(frame, named_axis="Water", value=value)


def levels():
    """(seconds on the clock, vehicle, paddles out, start, children, mission lines, play-through
    steps, frames) of each level, easiest first. "Rescue" is the level's own carrier."""
    L = []
    shore = ([0, 1.05, -30], 0)
    afloat = ([0, 0.3, 32], 0)
    # 1: down the slipway, out round the far buoy and back to the slipway's foot.
    pts = [(0, 440), (0, 30)]
    L.append((60, "WaterCar", True, shore, route(1, pts),
              [line("route", "Swim out round the far buoy and back: {0} gates", len(pts))],
              [drive(BRIEFING, [[0, 20], [0, 450], [-25, 460, 40], [-25, 420, 40], [0, 30]], 110)], 2920))
    # 2: the boat straight up the buoyed channel.
    L.append((50, "WaterBoat", False, afloat, [zone("Finish", [0, 1, 300], [40, 6, 8])],
              [line("reach", "Run the boat up the buoyed channel to the line {0} m out", 300)],
              [step(BRIEFING, axis="Vertical", value=1)], 2420))
    # 3: a slalom through buoy gates.
    pts = [(14, 90), (-14, 150), (14, 210), (-14, 270), (0, 330)]
    L.append((65, "WaterBoat", False, afloat, route(3, pts),
              [line("route", "Slalom the boat through the {0} buoy gates", len(pts))],
              [drive(BRIEFING, [list(p) for p in pts] + [[0, 345]], 40, gain=0.1)], 3310))
    # 4: four crates adrift, far apart.
    crates = [(-150, 100), (120, 200), (-100, 380), (150, 450)]
    L.append((80, "WaterCar", True, shore, [find(f"Crate{i + 1}", [x, 0.2, z], "bag", reach=(12, 6, 12)) for i, (x, z) in enumerate(crates)],
              [line("bag", "Collect the {0} crates adrift", len(crates))],
              [drive(BRIEFING, [[0, 20]] + [list(p) for p in crates], 100, radius=8)], 3910))
    # 5: a swimmer far out, brought back to the yellow mark by the shore.
    L.append((65, "Levels/Level 5/Rescue", True, shore, [person([-200, 0.3, 420])] + mark(-40, 40),
              [line("rescue", "Swim out to the swimmer and bring {0} back to the yellow mark", 1)],
              [drive(BRIEFING, [[0, 20], [-200, 420], [-40, 40, 20]], 100, stop=True)], 2960))
    # 6: dive to the wreck, then up and back to the green mooring.
    L.append((75, "WaterCar", True, shore, [find("Chest", [8, -16.5, 245], "bag", reach=(16, 10, 24)),
                                             zone("Mooring", [-40, 1, 40], [14, 6, 14])],
              [line("bag", "Dive to the wreck in the sunken basin and touch its chest ({0})", 1),
               line("reach", "then surface and swim to the green mooring", 0)],
              [drive(BRIEFING, [[0, 20], [8, 245]], 60, stop=True), ballast(1000, 1), ballast(1900, -1), ballast(2500, 0),
               drive(2300, [[-40, 40]], 60)], 3380))
    # 7: the boat fetches a castaway from the far skerry to the yellow mark.
    L.append((75, "Levels/Level 7/Rescue", False, afloat, [person([70, 0.3, 200], reach=10)] + mark(-40, 60),
              [line("rescue", "Fetch the castaway off the far skerry to the yellow mark ({0})", 1)],
              [drive(BRIEFING, [[0, 60], [70, 200], [-40, 60]], 40, gain=0.1)], 3800))
    # 8: a fast run, then moored alongside the pier.
    L.append((80, "WaterBoat", False, afloat,
              [{"name": "Speed", "components": [{"type": "SpeedTask", "highspeed": 25, "slowspeed": 5}]},
               zone("Berth", [22, 0.5, 60], [8, 4, 14], stay=3)],
              [line("speed", "Open the boat up past {0} km/h", 25), line("stay", "then moor at the pier's green berth for {0} s", 3)],
              [drive(BRIEFING, [[0, 160], [-20, 180, 15], [0, 200, 15], [15, 140], [22, 60]], 40, stop=True, gain=0.1)], 3880))
    # 9: two finds on the basin's floor, then up and back to the mooring.
    L.append((100, "WaterCar", True, shore, [find("Anchor", [-30, -18.5, 200], "bag", reach=(14, 8, 14)),
                                             find("Bell", [30, -18.5, 285], "bag", reach=(14, 8, 14)),
                                             zone("Mooring", [-40, 1, 40], [14, 6, 14])],
              [line("bag", "Dive into the basin for the anchor and the bell ({0})", 2),
               line("reach", "then surface and swim to the green mooring", 0)],
              [drive(BRIEFING, [[0, 20], [-30, 205]], 60, stop=True), ballast(1000, 1), drive(2100, [[30, 285]], 30, stop=True),
               ballast(3000, -1), ballast(3600, 0), drive(3400, [[-40, 40]], 60)], 4610))
    # 10: the long buoy race round the open sea.
    pts = [(0, 110), (40, 180), (75, 260), (20, 320), (-45, 290), (-75, 215), (-40, 135), (0, 70)]
    L.append((105, "WaterBoat", False, afloat, route(10, pts),
              [line("route", "Race round the {0} buoy gates of the open sea", len(pts))],
              [drive(BRIEFING, [list(p) for p in pts] + [[0, 55]], 40, gain=0.1)], 5600))
    return L


def build(scene, pack1, city):
    objs = {o["name"]: o for o in scene["objects"]}
    ui = level_ui(pack1, UI, ("Game", "Panel", "levelcomplete", "levelfailed"))
    arrow = way_arrow(pack1, "WaterArrow")
    # The pack's own vehicles: the scene's car is the player of free swimming and gives way to a
    # vehicle carried in from the garage.
    car = renamed(copy.deepcopy(objs["AmphiCar"]), "AmphiCar/", "WaterCar/")
    car.update({"name": "WaterCar", "tag": "Untagged", "active": False})
    city_boat = next(o for o in city["objects"] if o["name"] == "Boat")
    boat = renamed(copy.deepcopy(city_boat), "Boat/", "WaterBoat/")
    boat.update({"name": "WaterBoat", "active": False})
    boat.pop("tag", None)

    groups, quests, plays = [], [], []
    for n, (seconds, vehicle, wings, (at, yaw), children, lines, steps, frames) in enumerate(levels(), 1):
        own = []
        if vehicle.endswith("/Rescue"):
            src, name = (car, "WaterCar") if wings else (boat, "WaterBoat")
            rescue = renamed(copy.deepcopy(src), name + "/", f"Levels/Level {n}/Rescue/")
            rescue.update({"name": "Rescue", "active": False})
            own.append(rescue)
        groups.append({"name": f"Level {n}", "active": False,
                       "children": [start(at, yaw), hand(n, vehicle, wings), clock(seconds)] + own + children})
        quests.append({"tasks": [line("time", "in {0} seconds", seconds)] + lines})
        plays.append({"frames": frames, "steps": steps})
    manager = {"type": "LevelManager", "Timer": {"ref": UI + "/Game/Timer"}, "stimer": {"ref": UI + "/Game/TimerBar"},
               "counter": {"ref": UI + "/Game/Counter"}, "ui": {"ref": UI + "/Panel"}, "wayarrow": {"ref": "WaterArrow"},
               "LevelQuests": quests}
    return [ui, arrow, car, boat, {"name": "Levels", "components": [manager], "children": groups}], plays


def main():
    text = open(SCENE).read()
    mine, plays = build(json.loads(text), json.load(open(PACK1)), json.load(open(CITY)))
    names = {o["name"] for o in mine}
    # Cut what this script wrote before, wherever it stands now; the others stay as written.
    listing = SpanParser(text).parse().value["objects"]
    cuts = [(o.start, o.end) for o in listing.value if o.value["name"].value in names]
    for s, e in sorted(cuts, reverse=True):
        while text[s - 1] in " \n":
            s -= 1
        if text[s - 1] == ",":
            s -= 1
        text = text[:s] + text[e:]
    listing = SpanParser(text).parse().value["objects"]
    end = listing.value[-1].end
    block = "".join(",\n  " + json.dumps(o, indent=1).replace("\n", "\n  ") for o in mine)
    text = text[:end] + block + text[end:]
    json.loads(text)
    open(SCENE, "w").write(text)
    write_plays(SCRIPTS, plays)


if __name__ == "__main__":
    main()
