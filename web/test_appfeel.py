"""Browser checks of the game as a phone app: away and back, a turn of the screen, the game over's buttons.

Run by web/browser-test.py on its browser and server (run(browser, server, check)):
- hiding the page (another tab in front) pauses the run and suspends its sound; back, the run waits on the
  pause panel with the sound going again, and CONTINUE counts 3, 2, 1 before the run goes on;
- turning the screen mid-run pauses it, with the pause panel inside the new shape;
- a swipe ending on RESTART right after a crash does not start a new run; a tap on it a moment later does.
"""

WIDTH, HEIGHT = 360, 640


def audio_state(b):
    return b.eval("(Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : 'none'")


def our_target(b, url):
    for t in b.send("Target.getTargets")["targetInfos"]:
        if t["type"] == "page" and t["url"].startswith(url):
            return t["targetId"]
    return None


def centre(b, name):
    return b.eval(f"window.lanerun.buttonCentre({name!r})")


def start_run(b, url, wait=20):
    b.goto(url)
    if not b.wait_for(lambda s: s["scene"] == "start", wait):
        return None
    b.pump(0.5)
    at = centre(b, "PlayButton")
    if at:
        b.tap(at["x"], at["y"])
    return b.wait_for(lambda s: s["scene"] == "main" and s["speed"] > 0 and s["Distance"] > 1, 15)


def away_and_back(b, server, check):
    run = start_run(b, server.url + "?seed=3&fresh=1&ads=off&track=flat")
    if not check("a run starts for the away checks", bool(run), f"state {b.state()}"):
        return
    b.wait_for(lambda s: audio_state(b) == "running", 3)
    sound_before = audio_state(b)
    ours = our_target(b, server.url)
    other = b.send("Target.createTarget", url="about:blank")["targetId"]
    b.send("Target.activateTarget", targetId=other)
    hidden = b.wait_for(lambda s: s["away"], 3)
    b.pump(0.3)
    check("another tab in front: the game is away and its sound suspended",
          bool(hidden) and audio_state(b) == "suspended" and b.eval("document.visibilityState") == "hidden",
          f"sound before {sound_before}, now {audio_state(b)}, state {b.state()}")
    b.pump(1.0)
    b.send("Target.activateTarget", targetId=ours)
    b.send("Target.closeTarget", targetId=other)
    back = b.wait_for(lambda s: not s["away"] and s["pause"], 5)
    b.pump(0.3)
    paused = b.state()
    b.pump(1.0)
    still = b.state()
    check("back: the run waits on the pause panel, nothing moves, the sound goes on again",
          bool(back) and still["pause"] and abs(still["z"] - paused["z"]) < 1e-3 and centre(b, "ContinueButton")
          and audio_state(b) in ("running", sound_before),
          f"then {paused}, a second later {still}, sound {audio_state(b)}")
    at = centre(b, "ContinueButton")
    if not at:
        return
    b.tap(at["x"], at["y"])
    b.pump(0.5)
    counting = b.state()
    shows_count = centre(b, "Countdown") is not None and centre(b, "ContinueButton") is None
    b.pump(1.0)
    mid = b.state()
    resumed = b.wait_for(lambda s: not s["pause"], 4)
    b.pump(0.5)
    moving = b.state()
    check("CONTINUE counts 3, 2, 1 before the run goes on",
          shows_count and counting["pause"] and mid["pause"] and abs(mid["z"] - counting["z"]) < 1e-3
          and bool(resumed) and moving["z"] > resumed["z"],
          f"counting {counting}, a second on {mid}, resumed {resumed}, then {moving}")


def turn(b, server, check):
    run = start_run(b, server.url + "?seed=3&fresh=1&ads=off&track=flat")
    if not check("a run starts for the turn check", bool(run), f"state {b.state()}"):
        return
    b.pump(0.5)
    b.send("Emulation.setDeviceMetricsOverride", width=HEIGHT, height=WIDTH, deviceScaleFactor=1, mobile=True,
           screenOrientation={"type": "landscapePrimary", "angle": 90})
    turned = b.wait_for(lambda s: s["pause"], 3)
    b.pump(0.3)
    at = centre(b, "ContinueButton")
    inside = bool(at) and 0 < at["x"] < HEIGHT and 0 < at["y"] < WIDTH
    check("a turn of the screen pauses the run, the pause panel laid out for the new shape", bool(turned) and inside,
          f"state {b.state()}, CONTINUE at {at}")
    b.send("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=1, mobile=True,
           screenOrientation={"type": "portraitPrimary", "angle": 0})
    b.pump(0.5)


def swipe_onto_restart(b, server, check):
    url = server.url + "?seed=8&fresh=1&ads=off"
    # Where RESTART stands on the game-over panel, from a first run.
    if not start_run(b, url) or not b.wait_for(lambda s: s["gameOver"], 60):
        check("a run ends in a crash", False, f"state {b.state()}")
        return
    b.wait_for(lambda s: centre(b, "RestartButton") is not None, 5)  # a moment after the results
    restart = centre(b, "RestartButton")
    menu = centre(b, "MainMenuButton")
    if not check("the game-over panel shows RESTART", bool(restart and menu), f"state {b.state()}"):
        return
    b.tap(menu["x"], menu["y"])
    b.wait_for(lambda s: s["scene"] == "start", 10)
    b.pump(0.5)
    at = centre(b, "PlayButton")
    b.tap(at["x"], at["y"])
    b.wait_for(lambda s: s["scene"] == "main" and s["Distance"] > 1, 15)
    crash = b.wait_for(lambda s: s["gameOver"], 60, step=0.01)
    if not check("a second run ends in a crash", bool(crash), f"state {b.state()}"):
        return
    # A swipe that was on its way: it begins just after the game-over panel shows and ends on RESTART.
    b.swipe(WIDTH / 2, HEIGHT * 0.85, restart["x"] - WIDTH / 2, restart["y"] - HEIGHT * 0.85, steps=4, seconds=0.08)
    b.pump(1.2)
    after = b.state()
    check("a swipe ending on RESTART right after a crash does not restart",
          after["scene"] == "main" and after["gameOver"] and abs(after["Distance"] - crash["Distance"]) < 1,
          f"at the crash {crash}, after {after}")
    b.tap(restart["x"], restart["y"])
    again = b.wait_for(lambda s: not s["gameOver"] and s["Distance"] < crash["Distance"], 10)
    check("a tap on RESTART once it shows starts a new run", bool(again), f"state {b.state()}")


def run(b, server, check):
    away_and_back(b, server, check)
    turn(b, server, check)
    swipe_onto_restart(b, server, check)
