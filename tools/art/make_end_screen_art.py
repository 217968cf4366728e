#!/usr/bin/env python3
"""Draws the end screens' pictures (stars, coin, halo, wheel, emoji faces) into PNGs under
assets/resources/sprites/end. Pure standard library so it runs anywhere; rerun after changing a shape."""
import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "resources", "sprites", "end")
SS = 3  # supersamples per axis


def write_png(path, w, h, px):
    raw = b"".join(b"\0" + bytes(px[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(tag, data):
        c = tag + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def render(w, h, shade):
    """shade(x, y) -> (r, g, b, a) in 0..1 for a point in pixel units; supersampled."""
    px = bytearray(w * h * 4)
    for y in range(h):
        for x in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    r, g, b, a = shade(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SS * SS
            a = acc[3] / n
            i = (y * w + x) * 4
            if a > 0:
                px[i:i + 4] = bytes([int(min(1, acc[0] / acc[3]) * 255 + 0.5), int(min(1, acc[1] / acc[3]) * 255 + 0.5),
                                     int(min(1, acc[2] / acc[3]) * 255 + 0.5), int(a * 255 + 0.5)])
    return px


def star_poly(cx, cy, ro, ri):
    pts = []
    for k in range(10):
        ang = math.pi / 2 + k * math.pi / 5
        r = ro if k % 2 == 0 else ri
        pts.append((cx + r * math.cos(ang), cy - r * math.sin(ang)))
    return pts


def inside(pts, x, y):
    c = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            c = not c
        j = i
    return c


def hexc(s, a=1.0):
    return (int(s[1:3], 16) / 255, int(s[3:5], 16) / 255, int(s[5:7], 16) / 255, a)


CLEAR = (0, 0, 0, 0)


def star(filled):
    n = 160
    outer = star_poly(n / 2, n / 2 + 6, 76, 34)
    inner = star_poly(n / 2, n / 2 + 6, 58, 25)
    rim, face, shine = (hexc("#E08A12"), hexc("#FFD23F"), hexc("#FFF3B0")) if filled else \
        (hexc("#8E8AA8"), hexc("#C9C6DA"), hexc("#DCDAE8"))

    def shade(x, y):
        if not inside(outer, x, y):
            return CLEAR
        if not inside(inner, x, y):
            return rim
        if y < n / 2 and x < n / 2 + 4 and inside(star_poly(n / 2 - 6, n / 2, 40, 16), x, y):
            return shine
        return face
    return n, n, render(n, n, shade)


def coin():
    n = 96
    c = n / 2

    def shade(x, y):
        d = math.hypot(x - c, y - c)
        if d > 46:
            return CLEAR
        if d > 39:
            return hexc("#D98A10")
        if d > 33:
            return hexc("#FFC93A")
        if math.hypot(x - c + 10, y - c + 12) < 9:
            return hexc("#FFF4C2")
        if abs(x - c) < 6 and abs(y - c) < 19:
            return hexc("#E39A1C")
        return hexc("#FFD85A")
    return n, n, render(n, n, shade)


def halo():
    n = 256
    c = n / 2

    def shade(x, y):
        dx, dy = x - c, y - c
        d = math.hypot(dx, dy) / c
        if d >= 1:
            return CLEAR
        ang = math.atan2(dy, dx)
        rays = 0.5 + 0.5 * math.cos(ang * 12)
        glow = (1 - d) ** 1.6
        a = glow * (0.45 + 0.55 * rays * (1 - d))
        return (1.0, 0.95, 0.7, min(1.0, a))
    return n, n, render(n, n, shade)


# The wheel's sectors follow the needle table: above 36 deg, -24..36, -68..-24, below -68 (angles
# counter-clockwise from straight up). The fan spans -90..90 with its pivot at the bottom centre.
WHEEL_SECTORS = [(36, 90, "#FF6B6B"), (-24, 36, "#4DC3FF"), (-68, -24, "#7BD66B"), (-90, -68, "#FFB340")]


def wheel():
    w, h = 600, 316
    cx, cy = w / 2, h - 8

    def shade(x, y):
        dx, dy = x - cx, cy - y
        r = math.hypot(dx, dy)
        if r > 292 or dy < -8:
            return CLEAR
        if r > 276 or dy < 0:
            return hexc("#FFFFFF")
        if r < 34:
            return hexc("#3B2F6B")
        a = math.degrees(math.atan2(-dx, dy))  # ccw from up
        for lo, hi, col in WHEEL_SECTORS:
            if lo <= a <= hi:
                edge = min(abs(a - lo), abs(a - hi)) * math.pi / 180 * r
                if edge < 3:
                    return hexc("#FFFFFF")
                return hexc(col)
        return hexc("#FFFFFF")
    return w, h, render(w, h, shade)


def needle():
    w, h = 40, 240

    def shade(x, y):
        # a tapered pointer, pivot at the bottom centre
        t = y / h
        half = 4 + 14 * t
        if abs(x - w / 2) <= half and y > 4:
            return hexc("#3B2F6B") if abs(x - w / 2) > half - 4 else hexc("#FFFFFF")
        return CLEAR
    return w, h, render(w, h, shade)


def emoji(kind):
    n = 180
    c = n / 2

    def shade(x, y):
        d = math.hypot(x - c, y - c)
        if d > 86:
            return CLEAR
        if d > 80:
            return hexc("#E0A000")
        for ex in (-28, 28):
            if kind == "dizzy":
                if abs(abs(x - c - ex) - abs(y - c + 20)) < 3.5 and abs(x - c - ex) < 12:
                    return hexc("#4A2B00")
            elif math.hypot(x - c - ex, y - c + 20) < 11:
                return hexc("#4A2B00")
        if kind == "cry" and 14 < y - c + 20 < 50 and abs(abs(x - c) - 28) < 7 - (y - c) * 0.05:
            return hexc("#6CC8FF")
        md = math.hypot(x - c, y - c - 58)
        if kind == "meh":
            if abs(y - c - 34) < 5 and abs(x - c) < 30:
                return hexc("#4A2B00")
        elif abs(md - 36) < 5 and y - c - 58 < -14:
            return hexc("#4A2B00")
        if d > 52 and y > c + 12 and kind != "cry":
            return hexc("#FFB44A")
        return hexc("#FFD23F")
    return n, n, render(n, n, shade)


def play_mark():
    n = 64
    tri = [(18, 10), (54, 32), (18, 54)]

    def shade(x, y):
        return hexc("#FFFFFF") if inside(tri, x, y) else CLEAR
    return n, n, render(n, n, shade)


def main():
    os.makedirs(OUT, exist_ok=True)
    jobs = {"star": lambda: star(True), "star_empty": lambda: star(False), "coin": coin, "halo": halo,
            "wheel": wheel, "needle": needle, "emoji_sad": lambda: emoji("sad"),
            "emoji_cry": lambda: emoji("cry"), "emoji_dizzy": lambda: emoji("dizzy"), "emoji_meh": lambda: emoji("meh"), "play": play_mark}
    for name in sys.argv[1:] or jobs:
        w, h, px = jobs[name]()
        write_png(os.path.join(OUT, name + ".png"), w, h, px)
        print(name, w, h)


if __name__ == "__main__":
    main()
