#!/usr/bin/env python3
"""Drops the second colour ("_Color2") from the materials of vehicle parts that are not two-tone.

    python3 tools/one_tone.py [--check]

The renderer draws a material's "_Color2" on the upper half of its part. Only a part whose
CarPaint takes the second colour (`ikirenk`), or whose MatColor writes "_Color2", ever has that
colour changed; on any other part a stored second colour is a copy of the main one that a repaint
leaves behind, so the upper half would keep the old paint.

The files are edited as text, span by span, so their layout stays as it is. Safe to run again.
--check writes nothing and exits 1 when a scene file differs from what this script would write.
"""
import argparse
import glob
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from jsonspans import SpanParser  # noqa: E402

SECOND = "_Color2"
SCENES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "scenes")


def field_span(text, node, key):
    """The text to cut to take `key` out of the object `node`, with the comma that joins it."""
    keys = list(node.value)
    at = keys.index(key)
    value = node.value[key]
    start = text.rindex('"' + key + '"', node.start, value.start)
    if at + 1 < len(keys):
        after = node.value[keys[at + 1]]
        return start, text.rindex('"' + keys[at + 1] + '"', value.end, after.start)
    if at > 0:
        return node.value[keys[at - 1]].end, value.end
    return None  # the only field: the caller drops the object holding it


def two_tone(components):
    for c in components:
        kind = c.value.get("type")
        kind = kind.value if kind else None
        if kind == "CarPaint" and "ikirenk" in c.value and c.value["ikirenk"].value is True:
            return True
        if kind == "MatColor" and "target" in c.value and c.value["target"].value == SECOND:
            return True
    return False


def cuts_in(text, obj, out):
    comps = obj.value.get("components")
    comps = comps.value if comps else []
    if not two_tone(comps):
        for c in comps:
            if "type" not in c.value or c.value["type"].value != "MeshRenderer" or "materials" not in c.value:
                continue
            for m in c.value["materials"].value:
                if not isinstance(m.value, dict) or "colors" not in m.value:
                    continue
                colors = m.value["colors"]
                if SECOND not in colors.value:
                    continue
                cut = field_span(text, colors, SECOND) or field_span(text, m, "colors")
                out.append(cut)
    children = obj.value.get("children")
    for child in children.value if children else []:
        cuts_in(text, child, out)


def one_tone(text):
    root = SpanParser(text).parse()
    cuts = []
    for section in ("objects", "templates"):
        if section in root.value:
            for obj in root.value[section].value:
                cuts_in(text, obj, cuts)
    for start, end in sorted(cuts, reverse=True):
        text = text[:start] + text[end:]
    return text, len(cuts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="write nothing; exit 1 if a file would change")
    args = parser.parse_args()
    stale = 0
    for path in sorted(glob.glob(os.path.join(SCENES, "*.json"))):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if not text.lstrip().startswith("{"):
            continue
        new, count = one_tone(text)
        if count == 0:
            continue
        stale += 1
        name = os.path.relpath(path, os.path.join(SCENES, "..", ".."))
        print(("would drop" if args.check else "dropped") + f" {count} second colours in {name}")
        if not args.check:
            with open(path, "w", encoding="utf-8") as f:
                f.write(new)
    return 1 if args.check and stale else 0


if __name__ == "__main__":
    sys.exit(main())
