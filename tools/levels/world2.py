"""The second world's levels: python3 tools/levels/world2.py [level_14 ...] writes their scenes."""

import sys

import levelkit as K
from levelkit import top

LEVELS = {}


def level(fn):
    LEVELS[fn.__name__] = fn
    return fn


@level
def level_14():
    # The pit arms the switch: the first yellow has to go down before anything can turn right.
    s = K.Shaft("Main", 0, 1.85, -10.25)
    s.branch("Right", 1, -4.5, 50, 4.4, ["Blue", "Yellow"], switch={"if_active": "Pit", "y": -3.5})
    return [K.frame(), *top(0), *s.entries(), K.stop("Yellow", (0, -9.15), "Pit"), K.solution("Y1.0 B2.4 Y3.8")]


@level
def level_15():
    # A bridge over the pit: the blue that fills it lays the way into the long left branch.
    s = K.Shaft("Main", 2.5, 1.85, -10.25)
    s.branch("Left", -1, -7.3, 35, 5.0, ["Yellow", "Blue"], bridge_pit="Pit")
    return [K.frame(), *top(2.5, ("Yellow", "Blue")), *s.entries(),
            K.stop("Blue", (2.5, -9.15), "Pit", bridge="LeftBridge"), K.solution("B1.0 Y2.6 B4.2")]


@level
def level_16():
    # A ride carries every marble across the board and throws it into the far funnel.
    x = -4.5
    shaft = K.Shaft("Drop", x, 1.85, -0.2)
    chain = K.Shaft("Chain", 3.5, -4.0, -11.25)
    return [K.frame(), *top(x), *shaft.entries(cap=False),
            K.prop("ride_start", (x, -1.2), "Ride"),
            K.funnel(3.5, -4.0, "Catch", wide=True), *chain.entries(),
            *K.chain(["Yellow", "Blue", "Yellow"], (3.5, -10.15), (0, -1), "Stop"),
            K.solution("Y1.0 B2.4 Y3.8")]


@level
def level_17():
    # The lower switch fills the left branch first; only a full left branch arms the upper one.
    s = K.Shaft("Main", -0.5, 1.85, -10.25)
    s.branch("Right", 1, -3.5, 50, 4.4, ["Blue", "Yellow"], switch={"if_active": "LeftStop1", "y": -2.5})
    s.branch("Left", -1, -8.2, 50, 4.4, ["Yellow", "Blue"], switch={"if_unactive": "LeftStop1", "y": -7.2})
    return [K.frame(), *top(-0.5, ("Yellow", "Blue")), *s.entries(), K.solution("Y1.0 B2.4 B3.8 Y5.2")]


@level
def level_18():
    # The pit's push drops the waiting yellow down the far tube, and only a full pit turns the switch.
    s = K.Shaft("Main", 1.0, 1.85, -10.25)
    s.branch("Right", 1, -4.0, 50, 4.4, ["Yellow", "Blue"], switch={"if_active": "Pit", "y": -3.0})
    side = K.Shaft("Side", -5.0, 3.4, -10.25)
    return [K.frame(), *top(1.0), *s.entries(), *side.entries(),
            K.resting("Yellow", (-5.0, 2.2), "Waiting", wait_for_push=True),
            K.pusher("Blue", (1.0, -9.15), "Pit", "Waiting", force=(0, -2, 0)),
            K.stop("Yellow", (-5.0, -9.15), "SideStop"),
            K.solution("B1.0 Y2.4 B3.8")]


@level
def level_19():
    # Yellows turn left only until the right branch's far end is filled; the pit's bridge leads right.
    s = K.Shaft("Main", -2.0, 1.85, -10.25)
    s.branch("Left", -1, -3.6, 50, 3.6, ["Yellow"],
             switch={"only": "Yellow", "if_unactive": "RightStop0", "y": -2.6})
    s.branch("Right", 1, -7.3, 35, 5.0, ["Blue", "Yellow"], bridge_pit="Pit")
    return [K.frame(), *top(-2.0, ("Yellow", "Blue")), *s.entries(),
            K.stop("Blue", (-2.0, -9.15), "Pit", bridge="RightBridge"), K.solution("B1.0 Y2.6 B4.2 Y5.8")]


@level
def level_20():
    # Every press fires into both shafts: the right one sends its first yellow aside to keep pace.
    left = K.Shaft("LeftShaft", -3.3, 1.85, -10.25)
    right = K.Shaft("RightShaft", 3.3, 1.85, -10.25)
    right.branch("Aside", -1, -4.0, 50, 3.4, ["Yellow"],
                 switch={"only": "Yellow", "if_unactive": "AsideStop0", "y": -3.0})
    return [K.frame(), K.spawner("Blue", -5.2, name="SpawnerBlueL"), K.spawner("Yellow", -1.4, name="SpawnerYellowL"),
            K.funnel(-3.3, name="FunnelL"), K.spawner("Yellow", 1.4, name="SpawnerYellowR"),
            K.spawner("Blue", 5.2, name="SpawnerBlueR"), K.funnel(3.3, name="FunnelR"),
            *left.entries(), *right.entries(),
            *K.chain(["Yellow", "Blue", "Yellow"], (-3.3, -9.15), (0, -1), "LeftStop"),
            *K.chain(["Blue", "Yellow"], (3.3, -9.15), (0, -1), "RightStop"),
            K.solution("Y1.0 B2.4 Y3.8")]


def elbow_right(name, x, top, corner_y, end, left_gaps=()):
    """A shaft at x falling from `top` to `corner_y`, then a slope down to the right ending at `end`;
    the shaft's left wall leaves `left_gaps` (bottom, top) open for branches. Returns the entries
    and the slope's direction."""
    out, _, d = K.tube(name, [(x, top), (x, corner_y), end], skip=("R0",))
    # the outer corner: where the shaft's left wall meets the slope's floor
    low = (x - d[1] * -1 * 0 + d[1] * K.HALF, corner_y - d[0] * K.HALF)
    meet = K._meet((x - K.HALF, top), (0, -1), low, d)
    y = top
    for i, (gb, gt) in enumerate(sorted(left_gaps, key=lambda g: -g[1])):
        out.append(K.wall_between(f"{name}_Left{i}", (x - K.HALF, y), (x - K.HALF, gt)))
        y = gb
    out.append(K.wall_between(f"{name}_LeftEnd", (x - K.HALF, y), meet))
    return out, d


@level
def level_21():
    # Marbles turn into the pocket only once the slope's second stop is filled, and the pocket takes
    # a blue before its yellow.
    x, corner = -2.6, -2.5
    end = (4.6, -7.2)
    pocket = K.Shaft("Pocket", x, 1.85, corner)
    pocket.branch("Pocket", -1, -2.2, 50, 4.4, ["Blue", "Yellow"], switch={"if_active": "SlopeStop1", "y": -1.2})
    path, d = elbow_right("Slide", x, 1.85, corner, end, left_gaps=pocket.gaps[-1])
    slope = K.chain(["Yellow", "Blue"], (end[0] - 1.1 * d[0], end[1] - 1.1 * d[1]), d, "SlopeStop")
    return [K.frame(), *top(x, ("Yellow", "Blue")), *path, *pocket.out, *slope, K.solution("Y1.0 B2.6 B4.2 Y5.8")]


@level
def level_22():
    # The yellow pit both lays the bridge and wakes the blue waiting at the top of the far tube.
    s = K.Shaft("Main", 3.2, 1.85, -10.25)
    s.branch("Long", -1, -7.2, 30, 7.0, ["Yellow", "Blue", "Yellow"], bridge_pit="Pit")
    side = K.Shaft("Side", -5.4, 4.4, -4.25)
    return [K.frame(), *top(3.2), *s.entries(), *side.entries(),
            K.resting("Blue", (-5.4, 3.2), "Waiting", wait_for_push=True),
            K.pusher("Yellow", (3.2, -9.15), "Pit", "Waiting", force=(0, -2, 0), bridge="LongBridge"),
            K.stop("Blue", (-5.4, -3.15), "SideStop"),
            K.solution("Y1.0 Y2.8 B4.4 Y6.0")]


@level
def level_23():
    # Both shafts take every press: the left one needs its pit's bridge before its second marble.
    left = K.Shaft("LeftShaft", -2.1, 1.85, -10.25)
    left.branch("Branch", -1, -7.4, 45, 4.6, ["Yellow", "Blue"], bridge_pit="Pit")
    right = K.Shaft("RightShaft", 4.5, 1.85, -10.25)
    return [K.frame(), K.spawner("Blue", -4.0, name="SpawnerBlueL"), K.spawner("Yellow", -0.2, name="SpawnerYellowL"),
            K.funnel(-2.1, name="FunnelL"), K.spawner("Blue", 2.6, name="SpawnerBlueR"),
            K.spawner("Yellow", 6.4, name="SpawnerYellowR"), K.funnel(4.5, name="FunnelR"),
            *left.entries(), *right.entries(),
            K.stop("Blue", (-2.1, -9.15), "Pit", bridge="BranchBridge"),
            *K.chain(["Blue", "Yellow", "Blue"], (4.5, -9.15), (0, -1), "RightStop"),
            K.solution("B1.0 Y2.6 B4.5")]


@level
def bonus_03():
    # A sorter: blues always turn left, yellows right.
    s = K.Shaft("Main", 0, 1.85, -7.25)
    s.branch("Right", 1, -3.0, 50, 4.4, ["Yellow", "Yellow"], switch={"only": "Yellow", "y": -2.0})
    s.branch("Left", -1, -5.8, 50, 4.4, ["Blue", "Blue"], switch={"only": "Blue", "y": -4.8})
    return [K.frame(bonus=True), *top(0), *s.entries(), K.solution("B1.0 Y2.4 B3.8 Y5.2")]


@level
def bonus_04():
    # One long slide: four stops to fill from the far end.
    x, corner = -4.0, -1.0
    end = (5.2, -7.6)
    path, d = elbow_right("Slide", x, 1.85, corner, end)
    slope = K.chain(["Blue", "Yellow", "Yellow", "Blue"], (end[0] - 1.1 * d[0], end[1] - 1.1 * d[1]), d, "SlopeStop")
    return [K.frame(bonus=True), *top(x), *path, *slope, K.solution("B1.0 Y2.4 Y3.8 B5.2")]


@level
def level_24():
    # Mirrored slide, three stops on the slope; yellows go to the pocket only once the slope is full, so
    # the slope's own yellow has to come first and the pocket's has to wait for the last blue to land.
    x, corner = -3.2, -2.6
    end = (4.8, -8.6)
    pocket = K.Shaft("Pocket", x, 1.85, corner)
    pocket.branch("Pocket", -1, -2.3, 50, 3.0, ["Yellow"],
                  switch={"only": "Yellow", "if_active": "SlopeStop2", "y": -1.3})
    path, d = elbow_right("Slide", x, 1.85, corner, end, left_gaps=pocket.gaps[-1])
    slope = K.chain(["Yellow", "Blue", "Blue"], (end[0] - 1.1 * d[0], end[1] - 1.1 * d[1]), d, "SlopeStop")
    return [K.frame(), *K.mirror([*top(x), *path, *pocket.out, *slope]), K.solution("Y1.0 B2.6 B4.2 Y5.8")]


@level
def level_25():
    # Whatever comes first turns left; after that blues turn right until the pit has its yellow, and
    # then they fall on top of it.
    s = K.Shaft("Main", -0.5, 1.85, -11.25)
    s.branch("Right", 1, -3.0, 50, 3.4, ["Blue"],
             switch={"only": "Blue", "if_active": "LeftStop0", "if_unactive": "Pit0", "y": -2.0})
    s.branch("Left", -1, -7.6, 50, 3.4, ["Yellow"], switch={"if_unactive": "LeftStop0", "y": -6.6})
    return [K.frame(), *top(-0.5, ("Yellow", "Blue")), *s.entries(),
            *K.chain(["Yellow", "Blue"], (-0.5, -10.15), (0, -1), "Pit"),
            K.solution("Y1.0 B2.6 Y4.2 B5.8")]


@level
def level_26():
    # The ride throws each marble into the far shaft, whose switch turns left once its pit is filled.
    x = -4.5
    shaft = K.Shaft("Drop", x, 1.85, -0.2)
    catch = K.Shaft("Catch", 3.5, -4.0, -11.25)
    catch.branch("Left", -1, -8.2, 50, 4.4, ["Yellow", "Blue"], switch={"if_active": "Pit", "y": -7.2})
    return [K.frame(), *top(x, ("Yellow", "Blue")), *shaft.entries(cap=False),
            K.prop("ride_start", (x, -1.2), "Ride"),
            K.funnel(3.5, -4.0, "CatchFunnel"), *catch.entries(),
            K.stop("Blue", (3.5, -10.15), "Pit"),
            K.solution("B1.0 Y2.6 B4.2")]


@level
def bonus_05():
    # Two slides, one over the other: every press feeds both.
    upper, d1 = elbow_right("Upper", -4.5, 1.85, -1.0, (1.8, -4.6))
    lower, d2 = elbow_right("Lower", -4.5, 1.85, -5.8, (1.8, -9.6))
    lower = K.mirror([*lower, *K.chain(["Blue", "Yellow"], (1.8 - 1.1 * d2[0], -9.6 - 1.1 * d2[1]), d2, "LowerStop")])
    return [K.frame(bonus=True), K.spawner("Blue", -6.4, name="SpawnerBlueL"), K.spawner("Yellow", -2.6, name="SpawnerYellowL"),
            K.funnel(-4.5, name="FunnelL"), K.spawner("Blue", 2.6, name="SpawnerBlueR"),
            K.spawner("Yellow", 6.4, name="SpawnerYellowR"), K.funnel(4.5, name="FunnelR"),
            *upper, *K.chain(["Blue", "Yellow"], (1.8 - 1.1 * d1[0], -4.6 - 1.1 * d1[1]), d1, "UpperStop"),
            *lower, K.solution("B1.0 Y2.6")]


@level
def bonus_06():
    # Twin towers of four: every press fills a floor of both.
    left = K.Shaft("LeftTower", -3.3, 1.85, -10.25)
    right = K.Shaft("RightTower", 3.3, 1.85, -10.25)
    return [K.frame(bonus=True), K.spawner("Yellow", -5.2, name="SpawnerYellowL"), K.spawner("Blue", -1.4, name="SpawnerBlueL"),
            K.funnel(-3.3, name="FunnelL"), K.spawner("Blue", 1.4, name="SpawnerBlueR"),
            K.spawner("Yellow", 5.2, name="SpawnerYellowR"), K.funnel(3.3, name="FunnelR"),
            *left.entries(), *right.entries(),
            *K.chain(["Yellow", "Blue", "Blue", "Yellow"], (-3.3, -9.15), (0, -1), "LeftStop"),
            *K.chain(["Yellow", "Blue", "Blue", "Yellow"], (3.3, -9.15), (0, -1), "RightStop"),
            K.solution("Y1.0 B2.4 B3.8 Y5.2")]


def main(names):
    for n in names or sorted(LEVELS):
        print(K.write(f"scenes/{n}", LEVELS[n]()))


if __name__ == "__main__":
    main(sys.argv[1:])
