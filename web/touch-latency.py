"""How soon a lane-change swipe shows, on the page in headless Chromium and in the desktop's `sim`.

    /usr/bin/python3 web/touch-latency.py [PAGE_DIR] [--swipes N] [--sizes 360x640,390x844,412x915]
                                          [--lanerun build/lanerun]

The page: a run on the flat track at each size (CSS pixels, deviceScaleFactor 1); N lane-change
swipes (touchStart, six touchMoves over 120 ms, touchEnd with no points, as the DevTools protocol
documents it, each sent without waiting for the one before to be handled), left and right in turn. Two times per swipe, each to the end of the first game frame
whose state shows the runner on its way to the new lane:
- from the touchStart,
- from the event that carries the finger past the recogniser's distance (a fifteenth of the width):
  the first move (or, if none came, the release) that the page's own listeners received beyond it.
and from that event's delivery to the page's listener; and the frames from the one that took that
event (the state's `pointerAt`) to the one that shows the change (0: the same). The events' times are the browser's own
(Event.timeStamp, the page's clock); the browser's delivery of a move to the page (from its
timeStamp to the listener) is printed too, as it is none of the page's doing. They are read by
wrapping the page's listeners before it loads, adding none: an added touch or pointer listener
changes what Chromium delivers. The frame's state is read by a frame callback that runs after the
game's own in every frame.

The desktop: `lanerun sim` on its fixed 60 fps clock with a pointer script of the same swipes; the
frames from the one that reads the press, and from the one that reads the move past the distance,
to the first frame of the trace whose x moves towards the new lane (0: that same frame).

Prints the median and 95th percentile of each (the page's in milliseconds, the desktop's in frames)
and the page's median frame interval.
Figures only: this is a measurement, not a test, and it passes or fails nothing.
"""
import csv
import json
import math
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, PageServer  # noqa: E402
import touch_swipes  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
MOVES, SWIPE_SECONDS = 6, 0.12
SETTLE_SECONDS = 0.7  # a lane change takes about a third of a second

# Records every touch and pointer event that reaches the page's own listeners (each event once),
# with the coalesced moves of a pointermove, without adding a listener of its own.
RECORDER = r"""
window.__latency = {events: [], frames: []};
(function () {
  const add = EventTarget.prototype.addEventListener, seen = new WeakSet();
  const note = (e) => {
    if (seen.has(e)) return;
    seen.add(e);
    const list = e.changedTouches ? [e.changedTouches[0]]
      : (e.type === 'pointermove' && e.getCoalescedEvents && e.getCoalescedEvents().length ? e.getCoalescedEvents() : [e]);
    const now = performance.now();
    for (const p of list) if (p) window.__latency.events.push([e.type, p.timeStamp || e.timeStamp, p.clientX, p.clientY, now]);
  };
  EventTarget.prototype.addEventListener = function (type, fn, options) {
    if (/^(touch|pointer)/.test(type) && typeof fn === 'function') {
      const inner = fn;
      fn = function (e) { note(e); return inner.apply(this, arguments); };
    }
    return add.call(this, type, fn, options);
  };
})();
"""

# Started once the game runs, so it follows the game's frame callback in every frame.
SAMPLER = r"""
(function tick() {
  const s = window.lanerun.state();
  window.__latency.frames.push([performance.now(), s.frames, s.x, s.pointerAt || 0]);
  requestAnimationFrame(tick);
})(), true
"""


def pct(values, q):
    if not values:
        return float("nan")
    v = sorted(values)
    return v[min(len(v) - 1, max(0, math.ceil(q * len(v)) - 1))]


def summary(values):
    return f"median {statistics.median(values):.1f} p95 {pct(values, 0.95):.1f}" if values else "none"


def page_size(page_url, width, height, swipes):
    b = Browser(width, height, screen=(1280, 1280))  # a screen that holds the page, as a phone's does
    from_start, from_cross, from_delivery, delivery, missed, intervals = [], [], [], [], 0, []
    frames_after = []  # frames from the one that took the passing move to the one that shows it
    try:
        b.send("Page.addScriptToEvaluateOnNewDocument", source=RECORDER)
        b.goto(page_url + "?seed=3&fresh=1&ads=off&track=flat")
        if not b.wait_for(lambda s: s["scene"] == "start", 40):
            raise RuntimeError(f"{width}x{height}: the menu did not show")
        at = b.eval("window.lanerun.buttonCentre('PlayButton')")
        b.tap(at["x"], at["y"])
        if not b.wait_for(lambda s: s["scene"] == "main" and s["speed"] > 0, 15):
            raise RuntimeError(f"{width}x{height}: the run did not start")
        b.pump(1.0)
        b.eval(SAMPLER)
        threshold = width / 15
        for i in range(swipes):
            direction = -1 if i % 2 == 0 else 1
            b.eval("window.__latency.events = []; window.__latency.frames = []; true")
            b.pump(0.05)
            touch_swipes.swipe(b, width / 2, height * 0.6, direction * width * 0.3, 0, MOVES, SWIPE_SECONDS)
            b.pump(SETTLE_SECONDS)
            got = b.eval("window.__latency")
            events, frames = got["events"], got["frames"]
            intervals += [b2[0] - a[0] for a, b2 in zip(frames, frames[1:])]
            down = next((e for e in events if e[0] in ("pointerdown", "touchstart")), None)
            if not down or not frames:
                missed += 1
                continue
            cross = next((e for e in events if e[0] in ("pointermove", "pointerrawupdate", "touchmove", "pointerup", "touchend")
                          and math.hypot(e[2] - down[2], e[3] - down[3]) > threshold), None)
            x0 = next((f[2] for f in frames if f[0] < down[1]), frames[0][2])
            moved = next((f for f in frames if f[0] > down[1] and (f[2] - x0) * direction > 0.01), None)
            if not moved or not cross:
                missed += 1
                continue
            from_start.append(moved[0] - down[1])
            from_cross.append(moved[0] - cross[1])
            from_delivery.append(moved[0] - cross[4])
            took = next((f for f in frames if f[3] >= cross[1]), None)
            if took:
                frames_after.append(moved[1] - took[1])
            delivery += [e[4] - e[1] for e in events if e[0] in ("pointermove", "pointerrawupdate", "touchmove")]
    finally:
        b.close()
    return {"start": from_start, "cross": from_cross, "delivered": from_delivery, "delivery": delivery,
            "frames_after": frames_after,
            "missed": missed, "intervals": intervals}


def desktop(lanerun, swipes):
    """The same swipes as a pointer script for `sim` at 60 fps on a 1080x1920 screen."""
    fps, width, height = 60, 1080, 1920
    threshold = width / 15
    lines, plan = [], []
    frame = 120  # the run is under way after two seconds
    for i in range(swipes):
        direction = -1 if i % 2 == 0 else 1
        x, y = width / 2, height * 0.4
        lines.append({"frame": frame, "pointer": "down", "x": x, "y": y})
        cross = None
        for m in range(1, MOVES + 1):
            f = frame + round(m * SWIPE_SECONDS * fps / MOVES)
            mx = x + direction * width * 0.3 * m / MOVES
            lines.append({"frame": f, "pointer": "move", "x": mx, "y": y})
            if cross is None and abs(mx - x) > threshold:
                cross = f
        lines.append({"frame": f + 1, "pointer": "up", "x": mx, "y": y})
        plan.append((frame, cross, direction))
        frame += round(SETTLE_SECONDS * fps) + 10
    with tempfile.TemporaryDirectory() as tmp:
        script, trace = os.path.join(tmp, "swipes.jsonl"), os.path.join(tmp, "trace.csv")
        with open(script, "w") as f:
            f.write("\n".join(json.dumps(line) for line in lines) + "\n")
        subprocess.run([lanerun, "sim", "--track", "flat", "--seed", "3", "--fps", str(fps), "--screen",
                        f"{width}x{height}", "--frames", str(frame + 60), "--input", script, "--trace", trace],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(trace) as f:
            xs = {int(r["frame"]): float(r["x"]) for r in csv.DictReader(f)}
    from_start, from_cross = [], []
    for down, cross, direction in plan:
        x0 = xs[down - 1]
        moved = next((f for f in range(down, down + 60) if (xs[f] - x0) * direction > 0.01), None)
        if moved is not None:
            from_start.append(moved - down)
            from_cross.append(moved - cross)
    return from_start, from_cross


def main():
    args = sys.argv[1:]

    def option(name, default):
        if name in args:
            i = args.index(name)
            value = args[i + 1]
            del args[i:i + 2]
            return value
        return default

    swipes = int(option("--swipes", "20"))
    sizes = [tuple(int(v) for v in s.split("x")) for s in option("--sizes", "360x640,390x844,412x915").split(",")]
    lanerun = option("--lanerun", os.path.join(HERE, "..", "build", "lanerun"))
    page = os.path.abspath(args[0] if args else os.path.join(HERE, "..", "build-web", "page"))

    if os.path.exists(lanerun):
        start, cross = desktop(lanerun, swipes)
        print(f"desktop sim 60 fps, frames after the frame that read the event: from the press "
              f"{summary(start)}, from the passing move {summary(cross)} ({len(start)} of {swipes} swipes)")
    server = PageServer(page)
    try:
        for width, height in sizes:
            r = page_size(server.url, width, height, swipes)
            intervals = r["intervals"]
            print(f"page {width}x{height}: from the touchStart {summary(r['start'])}; from the passing move "
                  f"{summary(r['cross'])}, from its delivery to the page {summary(r['delivered'])} ms, "
                  f"frames after the one that took it {summary(r['frames_after'])} "
                  f"({len(r['start'])} of {swipes} swipes seen; the browser's delivery of a move "
                  f"{summary(r['delivery'])} ms; frame interval median "
                  f"{statistics.median(intervals) if intervals else float('nan'):.1f} ms)", flush=True)
    finally:
        server.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
