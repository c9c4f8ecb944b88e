#!/usr/bin/env python3
"""Puts the models of tools/make_models.py on the shipped vehicles and dresses the scenes with scenery.

    python3 tools/dress_scenes.py [--check]

Safe to run again at any time (after other scene changes have merged, say):
- A vehicle part keeps its transform, colliders and physics; only the mesh of its MeshFilter
  changes, and materials the model needs beyond the ones the part has are appended after them.
  A part matches a rule by its name, its current mesh and the components beside it, so a part
  already dressed matches again and is left as it is.
- The files are edited as text, span by span, so their layout stays as it is and the change
  merges with other edits to the same file.
- Scenery is batched: the drawn part of every piece at one quality level is merged into one mesh
  under assets/models/scenery/, so a forest costs a handful of draw calls rather than two per tree
  (the renderer's cost goes with the number of objects drawn far more than with triangles). Pieces
  with a collider keep an object of their own holding just the collider.
- Scenery lives under one object per scene, "Scenery", added at the end of `objects` the first
  time and replaced in place afterwards, so objects other people add are never moved.
Scenery is drawn only, except where a rule below says it gets a static collider; every collider
stands well away from the routes the levels and their scripted play-throughs drive.

--check writes nothing and exits 1 when a scene file or batch differs from what this script would write.
"""
import argparse
import json
import math
import os
import random
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from jsonspans import SpanParser, plain  # noqa: E402

M = "models/"
ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

# Materials the models add after a part's own ones: name and colour (linear RGBA).
EXTRA = {
    "lamp": [1.0, 0.95, 0.8, 1],
    "taillight": [0.75, 0.05, 0.04, 1],
    "trim": [0.07, 0.07, 0.08, 1],
    "glass": [0.12, 0.16, 0.2, 1],
    "hub": [0.7, 0.7, 0.72, 1],
}


def compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(", ", ": "))


def comp(obj, ctype):
    for c in obj.get("components", []):
        if c.get("type") == ctype:
            return c
    return None


def mesh_of(obj):
    mf = comp(obj, "MeshFilter")
    return mf.get("mesh") if mf else None


def first_material(obj):
    mr = comp(obj, "MeshRenderer")
    mats = (mr or {}).get("materials") or []
    return (mats[0].get("name") or "").lower() if mats and isinstance(mats[0], dict) else ""


def is_(*meshes):
    """The part still has one of these built-in meshes, or already the model."""
    return lambda obj, model: mesh_of(obj) in meshes + (M + model + ".obj",)


def building_model(obj):
    h = (obj.get("scale") or [1, 1, 1])[1]
    return "building_low" if h <= 12 else "building_mid" if h <= 24 else "building_tall"


# name pattern, test(obj, model), model (or a function of the object), extra materials.
RULES = [
    (r"Body", lambda o, m: is_("box")(o, m) and first_material(o) == "body" and (o.get("scale") or [0])[0] > 1.2,
     "car_body", ["lamp", "taillight", "trim"]),
    (r"Cabin", lambda o, m: is_("box")(o, m) and first_material(o) == "paint", "car_cabin", ["glass"]),
    (r"Tyre", is_("wheel"), "wheel_road", []),
    # The aircraft's wheels were spheres; the wheel's axle is X, as theirs roll.
    (r"NoseTyre|TyreL|TyreR", is_("sphere"), "wheel_road", ["hub"]),
    (r"Body", lambda o, m: is_("capsule")(o, m) and first_material(o) == "body", "heli_body", []),
    (r"WheelSport", is_("wheel"), "wheel_sport", []),
    (r"WheelOffroad", is_("wheel"), "wheel_offroad", []),
    (r"WheelRacing", is_("wheel"), "wheel_racing", []),
    (r"Fuselage", lambda o, m: is_("box")(o, m) and first_material(o) == "fuselage", "fuselage", []),
    (r"Wing|WingModel", lambda o, m: is_("box")(o, m) and first_material(o) in ("wing", "wingmodel"), "wing", []),
    (r"Tailplane|TailModel", is_("box"), "tailplane", []),
    (r"Fin|FinModel", lambda o, m: is_("box")(o, m) and first_material(o) in ("fin", "finmodel")
     and (o.get("scale") or [0, 0, 0])[0] < 0.2, "fin", []),
    (r"Cowl", is_("box"), "cowl", []),
    (r"Canopy", is_("box"), "canopy", []),
    (r"Propeller", is_("box"), "propeller", []),
    (r"Blade1|Blade2", is_("box"), "rotor_blade", []),
    (r"Panel", lambda o, m: is_("box")(o, m) and first_material(o) == "panel", "car_wing", []),
    (r"Envelope|Gore\d", is_("sphere"), "balloon_envelope", []),
    (r"Basket", is_("box"), "basket", []),
    (r"Disc", lambda o, m: is_("sphere")(o, m) and first_material(o) == "disc", "saucer_disc", []),
    (r"Hull", is_("box"), "boat_hull", ["trim"]),
    (r"Deck", lambda o, m: is_("box")(o, m) and first_material(o) == "deck" and (o.get("scale") or [9])[0] < 2,
     "car_cabin", ["glass"]),
    (r"Building\d+", lambda o, m: is_("box")(o, m) and first_material(o) == "building", building_model, []),
    (r"Rock\d+", is_("box"), "boulder", []),
]


def dress_part(node, edits):
    obj = plain(node)
    for pattern, test, model, extra in RULES:
        if not re.fullmatch(pattern, obj.get("name", "")):
            continue
        name = model(obj) if callable(model) else model
        if not test(obj, name):
            continue
        comps = node.value["components"].value
        mf = next(c for c in comps if c.value.get("type") and c.value["type"].value == "MeshFilter")
        mesh = mf.value.get("mesh")
        want = M + name + ".obj"
        if mesh is None:
            raise SystemExit(f"{obj['name']}: a MeshFilter without a mesh field matched a rule")
        if mesh.value != want:
            edits.append((mesh.start, mesh.end, compact(want)))
        mr = next((c for c in comps if c.value.get("type") and c.value["type"].value == "MeshRenderer"), None)
        mats = mr.value.get("materials") if mr else None
        if mats is None or not mats.value:
            raise SystemExit(f"{obj['name']}: a part without materials matched a rule")
        names = [(m.value.get("name").value if isinstance(m.value, dict) and "name" in m.value else None)
                 for m in mats.value]
        added = "".join(", " + compact({"name": e, "color": EXTRA[e]}) for e in extra if e not in names)
        if added:
            last = mats.value[-1]
            edits.append((last.end, last.end, added))
        return 1
    return 0


def walk(node, edits):
    n = dress_part(node, edits) if "name" in node.value and "components" in node.value else 0
    children = node.value.get("children")
    for c in (children.value if children else []):
        n += walk(c, edits)
    return n


# ---------------------------------------------------------------- scenery


def thing(name, model, pos, materials, yaw=0.0, scale=None, collider=None):
    o = {"name": name, "position": [round(p, 3) for p in pos], "rotation": [0, round(yaw, 1), 0]}
    if scale is not None:
        o["scale"] = scale
    o["components"] = [{"type": "MeshFilter", "mesh": M + model + ".obj"},
                       {"type": "MeshRenderer", "materials": [{"name": n, "color": c} for n, c in materials]}]
    if collider:
        o["components"].append(collider)
    return o


BARK, LEAVES, PINE = ("bark", [0.33, 0.22, 0.13, 1]), ("leaves", [0.2, 0.45, 0.16, 1]), ("leaves", [0.1, 0.3, 0.14, 1])
ROCK = ("rock", [0.45, 0.43, 0.4, 1])


def detail(obj, index):
    """Drawn-only scenery thins out at the lower quality levels: of every four pieces the lowest
    level keeps one, the default ("Simple", 2) three, "Good" and above all of them. Scenery with a
    collider always stays, so a level plays the same at every quality."""
    if not any(c["type"].endswith("Collider") for c in obj["components"]):
        obj["components"].append({"type": "SceneryDetail", "minQuality": index % 4})
    return obj


def tree(name, pos, rng, collide, index=0):
    kind = rng.choice(["tree1", "tree2", "pine"])
    s = round(rng.uniform(0.8, 1.3), 2)
    # Only the trunk stops a car; a plane flying through a crown is not worth a collider.
    col = {"type": "CapsuleCollider", "radius": 0.3, "height": 3.0, "center": [0, 1.5, 0]} if collide else None
    return detail(thing(name, kind, pos, [BARK, PINE if kind == "pine" else LEAVES], rng.uniform(0, 360), [s, s, s],
                        col), index)


def rock(name, pos, rng, collide, index=0):
    s = round(rng.uniform(0.8, 2.0), 2)
    col = {"type": "SphereCollider", "radius": 0.8, "center": [0, 0.45, 0]} if collide else None
    return detail(thing(name, rng.choice(["rock1", "rock2"]), pos, [ROCK], rng.uniform(0, 360), [s, s, s], col), index)


def ring_of(rng, count, r0, r1, centre=(0, 0), avoid=lambda x, z: False):
    pts = []
    while len(pts) < count:
        a = rng.uniform(0, 2 * math.pi)
        r = rng.uniform(r0, r1)
        x, z = centre[0] + r * math.cos(a), centre[1] + r * math.sin(a)
        if not avoid(x, z):
            pts.append((x, z))
    return pts


def grove(rng, prefix, pts, collide, rocks_every=4):
    out = []
    for i, (x, z) in enumerate(pts):
        if i % rocks_every == rocks_every - 1:
            out.append(rock(f"{prefix}Rock{i}", (x, 0, z), rng, collide, i))
        else:
            out.append(tree(f"{prefix}Tree{i}", (x, 0, z), rng, collide, i))
    return out


def garage(rng):
    wall = ("wall", [0.55, 0.55, 0.52, 1])
    metal = ("metal", [0.35, 0.37, 0.4, 1])
    out = [thing("Workshop", "workshop", (0, 0, 0), [wall, metal, ("door", [0.5, 0.35, 0.1, 1])], 35)]
    # Along the walls behind the lift as the main camera sees it; the other poses look across the room.
    c, s = math.cos(math.radians(35)), math.sin(math.radians(35))
    place = lambda x, z: (c * x + s * z, 0, -s * x + c * z)
    for i, x in enumerate((-7.5, -4.5, 4.5, 7.5)):
        out.append(thing(f"Shelf{i}", "shelf", place(x, 11.3), [metal, ("boxes", [0.6, 0.45, 0.25, 1])], 35 + 180))
    out.append(thing("Workbench", "workbench", place(11.2, 2.0), [metal, ("wood", [0.5, 0.34, 0.2, 1])], 35 - 90))
    out.append(thing("Tyres0", "tyre_stack", place(10.5, -3.5), [("tyre", [0.07, 0.07, 0.07, 1])], 0))
    out.append(thing("Tyres1", "tyre_stack", place(10.5, -5.0), [("tyre", [0.07, 0.07, 0.07, 1])], 0))
    out.append(thing("Tyres2", "tyre_stack", place(-10.8, 6.0), [("tyre", [0.07, 0.07, 0.07, 1])], 0))
    for i, (x, z) in enumerate(((-3.5, 4.0), (3.4, 4.2), (6.5, -2.0))):
        out.append(thing(f"Cone{i}", "cone", place(x, z), [("paint", [0.95, 0.4, 0.05, 1]), ("stripe", [0.95, 0.95, 0.95, 1])],
                         rng.uniform(0, 90)))
    # Work lamps on the walls, between the columns.
    for i, rot in enumerate((0, 90, 180, 270)):
        for j, x in enumerate((-8.0, 0.0, 8.0)):
            lc, ls = math.cos(math.radians(rot)), math.sin(math.radians(rot))
            lx, lz = lc * x - ls * 11.75, -ls * x - lc * 11.75
            out.append(thing(f"Lamp{i}{j}", "ceiling_lamp", (*place(lx, lz)[:1], 2.2, place(lx, lz)[2]),
                             [metal, ("lamp", [1.0, 0.97, 0.85, 1])], 35 - rot))
    return out


def road_side(rng, prefix, x0, x1, z0, z1, step, side_off, collide):
    """Cones or trees in two lines either side of a straight run from (x0, z0) to (x1, z1)."""
    out = []
    length = math.hypot(x1 - x0, z1 - z0)
    ux, uz = (x1 - x0) / length, (z1 - z0) / length
    nx, nz = -uz, ux
    i = 0
    d = 0.0
    while d <= length:
        for side in (-1, 1):
            x = x0 + ux * d + nx * side * side_off + rng.uniform(-2, 2)
            z = z0 + uz * d + nz * side * side_off + rng.uniform(-2, 2)
            out.append(tree(f"{prefix}{i}", (x, 0, z), rng, collide, i))
            i += 1
        d += step
    return out


def drive(rng):
    # The cars start near the origin and the features lie within 100 m north-east of it: trees in a
    # wide ring beyond them, and a double line along the start run to the west.
    out = grove(rng, "Far", ring_of(rng, 40, 150, 280), True)
    out += road_side(rng, "Lane", -30, -30, -60, 60, 15, 12, False)
    for i in range(6):
        out.append(thing(f"Cone{i}", "cone", (8 + 3 * i, 0, 22), [("paint", [0.95, 0.4, 0.05, 1]),
                                                                  ("stripe", [0.95, 0.95, 0.95, 1])]))
    # Wide enough that the four cars on the start line pass between its posts.
    out.append(thing("StartGate", "gate", (-2.5, 0, 12), [("paint", [0.85, 0.85, 0.85, 1]), ("banner", [0.8, 0.1, 0.1, 1])],
                     0, [1.9, 1, 1]))
    return out


def pack1(rng):
    # Levels reach from x -200 to 215 and z -280 to 230: the ring stays outside that box.
    out = grove(rng, "Edge", ring_of(rng, 48, 255, 295, avoid=lambda x, z: abs(x) < 240 and abs(z) < 250), True)
    out += road_side(rng, "Start", 0, -278, 0, -140, 14, 26, False)
    return out


def airfield(rng):
    fence_mat = [("paint", [0.55, 0.55, 0.5, 1])]
    out = []
    # A fence along the west edge of the runway strip and one more hangar on the apron's far side.
    for i in range(40):
        out.append(thing(f"Fence{i}", "fence", (-45, 0, -60 + 4 * i), fence_mat, 90))
    out.append(thing("Hangar2", "hangar", (175, 0, 60), [("wall", [0.6, 0.6, 0.62, 1]), ("roof", [0.45, 0.5, 0.55, 1]),
                                                          ("door", [0.2, 0.22, 0.25, 1])], -90))
    out += grove(rng, "Field", ring_of(rng, 50, 120, 600, centre=(0, 380),
                                      avoid=lambda x, z: -60 < x < 200 and -120 < z < 880), False)
    return out


def city(rng):
    # Trees on the pavement corners of the blocks would block the streets' edges; they stand in
    # the ring of ground outside the grid instead, drawn only.
    out = []
    for i in range(24):
        a = 2 * math.pi * i / 24
        out.append(tree(f"Park{i}", (-235 + 6 * math.cos(a) * (1 + i % 3), 0, 6 * math.sin(a) * (1 + i % 3)), rng, False,
                        i))
    for i in range(12):
        out.append(thing(f"Lamp{i}", "lamp_post", (7.5, 0, -60 + 10 * i), [("metal", [0.25, 0.25, 0.27, 1]),
                                                                           ("lamp", [1.0, 0.95, 0.8, 1])], 270))
    return out


def water(rng):
    red, green = ("paint", [0.8, 0.1, 0.08, 1]), ("paint", [0.1, 0.55, 0.2, 1])
    white, lamp = ("stripe", [0.9, 0.9, 0.9, 1]), ("lamp", [1.0, 0.9, 0.5, 1])
    out = []
    # A buoyed channel out of the slipway; buoys are drawn only so a boat brushing one is not stopped.
    for i in range(8):
        z = 40 + 30 * i
        out.append(thing(f"BuoyRed{i}", "buoy", (-18, 0, z), [red, white, lamp]))
        out.append(thing(f"BuoyGreen{i}", "buoy", (18, 0, z), [green, white, lamp]))
    for i, (x, z) in enumerate(((-90, 60), (-120, 130), (110, 90), (150, 200), (-150, 320), (90, 380))):
        s = rng.uniform(3, 6)
        out.append(thing(f"Skerry{i}", rng.choice(["rock1", "rock2"]), (x, -1.5, z), [ROCK], rng.uniform(0, 360),
                         [round(s, 2), round(s * 0.6, 2), round(s, 2)]))
    out += grove(rng, "Shore", [(rng.uniform(-280, 280), rng.uniform(-190, -60)) for _ in range(30)], False)
    for t in out:
        if "Tree" in t["name"] or "Rock" in t["name"]:
            t["position"][1] = 1.0  # the shore's top
    return [t for t in out if not (abs(t["position"][0]) < 14 and t["position"][2] > -60)]


def range_(rng):
    # The range fires north from the origin; trees stand well behind the targets and to the sides,
    # and a drawn-only fence marks the range's sides beyond the wall and the crates.
    out = grove(rng, "Edge", ring_of(rng, 40, 230, 290), True)
    fence_mat = [("paint", [0.6, 0.55, 0.45, 1])]
    for side in (-45, 45):
        for i in range(35):
            out.append(thing(f"Fence{side}_{i}", "fence", (side, 0, -20 + 4 * i), fence_mat, 90))
    for i, x in enumerate((-6, -3, 3, 6)):
        out.append(thing(f"Cone{i}", "cone", (x, 0, 60), [("paint", [0.95, 0.4, 0.05, 1]),
                                                          ("stripe", [0.95, 0.95, 0.95, 1])]))
    return out


def endless_tile(rng):
    """Trees on the verges of a tile's two crossing roads, near its edges, clear of the ramps, pool,
    crates and rocks the tiles keep within 40 m of their centre."""
    out = []
    i = 0
    for a, b in ((9.5, 44.0), (-9.5, 44.0), (9.5, -44.0), (-9.5, -44.0)):
        out.append(tree(f"Verge{i}", (a, 0, b), rng, False, i))
        out.append(tree(f"Verge{i + 1}", (b, 0, a), rng, False, i + 1))
        i += 2
    return out


def endless_home(rng):
    # Posts under the home tile's arch, outside the 12 m road.
    gate = thing("ArchPosts", "gate", (0, 0, 20), [("paint", [0.85, 0.85, 0.85, 1]), ("banner", [0.7, 0.2, 0.15, 1])],
                 0, [1.1, 1, 1])
    return [gate] + endless_tile(rng)


def endless(rng):
    return []


# Objects or templates of a scene that get a "Scenery" child of their own: the endless road's tiles
# are copied from templates as the car drives, so their scenery must travel with them.
SCENERY_CHILDREN = {"endless": {"Home": endless_home, "RampTile": endless_tile, "PoolTile": endless_tile,
                                "ObstacleTile": endless_tile}}


SCENERY = {"garage": garage, "drive": drive, "pack1": pack1, "airfield": airfield, "city": city, "water": water,
           "range": range_, "endless": endless}


class ObjModel:
    """The parts of a model file that batching needs: positions, normals and faces per sub-mesh."""

    cache = {}

    def __init__(self, path):
        self.v, self.vn, self.groups = [], [], []
        for line in open(path):
            w = line.split()
            if not w:
                continue
            if w[0] == "v":
                self.v.append(tuple(float(x) for x in w[1:4]))
            elif w[0] == "vn":
                self.vn.append(tuple(float(x) for x in w[1:4]))
            elif w[0] == "usemtl":
                self.groups.append([])
            elif w[0] == "f":
                self.groups[-1].append([tuple(int(i) - 1 for i in c.split("//")) for c in w[1:]])

    @classmethod
    def get(cls, relative):
        if relative not in cls.cache:
            cls.cache[relative] = ObjModel(os.path.join(ASSETS, relative))
        return cls.cache[relative]


def placement(item):
    """The piece's transform as a function on file-space points and one on file-space normals.
    Files are right-handed: the engine reads x mirrored, so the transform is applied in between."""
    px, py, pz = item["position"]
    yaw = math.radians(item.get("rotation", [0, 0, 0])[1])
    sx, sy, sz = item.get("scale", [1, 1, 1])
    c, s_ = math.cos(yaw), math.sin(yaw)

    def point(p):
        x, y, z = -p[0] * sx, p[1] * sy, p[2] * sz
        x, z = c * x + s_ * z, -s_ * x + c * z
        return (-(x + px), y + py, z + pz)

    def normal(n):
        x, y, z = -n[0] / sx, n[1] / sy, n[2] / sz
        x, z = c * x + s_ * z, -s_ * x + c * z
        length = math.sqrt(x * x + y * y + z * z) or 1.0
        return (-x / length, y / length, z / length)

    return point, normal


def batch(prefix, items, files):
    """The objects standing for `items`: one drawn batch per quality level, one collider each."""
    objects = []
    levels = {}
    for it in items:
        comps = {c["type"]: c for c in it["components"]}
        cols = [c for c in it["components"] if c["type"].endswith("Collider")]
        if cols:
            solid = {k: it[k] for k in ("name", "position", "rotation", "scale") if k in it}
            solid["components"] = cols
            objects.append(solid)
        levels.setdefault(comps.get("SceneryDetail", {}).get("minQuality", 0), []).append(it)
    for q, its in sorted(levels.items()):
        mats, faces, v, vn, vseen, nseen = [], {}, [], [], {}, {}
        for it in its:
            comps = {c["type"]: c for c in it["components"]}
            model = ObjModel.get(comps["MeshFilter"]["mesh"])
            own = comps["MeshRenderer"]["materials"]
            point, normal = placement(it)
            # Written numbers repeat (a flat side's normal, a shared corner): each is stored once.
            vi = [index_of(v, vseen, tuple(num(x) for x in point(p))) for p in model.v]
            ni = [index_of(vn, nseen, tuple(num(x, 3) for x in normal(n))) for n in model.vn]
            for g, group in enumerate(model.groups):
                m = own[min(g, len(own) - 1)]
                key = (m["name"], tuple(m["color"]))
                if key not in mats:
                    mats.append(key)
                faces.setdefault(mats.index(key), []).extend([[(vi[a], ni[b]) for a, b in f] for f in group])
        names, seen = [], {}
        for n, _ in mats:
            seen[n] = seen.get(n, 0) + 1
            names.append(n if seen[n] == 1 else f"{n}{seen[n]}")
        rel = f"models/scenery/{prefix}_{q}.obj"
        tris = sum(len(f) - 2 for fs in faces.values() for f in fs)
        lines = [f"# {prefix} scenery at quality {q} and above: made by tools/dress_scenes.py, do not edit by hand",
                 f"# {tris} triangles from {len(its)} pieces", f"o {prefix}_{q}"]
        lines += ["v %s %s %s" % p for p in v]
        lines += ["vn %s %s %s" % n for n in vn]
        for i, n in enumerate(names):
            lines.append(f"usemtl {n}")
            lines += ["f " + " ".join(f"{a + 1}//{b + 1}" for a, b in f) for f in faces[i]]
        files[rel] = "\n".join(lines) + "\n"
        drawn = {"name": f"Drawn{q}", "components": [
            {"type": "MeshFilter", "mesh": rel},
            {"type": "MeshRenderer", "materials": [{"name": n, "color": list(c)} for n, (_, c) in zip(names, mats)]}]}
        if q > 0:
            drawn["components"].append({"type": "SceneryDetail", "minQuality": q})
        objects.append(drawn)
    return objects


def num(x, places=4):
    t = f"{x:.{places}f}".rstrip("0").rstrip(".")
    return "0" if t in ("-0", "") else t


def index_of(values, seen, value):
    if value not in seen:
        seen[value] = len(values)
        values.append(value)
    return seen[value]


def place_block(listing, items, edits, prefix, files):
    """Puts a "Scenery" object holding `items`, batched, at the end of a list of objects, or where it stands."""
    if not items:
        return
    if listing is None or not listing.value:
        raise SystemExit("scenery needs a non-empty list of objects to join")
    objects = batch(prefix, items, files)
    block = "{\"name\": \"Scenery\", \"children\": [\n" + ",\n".join("      " + compact(i) for i in objects) + "\n    ]}"
    at = [o for o in listing.value if o.value.get("name") and o.value["name"].value == "Scenery"]
    if at:
        edits.append((at[0].start, at[0].end, block))
    else:
        edits.append((listing.value[-1].end, listing.value[-1].end, ",\n    " + block))


def dress(name, text, files):
    """The scene's text with the edits made, the parts dressed and the scenery objects placed;
    the batched scenery meshes go into `files` by their path under the assets folder."""
    root = SpanParser(text).parse()
    edits = []
    parts = 0
    for key in ("objects", "templates"):
        for o in (root.value[key].value if key in root.value else []):
            parts += walk(o, edits)
    rng = random.Random(name)
    items = SCENERY[name](rng)
    place_block(root.value["objects"], items, edits, name, files)
    for key in ("objects", "templates"):
        for o in (root.value[key].value if key in root.value else []):
            make = SCENERY_CHILDREN.get(name, {}).get(o.value["name"].value)
            if make:
                child_items = make(random.Random(name + o.value["name"].value))
                place_block(o.value.get("children"), child_items, edits,
                            name + "_" + o.value["name"].value.lower(), files)
                items = items + child_items
    for start, end, new in sorted(edits, reverse=True):
        text = text[:start] + new + text[end:]
    json.loads(text)  # the edits keep the file valid JSON
    return text, parts, len(items)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    stale = []

    def put(path, text):
        old = open(path).read() if os.path.exists(path) else None
        if old == text:
            return "unchanged"
        if args.check:
            stale.append(path)
            return "out of date"
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        return "written"

    files = {}
    for name in SCENERY:
        path = os.path.join(ASSETS, "scenes", name + ".json")
        with open(path) as f:
            text, parts, items = dress(name, f.read(), files)
        print(f"{name:9s} {parts:3d} parts dressed, {items:3d} scenery pieces, {put(path, text)}")
    for rel, text in sorted(files.items()):
        put(os.path.join(ASSETS, rel), text)
    # Batches no scene makes any more would only mislead.
    folder = os.path.join(ASSETS, "models", "scenery")
    for f in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if "models/scenery/" + f not in files:
            stale.append(os.path.join(folder, f))
            if not args.check:
                os.remove(os.path.join(folder, f))
    if stale and args.check:
        print("out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
