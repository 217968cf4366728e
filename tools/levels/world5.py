"""The last levels of the fourth world and the fifth world's:
python3 tools/levels/world5.py [level_39 ...] writes their scenes."""

import sys

import levelkit as K

LEVELS = {}


def level(fn):
    LEVELS[fn.__name__] = fn
    return fn


def timer_tube(x, top, color, name="Timer", bottom=-10.25):
    """A side tube whose marble waits for a pusher and drops into its own stop: a slow fuse whose
    landing the player has to wait for before the next piece opens."""
    t = K.Shaft(f"{name}Tube", x, top, bottom)
    return [*t.entries(), K.resting(color, (x, top - 1.2), f"{name}Marble", wait_for_push=True),
            K.stop(color, (x, bottom + 1.1), f"{name}Stop")]


@level
def level_39():
    # A ladder of switches: the top one takes only the first marble, the lower one opens once the
    # top branch is full and closes when its own branch is, and the pit under the bumper comes last.
    s = K.Shaft("Main", 1.5, 1.85, -10.25)
    s.branch("Top", 1, -2.6, 50, 3.0, ["Blue"], switch={"if_unactive": "TopStop0", "y": -1.6})
    s.branch("Low", -1, -7.0, 45, 4.6, ["Yellow", "Blue"],
             switch={"if_active": "TopStop0", "if_unactive": "LowStop1", "y": -6.0})
    return [K.frame(), *K.top(1.5, ("Yellow", "Blue")), *s.entries(), K.stop("Yellow", (1.5, -9.15), "Pit"),
            K.bumper((1.5, -7.95)), K.solution("B1.0 Y2.4 B3.8 Y5.2")]


@level
def level_40():
    # Split board: the blue pit wakes the yellow waiting in the middle tube; the yellow shaft's
    # pocket takes marbles only while the middle stop is empty, its shelf only once it is filled.
    blue = K.Shaft("BlueShaft", -5.3, 4.4, -10.25)  # no funnel: it would reach past the board's rim
    mid = K.Shaft("Middle", -2.2, 4.4, -7.25)
    yel = K.Shaft("YellowShaft", 4.3, 1.85, -10.25)
    yel.branch("Pocket", -1, -5.2, 50, 4.4, ["Yellow", "Yellow"],
               switch={"if_unactive": "MidStop", "y": -3.4, "size": (2, 3.4, 2)})
    yel.branch("Shelf", 1, -8.4, 50, 2.4, ["Yellow"],
               switch={"if_active": "MidStop", "y": -6.6, "size": (2, 3.4, 2)})
    return [K.frame(), K.spawner("Blue", -5.3), *K.feed("Yellow", 4.3), *blue.entries(), *mid.entries(),
            *yel.entries(), K.resting("Yellow", (-2.2, 3.2), "Waiting", wait_for_push=True),
            K.pusher("Blue", (-5.3, -9.15), "BluePit", "Waiting", force=(0, -2, 0)),
            K.stop("Yellow", (-2.2, -6.15), "MidStop"), K.stop("Yellow", (4.3, -9.15), "Drain", free=True),
            K.solution("Y1.0 Y2.4 B3.8 Y5.6")]


@level
def level_41():
    # Two bridges, one over the other: the pit wakes the yellow in the side tube, whose landing lays
    # the way into the low branch, and the low branch's far stop lays the way into the high one; each
    # marble must wait for the plank before it.
    s = K.Shaft("Main", -2.6, 1.85, -10.25)
    s.branch("High", 1, -5.4, 35, 5.6, ["Yellow", "Blue"], bridge_pit="LowStop0")
    s.branch("Low", -1, -8.2, 35, 3.2, ["Blue"], bridge_pit="TimerStop")
    return [K.frame(), *K.top(-2.6), *K.lay_bridge(s.entries(), "LowStop0", "HighBridge"),
            *K.lay_bridge(timer_tube(5.6, 3.0, "Yellow"), "TimerStop", "LowBridge"),
            K.pusher("Yellow", (-2.6, -9.15), "Pit", "TimerMarble", force=(0, -2, 0), delay=4.4),
            K.solution("Y1.0 B5.0 Y6.6 B8.2")]


@level
def level_42():
    # Dominoes: the pit wakes the blue at the top of the left tube, its stop wakes the yellow on the
    # right, and only then does the switch open the branch.
    s = K.Shaft("Main", 0, 1.85, -10.25)
    s.branch("Branch", 1, -5.0, 50, 4.0, ["Yellow", "Blue"], switch={"if_active": "RightStop", "y": -4.0})
    left = K.Shaft("LeftTube", -5.2, 4.4, -10.25)
    right = K.Shaft("RightTube", 6.2, 4.4, -10.25)
    return [K.frame(), *K.top(0, ("Yellow", "Blue")), *s.entries(), *left.entries(), *right.entries(),
            K.resting("Blue", (-5.2, 3.2), "WaitingBlue", wait_for_push=True),
            K.resting("Yellow", (6.2, 3.2), "WaitingYellow", wait_for_push=True),
            K.pusher("Yellow", (0, -9.15), "Pit", "WaitingBlue", force=(0, -2, 0), delay=3.4),
            K.pusher("Blue", (-5.2, -9.15), "LeftStop", "WaitingYellow", force=(0, -2, 0)),
            K.stop("Yellow", (6.2, -9.15), "RightStop"),
            K.solution("Y1.0 Y6.2 B7.6")]


@level
def level_43():
    # A race: the low switch opens when the pit is filled and closes when the blue it woke lands on
    # the right, so the second marble has to follow the first closely, but not too closely.
    s = K.Shaft("Main", -1.2, 1.85, -10.25)
    s.branch("Late", 1, -3.4, 50, 3.0, ["Yellow"], switch={"if_active": "RightStop", "y": -2.4})
    s.branch("Window", -1, -7.6, 45, 3.4, ["Blue"],
             switch={"if_active": "Pit", "if_unactive": "RightStop", "y": -6.6})
    right = K.Shaft("RightTube", 5.4, 4.4, -10.25)
    return [K.frame(), *K.top(-1.2, ("Yellow", "Blue")), *s.entries(), *right.entries(),
            K.resting("Blue", (5.4, 3.2), "Waiting", wait_for_push=True),
            K.pusher("Yellow", (-1.2, -9.15), "Pit", "Waiting", force=(0, -2, 0), delay=2.5),
            K.stop("Blue", (5.4, -9.15), "RightStop"),
            K.solution("Y1.0 B2.0 Y6.4")]


@level
def level_44():
    # The long top branch takes every marble until it is full, so it is filled first though it is
    # highest; then the pit under its bumper wakes the blue in the side tube, and only its landing
    # lays the bridge into the low branch.
    s = K.Shaft("Main", 2.8, 1.85, -10.25)
    s.branch("Top", -1, -2.2, 40, 6.0, ["Blue", "Yellow"], switch={"if_unactive": "TopStop1", "y": -1.2})
    s.branch("Low", -1, -7.6, 35, 4.4, ["Blue"], bridge_pit="TimerStop")
    out = [K.frame(), *K.top(2.8), *s.entries(), *timer_tube(6.2, 0.4, "Blue"),
           K.pusher("Yellow", (2.8, -9.15), "Pit", "TimerMarble", force=(0, -2, 0), delay=4.4),
           K.bumper((2.8, -7.95)), K.solution("B1.0 Y2.4 Y3.8 B7.6")]
    return K.lay_bridge(out, "TimerStop", "LowBridge")


@level
def level_45():
    # Split board with a crossing: the blue tower's first blue wakes the blue in the middle tube, and
    # only once that one has landed does the yellow shaft's switch send a yellow over, to land between
    # the two blues of the tower; the yellow pocket opens only on a full tower, and a yellow that
    # comes too early drops past it into the drain.
    blue = K.Shaft("BlueTower", -4.6, 1.85, -10.25)
    yel = K.Shaft("YellowShaft", 3.6, 1.85, -10.25)
    timer = K.Shaft("Middle", -0.9, -5.2, -10.25)
    over = K.cross("Over", yel, blue, -1.6, 22)
    yel.branch("Pocket", 1, -6.6, 50, 2.4, ["Yellow"],
               switch={"if_active": "Tower2", "y": -4.8, "size": (2, 3.4, 2)})
    tower = K.chain(["Blue", "Yellow", "Blue"], (-4.6, -9.15), (0, -1), "Tower")
    tower[0] = K.pusher("Blue", (-4.6, -9.15), "Tower0", "Waiting", force=(0, -2, 0), delay=4.4)
    return [K.frame(), *K.feed("Blue", -4.6), *K.feed("Yellow", 3.6), *over,
            K.switch("left", (3.6, -0.2), "OverSwitch", if_active="MidStop", if_unactive="Tower1", size=(2, 3.4, 2)),
            *blue.entries(), *yel.entries(), *timer.entries(),
            K.resting("Blue", (-0.9, -6.2), "Waiting", wait_for_push=True),
            K.stop("Blue", (-0.9, -9.15), "MidStop"),
            *tower, K.stop("Yellow", (3.6, -9.15), "Drain", free=True),
            K.solution("B1.0 Y4.6 B6.4 Y7.8")]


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
    upper = K.cross("UpperCross", main, left, -1.2, 22)
    lower = K.cross("LowerCross", main, right, -5.4, 22)
    return [K.frame(), *K.top(0, ("Yellow", "Blue")), *upper, *lower,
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
    # take the bottom of its tower, slowly; the yellows have to wait for it.
    main = K.Shaft("Main", -1.5, 1.85, -10.25)
    main.branch("Pocket", -1, -2.6, 50, 3.0, ["Blue"],
                switch={"only": "Blue", "if_unactive": "PocketStop0", "y": -1.6})
    side = K.Shaft("Side", 4.5, 4.4, -5.25)
    over = K.cross("Relay", side, main, -2.4, 22)
    out = [K.frame(), *K.top(-1.5, ("Yellow", "Blue")), *over, *main.entries(), *side.entries(),
           K.switch("left", (4.5, -1.4), "RelaySwitch", size=(2, 3.4, 2)),
           K.resting("Blue", (4.5, 3.2), "Waiting", wait_for_push=True),
           *K.chain(["Blue", "Yellow", "Yellow"], (-1.5, -9.15), (0, -1), "Tower"),
           K.solution("B1.0 Y6.4 Y7.8")]
    for e in out:
        if e.get("name") == "PocketStop0":
            e["prefab"] = "prefabs/stop_pusher_blue"
            e["overrides"] = {"": {"MarbleStopPusher": {"ToPush": {"ref": "Waiting"}, "Force": [0, -2, 0],
                                                        "_pushDelay": 5.5}}}
    return out


@level
def level_49():
    # The pit lays the bridge and wakes the yellow on the left: a blue that follows the first yellow
    # quickly reaches the pocket before that yellow lands; the rest wait for the bridge.
    main = K.Shaft("Main", 1.5, 1.85, -10.25)
    main.branch("Pocket", 1, -2.4, 50, 3.0, ["Blue"],
                switch={"only": "Blue", "if_active": "Pit", "if_unactive": "SideStop", "y": -1.4})
    main.branch("Long", -1, -7.3, 35, 5.0, ["Blue", "Yellow"], bridge_pit="Pit")
    side = K.Shaft("Side", -5.5, 4.4, -4.25)
    return [K.frame(), *K.top(1.5), *main.entries(), *side.entries(),
            K.resting("Yellow", (-5.5, 3.2), "Waiting", wait_for_push=True),
            K.pusher("Yellow", (1.5, -9.15), "Pit", "Waiting", force=(0, -2, 0), delay=2.2, bridge="LongBridge"),
            K.stop("Yellow", (-5.5, -3.15), "SideStop"),
            K.solution("Y1.0 B2.0 B5.2 Y6.6")]


@level
def level_50():
    # The switchyard: the crossing to the tower opens only once the pit is filled and closes when the
    # tower is full; the pit's bridge keeps the last yellow for the low branch.
    main = K.Shaft("Main", -0.8, 1.85, -10.25)
    main.branch("Low", -1, -7.3, 35, 4.4, ["Yellow"], bridge_pit="Pit")
    tower = K.Shaft("Tower", 5.0, 0.6, -10.25)
    over = K.cross("Over", main, tower, -1.8, 20)
    return [K.frame(), *K.top(-0.8, ("Yellow", "Blue")), *over,
            K.switch("right", (-0.8, -0.8), "OverSwitch", if_active="Pit", if_unactive="Tower1"),
            *main.entries(), *tower.entries(),
            *K.chain(["Yellow", "Blue"], (5.0, -9.15), (0, -1), "Tower"),
            K.stop("Blue", (-0.8, -9.15), "Pit", bridge="LowBridge"),
            K.solution("B1.0 Y2.6 B4.0 Y5.6")]


@level
def bonus_08():
    # The fountain: each colour has its own tower, and the first marble in either wakes a marble of
    # the other colour waiting in the middle, which waves a flag on its way down. Any order wins.
    out = [K.frame(bonus=True), *K.feed("Blue", -5.0), *K.feed("Yellow", 5.0)]
    for side, color, other in ((-1, "Blue", "Yellow"), (1, "Yellow", "Blue")):
        x, mx = side * 5.0, side * 1.4
        out += [*K.Shaft(f"{color}Tower", x, 1.85, -10.25).entries(),
                *K.Shaft(f"{other}Middle", mx, 3.0, -10.25).entries(),
                K.resting(other, (mx, 1.8), f"Waiting{other}", wait_for_push=True),
                K.prop("flag_on_pass", (mx, -2.0), f"Flag{other}", overrides=None if side > 0 else {
                    "Pole": {"position": [-1.3, 0, 1]}, "Pole/Flag/Cloth": {"position": [-0.45, 0, 0]}}),
                K.pusher(color, (x, -9.15), f"{color}T0", f"Waiting{other}", force=(0, -2, 0)),
                K.stop(color, (x, -7.15), f"{color}T1", nxt=f"{color}T0"),
                K.bumper((x, -5.95), f"{color}Bumper"),
                K.stop(other, (mx, -9.15), f"{other}MidStop")]
    out += [K.prop("pulser", (0, 8.5), "Pulser"), K.solution("B1.0 Y2.0 B3.4 Y4.4")]
    return out


def main(names):
    for n in names or sorted(LEVELS):
        print(K.write(f"scenes/{n}", LEVELS[n]()))


if __name__ == "__main__":
    main(sys.argv[1:])
