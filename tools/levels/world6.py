"""The summit's levels (51 to 63): python3 tools/levels/world6.py [level_51 ...] writes their scenes.

These close the game, so each one asks for an order the player has to work out from two or three
pieces acting on one another; the markers read from the bottom up never win.
"""

import sys

import levelkit as K
from world2 import elbow_right
from world5 import timer_tube
from world5 import timer_tube

LEVELS = {}


def level(fn):
    LEVELS[fn.__name__] = fn
    return fn


def high_top(x, y, order=("Blue", "Yellow")):
    """Two spawners raised to y over their funnel, for boards that need the room below."""
    return [K.spawner(order[0], x - 1.9, y), K.spawner(order[1], x + 1.9, y), K.funnel(x, y - 4.35)]


def chained(entry, below):
    """A stop (a pusher too) that waits for the stop below it, as a chain's stops do."""
    comp = "MarbleStopPusher" if "stop_pusher" in entry["prefab"] else "MarbleStop"
    entry.setdefault("overrides", {}).setdefault("", {}).setdefault(comp, {})["_next"] = [{"ref": below}]
    return entry


@level
def level_51():
    # The far marble can only be woken from the pit, and the left branch stays shut until it lands.
    x, sx = 0.9, 5.3
    s = K.Shaft("Main", x, 1.85, -10.25)
    s.branch("Left", -1, -4.2, 50, 4.4, ["Blue", "Yellow"], switch={"if_active": "SideStop", "y": -3.2})
    side = K.Shaft("Side", sx, 3.4, -10.25)
    return [K.frame(), *K.top(x, ("Yellow", "Blue")), *s.entries(), *side.entries(),
            K.resting("Blue", (sx, 2.2), "Waiting", wait_for_push=True),
            K.pusher("Yellow", (x, -9.15), "Pit", "Waiting", force=(0, -2, 0), delay=4.0),
            K.bumper((sx, -7.95), "SideBumper"),
            K.stop("Blue", (sx, -9.15), "SideStop"),
            K.solution("Y1.0 B7.0 Y8.6")]


@level
def level_52():
    # The ride carries only three; the pocket opens once the catch's second stop is filled and shuts
    # again as soon as it holds a marble, so exactly one marble can go there, and only then.
    x = -3.9
    drop = K.Shaft("Drop", x, 3.35, -0.2)
    drop.branch("Pocket", -1, 0.2, 50, 3.0, ["Yellow"],
                switch={"if_active": "Stop1", "if_unactive": "PocketStop0", "y": 1.2})
    catch = K.Shaft("Catch", 4.1, -4.0, -11.25)
    return [K.frame(), *high_top(x, 7.5), *drop.entries(cap=False),
            K.prop("ride_start", (x, -1.2), "Ride"),
            K.funnel(4.1, -4.0, "CatchFunnel", wide=True), *catch.entries(),
            *K.chain(["Blue", "Yellow", "Blue"], (4.1, -10.15), (0, -1), "Stop"),
            K.solution("B1.0 Y2.8 Y5.3 B7.0")]


@level
def level_53():
    # Each colour has its own tower, and each tower's arm is opened or shut by the other's stops: the
    # blue arm closes for good once the yellow pit is filled, and a full blue arm wakes the yellow in the
    # far tube, whose landing opens the yellow arm.
    left = K.Shaft("BlueTower", -3.6, 1.85, -10.25)
    left.branch("BlueArm", 1, -2.4, 50, 4.0, ["Blue", "Blue"],
                switch={"only": "Blue", "if_unactive": "YellowPit", "y": -1.6})
    right = K.Shaft("YellowTower", 3.6, 1.85, -10.25)
    right.branch("YellowArm", -1, -6.6, 50, 4.0, ["Yellow"],
                 switch={"if_active": "TimerStop", "if_unactive": "YellowArmStop0", "y": -5.6})
    arm = left.entries()
    for i, e in enumerate(arm):
        if e.get("name") == "BlueArmStop1":
            arm[i] = chained(K.pusher("Blue", e["position"], "BlueArmStop1", "TimerMarble", force=(0, -2, 0),
                                      delay=4.4), "BlueArmStop0")
    return [K.frame(lose_on_collision=False), *towers(-3.6, 3.6), *arm, *right.entries(),
            *timer_tube(6.3, -0.6, "Yellow"),
            K.resting("Yellow", (-3.6, 0.2), "Resting"),
            K.stop("Yellow", (-3.6, -9.15), "BluePit"),
            K.stop("Yellow", (3.6, -9.15), "YellowPit"),
            K.solution("B1.0 B2.8 Y6.4 Y8.2")]


@level
def level_54():
    # The pit wakes the far yellow, and only once it has landed does the high pocket take a yellow;
    # the pocket lays the bridge into the long branch, over the way to the pit.
    x = 0.6
    s = K.Shaft("Main", x, 1.85, -10.25)
    s.branch("Pocket", -1, -2.0, 50, 3.4, ["Yellow"],
             switch={"only": "Yellow", "if_active": "TimerStop", "if_unactive": "PocketStop0", "y": -1.0})
    s.branch("Long", 1, -6.9, 35, 5.4, ["Blue", "Yellow"], bridge_pit="PocketStop0")
    return [K.frame(), *K.top(x), *K.lay_bridge(s.entries(), "PocketStop0", "LongBridge"),
            *timer_tube(-5.6, 3.0, "Yellow"),
            K.pusher("Blue", (x, -9.15), "Pit", "TimerMarble", force=(0, -2, 0), delay=4.4),
            K.solution("B1.0 Y5.0 B6.6 Y8.2")]


@level
def level_55():
    # A relay: the pit wakes the left tube's blue, whose landing wakes the right tube's yellow; the
    # right arm opens only at the end of it, and the low left arm only once the right arm is filled.
    x, lx, rx = -0.3, -6.0, 5.6
    s = K.Shaft("Main", x, 1.85, -10.25)
    s.branch("Right", 1, -3.4, 50, 3.2, ["Blue"], switch={"only": "Blue", "if_active": "RightTubeStop", "y": -2.4})
    s.branch("Left", -1, -7.2, 50, 2.8, ["Yellow"], switch={"if_active": "RightStop0", "y": -6.2})
    lt = K.Shaft("LeftTube", lx, 3.4, -10.25)
    rt = K.Shaft("RightTube", rx, 3.4, -10.25)
    return [K.frame(), *K.top(x, ("Yellow", "Blue")), *s.entries(), *lt.entries(), *rt.entries(),
            K.resting("Blue", (lx, 2.2), "LeftWaiting", wait_for_push=True),
            K.resting("Yellow", (rx, 2.2), "RightWaiting", wait_for_push=True),
            K.pusher("Yellow", (x, -9.15), "Pit", "LeftWaiting", force=(0, -2, 0), delay=3.0),
            K.pusher("Blue", (lx, -9.15), "LeftTubeStop", "RightWaiting", force=(0, -2, 0)),
            K.bumper((rx, -7.95), "RightBumper"),
            K.stop("Yellow", (rx, -9.15), "RightTubeStop"),
            K.solution("Y1.0 B7.6 Y9.2")]


@level
def level_56():
    # The ride throws into a shaft whose yellow pit wakes the blue down on the left, and that one's
    # landing lays the bridge; up at the drop, a pocket takes one blue, and only once that pit is filled.
    x, cx = -3.9, 4.1
    drop = K.Shaft("Drop", x, 3.35, -0.2)
    drop.branch("Pocket", -1, 0.2, 50, 3.0, ["Blue"],
                switch={"only": "Blue", "if_active": "Pit", "if_unactive": "PocketStop0", "y": 1.2})
    catch = K.Shaft("Catch", cx, -4.0, -11.25)
    catch.branch("Left", -1, -9.0, 35, 4.2, ["Blue", "Yellow"], bridge_pit="Pit")
    return [K.frame(), *high_top(x, 7.5, ("Yellow", "Blue")), *drop.entries(cap=False),
            K.prop("ride_start", (x, -1.2), "Ride"),
            K.funnel(cx, -4.0, "CatchFunnel", wide=True), *catch.entries(),
            K.pusher("Yellow", (cx, -10.15), "Pit", "TimerMarble", force=(0, -2, 0), delay=8.0),
            *K.lay_bridge(timer_tube(-4.6, -3.6, "Blue"), "TimerStop", "LeftBridge"),
            K.solution("Y1.0 B4.4 B8.8 Y10.6")]


@level
def level_57():
    # Three arms, each waiting on the one before: the pit wakes the far blue, whose landing lays the
    # low arm's bridge, the low arm opens the high one, the high one the middle. A marble sent
    # before the one ahead has landed finds its arm still shut.
    x = 0.9
    s = K.Shaft("Main", x, 1.85, -11.25)
    s.branch("High", -1, -1.8, 50, 3.0, ["Yellow"],
             switch={"only": "Yellow", "if_active": "LowStop0", "if_unactive": "HighStop0", "y": -0.8})
    s.branch("Mid", 1, -5.7, 50, 3.2, ["Blue"],
             switch={"only": "Blue", "if_active": "HighStop0", "if_unactive": "MidStop0", "y": -4.7})
    s.branch("Low", -1, -8.6, 30, 4.6, ["Yellow"], bridge_pit="Pit")
    out = [K.frame(), *K.top(x), *s.entries(), *timer_tube(-5.8, 3.0, "Blue", bottom=-6.5),
           K.pusher("Blue", (x, -10.15), "Pit", "TimerMarble", force=(0, -2, 0), delay=4.4),
           K.solution("B1.0 Y5.8 Y7.4 B9.0")]
    return K.lay_bridge(out, "TimerStop", "LowBridge")


@level
def level_58():
    # A fan of three arms on one side, bridged from the bottom up: the pit wakes the far yellow, whose
    # landing lays the bridge into the low arm, and the low arm's leads into the middle one; the top
    # pocket takes blues only while the pit is empty.
    x = -1.9
    s = K.Shaft("Main", x, 1.85, -11.25)
    s.branch("Pocket", 1, -1.8, 50, 3.0, ["Blue"], switch={"only": "Blue", "if_unactive": "Pit", "y": -0.8})
    s.branch("Mid", 1, -5.9, 35, 3.8, ["Yellow"], bridge_pit="LowStop0")
    s.branch("Low", 1, -9.0, 35, 3.8, ["Blue"], bridge_pit="TimerStop")
    out = [K.frame(), *K.top(x, ("Yellow", "Blue")), *K.lay_bridge(s.entries(), "LowStop0", "MidBridge"),
           *timer_tube(-5.9, 1.0, "Yellow"),
           K.pusher("Yellow", (x, -10.15), "Pit", "TimerMarble", force=(0, -2, 0), delay=4.4),
           K.solution("B1.0 Y2.6 B6.4 Y8.0")]
    return K.lay_bridge(out, "TimerStop", "LowBridge")


@level
def level_59():
    # A long slide whose far blue wakes the marble at the top of the far tube; once that one has landed
    # the pocket steals the next yellow, and the slide's yellow stop takes one only after the pocket's,
    # so the slide's yellow has to be the second one.
    x, corner = -4.2, -1.6
    end = (4.0, -8.6)
    pocket = K.Shaft("Pocket", x, 1.85, corner)
    pocket.branch("Pocket", -1, -1.4, 50, 2.6, ["Yellow"],
                  switch={"only": "Yellow", "if_active": "TubeStop", "if_unactive": "PocketStop0", "y": -0.4})
    path, d = elbow_right("Slide", x, 1.85, corner, end, left_gaps=pocket.gaps[-1])
    base = (end[0] - 1.1 * d[0], end[1] - 1.1 * d[1])
    slope = K.chain(["Blue", "Yellow"], base, d, "SlopeStop")
    slope[0] = K.pusher("Blue", base, "SlopeStop0", "Waiting", force=(0, -2, 0), delay=4.4)
    slope[1]["overrides"][""]["MarbleStop"]["_next"].append({"ref": "PocketStop0"})
    near = (base[0] - 4 * d[0], base[1] - 4 * d[1])
    tx = 5.6
    tube = K.Shaft("FarTube", tx, 4.4, -3.25)
    return [K.frame(), *K.top(x), *path, *pocket.out, *slope,
            K.stop("Blue", near, "SlopeStop2", nxt="SlopeStop1"),
            K.bumper((near[0], near[1] + 1.2), "SlideBumper"),
            *tube.entries(), K.resting("Blue", (tx, 3.2), "Waiting", wait_for_push=True),
            K.stop("Blue", (tx, -2.15), "TubeStop"),
            K.solution("B1.0 Y5.6 Y7.2 B8.8")]


@level
def level_60():
    # Everything rides across: the pit over there wakes the yellow waiting under the ride, and the
    # arm beside the pit opens only once that yellow has landed.
    x, cx, lx = -4.2, 3.9, -4.6
    drop = K.Shaft("Drop", x, 1.85, -0.2)
    catch = K.Shaft("Catch", cx, -4.0, -11.25)
    catch.branch("Left", -1, -8.4, 50, 3.6, ["Yellow", "Blue"], switch={"if_active": "LowStop", "y": -7.4})
    low = K.Shaft("Low", lx, -3.4, -11.25)
    return [K.frame(), *K.top(x), *drop.entries(cap=False),
            K.prop("ride_start", (x, -1.2), "Ride"),
            K.funnel(cx, -4.0, "CatchFunnel"), *catch.entries(),
            K.pusher("Blue", (cx, -10.15), "Pit", "Waiting", force=(0, -2, 0), delay=4.0),
            *low.entries(), K.resting("Yellow", (lx, -4.6), "Waiting", wait_for_push=True),
            K.bumper((lx, -8.95), "LowBumper"),
            K.stop("Yellow", (lx, -10.15), "LowStop"),
            K.solution("B1.0 Y6.0 B7.8")]


def as_pusher(entries, stop_name, to_push):
    """Turns the stop of that name (made by a branch) into a pusher that wakes `to_push`."""
    for i, e in enumerate(entries):
        if e.get("name") == stop_name:
            color = e["prefab"].rsplit("_", 1)[1].capitalize()
            entries[i] = K.pusher(color, e["position"], stop_name, to_push, force=(0, -2, 0))
    return entries


@level
def level_61():
    # The right arm's stop wakes the blue at the top of the far tube; the left arm takes a blue only
    # once that one has landed, and only while the pit is still empty.
    x, tx = 2.4, -5.2
    s = K.Shaft("Main", x, 1.85, -10.25)
    s.branch("Right", 1, -3.2, 50, 3.2, ["Yellow"],
             switch={"only": "Yellow", "if_unactive": "RightStop0", "y": -2.2})
    s.branch("Left", -1, -6.8, 50, 3.4, ["Blue"],
             switch={"only": "Blue", "if_active": "TubeStop", "if_unactive": "Pit", "y": -5.8})
    tube = K.Shaft("FarTube", tx, 3.4, -10.25)
    return [K.frame(), *K.top(x), *as_pusher(s.entries(), "RightStop0", "Waiting"),
            *tube.entries(), K.resting("Blue", (tx, 2.2), "Waiting", wait_for_push=True),
            K.stop("Blue", (tx, -9.15), "TubeStop"),
            K.stop("Yellow", (x, -9.15), "Pit"),
            K.solution("Y1.0 B4.0 Y5.8")]


def towers(bx, yx):
    """A spawner over each tower's funnel, each on the outer side, and a wall between the hoppers so
    that a marble bouncing off its funnel cannot land in the other tower."""
    return [K.spawner("Blue", bx - 1.3), K.funnel(bx, name="BlueFunnel"),
            K.spawner("Yellow", yx + 1.3), K.funnel(yx, name="YellowFunnel"),
            K.wall_between("Divider", ((bx + yx) / 2, 1.0), ((bx + yx) / 2, 7.0))]


@level
def level_62():
    # A yellow waits in its tower until the blue pit wakes it: a yellow pressed before that runs into
    # it. The arms open outwards, each once the other tower has moved on.
    bx, yx = -2.4, 2.4
    blue = K.Shaft("BlueTower", bx, 1.85, -10.25)
    blue.branch("BlueArm", -1, -4.6, 50, 3.6, ["Blue"], switch={"only": "Blue", "if_active": "YellowPit", "y": -3.6})
    yellow = K.Shaft("YellowTower", yx, 1.85, -10.25)
    yellow.branch("YellowArm", 1, -6.4, 50, 3.6, ["Yellow"],
                  switch={"if_active": "BlueArmStop0", "if_unactive": "YellowArmStop0", "y": -5.4})
    return [K.frame(), *towers(bx, yx), *blue.entries(), *yellow.entries(),
            K.resting("Yellow", (yx, 0.4), "Waiting", wait_for_push=True),
            K.pusher("Blue", (bx, -9.15), "BluePit", "Waiting", force=(0, -2, 0)),
            K.stop("Yellow", (yx, -9.15), "YellowPit"),
            K.solution("B1.0 B3.6 Y5.2")]


@level
def level_63():
    # The pocket opens on a full pit, and its yellow wakes the far blue, whose landing lays the bridge
    # over the pit: the next yellow has to wait for that bridge.
    x, tx = 1.5, -5.0
    s = K.Shaft("Main", x, 1.85, -10.25)
    s.branch("Pocket", -1, -2.0, 50, 3.0, ["Yellow"], switch={"only": "Yellow", "if_active": "Pit", "if_unactive": "PocketStop0", "y": -1.0})
    s.branch("Low", 1, -7.5, 30, 5.0, ["Yellow", "Blue"], bridge_pit="TubeStop")
    tube = K.Shaft("FarTube", tx, 3.4, -10.25)
    return [K.frame(), *K.top(x, ("Yellow", "Blue")), *as_pusher(s.entries(), "PocketStop0", "Waiting"),
            *tube.entries(), K.resting("Blue", (tx, 2.2), "Waiting", wait_for_push=True),
            K.stop("Blue", (tx, -9.15), "TubeStop", bridge="LowBridge"),
            K.stop("Blue", (x, -9.15), "Pit"),
            K.solution("B1.0 Y2.6 Y5.4 B7.0")]


def main(names):
    for n in names or sorted(LEVELS):
        print(K.write(f"scenes/{n}", LEVELS[n]()))


if __name__ == "__main__":
    main(sys.argv[1:])
