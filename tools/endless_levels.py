#!/usr/bin/env python3
"""Writes the endless pack: its objects at the end of assets/scenes/endless.json (the level UI
taken from the first pack's canvas, the way arrow and the ten levels) and each level's scripted
play-through in tests/scenario/endless/. The levels stay on the tiles' road grid (a road along
every 100 m line of X and of Z), where no tile ever puts a prop. Objects of other owners stay
byte for byte as they are; run it again after changing a level here, then tools/dress_scenes.py."""
import json
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from packkit import box, clock, level_ui, line, way_arrow, write_plays  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SCENE = os.path.join(ROOT, "assets", "scenes", "endless.json")
PACK1 = os.path.join(ROOT, "assets", "scenes", "pack1.json")
GARAGE = os.path.join(ROOT, "assets", "scenes", "garage.json")
SCRIPTS = os.path.join(ROOT, "tests", "scenario", "endless")
FIRST = "EndlessUI"  # the first object this script owns; everything after it is rewritten
BRIEFING = 180       # (frames) the mission panel holds the game this long
GREEN = [0.2, 0.9, 0.3, 0.35]
YELLOW = [0.95, 0.75, 0.1, 1]
# Levels played with a garage vehicle of their own, handed over at the home arch; the others are
# driven with whatever the player brought.
VEHICLES = {4: "FlyingCarTemplate", 5: "RotorCar", 7: "WingedCar", 9: "KitWingedCar"}


def line_across(name, x, z, along_x=False, stay=None, depth=6, height=5):
    """A zone across the road at (x, z): driving into it is enough, or stopping in it for `stay` s."""
    scale = [depth, height, 16] if along_x else [16, height, depth]
    o = box(name, [x, height / 2 + 0.1, z], scale, GREEN, trigger=True)
    t = {"type": "TriggerTask"}
    if stay is not None:
        t.update({"stay": True, "staytime": stay, "matalpha": True})
    o["components"].append(t)
    return o


def wall(name, z, height, width=620):
    """A wall across the road at z, and across the roads beside it: a detour by road is too long for
    the clock."""
    return box(name, [0, height / 2, z], [width, height, 2], [0.55, 0.55, 0.6, 1])


def bag(i, pos, reach):
    """Bag number `i` at `pos`, found by touching the box `reach` around it (in the bag's own units)."""
    b = box(f"Bag{i}", pos, [1.2, 1.2, 1.2], YELLOW, collider=False)
    b["components"].append({"type": "BoxCollider", "isTrigger": True, "size": reach})
    b["components"].append({"type": "DropTask", "dropname": "bag"})
    return b


def air_bags(points, size=(12, 8, 12)):
    """Bags hung over the road at (x, y, z), each found within `size` (m): reached only in the air."""
    return [bag(i, [x, y, z], [v / 1.2 for v in size]) for i, (x, y, z) in enumerate(points, 1)]


def bags(points):
    return [bag(i, [x, 0.9, z], [10, 3, 10]) for i, (x, z) in enumerate(points, 1)]


def barriers(spots):
    """Blocks over one half of the road: (x, z) of each block's centre."""
    return [box(f"Barrier{i}", [x, 1, z], [7, 2, 1.5], [0.85, 0.25, 0.15, 1]) for i, (x, z) in enumerate(spots, 1)]


def speed(level, high):
    trap = box("Trap", [0, 5, 150], [14, 0.4, 0.4], [1, 0.2, 0.2, 1], collider=False)
    trap["active"] = False
    return [{"name": "Speed", "components": [{"type": "SpeedTask", "highspeed": high, "slowspeed": 5,
                                              "enable": {"ref": f"Levels/Level {level}/Trap"}}]}, trap]


def route(level, points, gate=(16, 5, 16)):
    """Gates at (x, z) on the road, or at (x, y, z) in the air."""
    gate = box("Gate", [0, 2.6, 0], list(gate), [1, 0.8, 0.2, 0.35], trigger=True)
    gate["components"].append({"type": "WaypointTask", "waypoint": {"ref": f"Levels/Level {level}/Route"},
                               "arrow": {"ref": f"Levels/Level {level}/Arrow"}, "arrdel": [0, 3, 0]})
    arrow = box("Arrow", [0, 3, 0], [0.3, 0.3, 1.2], [1, 0.9, 0.1, 1], collider=False)
    return [{"name": "Route", "components": [{"type": "Waypoints", "waypoints": [p if len(p) == 3 else [p[0], 2.6, p[1]] for p in points]}]}, gate, arrow]


def drive(points, cruise, stop=False):
    step = {"frame": BRIEFING, "drive": points, "speed": cruise}
    if stop:
        step["stop"] = True
    return [step]


# The flying levels' play-throughs, flown open-loop with the player's pedal, stick and buttons.
def axis(frame, name, value, named=False):
    return {"frame": frame, "named_axis" if named else "axis": name, "value": value}


def wings(frame):
    return {"frame": frame, "call": "setwings", "args": [True]}


PLAY = {
    # Flat out on the wheels, fans out and up to 16 m, then held there (the pedal let go) with the
    # nose a touch down, which speeds it on.
    4: [axis(BRIEFING, "Vertical", 1), wings(500), axis(640, "Pitch", 0.05, named=True), axis(680, "Vertical", 0)],
    # Flat out, brakes on short of the tower, the rotor up while it slows; the climb is checked and
    # eased so that the car crests the roof's edge, sinks onto the pad and brakes there.
    5: [axis(BRIEFING, "Throttle", 1, named=True), axis(870, "Throttle", 0, named=True), wings(880),
        axis(1050, "Throttle", 0.65, named=True), axis(1270, "Throttle", 0.38, named=True),
        axis(1350, "Throttle", 0.49, named=True), axis(1620, "Throttle", 0.3, named=True),
        axis(1720, "Throttle", 0.46, named=True), axis(1935, "Throttle", 0, named=True)],
    # Flat out with the wings open: it lifts off by itself and climbs; the throttle closed over the
    # hill's top lets it sink through the lower bags.
    7: [axis(BRIEFING, "Vertical", 1), wings(300), axis(1140, "Vertical", 0.2), axis(1200, "Vertical", 0)],
    # Flat out, wings out and the engine started; the throttle back dives it under the third gate's
    # height to the low one, full again climbs it to the last.
    9: [axis(BRIEFING, "Vertical", 1), wings(300), {"frame": 310, "button": "enginestart", "down": True},
        {"frame": 320, "button": "enginestart", "down": False}, axis(1800, "Vertical", 0.2), axis(2500, "Vertical", 1)],
}
FRAMES = {4: 2240, 5: 2130, 7: 2280, 9: 3160}


def levels():
    """(seconds on the clock, children, mission lines, play-through steps, frames) of each level,
    easiest first. Every level starts at the home arch facing +Z."""
    L = []
    # 1: flat out down the road.
    L.append((55, [line_across("Finish", 0, 1000)],
              [line("reach", "Drive {0} m down the road", 1000)],
              drive([[0, 1010]], 190), 2120))
    # 2: bags on the straight.
    L.append((70, bags([(0, 300), (0, 600), (0, 900), (0, 1200), (0, 1500)]),
              [line("bag", "Collect the {0} yellow bags along the road", 5)],
              drive([[0, 1510]], 190), 2750))
    # 3: a speed trap, then a stop in the box 1.3 km on.
    L.append((60, speed(3, 140) + [line_across("Box", 0, 1300, stay=2, depth=20)],
              [line("speed", "Pass {0} km/h", 140),
               line("stay", "then stop in the green box at 1.3 km for {0} s", 2)],
              drive([[0, 900, 170], [0, 1300]], 175, stop=True), 2770))
    # 4: two walls across the road and the tile beside it: the flying car hovers over them.
    L.append((45, [wall("Wall1", 250, 6), wall("Wall2", 550, 9), line_across("Finish", 0, 800, height=40)],
              [line("reach", "In the flying car: fly over the two walls to the line at {0} m", 800)],
              PLAY[4], FRAMES[4]))
    # 5: the rotor car onto the roof of a tower that blocks the road, and held on its pad.
    tower = box("Tower", [0, 15, 312], [40, 30, 40], [0.6, 0.55, 0.5, 1])
    pad = box("Pad", [0, 31.5, 312], [28, 3, 28], GREEN, trigger=True)
    pad["components"].append({"type": "TriggerTask", "stay": True, "staytime": 3, "matalpha": True})
    L.append((45, [tower, pad],
              [line("reach", "In the rotor car: drive to the tower at {0} m, stand the rotor up", 290),
               line("stay", "lift onto its roof and stay on the green pad for {0} s", 3)],
              PLAY[5], FRAMES[5]))
    # 6: weave past the barriers without a crash.
    spots = [(-2.5, 200), (2.5, 350), (-2.5, 500), (2.5, 650), (-2.5, 800), (2.5, 950)]
    L.append((50, barriers(spots) + [line_across("Finish", 0, 1100)],
              [line("reach", "Weave past the {0} barriers to the 1.1 km line", 6)],
              drive([[0, 150], [3.5, 200, 100], [-3.5, 350, 100], [3.5, 500, 100], [-3.5, 650, 100], [3.5, 800, 100],
                     [-3.5, 950, 100], [0, 1110]], 120), 2610))
    # 7: bags hung over the road on a hill of air: the winged car climbs to them and comes down again.
    L.append((50, air_bags([(0, 18, 400), (0, 55, 700), (0, 75, 940), (0, 40, 1230), (0, 13, 1330)], size=(14, 10, 14)),
              [line("bag", "In the winged car: open the wings, climb and come down through the {0} bags", 5)],
              PLAY[7], FRAMES[7]))
    # 8: flat out, then brake for a right turn and stop in the box beyond it.
    L.append((60, speed(8, 160) + [line_across("Box", 250, 1200, along_x=True, stay=3, depth=20)],
              [line("speed", "Pass {0} km/h", 160),
               line("stay", "brake, right at 1.2 km, stop in the green box for {0} s", 3)],
              drive([[0, 1185, 45], [15, 1200, 45], [250, 1200]], 185, stop=True), 3420))
    # 9: gates in the air over the road for the kit-winged car: up, down to a low one and up again.
    L.append((65, route(9, [(0, 18, 370), (0, 59, 600), (0, 70, 850), (0, 20, 1160), (0, 71, 1410)], gate=(24, 16, 8)),
              [line("route", "In the kit-winged car: take off, fly the {0} gates over the road, down and up", 5)],
              PLAY[9], FRAMES[9]))
    # 10: barriers, a speed trap, bags round a corner and a stop.
    spots = [(-2.5, 250), (2.5, 400), (-2.5, 550)]
    L.append((80, barriers(spots) + speed(10, 150) + bags([(300, 1200), (600, 1200)]) +
              [line_across("Box", 900, 1200, along_x=True, stay=3, depth=20)],
              [line("reach", "Weave past {0} barriers", 3), line("speed", "pass {0} km/h", 150),
               line("bag", "right at 1.2 km for {0} bags", 2), line("stay", "and stop in the green box for {0} s", 3)],
              drive([[0, 200], [3.5, 250, 100], [-3.5, 400, 100], [3.5, 550, 100], [0, 620], [0, 1185, 45], [15, 1200, 45],
                     [300, 1200], [600, 1200], [900, 1200]], 180, stop=True), 4660))
    return L


def handed(level, garage, name):
    """The garage's template `name` as the level's own vehicle, a scene object of its own (its parts
    take the object at the top of their tree for the vehicle), and the level's hand-over."""
    car = next(t for t in garage["templates"] if t["name"] == name)
    own = "Endless" + name.replace("Template", "")
    car = json.loads(json.dumps(car).replace('"templates/' + name + "/", '"' + own + "/"))
    car.update({"name": own, "tag": "Untagged", "active": False})
    # The wheel shop's moulds are the garage's own objects.
    car["components"] = [c for c in car["components"] if c["type"] != "WheelChange"]
    hand = {"name": "Vehicle", "components": [{"type": "LevelVehicle", "vehicle": {"ref": own},
                                               "start": {"ref": f"Levels/Level {level}/Start"}}]}
    return [{"name": "Start", "position": [0, 0.05, 0]}, hand], car


def build(pack1, garage):
    ui = level_ui(pack1, FIRST, ("Game", "Panel", "levelcomplete", "levelfailed"))
    arrow = way_arrow(pack1, "EndlessArrow")
    groups, quests, plays, cars = [], [], [], []
    for n, (seconds, children, lines, steps, frames) in enumerate(levels(), 1):
        own = []
        if n in VEHICLES:
            own, car = handed(n, garage, VEHICLES[n])
            cars.append(car)
        groups.append({"name": f"Level {n}", "active": False, "children": [clock(seconds)] + own + children})
        quests.append({"tasks": [line("time", "in {0} seconds", seconds)] + lines})
        plays.append({"frames": frames, "steps": steps})
    manager = {"type": "LevelManager", "Timer": {"ref": FIRST + "/Game/Timer"}, "stimer": {"ref": FIRST + "/Game/TimerBar"},
               "counter": {"ref": FIRST + "/Game/Counter"}, "ui": {"ref": FIRST + "/Panel"}, "wayarrow": {"ref": "EndlessArrow"},
               "LevelQuests": quests}
    return [ui, arrow] + cars + [{"name": "Levels", "components": [manager], "children": groups}], plays


def main():
    text = open(SCENE).read()
    mine, plays = build(json.load(open(PACK1)), json.load(open(GARAGE)))
    # Cut what this script wrote before, then append after the last object of the others.
    marker = '\n  {\n   "name": "' + FIRST + '"'
    end = text.rindex('\n ],\n "templates"')
    cut = text.find(marker)
    head = (text[:cut] if cut >= 0 else text[:end]).rstrip(",")
    block = ",\n".join("  " + json.dumps(o, indent=1).replace("\n", "\n  ") for o in mine)
    open(SCENE, "w").write(head + ",\n" + block + text[end:])
    write_plays(SCRIPTS, plays)


if __name__ == "__main__":
    main()
