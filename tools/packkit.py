"""Pieces the level pack writers share: scene objects of levels, the level UI and way arrow taken
from the first pack, and the play-through files beside the pack's test."""
import copy
import json
import os


def renamed(obj, old, new):
    """`obj` with every reference starting with `old` starting with `new` instead."""
    return json.loads(json.dumps(obj).replace('"' + old, '"' + new))


def box(name, pos, scale, color, trigger=False, collider=True, mesh="box", rot=None):
    o = {"name": name, "position": pos, "scale": scale,
         "components": [{"type": "MeshFilter", "mesh": mesh},
                        {"type": "MeshRenderer", "materials": [{"name": name, "color": color}]}]}
    if rot:
        o["rotation"] = rot
    if collider:
        o["components"].append({"type": "BoxCollider", "isTrigger": True} if trigger else {"type": "BoxCollider"})
    return o


def clock(seconds):
    return {"name": "Clock", "components": [{"type": "TimerTask", "time": seconds}]}


def line(key, fmt, count=0):
    return {"key": key, "format": fmt, "count": count}


def level_ui(pack1, name, parts):
    """The first pack's canvas with only its children `parts`, as `name`, its references following."""
    canvas = next(o for o in pack1["objects"] if o["name"] == "Canvas")
    kept = [copy.deepcopy(c) for c in canvas["children"] if c["name"] in parts]
    return renamed({"name": name, "components": copy.deepcopy(canvas["components"]), "children": kept}, "Canvas/", name + "/")


def way_arrow(pack1, name):
    arrow = renamed(copy.deepcopy(next(o for o in pack1["objects"] if o["name"] == "WayArrow")), "WayArrow/", name + "/")
    arrow["name"] = name
    return arrow


def write_plays(folder, plays):
    """Each {"frames": N, "steps": [...]} as folder/levelN.json, one step a line."""
    os.makedirs(folder, exist_ok=True)
    for n, p in enumerate(plays, 1):
        with open(os.path.join(folder, f"level{n}.json"), "w") as f:
            f.write('{\n "frames": ' + str(p["frames"]) + ',\n "steps": [\n  ' +
                    ",\n  ".join(json.dumps(s) for s in p["steps"]) + "\n ]\n}\n")
