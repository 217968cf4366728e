"""Levels 27 to 38 and bonus_07: python3 tools/levels/world3.py [level_27 ...] writes their scenes."""

import os
import sys
from pathlib import Path

import levelkit as K
from levelkit import top

# Scratch copies of the assets (to try a level while the suite runs on the real ones).
if os.environ.get("LEVEL_ASSETS"):
    K.ASSETS = Path(os.environ["LEVEL_ASSETS"])

LEVELS = {}


def level(fn):
    LEVELS[fn.__name__] = fn
    return fn


def drop(name, color, x, bottom, top=1.85, spawner_y=6.0):
    """A spawner over its own straight tube, open at the bottom."""
    return [K.spawner(color, x, spawner_y), *K.Shaft(name, x, top, bottom).entries(cap=False)]


def gate(pos, start, rest, length=5.6, name="Gate", mass=0.5, drag=2.0, thick=0.8):
    """A lock gate: a plank `length` long on a pin at `pos`, turned `start` degrees, locking at `rest`."""
    L = K.r4(length)
    return K.prop("lock_gate", pos, name, angle=start, overrides={
        "": {"ResetRigidbodyCenter": {"FocusedRotation": [0, 0, rest]},
             "RigidBody": {"Mass": mass, "AngularDrag": drag},
             "BoxCollider": {"Size": [L, thick, 2], "Friction": 0.0}},
        "Plank": {"scale": [L, thick, 2]}})


@level
def level_27():
    # The lock gate stands upright beside the blue's drop until a yellow knocks it over; locked, it
    # slopes right under the blue tube and sends every later marble to the right.
    py = -1.0
    yellow, _, _ = K.tube("RampY", [(5.6, 4.8), (5.6, 3.6), (1.8, 1.7)], cap=False)
    return [K.frame(),
            K.spawner("Blue", -1.9, 6.0), *K.Shaft("DropB", -1.9, 4.8, py + 3.7).entries(cap=False),
            K.spawner("Yellow", 5.6, 6.0), *yellow,
            gate((0, py), 80, 155, length=6.4),
            K.wall_between("GuardR", (7.0, py + 2.5), (7.0, py - 3.4)),
            K.funnel(-4.0, py - 6.5, "FunnelL"), K.funnel(4.0, py - 6.5, "FunnelR"),
            *K.Shaft("Left", -4.0, py - 6.5, -11.25).entries(), *K.Shaft("Right", 4.0, py - 6.5, -11.25).entries(),
            *K.chain(["Blue"], (-4.0, -10.15), (0, -1), "LeftStop"),
            *K.chain(["Yellow", "Blue"], (4.0, -10.15), (0, -1), "RightStop"),
            K.solution("B1.0 Y2.6 B4.2")]


def mover(pos, target, name="Mover", angle=0, out=2.4, back=2.4, length=3.0):
    """A mover plank `length` long that holds at `pos` for `back` seconds, slides to `target` in
    `out` and comes back in `back` (game seconds)."""
    L = K.r4(length)
    return K.prop("mover", pos, name, angle=angle, overrides={
        "": {"PingPongTranslate": {"targetLocalPosition": [K.r4(target[0]), K.r4(target[1]), 0],
                                   "firstMovementDuration": out, "secondMovementDuration": back},
             "BoxCollider": {"Size": [L, 0.5, 2], "Friction": 0.0}},
        "Plank": {"scale": [L, 0.5, 2]}})


@level
def level_28():
    # A mover slides a ramp under the shaft and away again: on the ramp a marble goes right, with the
    # ramp away it falls straight into the pit. Watch the ramp before you press.
    x = -1.5
    return [K.frame(), *top(x), *K.Shaft("Drop", x, 1.85, -1.2).entries(cap=False),
            mover((x, -3.4), (-6.0, -3.4), angle=-25, length=3.6),
            *K.Shaft("Pit", x, -5.6, -11.25).entries(), K.stop("Yellow", (x, -10.15), "Pit"),
            K.funnel(3.2, -8.2, "FunnelR"), *K.Shaft("Right", 3.2, -8.2, -11.25).entries(),
            *K.chain(["Blue", "Yellow"], (3.2, -10.15), (0, -1), "RightStop"),
            K.solution("B2.3 Y4.2 Y5.9")]


def rotator(pos, name="Rotator", speed=20, length=5.0, angle=0):
    """A blade `length` long turning `speed` degrees a second counter-clockwise about its hub."""
    L = K.r4(length)
    return K.prop("rotator", pos, name, angle=angle, overrides={
        "": {"AutoRotate": {"speed": [0, 0, speed]}, "BoxCollider": {"Size": [L, 0.5, 2], "Friction": 0.0}},
        "Blade": {"scale": [L, 0.5, 2]}})


BLADE_LEFT_X, BLADE_PIT_X = -4.5, 2.3


def blade_basin(pit_outer_x):
    """The board of the blade levels: both spawners over one funnel, the blade under it, and the
    walls that lead down to the left shaft and the pit shaft (their outer pit wall starts at x)."""
    hub, x = (0.0, -2.5), 1.0
    lx, px, peak = BLADE_LEFT_X, BLADE_PIT_X, (-0.5, -6.45)
    return [K.frame(), *top(x), rotator(hub, length=4.0),
            K.wall_between("LeftOuter", (-7.2, -4.0), (lx - K.HALF, -9.2)),
            K.wall_between("LeftInner", peak, (lx + K.HALF, -9.2)),
            K.wall_between("PitInner", peak, (px - K.HALF, -9.2)),
            K.wall_between("PitOuter", (pit_outer_x, -4.6), (px + K.HALF, -9.2))]


@level
def level_29():
    # The blade turns under the funnel: a marble that lands while the arm under it slopes to the left
    # rides down past the hub and off the far end; at any other moment it ends in the pit. Nothing
    # stands within reach of the blade's tips, so it never pinches a marble against a wall.
    lx, px = BLADE_LEFT_X, BLADE_PIT_X
    return [*blade_basin(6.2),
            *K.Shaft("Left", lx, -9.2, -11.25).entries(), K.stop("Blue", (lx, -10.15), "LeftStop"),
            *K.Shaft("Pit", px, -9.2, -11.25).entries(),
            *K.chain(["Yellow", "Blue"], (px, -10.15), (0, -1), "Pit"),
            K.solution("Y1.75 B4.1 B7.0")]


@level
def level_30():
    # The first yellow fills the left pit, whose push sends the waiting yellow down the ramp to knock
    # the gate over: a blue sent at once still gets past to the left, every later marble goes right.
    py, x = -2.2, -2.3
    ramp, _, _ = K.tube("Ramp", [(5.6, py + 9.0), (5.6, py + 4.6), (1.8, py + 2.7)], cap=False)
    board = [*top(x), *K.Shaft("Drop", x, 1.85, py + 3.7).entries(cap=False), *ramp,
            K.wall("RampCap", (5.6, py + 9.0), 2.9, 90),
            K.resting("Yellow", (5.6, py + 8.2), "Waiting", wait_for_push=True),
            gate((0, py), 85, 155, length=6.4, drag=0.5),
            K.wall_between("GuardR", (7.0, py + 2.5), (7.0, py - 3.4)),
            K.funnel(-4.0, py - 6.5, "FunnelL"), K.funnel(4.0, py - 6.5, "FunnelR"),
            *K.Shaft("Left", -4.0, py - 6.5, -11.25).entries(), *K.Shaft("Right", 4.0, py - 6.5, -11.25).entries(),
            K.pusher("Yellow", (-4.0, -10.15), "LeftPit", "Waiting", force=(0, -2, 0)),
            K.stop("Blue", (-4.0, -8.15), "LeftStop1", nxt="LeftPit"),
            *K.chain(["Yellow", "Blue"], (4.0, -10.15), (0, -1), "RightStop")]
    return [K.frame(), *board, K.solution("Y1.0 B1.8 B5.4")]


@level
def level_31():
    # The mover comes back from the right: on the ramp a marble rolls left into the far shaft, with the
    # ramp away it drops into the pit, and only a filled pit lays the bridge into the far shaft's branch.
    x, lx = 2.0, -2.6
    left = K.Shaft("Left", lx, -6.5, -11.25)
    left.branch("Branch", -1, -9.6, 35, 3.2, ["Yellow"], bridge_pit="Pit")
    return [K.frame(), *top(x), *K.Shaft("Drop", x, 1.85, -1.2).entries(cap=False),
            mover((x, -3.4), (5.9, -3.4), angle=25, length=3.0),
            *K.Shaft("PitShaft", x, -5.6, -11.25).entries(), K.stop("Yellow", (x, -10.15), "Pit", bridge="BranchBridge"),
            K.funnel(lx, -6.5, "FunnelL"), *left.entries(), K.stop("Blue", (lx, -10.15), "LeftStop"),
            K.solution("B2.6 Y4.6 Y6.4")]


@level
def level_32():
    # The gate leans the other way: a yellow from the left knocks it over to slope down to the left,
    # so the blue that must end on the right goes first, and the second blue waits for the pit's plank.
    py = -1.0
    yellow, _, _ = K.tube("RampY", [(-5.6, 4.8), (-5.6, 3.6), (-1.8, 1.7)], cap=False)
    left = K.Shaft("Left", -4.0, py - 5.5, -11.25)
    left.branch("Branch", 1, -9.6, 35, 3.2, ["Blue"], bridge_pit="Pit")
    return [K.frame(),
            K.spawner("Yellow", -5.6, 6.0), *yellow,
            K.spawner("Blue", 1.9, 6.0), *K.Shaft("DropB", 1.9, 4.8, py + 3.7).entries(cap=False),
            gate((0, py), 100, 25, length=6.4),
            K.wall_between("GuardL", (-7.0, py + 2.5), (-7.0, py - 3.4)),
            K.funnel(-4.0, py - 5.5, "FunnelL"), K.funnel(4.0, py - 5.5, "FunnelR"),
            *left.entries(), K.stop("Yellow", (-4.0, -10.15), "Pit", bridge="BranchBridge"),
            *K.Shaft("Right", 4.0, py - 5.5, -11.25).entries(), K.stop("Blue", (4.0, -10.15), "RightStop"),
            K.solution("B1.0 Y2.6 B4.6")]


@level
def level_33():
    # The mover throws to the left while it is under the drop; a yellow in the pit wakes the blue
    # waiting over the left shaft and lays the plank into the pit's branch, so the left shaft's own
    # yellow has to be in before the pit is filled.
    x, lx = 1.5, -3.0
    pit = K.Shaft("PitShaft", x, -5.6, -11.25)
    pit.branch("Branch", 1, -9.6, 35, 3.2, ["Blue"], bridge_pit="Pit")
    return [K.frame(), *top(x), *K.Shaft("Drop", x, 1.85, -1.2).entries(cap=False),
            mover((x, -3.4), (5.9, -3.4), angle=25, length=3.0),
            *K.Shaft("Wait", -3.4, 4.4, -1.0).entries(cap=False),
            K.resting("Blue", (-3.4, 3.2), "Waiting", wait_for_push=True),
            *pit.entries(), K.pusher("Yellow", (x, -10.15), "Pit", "Waiting", bridge="BranchBridge"),
            K.funnel(lx, -6.5, "FunnelL"), *K.Shaft("Left", lx, -6.5, -11.25).entries(),
            *K.chain(["Yellow", "Blue"], (lx, -10.15), (0, -1), "LeftStop"),
            K.solution("Y2.6 Y4.6 B8.0")]


@level
def level_34():
    # Both colours fall past a mover that throws them right while it is under the drop. The pit only
    # takes its yellow once the right shaft has its blue, and the right shaft's yellow slot waits for
    # the pit: blue, pit, right, and every press waits for the ramp to come or go.
    x, rx = -2.0, 2.6
    return [K.frame(), *top(x), *K.Shaft("Drop", x, 1.85, -1.2).entries(cap=False),
            mover((x, -3.4), (-5.9, -3.4), angle=-25, length=3.0),
            *K.Shaft("PitShaft", x, -5.6, -11.25).entries(), K.stop("Yellow", (x, -10.15), "Pit", nxt="Right0"),
            K.funnel(rx, -6.5, "FunnelR"), *K.Shaft("Right", rx, -6.5, -11.25).entries(),
            K.stop("Blue", (rx, -10.15), "Right0"), K.stop("Yellow", (rx, -8.15), "Right1", nxt="Pit"),
            K.solution("B2.0 Y4.2 Y6.2")]


@level
def level_35():
    # The blue pit on the right wakes the yellow at the top of the left ramp, which knocks the gate
    # over to the left a moment later: the right shaft's yellow has to slip past before it falls.
    py, x = -2.5, 2.2
    ramp, _, _ = K.tube("Ramp", [(-5.6, py + 9.0), (-5.6, py + 4.6), (-1.8, py + 2.7)], cap=False)
    return [K.frame(), *top(x, ("Yellow", "Blue")), *ramp,
            K.wall("RampCap", (-5.6, py + 9.0), 2.9, 90),
            K.resting("Yellow", (-5.6, py + 8.0), "Waiting", wait_for_push=True),
            gate((0.3, py), 90, 25, length=7.0),
            K.wall_between("GuardL", (-7.0, py + 2.5), (-7.0, py - 3.4)),
            K.funnel(-4.0, py - 5.0, "FunnelL"), K.funnel(4.0, py - 5.0, "FunnelR"),
            *K.Shaft("Left", -4.0, py - 5.0, -11.25).entries(), *K.Shaft("Right", 4.0, py - 5.0, -11.25).entries(),
            *K.chain(["Yellow", "Blue"], (-4.0, -10.15), (0, -1), "LeftStop"),
            K.pusher("Blue", (4.0, -10.15), "RightPit", "Waiting", force=(0, -2, 0), delay=1.0),
            K.stop("Yellow", (4.0, -8.15), "RightStop", nxt="RightPit"),
            K.solution("B1.0 Y2.0 B6.0")]


@level
def level_36():
    # The blade decides left or pit for every marble; the yellow pit wakes the blue waiting on the
    # right, which rolls down into the pit shaft on top of it, so the pit's yellow must be first and
    # both blues must catch the arm that slopes to the left.
    lx, px = BLADE_LEFT_X, BLADE_PIT_X
    return [*blade_basin(6.6),
            *K.Shaft("Wait", 5.6, 4.4, 0.0).entries(cap=False),
            K.resting("Blue", (5.6, 3.2), "Waiting", wait_for_push=True),
            *K.Shaft("Left", lx, -9.2, -11.25).entries(),
            *K.chain(["Blue", "Blue"], (lx, -10.15), (0, -1), "LeftStop"),
            *K.Shaft("Pit", px, -9.2, -11.25).entries(),
            K.pusher("Yellow", (px, -10.15), "Pit0", "Waiting", force=(0, -2, 0)),
            K.stop("Blue", (px, -8.15), "Pit1", nxt="Pit0"),
            K.solution("Y1.75 B4.1 B9.0")]


@level
def level_37():
    # The ride throws every marble over to the right shaft, whose pit lays a plank into its branch;
    # the pocket by the drop opens only once the pit is filled and shuts behind its own marble, so
    # the yellow has to wait for the blue's ride and the last blue goes the long way round.
    x, y0 = -3.0, -3.4
    drop = K.Shaft("Drop", x, 1.85, y0 + 1.0)
    drop.branch("Pocket", -1, -1.9, 50, 3.2, ["Yellow"], switch={"if_active": "Pit", "if_unactive": "PocketStop0", "y": -0.9})
    cx = x + 7.0
    catch = K.Shaft("Catch", cx, y0 - 2.5, -11.25)
    catch.branch("Branch", -1, -9.0, 35, 4.4, ["Blue", "Yellow"], bridge_pit="Pit")
    return [K.frame(), *top(x, ("Yellow", "Blue")), *drop.entries(cap=False), K.prop("ride_start", (x, y0), "Ride"),
            K.funnel(cx, y0 - 2.5, "CatchFunnel"), *catch.entries(),
            K.stop("Blue", (cx, -10.15), "Pit", bridge="BranchBridge"),
            K.solution("B1.0 Y3.7 B5.4 Y7.0")]


@level
def level_38():
    # The ramp under the drop throws marbles onto the long shelf while it is there; with it away they
    # fall into the pit, which takes its blue only once the shelf holds its own, and whose push drops
    # the yellow waiting over the shelf into its top slot.
    x, a, b = 2.5, (0.6, -5.0), (-6.6, -8.6)
    d = K._unit((b[0] - a[0], b[1] - a[1]))
    up = (d[1], -d[0])
    L = ((b[0] - a[0]) ** 2 + (b[1] - a[1]) ** 2) ** 0.5

    def on_shelf(t):
        return (a[0] + t * d[0] + 1.1 * up[0], a[1] + t * d[1] + 1.1 * up[1])

    slots = [on_shelf(L - 1.1 - 2 * i) for i in range(3)]
    wait_x = K.r4(slots[2][0])
    pit = K.pusher("Blue", (x, -10.15), "Pit", "Waiting", force=(0, -2, 0))
    pit["overrides"][""]["MarbleStopPusher"]["_next"] = [{"ref": "Shelf1"}]
    return [K.frame(), *top(x, ("Yellow", "Blue")), *K.Shaft("Drop", x, 1.85, -1.2).entries(cap=False),
            mover((x, -3.4), (6.0, -3.4), angle=25, length=3.0, out=2.4, back=2.0),
            *K.Shaft("PitShaft", x, -5.6, -11.25).entries(), pit,
            K.wall_between("Shelf", a, b), K.wall("ShelfCap", (b[0] + 1.2 * up[0], b[1] + 1.2 * up[1]), 2.9,
                                                 K.angle_of(d) + 90),
            K.stop("Yellow", slots[0], "Shelf0"), K.stop("Blue", slots[1], "Shelf1", nxt="Shelf0"),
            K.stop("Yellow", slots[2], "Shelf2", nxt="Shelf1"),
            *K.Shaft("Wait", wait_x, 4.4, -1.0).entries(cap=False),
            K.resting("Yellow", (wait_x, 3.2), "Waiting", wait_for_push=True),
            K.solution("Y2.0 B5.0 B7.0")]


@level
def bonus_07():
    # A gift: each colour zigzags down a lane of its own that cannot go wrong, waving a flag on the
    # way in, while a blade turns between the hoppers for the show.
    def lane(color, sign):
        x = 3.6 * sign
        path = [(x, 4.8), (x, 2.8), (6.2 * sign, 0.8), (1.8 * sign, -2.2), (6.0 * sign, -5.0),
                (3.8 * sign, -6.8), (3.8 * sign, -11.25)]
        walls, _, _ = K.tube(f"{color}Lane", path)
        return [K.spawner(color, x, 6.0), *walls, K.prop("flag_on_pass", (x, 3.8), f"{color}Flag"),
                *K.chain([color, color], (3.8 * sign, -10.15), (0, -1), f"{color}Stop")]

    return [K.frame(bonus=True), *lane("Blue", -1), *lane("Yellow", 1),
            rotator((0, 9.0), speed=45, length=3.0), K.prop("pulser", (0, 3.0), "Glow"),
            K.solution("B1.0 Y2.0 B3.0 Y4.0")]


def main(names):
    for n in names or sorted(LEVELS):
        print(K.write(f"scenes/{n}", LEVELS[n]()))


if __name__ == "__main__":
    main(sys.argv[1:])
