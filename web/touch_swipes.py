"""The run's swipes in headless Chromium, with real touch events, at the phone and tablet sizes players have.

    /usr/bin/python3 web/touch_swipes.py [PAGE_DIR]   (also run by web/browser-test.py)

One browser; for each size one page load, PLAY tapped at its button's centre (the first touch, which
takes the page to the full screen), then lane changes left and right, a jump and a roll, each swiped
once (touchStart, touchMoves, then touchEnd with no touch points, as the DevTools protocol documents
it), never retried: each must take effect exactly once. A lane change from a side lane across the
middle that acted twice would end on the other side, and the game's pointer input must have seen one
press per swipe. At one size also a fast flick (three moves within 40 ms), a slow drag (400 ms), a
swipe made while the page is busy (a 150 ms frame), one made while a second finger is down, and a
finger that lifts far from where it landed with no move between (touch events made in the page: the
protocol's touchEnd lifts where the last move was), and a mouse drag.
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, PageServer  # noqa: E402

# CSS size, device pixel ratio.
SIZES = [(360, 640, 1), (390, 844, 1), (412, 915, 1), (430, 932, 1), (540, 960, 1), (768, 1024, 1),
         (390, 844, 3), (915, 412, 1)]
SPECIAL_SIZE = (412, 915, 1)
# The screen headless Chromium is given: one that holds every size above, as a phone's screen holds
# its page (the page goes to the full screen on its first touch).
SCREEN = (1280, 1280)
LANE = 2.0
SETTLE_SECONDS = 3.0  # a lane change settles within a second; a busy page draws slowly
EFFECT_SECONDS = 2.0


def send_all(b, commands, gaps):
    """Sends DevTools commands without waiting between them (gaps[i] seconds after command i), then
    takes their answers: the events reach the page as close together as a finger makes them."""
    ids = []
    for (method, params), gap in zip(commands, gaps):
        b.next_id += 1
        ids.append(b.next_id)
        b.ws.send(json.dumps({"id": b.next_id, "method": method, "params": params}))
        if gap:
            time.sleep(gap)
    waiting = set(ids)
    while waiting:
        msg = json.loads(b.ws.recv())
        if msg.get("id") in waiting:
            if "error" in msg:
                raise RuntimeError(f"{msg['error']}")
            waiting.discard(msg["id"])
        else:
            b._event(msg)


def touch(kind, *points):
    return ("Input.dispatchTouchEvent",
            {"type": kind, "touchPoints": [{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1}
                                           for i, (x, y) in points]})


def path(x, y, dx, dy, moves):
    return [(x + dx * i / moves, y + dy * i / moves) for i in range(1, moves + 1)]


def swipe(b, x, y, dx, dy, moves=6, seconds=0.12):
    """touchStart, `moves` touchMoves spread over `seconds`, touchEnd with no points."""
    gap = seconds / moves
    commands = [touch("touchStart", (1, (x, y)))] + [touch("touchMove", (1, p)) for p in path(x, y, dx, dy, moves)]
    send_all(b, commands + [touch("touchEnd")], [gap] * (len(commands)) + [0])


def busy_swipe(b, x, y, dx, dy):
    """The page spends 150 ms in one frame while a quick swipe is made."""
    b.eval("requestAnimationFrame(() => { const t = performance.now(); while (performance.now() - t < 150); }), true")
    time.sleep(0.03)
    commands = [touch("touchStart", (1, (x, y)))] + [touch("touchMove", (1, p)) for p in path(x, y, dx, dy, 3)]
    send_all(b, commands + [touch("touchEnd")], [0.01] * len(commands) + [0])


def two_finger_swipe(b, x, y, dx, dy):
    """A second finger lands after the first, moves and lifts while the first swipes on."""
    other = (x * 0.5, y * 1.2)
    commands = [touch("touchStart", (1, (x, y))), touch("touchStart", (1, (x, y)), (2, other)),
                touch("touchMove", (1, (x + dx * 0.1, y)), (2, (other[0] + 40, other[1] - 60)))]
    commands += [touch("touchMove", (1, p)) for p in path(x + dx * 0.1, y, dx * 0.9, dy, 4)]
    send_all(b, commands + [touch("touchEnd")], [0.02] * len(commands) + [0])


# A finger that lands and lifts with no move between, as a browser that takes the moves for itself
# delivers it: touch events made in the page (the protocol's touchEnd lifts where the last move was).
LIFT_WITHOUT_MOVE = r"""
(function (x0, y, x1, frames) {
  const canvas = document.getElementById('canvas');
  const fire = (type, x, down) => {
    const t = new Touch({identifier: 41, target: canvas, clientX: x, clientY: y});
    canvas.dispatchEvent(new TouchEvent(type, {touches: down ? [t] : [], targetTouches: down ? [t] : [],
                                               changedTouches: [t], bubbles: true, cancelable: true}));
  };
  fire('touchstart', x0, true);
  if (!frames) return fire('touchend', x1, false), true;
  let n = frames;
  const wait = () => (--n ? requestAnimationFrame(wait) : fire('touchend', x1, false));
  requestAnimationFrame(wait);
  return true;
})
"""


def mouse_drag(b, x, y, dx, dy):
    """The left button held down and dragged, as on a desktop browser."""
    def mouse(kind, px, py, buttons):
        return ("Input.dispatchMouseEvent", {"type": kind, "x": px, "y": py, "button": "left", "buttons": buttons,
                                             "clickCount": 1, "pointerType": "mouse"})
    commands = [mouse("mouseMoved", x, y, 0), mouse("mousePressed", x, y, 1)]
    commands += [mouse("mouseMoved", px, py, 1) for px, py in path(x, y, dx, dy, 4)]
    send_all(b, commands + [mouse("mouseReleased", x + dx, y + dy, 0)], [0.02] * (len(commands) + 1))


def lane_of(x):
    return round(x / LANE) * LANE


def run(check, page_url):
    """Every size's swipes; check(name, ok, detail) records each result."""
    b = Browser(*SPECIAL_SIZE[:2], screen=SCREEN)
    try:
        for width, height, scale in SIZES:
            size = f"{width}x{height}" + (f" at {scale}x" if scale != 1 else "")
            b.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale,
                   mobile=True)
            b.goto(page_url + "?seed=3&fresh=1&ads=off&track=flat")
            menu = b.wait_for(lambda s: s["scene"] == "start", 60)
            at = menu and b.eval("window.lanerun.buttonCentre('PlayButton')")
            if at:
                b.tap(at["x"], at["y"])
            running = at and b.wait_for(lambda s: s["scene"] == "main" and s["speed"] > 0, 20)
            if not check(f"{size}: PLAY starts a run", bool(running), f"button at {at}, state {b.state()}"):
                continue
            b.pump(0.5)
            fullscreen = b.eval("!!document.fullscreenElement")
            sx, sy = width / 2, height * 0.6

            def swiped(name, make, effect, settle=None):
                """A swipe made once; its effect must show, and the game must have seen one press."""
                before = b.state()
                make()
                seen = b.wait_for(lambda s: effect(before, s), EFFECT_SECONDS, step=0.02)
                after = seen
                if seen and settle:
                    after = b.wait_for(lambda s: settle(before, s), SETTLE_SECONDS, step=0.05) or b.state()
                ok = bool(seen) and (not settle or settle(before, after)) and after["presses"] == before["presses"] + 1
                check(f"{size}: {name} takes effect once", ok,
                      f"before {before}, after {after or b.state()}, full screen {fullscreen}")
                return ok

            def lane_change(name, direction, make):
                def moving(a, s):
                    return (s["x"] - a["x"]) * direction > 0.3

                def arrived(a, s):
                    return abs(s["x"] - (lane_of(a["x"]) + direction * LANE)) < 0.05

                return swiped(name, make, moving, arrived)

            def plain(dx, dy):
                return lambda: swipe(b, sx, sy, dx, dy)

            lane_change("a swipe left", -1, plain(-width * 0.3, 0))
            lane_change("a swipe right from the left lane", 1, plain(width * 0.3, 0))
            lane_change("a swipe right", 1, plain(width * 0.3, 0))
            lane_change("a swipe left from the right lane", -1, plain(-width * 0.3, 0))
            swiped("a swipe up", plain(0, -height * 0.2), lambda a, s: s["iJump"] or s["y"] > a["y"] + 0.3)
            b.wait_for(lambda s: not s["iJump"] and s["y"] < 0.05, 3)
            b.pump(0.2)
            swiped("a swipe down", plain(0, height * 0.2), lambda a, s: s["iRoll"])
            b.wait_for(lambda s: not s["iRoll"], 3)
            b.pump(0.2)

            if (width, height, scale) != SPECIAL_SIZE:
                continue
            lane_change("a fast flick (three moves in 40 ms)", -1, lambda: swipe(b, sx, sy, -width * 0.3, 0, 3, 0.04))
            lane_change("a slow drag (400 ms)", 1, lambda: swipe(b, sx, sy, width * 0.3, 0, 10, 0.4))
            lane_change("a swipe while the page is busy", 1, lambda: busy_swipe(b, sx, sy, width * 0.3, 0))
            lane_change("a swipe while a second finger is down", -1, lambda: two_finger_swipe(b, sx, sy, -width * 0.3, 0))
            lane_change("a lift far from the press with no move between", -1,
                        lambda: b.eval(f"{LIFT_WITHOUT_MOVE}({sx}, {sy}, {sx - width * 0.3}, 3)"))
            lane_change("a press and a far lift within one frame", 1,
                        lambda: b.eval(f"{LIFT_WITHOUT_MOVE}({sx}, {sy}, {sx + width * 0.3}, 0)"))
            lane_change("a mouse drag", -1, lambda: mouse_drag(b, sx, sy, -width * 0.3, 0))
        errors = [t for level, t in b.console if level == "error"] + b.exceptions
        check("the console shows no errors while swiping", not errors, "; ".join(errors[:5]))
    finally:
        b.close()


def main():
    page = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build-web", "page")
    server = PageServer(os.path.abspath(page))
    results = []

    def check(name, ok, detail=""):
        results.append(ok)
        print(f"{'PASS' if ok else 'FAIL'} {name}" + (f": {detail}" if detail and not ok else ""), flush=True)
        return ok

    try:
        run(check, server.url)
    finally:
        server.stop()
    passed = sum(results)
    print(f"{passed} passed, {len(results) - passed} failed")
    return 0 if passed == len(results) else 1


if __name__ == "__main__":
    sys.exit(main())
