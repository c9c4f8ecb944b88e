"""Shapes for tools/make_models.py: parts in one material, lofts, lathes, boxes and rocks, and the
OBJ writer that gives them smooth normals across soft edges and hard ones across creases."""
import math

CREASE_DEG = 38.0  # faces meeting at more than this keep a hard edge; below it they shade smooth


def v_add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def v_sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def v_scale(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def v_cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def v_dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def v_norm(a):
    length = math.sqrt(v_dot(a, a))
    return (0.0, 1.0, 0.0) if length < 1e-12 else v_scale(a, 1.0 / length)


class Part:
    """A closed piece of surface in one material: triangles as position triples."""

    def __init__(self, material):
        self.material = material
        self.tris = []

    def tri(self, a, b, c):
        self.tris.append((a, b, c))

    def quad(self, a, b, c, d):
        self.tri(a, b, c)
        self.tri(a, c, d)

    def signed_volume(self):
        return sum(v_dot(a, v_cross(b, c)) for a, b, c in self.tris) / 6.0

    def orient_outward(self):
        # The builders below do not track winding; a closed part turned inside out has negative volume.
        if self.signed_volume() < 0:
            self.tris = [(a, c, b) for a, b, c in self.tris]
        return self

    def transformed(self, fn):
        p = Part(self.material)
        p.tris = [(fn(a), fn(b), fn(c)) for a, b, c in self.tris]
        return p


def loft(material, rings, cap_start=True, cap_end=True, bands=None):
    """Joins closed rings of equal point count; caps the ends with a fan from their centre (True),
    from a given apex point, or not at all (False). bands maps a band index (between ring i and i+1) to another material."""
    parts = {material: Part(material)}
    n = len(rings[0])
    for i in range(len(rings) - 1):
        mat = (bands or {}).get(i, material)
        part = parts.setdefault(mat, Part(mat))
        r0, r1 = rings[i], rings[i + 1]
        for j in range(n):
            k = (j + 1) % n
            part.quad(r0[j], r0[k], r1[k], r1[j])
    base = parts[material]
    for ring, cap, flip in ((rings[0], cap_start, False), (rings[-1], cap_end, True)):
        if cap is False:
            continue
        c = cap
        if cap is True:
            c = (0.0, 0.0, 0.0)
            for p in ring:
                c = v_add(c, p)
            c = v_scale(c, 1.0 / n)
        for j in range(n):
            k = (j + 1) % n
            base.tri(c, ring[k], ring[j]) if not flip else base.tri(c, ring[j], ring[k])
    # Orient all bands of the loft together: they form one closed surface only as a whole.
    whole = Part(material)
    for p in parts.values():
        whole.tris += p.tris
    if whole.signed_volume() < 0:
        for p in parts.values():
            p.tris = [(a, c, b) for a, b, c in p.tris]
    return [p for p in parts.values() if p.tris]


def rounded_rect(hw, y0, y1, r_bottom, r_top, seg=3):
    """A rounded rectangle in the XY plane, anticlockwise from the bottom right."""
    pts = []
    corners = [(hw - r_bottom, y0 + r_bottom, r_bottom, -90), (hw - r_top, y1 - r_top, r_top, 0),
               (-hw + r_top, y1 - r_top, r_top, 90), (-hw + r_bottom, y0 + r_bottom, r_bottom, 180)]
    for cx, cy, r, start in corners:
        for s in range(seg + 1):
            a = math.radians(start + 90.0 * s / seg)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def ring_xy(pts2, z):
    return [(x, y, z) for x, y in pts2]


def circle(radius, y, seg, squash=(1.0, 1.0), phase=0.0):
    return [(radius * squash[0] * math.cos(phase + 2 * math.pi * i / seg), y,
             radius * squash[1] * math.sin(phase + 2 * math.pi * i / seg)) for i in range(seg)]


def lathe(material, profile, seg, bands=None):
    """Turns a profile of (radius, y) points about Y; an end of radius 0 closes to a point."""
    start = (0.0, profile[0][1], 0.0) if profile[0][0] == 0 else True
    end = (0.0, profile[-1][1], 0.0) if profile[-1][0] == 0 else True
    inner = [(r, y) for r, y in profile if r > 0]
    rings = [circle(r, y, seg) for r, y in inner]
    if bands and profile[0][0] == 0:
        bands = {i - 1: m for i, m in bands.items()}
    return loft(material, rings, start, end, bands)


def bevel_box(material, size, bevel, centre=(0, 0, 0)):
    """A box with its edges cut at 45 degrees by `bevel` (m)."""
    sx, sy, sz = size[0] / 2, size[1] / 2, size[2] / 2
    b = min(bevel, sx * 0.9, sy * 0.9, sz * 0.9)
    outline_full = [(sx, -sy + b), (sx, sy - b), (sx - b, sy), (-sx + b, sy), (-sx, sy - b), (-sx, -sy + b),
                    (-sx + b, -sy), (sx - b, -sy)]
    outline_in = [(x - math.copysign(b, x) if abs(x) == sx else x, y - math.copysign(b, y) if abs(y) == sy else y)
                  for x, y in outline_full]
    rings = [ring_xy(outline_in, -sz), ring_xy(outline_full, -sz + b), ring_xy(outline_full, sz - b),
             ring_xy(outline_in, sz)]
    parts = loft(material, rings)
    return [p.transformed(lambda q: v_add(q, centre)) for p in parts]


def box(material, size, centre=(0, 0, 0)):
    """A plain box, twelve triangles: for parts too small for a bevel to show."""
    sx, sy, sz = size[0] / 2, size[1] / 2, size[2] / 2
    c = [(x * sx, y * sy, z * sz) for x in (-1, 1) for y in (-1, 1) for z in (-1, 1)]
    c = [v_add(q, centre) for q in c]
    part = Part(material)
    for a, b, cc, d in ((0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)):
        part.quad(c[a], c[b], c[cc], c[d])
    return [part.orient_outward()]


def noisy_sphere(material, radius, rng, roughness, squash=(1, 1, 1), subdiv=1):
    """An icosphere with its corners pushed in and out: rocks and tree crowns."""
    t = (1 + 5 ** 0.5) / 2
    verts = [v_norm(p) for p in [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t),
                                 (0, -1, -t), (0, 1, -t), (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]]
    faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
             (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11),
             (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    for _ in range(subdiv):
        mid = {}

        def middle(i, j):
            key = (min(i, j), max(i, j))
            if key not in mid:
                verts.append(v_norm(v_scale(v_add(verts[i], verts[j]), 0.5)))
                mid[key] = len(verts) - 1
            return mid[key]

        nf = []
        for a, b, c in faces:
            ab, bc, ca = middle(a, b), middle(b, c), middle(c, a)
            nf += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        faces = nf
    pushed = [v_scale(v, radius * (1 + rng.uniform(-roughness, roughness))) for v in verts]
    pushed = [(p[0] * squash[0], p[1] * squash[1], p[2] * squash[2]) for p in pushed]
    part = Part(material)
    for a, b, c in faces:
        part.tri(pushed[a], pushed[b], pushed[c])
    return part.orient_outward()


def moved(parts, offset):
    return [p.transformed(lambda q: v_add(q, offset)) for p in parts]


def rotated_y(parts, deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return [p.transformed(lambda q: (c * q[0] + s * q[2], q[1], -s * q[0] + c * q[2])) for p in parts]


def rotated_z(parts, deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return [p.transformed(lambda q: (c * q[0] - s * q[1], s * q[0] + c * q[1], q[2])) for p in parts]


class Model:
    """Parts grouped by material, in the order the scene's materials list gives them."""

    def __init__(self, name, materials, scale=(1, 1, 1)):
        self.name = name
        self.materials = materials
        self.scale = scale  # (m) the drawn size of one model unit on each axis
        self.parts = []

    def add(self, parts):
        self.parts += parts if isinstance(parts, list) else [parts]
        return self

    def triangle_count(self):
        return sum(len(p.tris) for p in self.parts)

    def obj_text(self):
        sx, sy, sz = self.scale
        positions, normals, pos_index, nrm_index = [], [], {}, {}
        groups = {m: [] for m in self.materials}
        for p in self.parts:
            if p.material not in groups:
                raise SystemExit(f"{self.name}: part material {p.material!r} is not in {self.materials}")
        # Smooth normals in metres, before the model is divided by its scale.
        corner_faces = {}
        face_normals = []
        all_tris = [(p.material, t) for p in self.parts for t in p.tris]
        for fi, (_, (a, b, c)) in enumerate(all_tris):
            n = v_cross(v_sub(b, a), v_sub(c, a))
            face_normals.append((v_norm(n), math.sqrt(v_dot(n, n))))
            for q in (a, b, c):
                corner_faces.setdefault(key3(q), []).append(fi)
        cos_crease = math.cos(math.radians(CREASE_DEG))
        for fi, (mat, tri) in enumerate(all_tris):
            fn = face_normals[fi][0]
            if face_normals[fi][1] < 1e-12:
                continue  # a degenerate sliver adds nothing to draw
            corners = []
            for q in tri:
                acc = (0.0, 0.0, 0.0)
                for other in corner_faces[key3(q)]:
                    on, area = face_normals[other]
                    if all_tris[other][0] == mat and v_dot(on, fn) >= cos_crease:
                        acc = v_add(acc, v_scale(on, area))
                n = v_norm(acc)
                # Into model units: positions shrink by the scale, normals grow by it.
                pu = (q[0] / sx, q[1] / sy, q[2] / sz)
                nu = v_norm((n[0] * sx, n[1] * sy, n[2] * sz))
                pk, nk = key3(pu), key3(nu)
                if pk not in pos_index:
                    pos_index[pk] = len(positions) + 1
                    positions.append(pk)
                if nk not in nrm_index:
                    nrm_index[nk] = len(normals) + 1
                    normals.append(nk)
                corners.append((pos_index[pk], nrm_index[nk]))
            groups[mat].append(corners)
        lines = [f"# {self.name}: made by tools/make_models.py, do not edit by hand",
                 f"# {self.triangle_count()} triangles; materials in order: {' '.join(self.materials)}",
                 f"o {self.name}"]
        lines += ["v %s %s %s" % tuple(fmt(c) for c in p) for p in positions]
        lines += ["vn %s %s %s" % tuple(fmt(c) for c in n) for n in normals]
        lines.append("s 1")
        for m in self.materials:
            if not groups[m]:
                raise SystemExit(f"{self.name}: material {m!r} has no faces")
            lines.append(f"usemtl {m}")
            # OBJ fronts are anticlockwise in a right-handed space; these triangles are wound
            # anticlockwise seen from outside with X as given, so they are written as they are.
            lines += ["f " + " ".join(f"{p}//{n}" for p, n in f) for f in groups[m]]
        return "\n".join(lines) + "\n"


def key3(p):
    return (round(p[0], 5), round(p[1], 5), round(p[2], 5))


def fmt(x):
    s = f"{x:.5f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def rail_piece(material, a, b, r):
    """A square bar from a to b, for rails, ropes and fence planks."""
    d = v_norm(v_sub(b, a))
    up = (0, 1, 0) if abs(d[1]) < 0.9 else (1, 0, 0)
    s = v_scale(v_norm(v_cross(d, up)), r)
    u = v_scale(v_norm(v_cross(s, d)), r)
    ring = lambda c: [v_add(v_add(c, s), u), v_sub(v_add(c, u), s), v_sub(v_sub(c, s), u), v_sub(v_add(c, s), u)]
    return loft(material, [ring(a), ring(b)])
