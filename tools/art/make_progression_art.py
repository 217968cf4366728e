#!/usr/bin/env python3
"""Draws the progression offers' pictures into assets/resources/sprites/progression: the gold ribbon,
the bonus-level card and the three gold-run cards (a cannon over a board of coins). Pure standard
library, sharing the end screens' renderer; rerun after changing a shape."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_end_screen_art import CLEAR, hexc, inside, render, star_poly, write_png  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "resources", "sprites", "progression")


def rounded(x, y, w, h, r):
    """Inside a w x h rectangle with corner radius r, from its top left corner."""
    if x < 0 or y < 0 or x > w or y > h:
        return False
    cx = min(max(x, r), w - r)
    cy = min(max(y, r), h - r)
    return math.hypot(x - cx, y - cy) <= r


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(4))


def gold_ribbon():
    w, h = 450, 90
    top, bottom, rim = hexc("#FFE37A"), hexc("#F4A623"), hexc("#C97A0A")

    def shade(x, y):
        if not rounded(x, y, w, h, h / 2):
            return CLEAR
        if not rounded(x - 4, y - 4, w - 8, h - 8, h / 2 - 4):
            return rim
        if 16 < y < 24 and 50 < x < w - 50:
            return hexc("#FFF6C8")
        return mix(top, bottom, y / h)
    return w, h, render(w, h, shade)


def board(x, y, n, sky):
    """The card's backdrop: a rounded board under a soft sky."""
    if not rounded(x, y, n, n, 40):
        return None
    if not rounded(x - 30, y - 30, n - 60, n - 60, 28):
        return mix(hexc(sky[0]), hexc(sky[1]), y / n)
    return hexc("#FBFAFF")


def marble(x, y, cx, cy, r, color):
    d = math.hypot(x - cx, y - cy)
    if d > r:
        return None
    if math.hypot(x - cx + r * 0.35, y - cy + r * 0.35) < r * 0.28:
        return hexc("#FFFFFF", 0.9)
    return mix(hexc(color), hexc("#000000"), 0.25 * d / r)


def coin(x, y, cx, cy, r):
    d = math.hypot(x - cx, y - cy)
    if d > r:
        return None
    if d > r * 0.82:
        return hexc("#D98A10")
    if abs(x - cx) < r * 0.14 and abs(y - cy) < r * 0.45:
        return hexc("#E39A1C")
    return hexc("#FFD85A")


def bonus_level():
    n = 340
    star = star_poly(n / 2, n / 2 + 8, 110, 48)

    def shade(x, y):
        b = board(x, y, n, ("#FFD1E0", "#FFB7A0"))
        if b is None:
            return CLEAR
        if inside(star, x, y):
            return hexc("#FFD23F") if inside(star_poly(n / 2, n / 2 + 8, 92, 40), x, y) else hexc("#E08A12")
        for cx, cy, col in ((70, 270, "#3D8BFF"), (270, 270, "#FFC93A"), (110, 90, "#FFC93A"), (240, 80, "#3D8BFF")):
            m = marble(x, y, cx, cy, 26, col)
            if m:
                return m
        return b
    return n, n, render(n, n, shade)


def gold_level(variant):
    n = 340
    coins = [[(110, 200), (170, 240), (230, 200), (170, 290)],
             [(90, 250), (140, 200), (200, 150), (250, 100)],
             [(100, 160), (240, 160), (100, 260), (240, 260)]][variant]
    cannon_x = [170, 250, 170][variant]

    def shade(x, y):
        b = board(x, y, n, ("#FFE9A8", "#FFC36B"))
        if b is None:
            return CLEAR
        # the cannon: a barrel pointing down from a round base at the top of the board
        if math.hypot(x - cannon_x, y - 58) < 34:
            return hexc("#3B2F6B") if math.hypot(x - cannon_x, y - 58) > 26 else hexc("#5B4B9B")
        if abs(x - cannon_x) < 18 and 58 < y < 118:
            return hexc("#3B2F6B") if abs(x - cannon_x) > 12 or y > 112 else hexc("#6E5CB8")
        for cx, cy in coins:
            c = coin(x, y, cx, cy, 24)
            if c:
                return c
        m = marble(x, y, cannon_x, 140, 20, "#FFC93A")
        if m:
            return m
        return b
    return n, n, render(n, n, shade)


def main():
    os.makedirs(OUT, exist_ok=True)
    jobs = {"gold_ribbon": gold_ribbon, "bonus_level": bonus_level,
            "gold_level_1": lambda: gold_level(0), "gold_level_2": lambda: gold_level(1),
            "gold_level_3": lambda: gold_level(2)}
    for name in sys.argv[1:] or jobs:
        w, h, px = jobs[name]()
        write_png(os.path.join(OUT, name + ".png"), w, h, px)
        print(name, w, h)


if __name__ == "__main__":
    main()
