#!/usr/bin/env python3
"""Writes the game's low-poly models as OBJ files into assets/models/.

Every model is made here from code; nothing is drawn by hand or downloaded. Run it again after
changing a shape: the output is deterministic, so an unchanged shape gives an unchanged file.

    python3 tools/make_models.py [--out assets/models] [--check]

--check writes nothing and exits 1 when a checked-in file differs from what this script makes.

Models that replace a built-in shape on a vehicle part are made in metres at the size that part
is drawn, then divided by the part's scale: the scene keeps its scale (and so its colliders), and
the model fills the same box the built-in shape did. Each "usemtl" starts a sub-mesh that the
renderer draws with the material of the same position in the scene's materials list, so the
paintable part of a model always comes first.
"""
import argparse
import math
import os
import random
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from meshkit import (Model, Part, bevel_box, box, circle, lathe, loft, moved, noisy_sphere,  # noqa: E402
                     rail_piece, ring_xy, rotated_y, rotated_z, rounded_rect)


# ---------------------------------------------------------------- vehicles


def car_body():
    """The lower body of the cars, drawn 1.8 x 0.5 x 4.0 m; front is +Z."""
    m = Model("car_body", ["body", "lamp", "taillight", "trim"], (1.8, 0.5, 4.0))
    sections = [  # z, half width, bottom, top (m)
        (-2.0, 0.80, -0.17, 0.12), (-1.96, 0.87, -0.23, 0.20), (-1.85, 0.9, -0.25, 0.25),
        (1.82, 0.9, -0.25, 0.25), (1.95, 0.86, -0.22, 0.18), (2.0, 0.79, -0.16, 0.10)]
    rings = [ring_xy(rounded_rect(hw, y0, y1, 0.05, 0.1), z) for z, hw, y0, y1 in sections]
    m.add(loft("body", rings))
    for x in (-0.58, 0.58):
        m.add(box("lamp", (0.34, 0.09, 0.06), (x, -0.01, 1.985)))
        m.add(box("taillight", (0.36, 0.08, 0.06), (x, 0.04, -1.985)))
    m.add(box("trim", (0.7, 0.08, 0.05), (0, -0.06, 2.0)))
    m.add(bevel_box("trim", (1.7, 0.09, 0.1), 0.03, (0, -0.2, 1.98)))
    m.add(bevel_box("trim", (1.7, 0.09, 0.1), 0.03, (0, -0.2, -1.98)))
    for x in (-0.905, 0.905):
        m.add(box("trim", (0.04, 0.08, 2.3), (x, -0.14, 0)))
    return m


def car_cabin():
    """The glasshouse on top of the cars (1.5 x 0.5 x 2.0 m), and the boat's wheelhouse."""
    m = Model("car_cabin", ["paint", "glass"], (1.5, 0.5, 2.0))

    def ring(hw, z0, z1, y, r):
        pts = []
        corners = [(hw - r, z1 - r, 0), (-hw + r, z1 - r, 90), (-hw + r, z0 + r, 180), (hw - r, z0 + r, 270)]
        for cx, cz, start in corners:
            for s in range(3):
                a = math.radians(start + 45.0 * s)
                pts.append((cx + r * math.cos(a), y, cz + r * math.sin(a)))
        return pts

    rings = [ring(0.75, -1.0, 1.0, -0.25, 0.08), ring(0.74, -0.98, 0.98, -0.13, 0.08),
             ring(0.64, -0.78, 0.5, 0.17, 0.12), ring(0.6, -0.72, 0.42, 0.25, 0.14)]
    m.add(loft("paint", rings, bands={1: "glass"}))
    return m


def wheel(name, rim_style):
    """A tyre about the X axle (radius 0.5 m, 0.3 m wide, as the built-in wheel) and its rim."""
    m = Model(name, ["tyre", "hub"])
    seg = 16
    w = 0.15
    tyre_profile = [(0.33, -w), (0.45, -w), (0.5, -w * 0.55), (0.5, w * 0.55), (0.45, w), (0.33, w),
                    (0.33, -w * 0.5)]
    # A closed ring profile: loft the turned rings round back to the first.
    rings = [circle(r, y, seg) for r, y in tyre_profile]
    tyre = Part("tyre")
    for i in range(len(rings)):
        r0, r1 = rings[i], rings[(i + 1) % len(rings)]
        for j in range(seg):
            k = (j + 1) % seg
            tyre.quad(r0[j], r1[j], r1[k], r0[k])
    m.add(tyre.orient_outward())
    dish = {"sport": 0.06, "offroad": 0.02, "racing": 0.09, "road": 0.04}[rim_style]
    # The same dish on both faces, so the rim reads from either side as the built-in hub does.
    face = [(0.0, w * 1.05), (0.08, w * 1.05), (0.14, w * 0.8 - dish), (0.3, w * 0.8), (0.34, w * 0.72)]
    m.add(lathe("hub", face + [(r, -y) for r, y in reversed(face)], seg))
    spokes = {"sport": 5, "offroad": 6, "racing": 10, "road": 5}[rim_style]
    for i in range(spokes):
        for side in (-1, 1):
            m.add(rotated_y(box("hub", (0.05, 0.03, 0.2), (0, side * (w * 0.8 - dish + 0.01), 0.18)),
                            360.0 * i / spokes))
    # Lathes turn about Y; the wheel's axle is X.
    m.parts = rotated_z(m.parts, -90)
    return m


def airfoil(chord, thickness, n=6):
    """Upper and lower surface of a thick, round-nosed section; leading edge at +z."""
    pts = []
    for i in range(n + 1):
        x = 1 - (1 - math.cos(math.pi * i / n)) / 2  # 1 (nose) .. 0 (tail)
        t = 5 * thickness * (0.2969 * math.sqrt(x) - 0.126 * x - 0.3516 * x * x + 0.2843 * x ** 3 - 0.1036 * x ** 4)
        pts.append(((x - 0.5) * chord, t))
    upper = pts
    lower = [(z, -t) for z, t in reversed(pts[1:-1])]
    return upper + lower


def wing(name, span, chord, thick, taper, sweep=0.0, scale=None):
    """A wing along X (both halves), tapered towards rounded tips."""
    m = Model(name, ["paint"], scale or (span, thick, chord))
    stations = [-1.0, -0.97, -0.5, 0.0, 0.5, 0.97, 1.0]
    rings = []
    for s in stations:
        a = abs(s)
        c = chord * (1 - (1 - taper) * a) * (0.7 if a == 1.0 else 1.0)
        foil = airfoil(c, 0.12, 6)
        t_scale = thick / 2 / max(abs(y) for _, y in foil) * (0.5 if a == 1.0 else 1.0) * (1 - 0.3 * a)
        dz = -sweep * a
        rings.append([(s * span / 2, y * t_scale, z + dz) for z, y in foil])
    m.add(loft("paint", rings))
    return m


def fin():
    """A vertical tail fin (0.12 x 1.4 x 1.0 m), swept back towards the top."""
    m = Model("fin", ["paint"], (0.12, 1.4, 1.0))
    rings = []
    for y, c, dz in ((-0.7, 1.0, 0.0), (0.2, 0.75, -0.12), (0.68, 0.45, -0.26), (0.7, 0.38, -0.27)):
        foil = airfoil(c, 0.12)
        ts = 0.06 / max(abs(t) for _, t in foil) * (0.6 if y == 0.7 else 1.0)
        rings.append([(t * ts, y, z + dz) for z, t in foil])
    m.add(loft("paint", rings))
    return m


def fuselage():
    """The aeroplane's body (1.1 x 1.1 x 7.0 m), nose at +Z, narrowing to the tail."""
    m = Model("fuselage", ["paint"], (1.1, 1.1, 7.0))
    seg = 12
    stations = [(-3.5, 0.1, 0.25), (-3.2, 0.16, 0.22), (-1.0, 0.42, 0.05), (1.5, 0.55, 0.0), (3.3, 0.5, 0.0),
                (3.5, 0.42, 0.0)]
    rings = [[(r * math.cos(2 * math.pi * i / seg), dy + r * math.sin(2 * math.pi * i / seg), z)
              for i in range(seg)] for z, r, dy in stations]
    m.add(loft("paint", rings))
    return m


def cowl():
    """The engine cowling (0.9 x 0.9 x 0.6 m): a short drum with a rounded lip at the front."""
    m = Model("cowl", ["paint"], (0.9, 0.9, 0.6))
    seg = 14
    prof = [(0.42, -0.3), (0.45, -0.15), (0.45, 0.15), (0.4, 0.27), (0.3, 0.3)]
    rings = [[(r * math.cos(2 * math.pi * i / seg), r * math.sin(2 * math.pi * i / seg), z) for i in range(seg)]
             for r, z in prof]
    m.add(loft("paint", rings))
    return m


def canopy():
    """A bubble of glass (0.8 x 0.5 x 1.6 m) sitting on its flat base."""
    m = Model("canopy", ["glass"], (0.8, 0.5, 1.6))
    seg = 12
    rings = []
    for i in range(7):
        t = -0.8 + 1.6 * i / 6
        f = math.sqrt(max(0.0, 1 - (t / 0.8) ** 2)) if abs(t) < 0.8 else 0.0
        f = max(f, 0.04)
        # Half ellipses over the base plane at y = -0.25.
        rings.append([(0.4 * f * math.cos(math.pi * k / (seg - 1)), -0.25 + 0.5 * f * math.sin(math.pi * k / (seg - 1)),
                       t) for k in range(seg)])
    m.add(loft("glass", rings))
    return m


def propeller():
    """Two twisted blades across X (1.9 m tip to tip) with a hub at the centre."""
    m = Model("propeller", ["paint"], (1.9, 0.15, 0.05))
    for side in (-1, 1):
        rings = []
        for r, c, twist in ((0.08, 0.14, 40), (0.4, 0.15, 28), (0.8, 0.1, 18), (0.95, 0.05, 14)):
            a = math.radians(twist)
            foil = [(0.5 * c * math.cos(2 * math.pi * k / 8), 0.012 * math.sin(2 * math.pi * k / 8)) for k in range(8)]
            rings.append([(side * r, y * math.cos(a) + z * math.sin(a), -y * math.sin(a) + z * math.cos(a))
                          for y, z in foil])
        m.add(loft("paint", rings))
    m.add(bevel_box("paint", (0.16, 0.14, 0.05), 0.02))
    return m


def rotor_blade():
    """A rotor blade along Z (the box it replaces is 0.28 x 0.05 x 9.6 m), thin airfoil, squared tips."""
    m = Model("rotor_blade", ["paint"], (0.28, 0.05, 9.6))
    rings = []
    for z, c in ((-4.8, 0.22), (-4.6, 0.28), (4.6, 0.28), (4.8, 0.22)):
        foil = airfoil(c, 0.12, 4)
        ts = 0.025 / max(abs(t) for _, t in foil)
        rings.append([(zz, t * ts, z) for zz, t in foil])
    m.add(loft("paint", rings))
    return m


def heli_body():
    """The helicopter's cabin pod on the built-in capsule's box (radius 0.5, 2 long on Y): a round
    nose at +Y, which the scene turns forward, tapering towards the tail boom."""
    m = Model("heli_body", ["paint"])
    prof = [(0.0, 1.0), (0.3, 0.93), (0.44, 0.72), (0.5, 0.32), (0.49, -0.15), (0.38, -0.58), (0.22, -0.88),
            (0.0, -1.0)]
    m.add(lathe("paint", prof, 14))
    return m


def balloon_envelope():
    """The balloon's envelope, an upside-down drop (radius 0.5 units), narrowing to the mouth."""
    m = Model("balloon_envelope", ["paint"])
    prof = []
    for i in range(11):
        a = math.pi * i / 10  # 0 at the crown, pi at the mouth
        r = 0.5 * math.sin(a) * (1 - 0.35 * max(0.0, -math.cos(a)))
        y = 0.5 * math.cos(a) * (1.0 if a < math.pi / 2 else 1.0)
        prof.append((max(r, 0.08 if i == 10 else 0.0), y))
    prof[0] = (0.0, 0.5)
    m.add(lathe("paint", prof, 16))
    return m


def basket():
    """A wicker basket (1.4 x 1.1 x 1.4 m), a little wider at the top, woven in bands."""
    m = Model("basket", ["paint"], (1.4, 1.1, 1.4))
    rings = []
    for y, hw in ((-0.55, 0.62), (-0.5, 0.66), (-0.2, 0.67), (-0.16, 0.68), (0.16, 0.69), (0.2, 0.7),
                  (0.5, 0.7), (0.55, 0.66)):
        r = 0.08
        pts = []
        for cx, cz, start in ((hw - r, hw - r, 0), (-hw + r, hw - r, 90), (-hw + r, -hw + r, 180),
                              (hw - r, -hw + r, 270)):
            for s in range(3):
                a = math.radians(start + 45 * s)
                pts.append((cx + r * math.cos(a), y, cz + r * math.sin(a)))
        rings.append(pts)
    m.add(loft("paint", rings))
    return m


def saucer_disc():
    """The saucer's disc (6 x 0.9 x 6 m): a lens with a sharp rim and a raised ring."""
    m = Model("saucer_disc", ["paint"], (6, 0.9, 6))
    prof = [(0.0, 0.45), (1.4, 0.42), (2.0, 0.3), (2.1, 0.34), (2.3, 0.28), (2.9, 0.08), (3.0, 0.0),
            (2.9, -0.08), (2.2, -0.3), (1.2, -0.42), (0.0, -0.45)]
    m.add(lathe("paint", prof, 24))
    return m


def boat_hull():
    """The boat's hull (1.8 x 0.8 x 4.6 m): a V bottom rising to a pointed bow at +Z, flat transom."""
    m = Model("boat_hull", ["paint", "trim"], (1.8, 0.8, 4.6))

    def section(hw, keel, deck, chine=0.55):
        # Deck edge, chine, keel and back up the other side; anticlockwise seen from the front.
        return [(hw, deck), (-hw, deck), (-hw * 0.96, (deck + keel) * 0.5 * 0.4 + keel * 0.2),
                (-hw * chine, keel + 0.12), (0.0, keel), (hw * chine, keel + 0.12),
                (hw * 0.96, (deck + keel) * 0.5 * 0.4 + keel * 0.2)]

    stations = [(-2.3, 0.86, -0.3, 0.4), (-1.0, 0.9, -0.4, 0.4), (0.8, 0.88, -0.4, 0.4), (1.7, 0.66, -0.3, 0.4),
                (2.2, 0.28, -0.05, 0.4), (2.3, 0.04, 0.15, 0.4)]
    rings = [ring_xy(section(hw, keel, deck), z) for z, hw, keel, deck in stations]
    m.add(loft("paint", rings))
    for x in (-1, 1):
        rail = [(x * (hw + 0.015), 0.38, z) for z, hw, _, _ in stations]
        for a, b in zip(rail, rail[1:]):
            m.add(rail_piece("trim", a, b, 0.035))
    return m


# ---------------------------------------------------------------- scenery


def tree(seed):
    """A broadleaf tree about 6 m tall, its foot at the origin."""
    rng = random.Random(seed)
    m = Model(f"tree{seed}", ["bark", "leaves"])
    m.add(lathe("bark", [(0.0, 0.0), (0.28, 0.0), (0.22, 1.2), (0.16, 3.0), (0.0, 3.2)], 7))
    for c, r in (((0, 3.6, 0), 1.9), ((0.7, 4.5, 0.3), 1.3), ((-0.6, 4.3, -0.4), 1.2)):
        m.add(moved([noisy_sphere("leaves", r, rng, 0.18, (1, 0.85, 1))],
                    (c[0] + rng.uniform(-0.2, 0.2), c[1], c[2] + rng.uniform(-0.2, 0.2))))
    return m


def pine():
    """A conifer about 8 m tall in three tiers."""
    m = Model("pine", ["bark", "leaves"])
    m.add(lathe("bark", [(0.0, 0.0), (0.22, 0.0), (0.15, 2.0), (0.0, 2.2)], 6))
    for y, r, h in ((1.5, 2.0, 3.0), (3.3, 1.6, 2.8), (5.0, 1.1, 3.0)):
        m.add(lathe("leaves", [(0.0, y), (r, y + 0.2), (r * 0.15, y + h * 0.8), (0.0, y + h)], 9))
    return m


def rock(seed):
    """A weathered boulder about 2 m across, flattened, sitting on the origin."""
    rng = random.Random(100 + seed)
    m = Model(f"rock{seed}", ["rock"])
    m.add(moved([noisy_sphere("rock", 1.0, rng, 0.28, (1.1, 0.7, 0.9))], (0, 0.45, 0)))
    return m


def boulder():
    """A rock that fills the unit box it replaces, centred, for obstacles that keep a box collider."""
    rng = random.Random(300)
    m = Model("boulder", ["rock"])
    m.add(noisy_sphere("rock", 0.5, rng, 0.12, (1.0, 1.0, 1.0)))
    return m


def building(name, floors, ledges):
    """A city block on a unit box (15 m square, `floors` storeys of 3.5 m; the scene's scale sets the
    real height): walls, `ledges` floor ledges that catch the light, a roof slab and a plant room.
    The city has hundreds of these and every sub-mesh is a draw call of its own, so a block is one
    material and under a hundred triangles: its storeys read from the light on the ledges."""
    h = floors * 3.5 + 1.0
    m = Model(name, ["wall"], (15, h, 15))
    m.add(box("wall", (15, h - 0.5, 15), (0, -0.25, 0)))
    for i in range(ledges):
        y = -h / 2 + 1.0 + (i + 1) * (h - 1.5) / (ledges + 1)
        m.add(box("wall", (15.5, 0.35, 15.5), (0, y, 0)))
    m.add(box("wall", (15.3, 0.5, 15.3), (0, h / 2 - 0.25, 0)))
    m.add(box("wall", (3.0, 1.2, 3.0), (2.5, h / 2 + 0.3, -2.0)))
    return m


def hangar():
    """A hangar 24 m wide, 30 m deep, with an arched roof and a dark door, open side at +Z."""
    m = Model("hangar", ["wall", "roof", "door"])
    seg = 10
    arch = [(12.0 * math.cos(math.pi * i / seg), 6.0 + 6.0 * math.sin(math.pi * i / seg)) for i in range(seg + 1)]
    outer = [(x, y) for x, y in arch]
    inner = [(x * 0.96, 6.0 + (y - 6.0) * 0.94) for x, y in arch]
    # One closed panel per arch segment: a band of such panels makes the curved roof.
    for i in range(seg):
        quad = [outer[i], outer[i + 1], inner[i + 1], inner[i]]
        m.add(loft("roof", [ring_xy(quad, -15.0), ring_xy(quad, 15.0)]))
    m.add(box("wall", (0.4, 6.0, 30.0), (11.8, 3.0, 0)))
    m.add(box("wall", (0.4, 6.0, 30.0), (-11.8, 3.0, 0)))
    back = [(x, y) for x, y in arch] + [(-12.0, 0.0), (12.0, 0.0)]
    m.add(loft("wall", [ring_xy(back, -15.2), ring_xy(back, -14.8)]))
    m.add(box("door", (20.0, 8.0, 0.3), (0, 4.0, 14.9)))
    return m


def fence():
    """A 4 m run of post-and-rail fence along X, two posts and two rails."""
    m = Model("fence", ["paint"])
    for x in (-2.0, 2.0):
        m.add(bevel_box("paint", (0.14, 1.2, 0.14), 0.02, (x, 0.6, 0)))
    for y in (0.5, 1.0):
        m.add(box("paint", (4.1, 0.12, 0.05), (0, y, 0.09)))
    return m


def cone():
    """A traffic cone 0.7 m tall on a square foot."""
    m = Model("cone", ["paint", "stripe"])
    m.add(bevel_box("paint", (0.42, 0.04, 0.42), 0.01, (0, 0.02, 0)))
    m.add(lathe("paint", [(0.0, 0.04), (0.17, 0.04), (0.135, 0.3)], 12))
    m.add(lathe("stripe", [(0.0, 0.3), (0.135, 0.3), (0.1, 0.46)], 12))
    m.add(lathe("paint", [(0.0, 0.46), (0.1, 0.46), (0.035, 0.7), (0.0, 0.7)], 12))
    return m


def buoy():
    """A channel buoy: a float 1.2 m across, a cage and a lamp on top; the waterline is at 0."""
    m = Model("buoy", ["paint", "stripe", "lamp"])
    m.add(lathe("paint", [(0.0, -0.5), (0.45, -0.45), (0.6, -0.1), (0.6, 0.15), (0.0, 0.15)], 12))
    m.add(lathe("stripe", [(0.0, 0.15), (0.35, 0.15), (0.2, 1.3), (0.0, 1.3)], 8))
    m.add(lathe("lamp", [(0.0, 1.3), (0.12, 1.3), (0.12, 1.5), (0.0, 1.55)], 8))
    return m


def gate():
    """A start/finish arch 14 m wide and 6 m tall: two posts and a banner across."""
    m = Model("gate", ["paint", "banner"])
    for x in (-7.0, 7.0):
        m.add(bevel_box("paint", (0.6, 6.0, 0.6), 0.1, (x, 3.0, 0)))
    m.add(bevel_box("banner", (14.6, 1.2, 0.3), 0.08, (0, 5.7, 0)))
    return m


def ramp():
    """A wedge ramp 4 m wide, 6 m long, rising to 1.2 m at +Z, with kerbs along its sides."""
    m = Model("ramp", ["paint", "stripe"])
    prof = [(3.0, 0.0), (3.0, 1.2), (-3.0, 0.02), (-3.0, 0.0)]
    pts = [(0.0, y, z) for z, y in prof]
    m.add(loft("paint", [[(-2.0, y, z) for _, y, z in pts], [(2.0, y, z) for _, y, z in pts]]))
    for x in (-2.05, 2.05):
        m.add(rail_piece("stripe", (x, 0.06, -3.0), (x, 1.26, 3.0), 0.06))
    return m


def shelf():
    """A steel shelving unit 2.4 m wide, 0.6 m deep, 2.2 m tall, with boxes on it."""
    m = Model("shelf", ["metal", "boxes"])
    for x in (-1.15, 1.15):
        for z in (-0.27, 0.27):
            m.add(box("metal", (0.06, 2.2, 0.06), (x, 1.1, z)))
    for y in (0.15, 0.8, 1.45, 2.1):
        m.add(box("metal", (2.4, 0.04, 0.6), (0, y, 0)))
    rng = random.Random(7)
    for y in (0.17, 0.82, 1.47):
        x = -1.05
        while x < 0.9:
            w = rng.uniform(0.3, 0.6)
            hh = rng.uniform(0.2, 0.5)
            m.add(box("boxes", (w, hh, 0.45), (x + w / 2, y + hh / 2, 0)))
            x += w + rng.uniform(0.05, 0.2)
    return m


def workbench():
    """A workbench 2 m long with a vice and a tool board behind it."""
    m = Model("workbench", ["metal", "wood"])
    for x in (-0.9, 0.9):
        for z in (-0.3, 0.3):
            m.add(box("metal", (0.07, 0.9, 0.07), (x, 0.45, z)))
    m.add(bevel_box("wood", (2.0, 0.08, 0.75), 0.02, (0, 0.94, 0)))
    m.add(box("metal", (1.9, 0.04, 0.6), (0, 0.25, 0)))
    m.add(box("wood", (2.0, 1.1, 0.05), (0, 1.65, -0.36)))
    m.add(bevel_box("metal", (0.2, 0.14, 0.16), 0.02, (0.7, 1.05, 0.25)))
    return m


def workshop():
    """The garage's bay around the lift: four walls 24 m apart with steel columns, a roller door and
    a rail for the lamps. The walls stop at 2.4 m and there is no roof, so the sun and the sky still
    reach the lift from every camera pose of the garage."""
    m = Model("workshop", ["wall", "metal", "door"])
    half, h = 12.0, 2.4
    for rot in (0, 90, 180, 270):
        m.add(rotated_y(box("wall", (2 * half, h, 0.4), (0, h / 2, -half)), rot))
        m.add(rotated_y(box("metal", (2 * half, 0.2, 0.12), (0, 1.0, -half + 0.25)), rot))
        m.add(rotated_y(box("metal", (2 * half, 0.16, 0.5), (0, h + 0.08, -half)), rot))
        for x in (-half + 0.3, -4.0, 4.0):
            m.add(rotated_y(box("metal", (0.3, h + 0.3, 0.3), (x, (h + 0.3) / 2, -half + 0.3)), rot))
    m.add(box("door", (6.0, 2.9, 0.1), (-8.0, 1.45, -half + 0.25)))
    return m


def ceiling_lamp():
    """A work lamp on a wall bracket: a shade over a glowing tube, its back against the wall (-Z)."""
    m = Model("ceiling_lamp", ["metal", "lamp"])
    m.add(box("metal", (1.6, 0.12, 0.35), (0, 0.06, 0.25)))
    m.add(box("lamp", (1.4, 0.06, 0.12), (0, -0.03, 0.25)))
    m.add(box("metal", (0.1, 0.1, 0.3), (0, 0.06, 0.0)))
    return m


def tyre_stack():
    """Four spare tyres one on another (0.5 m radius each)."""
    m = Model("tyre_stack", ["tyre"])
    w = wheel("tmp", "road")
    tyre = [p for p in w.parts if p.material == "tyre"]
    for i in range(4):
        m.add(moved(rotated_z(tyre, 90), (0, 0.15 + 0.3 * i, 0)))
    return m


def lamp_post():
    """A street lamp 6 m tall with its arm over +Z."""
    m = Model("lamp_post", ["metal", "lamp"])
    m.add(lathe("metal", [(0.0, 0.0), (0.14, 0.0), (0.1, 0.4), (0.07, 6.0), (0.0, 6.05)], 8))
    m.add(rail_piece("metal", (0, 5.9, 0), (0, 5.9, 1.3), 0.05))
    m.add(bevel_box("metal", (0.3, 0.12, 0.6), 0.04, (0, 5.85, 1.4)))
    m.add(bevel_box("lamp", (0.24, 0.04, 0.5), 0.01, (0, 5.78, 1.4)))
    return m


def models():
    return [car_body(), car_cabin(), wheel("wheel_road", "road"), wheel("wheel_sport", "sport"),
            wheel("wheel_offroad", "offroad"), wheel("wheel_racing", "racing"),
            wing("wing", 10.0, 1.7, 0.16, 0.6), wing("tailplane", 3.6, 0.9, 0.1, 0.65, 0.1),
            wing("car_wing", 3.2, 1.1, 0.07, 0.8), fin(), fuselage(), cowl(), canopy(), propeller(),
            rotor_blade(), heli_body(), balloon_envelope(), basket(), saucer_disc(), boat_hull(),
            tree(1), tree(2), pine(), rock(1), rock(2), boulder(), building("building_low", 2, 1),
            building("building_mid", 5, 4), building("building_tall", 10, 6), hangar(), fence(), cone(), buoy(),
            gate(), ramp(), shelf(), workbench(), workshop(), ceiling_lamp(), tyre_stack(), lamp_post()]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--out", default=os.path.join(here, "..", "assets", "models"))
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    stale = []
    total = 0
    for m in models():
        if m.name == "tmp":
            continue
        text = m.obj_text()
        path = os.path.join(args.out, m.name + ".obj")
        total += m.triangle_count()
        old = open(path).read() if os.path.exists(path) else None
        if args.check:
            if old != text:
                stale.append(path)
            continue
        if old != text:
            with open(path, "w") as f:
                f.write(text)
        print(f"{m.name:18s} {m.triangle_count():5d} triangles  {' '.join(m.materials)}")
    if args.check and stale:
        print("out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    if not args.check:
        print(f"{'all':18s} {total:5d} triangles")
    return 0


if __name__ == "__main__":
    sys.exit(main())
