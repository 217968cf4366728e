"""The second world's levels: python3 tools/levels/world2.py [level_14 ...] writes their scenes."""

import sys

import levelkit as K

LEVELS = {}


def level(fn):
    LEVELS[fn.__name__] = fn
    return fn


def top(x, order=("Blue", "Yellow")):
    """Two spawners over a funnel at x, in button order left to right."""
    return [K.spawner(order[0], x - 1.9), K.spawner(order[1], x + 1.9), K.funnel(x)]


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


def main(names):
    for n in names or sorted(LEVELS):
        print(K.write(f"scenes/{n}", LEVELS[n]()))


if __name__ == "__main__":
    main(sys.argv[1:])
