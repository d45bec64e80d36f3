"""The web page's budgets, measured: what a player downloads, how soon the menu answers, and the
frames per second of a run, in headless Chromium on this machine.

    /usr/bin/python3 web/measure.py [PAGE_DIR] [--loads N]

- transfer: every file the page loads, as the project's server sends it (the build's brotli copy;
  budget 1.5 MB);
- menu interactive: from the start of the navigation until the menu's PLAY button is there, less the
  splash's own 6 s wait (budget 1.5 s), over N fresh loads;
- fps: frames drawn per second over 8 s of a run on the flat track at 540x960, over N runs.
Figures only: this is a measurement, not a test, and it passes or fails nothing.
"""
import glob
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, PageServer  # noqa: E402

SPLASH_WAIT = 6.0
PAGE_FILES = ["index.html", "lanerun.*.js", "lanerun.*.wasm", "lanerun.*.data", "manifest.webmanifest", "icon.svg",
              "service-worker.js"]


def transfer(page):
    total = 0
    rows = []
    for pattern in PAGE_FILES:
        for path in sorted(glob.glob(os.path.join(page, pattern))):
            raw = os.path.getsize(path)
            sent = os.path.getsize(path + ".br") if os.path.exists(path + ".br") else raw
            total += sent
            rows.append((os.path.basename(path), raw, sent))
    return rows, total


def main():
    args = sys.argv[1:]
    loads = 3
    if "--loads" in args:
        i = args.index("--loads")
        loads = int(args[i + 1])
        del args[i:i + 2]
    page = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), "..", "build-web", "page"))
    rows, total = transfer(page)
    for f, raw, z in rows:
        print(f"{f:28} {raw / 1e6:7.3f} MB  brotli {z / 1e6:6.3f} MB")
    print(f"transfer (brotli): {total / 1e6:.3f} MB (budget 1.5 MB)")

    server = PageServer(page)
    try:
        menu_times = []
        fps = []
        for _ in range(loads):
            b = Browser(540, 960)
            try:
                b.send("Page.navigate", url=server.url + "?seed=3&fresh=1&ads=off&track=flat")
                t0 = time.time()
                s = b.wait_for(lambda s: s["scene"] == "start" and b.eval("!!window.lanerun.buttonCentre('PlayButton')"),
                               30, step=0.01)
                if s:
                    menu_times.append(time.time() - t0 - SPLASH_WAIT)
                at = b.eval("window.lanerun.buttonCentre('PlayButton')")
                if at:
                    b.tap(at["x"], at["y"])
                    s0 = b.wait_for(lambda s: s["scene"] == "main" and s["speed"] > 0, 10)
                    if s0:
                        b.pump(1)
                        a = b.state()
                        t = time.time()
                        b.pump(8)
                        z = b.state()
                        fps.append((z["frames"] - a["frames"]) / (time.time() - t))
            finally:
                b.close()
        if menu_times:
            print(f"menu interactive after the splash's wait: {min(menu_times):.2f}-{max(menu_times):.2f} s "
                  f"over {len(menu_times)} loads (budget 1.5 s)")
        if fps:
            print(f"run at 540x960: {min(fps):.1f}-{max(fps):.1f} frames/s over {len(fps)} runs")
    finally:
        server.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
