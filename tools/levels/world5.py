"""The last levels of the fourth world and the fifth world's:
python3 tools/levels/world5.py [level_39 ...] writes their scenes."""

import math
import sys

import levelkit as K

LEVELS = {}


def level(fn):
    LEVELS[fn.__name__] = fn
    return fn


def feed(color, x, name=None, funnel_name=None):
    """One spawner over its own funnel: a board split into halves that each colour fills alone."""
    return [K.spawner(color, x, name=name), K.funnel(x, name=funnel_name or f"Funnel{color}")]


def lays(entries, stop_name, bridge_name):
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
    start, end = source.x + side * K.HALF, target.x - side * K.HALF
    drop = abs(start - end) * math.tan(a)
    h = 2 * K.HALF / math.cos(a)
    source.gaps[side].append((floor_y, floor_y + h))
    target.gaps[-side].append((floor_y - drop, floor_y - drop + h))
    mid = h / 2
    return [K.wall_between(f"{name}_U", (start, floor_y + h), (end, floor_y + h - drop)),
            K.wall_between(f"{name}_D", (start, floor_y), (end, floor_y - drop)),
            K.glass(f"{name}_G", (start, floor_y + mid), (end, floor_y + mid - drop))]


def top(x, order=("Blue", "Yellow")):
    return [K.spawner(order[0], x - 1.9), K.spawner(order[1], x + 1.9), K.funnel(x)]


@level
def level_39():
    # A ladder of switches: the top one takes only the first marble, the lower one opens once the
    # top branch is full and closes when its own branch is, and the pit under the bumper comes last.
    s = K.Shaft("Main", 1.5, 1.85, -10.25)
    s.branch("Top", 1, -2.6, 50, 3.0, ["Blue"], switch={"if_unactive": "TopStop0", "y": -1.6})
    s.branch("Low", -1, -7.0, 45, 4.6, ["Yellow", "Blue"],
             switch={"if_active": "TopStop0", "if_unactive": "LowStop1", "y": -6.0})
    return [K.frame(), *top(1.5, ("Yellow", "Blue")), *s.entries(), K.stop("Yellow", (1.5, -9.15), "Pit"),
            K.bumper((1.5, -7.95)), K.solution("B1.0 Y2.4 B3.8 Y5.2")]


@level
def level_40():
    # Split board: the blue pit wakes the yellow waiting in the middle tube; the yellow shaft's
    # pocket takes marbles only while the middle stop is empty, its shelf only once it is filled.
    blue = K.Shaft("BlueShaft", -5.3, 1.85, -10.25)
    mid = K.Shaft("Middle", -2.2, 4.4, -7.25)
    yel = K.Shaft("YellowShaft", 4.3, 1.85, -10.25)
    yel.branch("Pocket", -1, -5.2, 50, 4.4, ["Yellow", "Yellow"],
               switch={"if_unactive": "MidStop", "y": -3.4, "size": (2, 3.4, 2)})
    yel.branch("Shelf", 1, -8.4, 50, 2.4, ["Yellow"],
               switch={"if_active": "MidStop", "y": -6.6, "size": (2, 3.4, 2)})
    return [K.frame(), *feed("Blue", -5.3), *feed("Yellow", 4.3), *blue.entries(), *mid.entries(),
            *yel.entries(), K.resting("Yellow", (-2.2, 3.2), "Waiting", wait_for_push=True),
            K.pusher("Blue", (-5.3, -9.15), "BluePit", "Waiting", force=(0, -2, 0)),
            K.stop("Yellow", (-2.2, -6.15), "MidStop"), K.stop("Yellow", (4.3, -9.15), "Drain", free=True),
            K.solution("Y1.0 Y2.4 B3.8 Y5.6")]


@level
def level_41():
    # Two bridges, one over the other: the pit lays the way into the low branch, whose far stop
    # lays the way into the high one; each marble must wait for the plank before it.
    s = K.Shaft("Main", -2.6, 1.85, -10.25)
    s.branch("High", 1, -5.4, 35, 5.6, ["Yellow", "Blue"], bridge_pit="LowStop0")
    s.branch("Low", -1, -8.2, 35, 3.2, ["Blue"], bridge_pit="Pit")
    return [K.frame(), *top(-2.6), *lays(s.entries(), "LowStop0", "HighBridge"),
            K.stop("Yellow", (-2.6, -9.15), "Pit", bridge="LowBridge"),
            K.solution("Y1.0 B2.6 Y4.2 B5.8")]


@level
def level_42():
    # Dominoes: the pit wakes the blue at the top of the left tube, its stop wakes the yellow on the
    # right, and only then does the switch open the branch.
    s = K.Shaft("Main", 0, 1.85, -10.25)
    s.branch("Branch", 1, -5.0, 50, 4.0, ["Yellow", "Blue"], switch={"if_active": "RightStop", "y": -4.0})
    left = K.Shaft("LeftTube", -5.2, 4.4, -10.25)
    right = K.Shaft("RightTube", 6.2, 4.4, -10.25)
    return [K.frame(), *top(0, ("Yellow", "Blue")), *s.entries(), *left.entries(), *right.entries(),
            K.resting("Blue", (-5.2, 3.2), "WaitingBlue", wait_for_push=True),
            K.resting("Yellow", (6.2, 3.2), "WaitingYellow", wait_for_push=True),
            K.pusher("Yellow", (0, -9.15), "Pit", "WaitingBlue", force=(0, -2, 0)),
            K.pusher("Blue", (-5.2, -9.15), "LeftStop", "WaitingYellow", force=(0, -2, 0)),
            K.stop("Yellow", (6.2, -9.15), "RightStop"),
            K.solution("Y1.0 Y4.4 B5.8")]


@level
def level_43():
    # A race: the low switch opens when the pit is filled and closes when the blue it woke lands on
    # the right, so the second marble has to follow the first closely, but not too closely.
    s = K.Shaft("Main", -1.2, 1.85, -10.25)
    s.branch("Late", 1, -3.4, 50, 3.0, ["Yellow"], switch={"if_active": "RightStop", "y": -2.4})
    s.branch("Window", -1, -7.6, 45, 3.4, ["Blue"],
             switch={"if_active": "Pit", "if_unactive": "RightStop", "y": -6.6})
    right = K.Shaft("RightTube", 5.4, 4.4, -10.25)
    return [K.frame(), *top(-1.2, ("Yellow", "Blue")), *s.entries(), *right.entries(),
            K.resting("Blue", (5.4, 3.2), "Waiting", wait_for_push=True),
            K.pusher("Yellow", (-1.2, -9.15), "Pit", "Waiting", force=(0, -2, 0), delay=2.5),
            K.stop("Blue", (5.4, -9.15), "RightStop"),
            K.solution("Y1.0 B2.0 Y6.4")]


@level
def level_44():
    # The long top branch takes every marble until it is full, so it is filled first though it is
    # highest; then the pit under its bumper lays the bridge into the low branch.
    s = K.Shaft("Main", 2.8, 1.85, -10.25)
    s.branch("Top", -1, -2.2, 40, 6.0, ["Blue", "Yellow"], switch={"if_unactive": "TopStop1", "y": -1.2})
    s.branch("Low", -1, -7.6, 35, 4.4, ["Blue"], bridge_pit="Pit")
    return [K.frame(), *top(2.8), *s.entries(), K.stop("Yellow", (2.8, -9.15), "Pit", bridge="LowBridge"),
            K.bumper((2.8, -7.95)), K.solution("B1.0 Y2.4 Y3.8 B5.4")]


@level
def level_45():
    # Split board with a crossing: once the blue tower has its first blue, the yellow shaft's switch
    # sends a yellow over to land between the two blues; the yellow pit takes one only at the end.
    blue = K.Shaft("BlueTower", -4.6, 1.85, -10.25)
    yel = K.Shaft("YellowShaft", 3.6, 1.85, -10.25)
    over = cross("Over", yel, blue, -1.6, 22)
    return [K.frame(), *feed("Blue", -4.6), *feed("Yellow", 3.6), *over,
            K.switch("left", (3.6, -0.2), "OverSwitch", if_active="Tower0", if_unactive="Tower1", size=(2, 3.4, 2)),
            *blue.entries(), *yel.entries(),
            *K.chain(["Blue", "Yellow", "Blue"], (-4.6, -9.15), (0, -1), "Tower"), K.bumper((-4.6, -7.95)),
            K.stop("Yellow", (3.6, -9.15), "YellowPit", nxt="Tower2"),
            K.solution("B1.0 Y2.4 B4.4 Y5.8")]


@level
def level_46():
    # Two decks: the upper shaft keeps its first yellow and drops the rest into the funnel below,
    # whose branch opens once the upper pocket is full; the blue pit takes a marble only at the end.
    up = K.Shaft("Upper", -2.0, 3.05, -2.8)
    up.branch("Pocket", -1, -1.2, 35, 3.2, ["Yellow"],
              switch={"only": "Yellow", "if_unactive": "PocketStop0", "y": -0.2})
    low = K.Shaft("Lower", -1.4, -5.4, -10.25)
    low.branch("Right", 1, -8.4, 40, 4.6, ["Yellow", "Blue"],
               switch={"if_active": "PocketStop0", "if_unactive": "RightStop1", "y": -7.4})
    return [K.frame(), K.spawner("Yellow", -3.9, 7.2), K.spawner("Blue", -0.1, 7.2), K.funnel(-2.0, 2.85),
            *up.entries(cap=False), K.funnel(-1.4, -5.6, "LowerFunnel"), *low.entries(),
            K.stop("Blue", (-1.4, -9.15), "Pit", nxt="RightStop1"),
            K.solution("Y1.0 Y2.4 B3.8 B5.2")]


@level
def level_47():
    # Three towers: the upper crossing takes every marble until the left tower is full, the lower one
    # then takes every marble until the right tower has its yellow, and the pit waits for both.
    main = K.Shaft("Main", 0, 1.85, -10.25)
    left = K.Shaft("LeftTower", -5.2, 1.4, -10.25)
    right = K.Shaft("RightTower", 5.2, -2.6, -10.25)
    upper = cross("UpperCross", main, left, -1.2, 22)
    lower = cross("LowerCross", main, right, -5.4, 22)
    return [K.frame(), *top(0, ("Yellow", "Blue")), *upper, *lower,
            K.switch("left", (0, -0.2), "UpperSwitch", if_unactive="Left1"),
            K.switch("right", (0, -4.4), "LowerSwitch", if_active="Left1", if_unactive="Right0"),
            *main.entries(), *left.entries(), *right.entries(),
            *K.chain(["Blue", "Yellow"], (-5.2, -9.15), (0, -1), "Left"),
            K.stop("Yellow", (5.2, -9.15), "Right0"),
            K.stop("Blue", (0, -9.15), "Pit", nxt="Right0"),
            K.solution("B1.0 Y2.4 Y3.8 B5.2")]


@level
def level_48():
    # The relay: the blue pocket wakes the blue on the right, which crosses into the main shaft to
    # take the bottom of its tower; the yellow has to wait for it.
    main = K.Shaft("Main", -1.5, 1.85, -10.25)
    main.branch("Pocket", -1, -2.6, 50, 3.0, ["Blue"],
                switch={"only": "Blue", "if_unactive": "PocketStop0", "y": -1.6})
    side = K.Shaft("Side", 4.5, 4.4, -5.25)
    over = cross("Relay", side, main, -2.4, 22)
    out = [K.frame(), *top(-1.5, ("Yellow", "Blue")), *over, *main.entries(), *side.entries(),
           K.switch("left", (4.5, -1.4), "RelaySwitch", size=(2, 3.4, 2)),
           K.resting("Blue", (4.5, 3.2), "Waiting", wait_for_push=True),
           *K.chain(["Blue", "Yellow", "Blue"], (-1.5, -9.15), (0, -1), "Tower"),
           K.solution("B1.0 Y4.2 B5.6")]
    for e in out:
        if e.get("name") == "PocketStop0":
            e["prefab"] = "prefabs/stop_pusher_blue"
            e["overrides"] = {"": {"MarbleStopPusher": {"ToPush": {"ref": "Waiting"}, "Force": [0, -2, 0],
                                                        "_pushDelay": 0.2}}}
    return out


def main(names):
    for n in names or sorted(LEVELS):
        print(K.write(f"scenes/{n}", LEVELS[n]()))


if __name__ == "__main__":
    main(sys.argv[1:])
