"""Helpers that write level scenes from a few lines of Python.

A level is a list of scene entries (see docs/levels.md); these functions return those entries with
the frame's conventions filled in: walls resized by their collider, glass and rounded ends together,
frictionless guides, and tubes laid along a path with their walls on both sides.
"""

import json
import math
from pathlib import Path

HALF = 1.2  # a tube's walls sit this far either side of its axis
ASSETS = Path(__file__).resolve().parents[2] / "assets"


def r4(v):
    return round(v + 0.0, 4)


def angle_of(d):
    """The z rotation that turns a piece's +y onto direction d."""
    return r4(math.degrees(math.atan2(-d[0], d[1])))


def frame(lose_on_collision=True, bonus=False, hand=None, seed=None, extra=None):
    managers = {"LoseOnCollision": lose_on_collision}
    if bonus:
        managers["_isBonusLevel"] = True
    if seed:
        managers["RandomSeed"] = seed
    ov = {"Managers": {"KVGameManager": managers}}
    if hand is not None:
        ov["Canvas/Game"] = {"KVGameView": {"_showOnBoardingHand": True}}
        if hand != "centre":
            ov["Canvas/Game/Hand"] = {"RectTransform": {"AnchoredPosition": hand}}
    if extra:
        ov.update(extra)
    return {"prefab": "prefabs/level_frame", "name": "Frame", "overrides": ov}


def _slick(*paths):
    return {p: {"BoxCollider": {"Friction": 0.0}} for p in paths}


def spawner(color, x, y=6.0, name=None):
    return {"prefab": f"prefabs/spawner_{color.lower()}", "name": name or f"Spawner{color}",
            "position": [r4(x), r4(y), 0], "overrides": _slick("GuideL", "GuideR")}


def funnel(x, y=1.65, name="Funnel", wide=False):
    return {"prefab": "prefabs/funnel_wide" if wide else "prefabs/funnel", "name": name,
            "position": [r4(x), r4(y), 0], "overrides": _slick("WallL", "WallR")}


def wall(name, centre, length, angle, friction=0.0):
    """A wall of any length: its collider, block and ends resized.

    The longest prefab not longer than the wall, so that the prefab's rounded end colliders stay
    inside the box wherever they are placed."""
    prefab = "wall_short" if length < 4 else ("wall" if length < 8 else "wall_long")
    L = r4(length)
    return {"prefab": f"prefabs/{prefab}", "name": name, "position": [r4(centre[0]), r4(centre[1]), 0],
            "rotation": [0, 0, r4(angle)],
            "overrides": {"": {"BoxCollider": {"Size": [0.5, L, 2], "Friction": friction}},
                          "Block": {"scale": [0.5, L, 2]},
                          "Top": {"position": [0, r4(L / 2), 0]}, "Bottom": {"position": [0, r4(-L / 2), 0]}}}


def wall_between(name, a, b, friction=0.0):
    d = (b[0] - a[0], b[1] - a[1])
    L = math.hypot(*d)
    return wall(name, ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2), L, angle_of((d[0] / L, d[1] / L)), friction)


def glass(name, a, b):
    d = (b[0] - a[0], b[1] - a[1])
    L = math.hypot(*d)
    return {"prefab": "prefabs/tube_straight", "name": name,
            "position": [r4((a[0] + b[0]) / 2), r4((a[1] + b[1]) / 2), 0],
            "rotation": [0, 0, angle_of((d[0] / L, d[1] / L))],
            "overrides": {"Glass": {"scale": [2.3, r4(L), 2.3]}, "WallL": {"active": False},
                          "WallR": {"active": False}}}


def _unit(d):
    L = math.hypot(*d)
    return (d[0] / L, d[1] / L)


def _left(d):  # the normal on the left of travel
    return (-d[1], d[0])


def _meet(p, d, q, e):
    """Where the line p + t d meets the line q + s e (p itself when parallel)."""
    den = d[0] * e[1] - d[1] * e[0]
    if abs(den) < 1e-9:
        return p
    t = ((q[0] - p[0]) * e[1] - (q[1] - p[1]) * e[0]) / den
    return (p[0] + t * d[0], p[1] + t * d[1])


def tube(name, points, cap=True, skip=(), glass_on=True):
    """A tube along the path `points` (travel order): walls both sides, glass, a cap at the far end.

    `skip` names walls left out to open a side: "L0", "R1" ... (L = left of travel, segment index).
    Returns (entries, the end's axis point, the travel direction at the end).
    """
    out = []
    n = len(points) - 1
    dirs = [_unit((points[i + 1][0] - points[i][0], points[i + 1][1] - points[i][1])) for i in range(n)]
    for side, sign in (("L", 1), ("R", -1)):
        offs = []
        for i in range(n):
            nrm = _left(dirs[i])
            offs.append(((points[i][0] + sign * HALF * nrm[0], points[i][1] + sign * HALF * nrm[1]), dirs[i]))
        for i in range(n):
            p, d = offs[i]
            a = p if i == 0 else _meet(offs[i - 1][0], offs[i - 1][1], p, d)
            if i == n - 1:
                e = points[n]
                nrm = _left(d)
                b = (e[0] + sign * HALF * nrm[0], e[1] + sign * HALF * nrm[1])
            else:
                b = _meet(p, d, offs[i + 1][0], offs[i + 1][1])
            if f"{side}{i}" not in skip:
                out.append(wall_between(f"{name}_{side}{i}", a, b))
    if glass_on:
        for i in range(n):
            out.append(glass(f"{name}_G{i}" if n > 1 else f"{name}_G", points[i], points[i + 1]))
    end, d = points[n], dirs[n - 1]
    if cap:
        nrm = _left(d)
        out.append(wall(f"{name}_Cap", end, 2.9, angle_of(nrm)))
    return out, end, d


def stop(color, pos, name, nxt=None, bridge=None, free=False):
    e = {"prefab": "prefabs/stop_free" if free else f"prefabs/stop_{color.lower()}", "name": name,
         "position": [r4(pos[0]), r4(pos[1]), 0]}
    ms = {}
    if nxt:
        ms["_next"] = [{"ref": r} for r in ([nxt] if isinstance(nxt, str) else nxt)]
    if bridge:
        ms["_haveBridge"] = True
        ms["_bridge"] = {"ref": bridge}
    if ms:
        e["overrides"] = {"": {"MarbleStop": ms}}
    return e


def chain(colors, base, d, name):
    """Stops along direction d from `base` (the bottom, filled first), 2 apart, each waiting for the one before."""
    out = []
    for i, c in enumerate(colors):
        p = (base[0] - 2 * i * d[0], base[1] - 2 * i * d[1])
        out.append(stop(c, p, f"{name}{i}", nxt=f"{name}{i - 1}" if i else None))
    return out


def pusher(color, pos, name, to_push, force=(0, -2, 0), delay=0.2, bridge=None):
    ms = {"ToPush": {"ref": to_push}, "Force": list(force), "_pushDelay": delay}
    if bridge:
        ms["_haveBridge"] = True
        ms["_bridge"] = {"ref": bridge}
    return {"prefab": f"prefabs/stop_pusher_{color.lower()}", "name": name,
            "position": [r4(pos[0]), r4(pos[1]), 0], "overrides": {"": {"MarbleStopPusher": ms}}}


def resting(color, pos, name, wait_for_push=False):
    m = {"_launched": True}
    if wait_for_push:
        m["_waitForPush"] = True
    return {"prefab": f"prefabs/marble_{color.lower()}", "name": name, "position": [r4(pos[0]), r4(pos[1]), 0],
            "overrides": {"": {"Marble": m, "RigidBody": {"IsKinematic": True}}}}


def switch(direction, pos, name, if_active=None, if_unactive=None, only=None, strength=300, delay=0,
           size=None):
    ms = {"_strenght": strength, "_delay": delay}
    if if_active:
        ms["_playIfActive"] = {"ref": if_active}
    if if_unactive:
        ms["_playIfUnactive"] = {"ref": if_unactive}
    if only:
        ms["_allowOneColor"] = True
        ms["_allowedColor"] = only
    ov = {"": {"MarbleSwitch": ms}}
    if size:
        ov[""]["BoxCollider"] = {"Size": list(size)}
    return {"prefab": f"prefabs/switch_{direction}", "name": name, "position": [r4(pos[0]), r4(pos[1]), 0],
            "overrides": ov}


def bridge(pos, angle, name="Bridge"):
    return {"prefab": "prefabs/bridge", "name": name, "position": [r4(pos[0]), r4(pos[1]), 0],
            "rotation": [0, 0, r4(angle)], "overrides": {"Plank": {"BoxCollider": {"Friction": 0.0}}}}


def bumper(pos, name="Bumper"):
    return {"prefab": "prefabs/bumper", "name": name, "position": [r4(pos[0]), r4(pos[1]), 0]}


def prop(kind, pos, name, angle=None, overrides=None):
    e = {"prefab": f"prefabs/props/{kind}", "name": name, "position": [r4(pos[0]), r4(pos[1]), 0]}
    if angle is not None:
        e["rotation"] = [0, 0, r4(angle)]
    if overrides:
        e["overrides"] = overrides
    return e


def solution(presses):
    """presses: "B1.0 Y2.4 ..." or a list of (colour, time)."""
    if isinstance(presses, str):
        presses = [({"B": "Blue", "Y": "Yellow"}[p[0]], float(p[1:])) for p in presses.split()]
    return {"name": "Solution", "components": [
        {"type": "LevelSolution", "Presses": [{"Color": c, "Time": t} for c, t in presses]}]}


def write(scene, objects):
    path = ASSETS / f"{scene}.scene.json"
    path.write_text(json.dumps({"objects": objects}, indent=2) + "\n")
    return path


class Shaft:
    """A vertical shaft fed from the top, with side branches sloping down off it.

    Branches are added top to bottom; each opens a gap in the shaft's wall on its side, as tall as
    the branch is wide along the shaft. The shaft's walls are written by `entries()`.
    """

    def __init__(self, name, x, top, bottom):
        self.name, self.x, self.top, self.bottom = name, x, top, bottom
        self.gaps = {-1: [], 1: []}
        self.out = []

    def branch(self, name, side, floor_y, angle, length, colors, switch=None, bridge_pit=None,
               stop_kind=None):
        """A branch on `side` (-1 left, 1 right) whose floor leaves the shaft at `floor_y`, sloping
        down at `angle` degrees for `length` along its axis, holding a chain of `colors` (far end
        first). `switch`: dict of switch() options to push marbles in; `bridge_pit`: the name of the
        stop whose bridge leads marbles in. Returns the names of its stops, far end first."""
        a = math.radians(angle)
        d = (side * math.cos(a), -math.sin(a))
        up = (side * math.sin(a), math.cos(a))  # across the branch, upwards
        wx = self.x + side * HALF
        h = 2 * HALF / math.cos(a)
        yb, yt = floor_y, floor_y + h
        self.gaps[side].append((yb, yt))
        m = (wx, (yb + yt) / 2)
        ka = -(h / 2) * math.sin(a)

        def at(t, off=0.0):
            return (m[0] + t * d[0] + off * up[0], m[1] + t * d[1] + off * up[1])

        self.out.append(wall_between(f"{name}_U", (wx, yt), at(length, HALF)))
        self.out.append(wall_between(f"{name}_D", (wx, yb), at(length, -HALF)))
        self.out.append(glass(f"{name}_G", at(ka), at(length)))
        self.out.append(wall(f"{name}_Cap", at(length), 2.9, angle_of(up)))
        stops = []
        for i, c in enumerate(colors):
            p = at(length - 1.1 - 2 * i)
            n = f"{name}Stop{i}"
            if stop_kind == "free":
                self.out.append(stop(c, p, n, free=True))
            else:
                self.out.append(stop(c, p, n, nxt=f"{name}Stop{i - 1}" if i else None))
            stops.append(n)
        if switch is not None:
            opts = dict(switch)
            sy = opts.pop("y", yt - 1.0)
            self.out.append(switch_entry(("right" if side > 0 else "left"), (self.x, sy), f"{name}Switch", **opts))
        if bridge_pit is not None:
            bc = (wx - 1.45 * d[0] + 0.15 * up[0], yb - 1.45 * d[1] + 0.15 * up[1])
            self.out.append(bridge(bc, -side * angle, f"{name}Bridge"))
        return stops

    def entries(self, cap=True):
        out = []
        for side in (-1, 1):
            wx = self.x + side * HALF
            y = self.top
            for i, (yb, yt) in enumerate(sorted(self.gaps[side], key=lambda g: -g[1])):
                if y - yt > 0.05:
                    out.append(wall_between(f"{self.name}_{'L' if side < 0 else 'R'}{i}", (wx, y), (wx, yt)))
                y = yb
            if y - (self.bottom - 0.25) > 0.05:
                out.append(wall_between(f"{self.name}_{'L' if side < 0 else 'R'}end", (wx, y),
                                        (wx, self.bottom - 0.25)))
        out.append(glass(f"{self.name}_G", (self.x, self.top), (self.x, self.bottom)))
        if cap:
            out.append(wall(f"{self.name}_Cap", (self.x, self.bottom), 2.9, -90.0))
        return out + self.out


switch_entry = switch


def feed(color, x, name=None, funnel_name=None):
    """One spawner over its own funnel: a board split into halves that each colour fills alone."""
    return [spawner(color, x, name=name), funnel(x, name=funnel_name or f"Funnel{color}")]


def lay_bridge(entries, stop_name, bridge_name):
    """The stop of that name (made by a branch) shows the bridge once filled."""
    for e in entries:
        if e.get("name") == stop_name:
            ms = e.setdefault("overrides", {}).setdefault("", {}).setdefault("MarbleStop", {})
            ms["_haveBridge"] = True
            ms["_bridge"] = {"ref": bridge_name}
    return entries


def cross(name, source, target, floor_y, angle):
    """A sloping tube from the shaft `source` over to the shaft `target`, open at both ends: it opens
    a gap in both shafts' walls. Returns its walls and glass; the switch into it is the caller's."""
    side = -1 if target.x < source.x else 1
    a = math.radians(angle)
    start, end = source.x + side * HALF, target.x - side * HALF
    drop = abs(start - end) * math.tan(a)
    h = 2 * HALF / math.cos(a)
    source.gaps[side].append((floor_y, floor_y + h))
    target.gaps[-side].append((floor_y - drop, floor_y - drop + h))
    mid = h / 2
    return [wall_between(f"{name}_U", (start, floor_y + h), (end, floor_y + h - drop)),
            wall_between(f"{name}_D", (start, floor_y), (end, floor_y - drop)),
            glass(f"{name}_G", (start, floor_y + mid), (end, floor_y + mid - drop))]


def top(x, order=("Blue", "Yellow")):
    """Two spawners over one funnel at x, in button order left to right."""
    return [spawner(order[0], x - 1.9), spawner(order[1], x + 1.9), funnel(x)]


def mirror(entries):
    """The same pieces reflected left to right: positions, turns, switch directions, push forces."""
    import copy
    out = copy.deepcopy(entries)
    swap = {"prefabs/switch_left": "prefabs/switch_right", "prefabs/switch_right": "prefabs/switch_left"}
    for e in out:
        if "position" in e:
            e["position"][0] = r4(-e["position"][0])
        if "rotation" in e:
            e["rotation"][2] = r4(-e["rotation"][2])
        if e.get("prefab") in swap:
            e["prefab"] = swap[e["prefab"]]
        for comp in e.get("overrides", {}).get("", {}).values():
            if isinstance(comp, dict) and "Force" in comp:
                comp["Force"][0] = -comp["Force"][0]
    # the buttons follow the spawners' order: keep it left to right on the board
    slots = [i for i, e in enumerate(out) if "spawner_" in e.get("prefab", "")]
    ordered = sorted((out[i] for i in slots), key=lambda e: e["position"][0])
    for i, e in zip(slots, ordered):
        out[i] = e
    return out
