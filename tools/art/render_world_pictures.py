#!/usr/bin/env python3
"""Renders each world's picture with the game itself: a shipped level is loaded under the automation
driver with the world's board palette selected, the frame is written as a PNG, and the board's middle
is cut out and scaled down into assets/resources/sprites/worlds/<key>.png. Needs a built game:
    tools/art/render_world_pictures.py build/dev/marbleway
Pure standard library (the PNG is read back with zlib)."""
import json
import os
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(__file__))
from make_end_screen_art import write_png  # noqa: E402

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
OUT = os.path.join(ROOT, "assets", "resources", "sprites", "worlds")
SCENE = "scenes/level_08"
PALETTES = ["bg_classic", "bg_mint", "bg_sunset", "bg_candy", "bg_night", "bg_forest"]
SIZE = 320


def read_png(path):
    data = open(path, "rb").read()
    pos, idat, w, h, ctype = 8, b"", 0, 0, 6
    while pos < len(data):
        n, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if tag == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype in (2, 6), "8-bit RGB or RGBA only"
        elif tag == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = 4 if ctype == 6 else 3
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, bpp, rows


def crop_scale(w, h, bpp, rows, size):
    """The largest square a little above the middle, box-filtered down to size x size."""
    side = min(w, h)
    x0, y0 = (w - side) // 2, max(0, (h - side) // 2 - h // 12)
    px = bytearray(size * size * 4)
    step = side / size
    for y in range(size):
        for x in range(size):
            acc = [0, 0, 0]
            n = 0
            for sy in range(int(y * step), int((y + 1) * step)):
                row = rows[y0 + sy]
                for sx in range(int(x * step), int((x + 1) * step), 2):
                    i = (x0 + sx) * bpp
                    acc[0] += row[i]
                    acc[1] += row[i + 1]
                    acc[2] += row[i + 2]
                    n += 1
            i = (y * size + x) * 4
            px[i:i + 4] = bytes([acc[0] // n, acc[1] // n, acc[2] // n, 255])
    return px


def main():
    game = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "dev", "marbleway"))
    os.makedirs(OUT, exist_ok=True)
    for key in sys.argv[2:] or PALETTES:
        with tempfile.TemporaryDirectory() as tmp:
            script = [{"cmd": "advance", "seconds": 3}, {"cmd": "load_scene", "path": SCENE},
                      {"cmd": "select_item", "label": key}, {"cmd": "set_active", "path": "Frame/Canvas", "active": False},
                      {"cmd": "advance", "seconds": 2.5},
                      {"cmd": "screenshot", "file": "shot.png"}, {"cmd": "quit"}]
            with open(os.path.join(tmp, "script.jsonl"), "w") as f:
                f.write("\n".join(json.dumps(c) for c in script) + "\n")
            env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
            subprocess.run([game, "--release", "--data-dir", os.path.join(tmp, "data"), "--script", "script.jsonl"],
                           cwd=tmp, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            w, h, bpp, rows = read_png(os.path.join(tmp, "shot.png"))
        write_png(os.path.join(OUT, key + ".png"), SIZE, SIZE, crop_scale(w, h, bpp, rows, SIZE))
        print(key)


if __name__ == "__main__":
    main()
