#!/usr/bin/env python3
"""Takes the README's screenshots with the program under Xvfb and writes them, at half size, to docs/screens/.

    python3 tools/screenshots.py [--binary build/tiltwing] [--only NAME ...]

Each shot runs `xvfb-run -a tiltwing --screenshot ... --scene N [--level L] --frames N` at 1280x720
from an empty data folder, with a short script (throttle held, so the speed gauge shows a speed),
then halves the picture with a 2x2 box filter. PNGs are read and written here with zlib alone.
"""
import argparse
import json
import os
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "docs", "screens")
THROTTLE = [{"frame": 1, "axis": "Vertical", "value": 1}]

# name, scene, level (None: the scene as it opens), frames, script steps
SHOTS = [
    ("garage", 0, None, 90, [{"frame": 5, "click": "Canvas/ControlHelp/Done"}]),
    ("drive", 1, None, 150, THROTTLE),
    ("pack1-level1", 2, 1, 420, THROTTLE),
    ("sky-level1", 3, 1, 420, THROTTLE),
    ("endless-level1", 6, 1, 420, THROTTLE),
    ("combat-level1", 5, 1, 420, THROTTLE + [{"frame": 400, "key": "Left Shift"}]),
    ("water-level1", 7, 1, 420, THROTTLE),
    ("harbour", 7, None, 660, THROTTLE + [{"frame": 600, "axis": "Vertical", "value": 0}]),
    ("airfield", 3, None, 60, []),
]


def read_png(path):
    """Width, height and rows of RGBA bytes of an 8-bit RGBA or RGB PNG (what the program writes)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    at, idat, head = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    w, h, depth, colour, _, _, interlace = head
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlacing is read")
    bpp = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        if bpp == 3:
            rgba = bytearray(w * 4)
            rgba[0::4], rgba[1::4], rgba[2::4] = line[0::3], line[1::3], line[2::3]
            rgba[3::4] = b"\xff" * w
            rows.append(rgba)
        else:
            rows.append(line)
        prev = line
    return w, h, rows


def half(w, h, rows):
    """The picture at half size, each pixel the mean of a 2x2 block, made opaque."""
    out = []
    for y in range(0, h - 1, 2):
        a, b = rows[y], rows[y + 1]
        line = bytearray((w // 2) * 3)
        for x in range(w // 2):
            i = x * 8
            for k in range(3):
                line[x * 3 + k] = (a[i + k] + a[i + 4 + k] + b[i + k] + b[i + 4 + k] + 2) >> 2
        out.append(line)
    return w // 2, h // 2, out


def write_png(path, w, h, rows):
    """An 8-bit RGB PNG; each row filtered by its left neighbour, which packs rendered pictures well."""
    raw = bytearray()
    for line in rows:
        raw.append(1)
        sub = bytearray(line)
        for i in range(len(line) - 1, 2, -1):
            sub[i] = (line[i] - line[i - 3]) & 255
        raw += sub

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def shoot(binary, name, scene, level, frames, steps, work):
    full = os.path.join(work, name + ".png")
    script = os.path.join(work, name + ".json")
    with open(script, "w", encoding="utf-8") as f:
        json.dump(steps, f)
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", binary, "--screenshot", full, "--window", "1280x720",
           "--scene", str(scene), "--frames", str(frames), "--script", script,
           "--data-dir", os.path.join(work, name + "-data"), "--seed", "1"]
    if level is not None:
        cmd += ["--level", str(level)]
    env = dict(os.environ, ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy")
    run = subprocess.run(cmd, env=env, capture_output=True, text=True)
    if run.returncode != 0 or not os.path.exists(full):
        sys.stderr.write(f"{name}: {' '.join(cmd)} exited {run.returncode}\n{run.stderr}")
        return False
    w, h, rows = half(*read_png(full))
    path = os.path.join(OUT, name + ".png")
    write_png(path, w, h, rows)
    print(f"{os.path.relpath(path, ROOT)}: {w}x{h}, {os.path.getsize(path) // 1024} KiB")
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "tiltwing"))
    parser.add_argument("--only", nargs="*", help="take only these shots (by name)")
    args = parser.parse_args()
    if not os.access(args.binary, os.X_OK):
        sys.exit(f"{args.binary}: no program there; build it first")
    os.makedirs(OUT, exist_ok=True)
    ok = True
    with tempfile.TemporaryDirectory() as work:
        for shot in SHOTS:
            if args.only and shot[0] not in args.only:
                continue
            ok = shoot(args.binary, *shot, work) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
