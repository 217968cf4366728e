#!/usr/bin/env python3
"""Writes the gold-run levels (assets/scenes/cannon/level_0N), made for cannon mode: each
colour's cannon drops into its own glass run, so the coin marbles lay their coins along the line
the player's marbles take. Rerun after editing; the level checker plays them with "cannon_mode" on."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import levelkit as k  # noqa: E402


def run(color, name, points, stops, back=1.1):
    """A tube along `points` ending in `stops` stops of `color` (a chain when more than one)."""
    parts, end, d = k.tube(name, points)
    base = (end[0] - back * d[0], end[1] - back * d[1])
    if stops == 1:
        parts.append(k.stop(color, base, f"Stop{color}"))
    else:
        parts += k.chain([color] * stops, base, d, f"Stop{color}")
    return parts


def level(scene, runs, presses):
    objects = [k.frame(), k.spawner("Blue", runs["Blue"][0][0][0]), k.spawner("Yellow", runs["Yellow"][0][0][0])]
    for color, (points, stops) in runs.items():
        objects += run(color, "Run" + color, points, stops)
    solution = k.solution(presses)
    solution["components"][0]["Cannon"] = True
    objects.append(solution)
    k.write(scene, objects)
    print(scene)


def main():
    # Two slides that lean in towards the middle.
    level("scenes/cannon/level_01", {
        "Blue": ([(-3.5, 5.5), (-3.5, 0.5), (-1.4, -7.0)], 1),
        "Yellow": ([(3.5, 5.5), (3.5, 0.5), (1.4, -7.0)], 1),
    }, "B1.0 Y2.0")
    # Zigzags: each run swings in and back out before its stop.
    level("scenes/cannon/level_02", {
        "Blue": ([(-4.5, 5.5), (-4.5, 3.0), (-2.1, -0.5), (-4.6, -4.5), (-4.6, -8.5)], 1),
        "Yellow": ([(4.5, 5.5), (4.5, 3.0), (2.1, -0.5), (4.6, -4.5), (4.6, -8.5)], 1),
    }, "Y1.0 B1.8")
    # Chains of two at the end of long slides: each colour fires twice.
    level("scenes/cannon/level_03", {
        "Blue": ([(-3.5, 5.5), (-3.5, 1.5), (-1.3, -8.5)], 2),
        "Yellow": ([(3.5, 5.5), (3.5, 1.5), (1.3, -8.5)], 2),
    }, "B1.0 Y1.6 B2.6 Y3.2")
    # S-bends: each run swings in to the middle, back out and in again.
    level("scenes/cannon/level_04", {
        "Blue": ([(-5.0, 5.5), (-5.0, 3.0), (-1.6, -0.5), (-1.6, -2.0), (-5.0, -5.5), (-2.0, -9.0)], 1),
        "Yellow": ([(5.0, 5.5), (5.0, 3.0), (1.6, -0.5), (1.6, -2.0), (5.0, -5.5), (2.0, -9.0)], 1),
    }, "Y1.0 B1.8")
    # Wide runs: out to the board's edges, down, and in to chains of two side by side.
    level("scenes/cannon/level_05", {
        "Blue": ([(-2.0, 5.5), (-2.0, 2.5), (-5.6, -1.0), (-5.6, -4.0), (-1.5, -9.0)], 2),
        "Yellow": ([(2.0, 5.5), (2.0, 2.5), (5.6, -1.0), (5.6, -4.0), (1.5, -9.0)], 2),
    }, "Y1.0 B1.6 Y2.6 B3.2")


if __name__ == "__main__":
    main()
