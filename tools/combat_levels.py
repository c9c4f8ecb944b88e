#!/usr/bin/env python3
"""Writes the combat pack's objects at the end of assets/scenes/city.json: the level UI (copied
from the first pack's canvas), the two armed cars the levels hand over (copied from the garage's
templates), the cleaner of free play's traffic and the ten levels, with the armed cars' shot and
missile templates. Objects of other owners stay byte for byte as they are; run it again after
changing a level here.

Every level starts on the plaza at "baspos" (0, 0, 0), facing north (+z) up the street x = 0."""
import copy
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SCENE = os.path.join(ROOT, "assets", "scenes", "city.json")
PACK1 = os.path.join(ROOT, "assets", "scenes", "pack1.json")
GARAGE = os.path.join(ROOT, "assets", "scenes", "garage.json")
FIRST = "CombatUI"  # the pack's level UI
ARMS = ["ArmsTracer", "ArmsHole", "ArmsFlash", "ArmsMissile", "ArmsFireball", "ArmsShard"]
GUN, WING = "CombatGunCar", "CombatWingCar"

RED = [0.85, 0.12, 0.1, 1]
GREEN = [0.2, 0.9, 0.3, 0.35]


def renamed(obj, old, new):
    return json.loads(json.dumps(obj).replace('"' + old, '"' + new))


def box(name, pos, scale, color, trigger=False, collider=True):
    o = {"name": name, "position": pos, "scale": scale,
         "components": [{"type": "MeshFilter", "mesh": "box"},
                        {"type": "MeshRenderer", "materials": [{"name": name, "color": color}]}]}
    if collider:
        o["components"].append({"type": "BoxCollider", "isTrigger": True} if trigger else {"type": "BoxCollider"})
    return o


def hand(level, vehicle):
    return {"name": "Vehicle", "components": [{"type": "LevelVehicle", "vehicle": {"ref": vehicle}}]}


def clock(seconds):
    return {"name": "Clock", "components": [{"type": "TimerTask", "time": seconds}]}


def zone(name, pos, scale):
    o = box(name, pos, scale, GREEN, trigger=True)
    o["components"].append({"type": "TriggerTask"})
    return o


def target(name, pos, hp=100, scale=(1, 4, 6)):
    """A board that falls to shots or a blast; the level waits for it."""
    o = box(name, [pos[0], scale[1] / 2, pos[1]], list(scale), RED)
    o["components"] += [{"type": "Health", "HP": hp, "destroyEffect": {"ref": "templates/Fireball"}},
                        {"type": "DestroyTask", "desc": "destroy"}]
    return o


def keep(name, pos, height, hp, width=15):
    """A building the bombers aim at: losing it fails the level."""
    o = box(name, [pos[0], height / 2, pos[1]], [width, height, width], [0.95, 0.8, 0.2, 1])
    o["components"] += [{"type": "Health", "HP": hp, "destroyEffect": {"ref": "templates/Fireball"}},
                        {"type": "DestroyTask", "protect": True, "optional": True, "desc": "keep"}]
    return o


def rival(scene_rival, level, name, pos, yaw, hp):
    """A ramming rival car that the gun wrecks: a copy of the scene's own with hit points."""
    r = renamed(copy.deepcopy(scene_rival), "Rival1/", f"Levels/Level {level}/{name}/")
    r.update({"name": name, "position": [pos[0], 0.05, pos[1]], "rotation": [0, yaw, 0]})
    for c in r["components"]:
        if c["type"] == "TestClashai":
            c["fleepos"] = [0, 0, -30]
    r["components"] += [{"type": "Health", "HP": hp, "destroyEffect": {"ref": "templates/Fireball"}},
                        {"type": "DestroyTask", "desc": "wreck"}]
    return r


def bomber(scene_bomber, level, name, pos, yaw, points, speed=(26, 32), hp=30):
    """An enemy plane on a circuit of its own; it is its own task (it reports when it goes)."""
    b = renamed(copy.deepcopy(scene_bomber), "Bomber1/", f"Levels/Level {level}/{name}/")
    b.update({"name": name, "position": pos, "rotation": [0, yaw, 0]})
    for c in b["components"]:
        if c["type"] == "BotPlane":
            c.update({"waypoints": {"ref": f"Levels/Level {level}/{name}Route", "component": "Waypoints"},
                      "mspeed": speed[0], "maxspeed": speed[1]})

        if c["type"] == "Health":
            c["HP"] = hp
    return [{"name": name + "Route", "components": [{"type": "Waypoints", "waypoints": points}]}, b]


def level(n, children):
    return {"name": f"Level {n}", "active": False, "children": children}


def line(key, fmt, count=0):
    return {"key": key, "format": fmt, "count": count}


def armed(garage, template, name):
    """A garage template as a scene object of the pack, inactive until a level hands it over."""
    t = next(t for t in garage["templates"] if t["name"] == template)
    car = renamed(copy.deepcopy(t), "templates/" + template + "/", name + "/")
    car.update({"name": name, "active": False, "position": [0, 0.05, 0]})
    # The garage's wheel and colour shop have no place in a level.
    car["components"] = [c for c in car["components"] if c["type"] not in ("WheelChange", "MatColorControl")]
    # The rivals ram only cars on their list.
    car["components"].append({"type": "clashcar"})
    return car


# Frames of a play-through: the mission panel holds the first 180.
START = 180


def drive(frame, points, speed, stop=True):
    s = {"frame": frame, "drive": points, "speed": speed}
    if stop:
        s["stop"] = True
    return s


def taps(first, count, every=10):
    """The fire key (Left Shift) tapped `count` times, one tap each `every` frames."""
    return [{"frame": first + i * every, "key": "Left Shift"} for i in range(count)]


def build(scene, pack1, garage):
    objs = {o["name"]: o for o in scene["objects"]}
    canvas = next(o for o in pack1["objects"] if o["name"] == "Canvas")
    parts = [copy.deepcopy(c) for c in canvas["children"] if c["name"] in ("Game", "Panel", "levelcomplete", "levelfailed")]
    ui = renamed({"name": FIRST, "components": copy.deepcopy(canvas["components"]), "children": parts}, "Canvas/", FIRST + "/")
    clears = {"name": "CombatClears", "components": [{"type": "LevelClears", "objects": [
        {"ref": n} for n in ("Rival1", "Rival2", "Rival3", "Bomber1", "Bomber2")]}]}
    gun, wing = armed(garage, "GunCar", GUN), armed(garage, "MissileWingCar", WING)
    R, B = objs["Rival1"], objs["Bomber1"]

    L, Q, S = [], [], []
    west, east, back = [[0, 8], [-14, 0]], [[0, 8], [14, 0]], [[0, 6], [-8, 2]]
    # 1: three boards down the west street; stop short of each and shoot it down.
    L.append(level(1, [hand(1, GUN), clock(60), target("Target1", [-75, 0]), target("Target2", [-150, 0]),
                       target("Target3", [-225, 0])]))
    Q.append([line("time", "in {0} seconds", 60), line("punch", "Turn left down the street: shoot the {0} red targets", 3)])
    S.append((2720, [drive(START, west + [[-50, 0]], 22)] + taps(820, 10) +
              [drive(940, [[-125, 0]], 22)] + taps(1700, 10) + [drive(1820, [[-200, 0]], 22)] + taps(2580, 10)))
    # 2: four stronger boards down the east street, against a tighter clock.
    L.append(level(2, [hand(2, GUN), clock(60)] +
                   [target(f"Target{i + 1}", [x, 0], hp=150) for i, x in enumerate((75, 125, 175, 230))]))
    Q.append([line("time", "in {0} seconds", 60), line("punch", "Turn right down the street: shoot the {0} red targets", 4)])
    S.append((2720, [drive(START, east + [[50, 0]], 25)] + taps(680, 14, 9) +
              [drive(820, [[100, 0]], 25)] + taps(1300, 14, 9) + [drive(1440, [[150, 0]], 25)] + taps(1920, 14, 9) +
              [drive(2060, [[205, 0]], 25)] + taps(2560, 14, 9)))
    # 3: a rival charges up the west street: face it and wreck it before it wrecks you.
    L.append(level(3, [hand(3, GUN), clock(60), rival(R, 3, "Rival", [-230, 0], 90, 200)]))
    Q.append([line("time", "in {0} seconds", 60), line("push", "A rival car comes to ram you: wreck {0} rival", 1)])
    S.append((2400, [drive(START, west + [[-26, 0]], 15)] + taps(420, 220, 9)))
    # 4: one bomber circles the plaza: missiles find it by themselves once launched.
    L.append(level(4, [hand(4, WING), clock(80)] +
                   bomber(B, 4, "Bomber", [-1000, 70, 0], 90, [[-120, 70, -120], [-120, 70, 120], [120, 70, 120], [120, 70, -120]])))
    Q.append([line("time", "in {0} seconds", 80), line("bag", "Shoot down the {0} bomber over the city with missiles", 1)])
    S.append((2120, taps(1900, 12, 95)))

    # 5: two boards down the west street, then the rival that comes for you from its end.
    L.append(level(5, [hand(5, GUN), clock(80), target("Target1", [-75, 0], hp=150), target("Target2", [-140, 0], hp=150),
                       rival(R, 5, "Rival", [-240, 0], 90, 300)]))
    Q.append([line("time", "in {0} seconds", 80), line("punch", "Shoot the {0} red targets down the street", 2),
              line("push", "and wreck {0} rival car", 1)])
    S.append((2520, [drive(START, west + [[-50, 0]], 30)] + taps(560, 14, 9) +
              [drive(700, [[-115, 0]], 30)] + taps(1000, 220, 9)))
    # 6: two bombers on crossing circuits.
    L.append(level(6, [hand(6, WING), clock(90)] +
                   bomber(B, 6, "Bomber1", [-1000, 70, 0], 90, [[-120, 70, -120], [-120, 70, 120], [120, 70, 120], [120, 70, -120]]) +
                   bomber(B, 6, "Bomber2", [1100, 90, 60], -90, [[150, 90, 150], [-150, 90, 150], [-150, 90, -150], [150, 90, -150]],
                          speed=(30, 36))))
    Q.append([line("time", "in {0} seconds", 90), line("bag", "Shoot down the {0} bombers with missiles", 2)])
    S.append((2320, taps(1900, 18, 95)))
    # 7: the east street, stronger boards, and a heavier rival coming for you from its end.
    L.append(level(7, [hand(7, GUN), clock(80), target("Target1", [75, 0], hp=200), target("Target2", [140, 0], hp=200),
                       rival(R, 7, "Rival", [240, 0], -90, 400)]))
    Q.append([line("time", "in {0} seconds", 80), line("punch", "Turn right: shoot the {0} red targets", 2),
              line("push", "and wreck {0} armoured rival car", 1)])
    S.append((2620, [drive(START, east + [[50, 0]], 30)] + taps(560, 14, 9) +
              [drive(700, [[115, 0]], 30)] + taps(1000, 220, 9)))
    # 8: a bomber runs to and fro over the yellow tower: down it before its bombs bring the tower down.
    L.append(level(8, [hand(8, WING), clock(90), keep("Tower", [20, -25], 12, 110, 24)] +
                   bomber(B, 8, "Bomber", [1000, 60, -25], -90, [[170, 60, -25], [-130, 60, -25]])))
    Q.append([line("time", "in {0} seconds", 90), line("bag", "Shoot down the {0} bomber", 1),
              line("rescue", "before its bombs bring the yellow tower down", 0)])
    S.append((2020, taps(1800, 30, 95)))
    # 9: a bombed building has fallen across the west street: shoot the rubble away, drive through.
    L.append(level(9, [hand(9, GUN), clock(90), target("Rubble", [-90, 0], hp=600, scale=(6, 5, 17)),
                       zone("Through", [-230, 2, 0], [10, 4, 17])]))
    Q.append([line("time", "in {0} seconds", 90), line("punch", "Clear the bombed building's rubble from the street ({0})", 1),
              line("reach", "then drive through to the green zone", 0)])
    S.append((2320, [drive(START, west + [[-60, 0]], 30)] + taps(600, 40, 9) + [drive(1020, [[-235, 0]], 30)]))
    # 10: three bombers over the plaza and the tower to keep.
    L.append(level(10, [hand(10, WING), clock(110), keep("Tower", [20, -25], 12, 110, 24)] +
                   bomber(B, 10, "Bomber1", [1000, 60, -25], -90, [[170, 60, -25], [-130, 60, -25]]) +
                   bomber(B, 10, "Bomber2", [-1000, 70, 0], 90, [[-120, 70, -120], [-120, 70, 120], [120, 70, 120], [120, 70, -120]]) +
                   bomber(B, 10, "Bomber3", [1300, 90, 60], -90, [[150, 90, 150], [-150, 90, 150], [-150, 90, -150], [150, 90, -150]],
                          speed=(30, 36))))
    Q.append([line("time", "in {0} seconds", 110), line("bag", "Shoot down all {0} bombers", 3),
              line("rescue", "and keep the yellow tower standing", 0)])
    S.append((2320, taps(1800, 40, 95)))

    manager = {"type": "LevelManager", "Timer": {"ref": FIRST + "/Game/Timer"}, "stimer": {"ref": FIRST + "/Game/TimerBar"},
               "counter": {"ref": FIRST + "/Game/Counter"}, "ui": {"ref": FIRST + "/Panel"},
               "LevelQuests": [{"tasks": q} for q in Q]}
    levels = {"name": "Levels", "components": [manager], "children": L}
    templates = [copy.deepcopy(t) for t in garage["templates"] if t["name"] in ARMS]
    return [ui, clears, gun, wing, levels], templates, S


def main():
    scene = json.load(open(SCENE))
    mine, arms, scripts = build(scene, json.load(open(PACK1)), json.load(open(GARAGE)))
    # The file is this dump of itself: what this script wrote before is swapped for the new, at
    # the end, and every other owner's object keeps its place and bytes.
    names = {o["name"] for o in mine}
    scene["objects"] = [o for o in scene["objects"] if o["name"] not in names] + mine
    scene["templates"] = [t for t in scene["templates"] if t["name"] not in ARMS] + arms
    open(SCENE, "w").write(json.dumps(scene, indent=1))
    out = os.path.join(ROOT, "tests", "scenario", "combat")
    os.makedirs(out, exist_ok=True)
    for n, (frames, steps) in enumerate(scripts, 1):
        # The run ends soon after the level does: taps due later are left out.
        lines = ",\n".join("  " + json.dumps(s) for s in steps if s["frame"] < frames)
        with open(os.path.join(out, f"level{n}.json"), "w") as f:
            f.write('{\n "frames": %d,\n "steps": [\n%s\n ]\n}\n' % (frames, lines))


if __name__ == "__main__":
    main()
