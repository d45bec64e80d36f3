"""The web page's browser test: headless Chromium plays the page with real touch events.

    /usr/bin/python3 web/browser-test.py [PAGE_DIR]   (default: build-web/page)

Loads the page, taps PLAY at its button's centre, plays a run that collects coins, reloads and finds
the saved coins kept; the run's swipes at every phone size are web/touch_swipes.py's, run first.
Prints one line per check and "N passed, N failed"; exits non-zero when a check failed.
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, PageServer  # noqa: E402
import sound_test  # noqa: E402
import touch_swipes  # noqa: E402

WIDTH, HEIGHT = 360, 640  # a phone's CSS size
SPLASH_SECONDS = 20
COIN_SEED = 8  # a run that collects coins in the centre lane before its first crash

results = []


def check(name, ok, detail=""):
    results.append(ok)
    print(f"{'PASS' if ok else 'FAIL'} {name}" + (f": {detail}" if detail and not ok else ""), flush=True)
    return ok


def to_menu(b, url):
    b.goto(url)
    splash = b.wait_for(lambda s: s["scene"] == "splash", SPLASH_SECONDS)
    menu = b.wait_for(lambda s: s["scene"] == "start", SPLASH_SECONDS)
    return splash, menu


def tap_button(b, name):
    at = b.eval(f"window.lanerun.buttonCentre({name!r})")
    if at:
        b.tap(at["x"], at["y"])
    return at


def main():
    page = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build-web", "page")
    server = PageServer(os.path.abspath(page))
    touch_swipes.run(check, server.url)
    browser = Browser(WIDTH, HEIGHT)
    try:
        b = browser
        # The page loads, shows the splash, then the menu, and answers the hook.
        splash, menu = to_menu(b, server.url + "?seed=3&fresh=1&ads=off&track=flat")
        check("the page shows the splash, then the menu", bool(splash and menu),
              f"last state {b.state()}, exceptions {b.exceptions[:3]}")
        dpr = b.eval("[document.getElementById('canvas').width, window.innerWidth, window.devicePixelRatio]")
        check("the canvas fills the page at the device's pixel ratio", dpr and dpr[0] == round(dpr[1] * dpr[2]), str(dpr))
        check("a button that is not there has no centre", b.eval("window.lanerun.buttonCentre('NoSuchButton')") is None)

        # PLAY at its button's centre starts the run.
        at = tap_button(b, "PlayButton")
        run = at and b.wait_for(lambda s: s["scene"] == "main" and s["speed"] > 0, 10)
        check("tapping PLAY at its centre starts a run", bool(run), f"button at {at}, state {b.state()}")

        # A run on the street collects coins; its end saves them.
        to_menu(b, server.url + f"?seed={COIN_SEED}&fresh=1&ads=off")
        b.pump(0.5)  # the menu pays the first day's gift
        start_coins = b.state()["Coins"]
        tap_button(b, "PlayButton")
        died = b.wait_for(lambda s: s["scene"] == "main" and s["iDie"], 60)
        collected = died["coin"] if died else 0
        check("a run collects coins", collected > 0, f"state {b.state()}")
        saved = b.wait_for(lambda s: s["Coins"] >= start_coins + collected and collected > 0, 30)
        check("the run's coins are saved", bool(saved), f"had {start_coins}, collected {collected}, state {b.state()}")
        copied = saved and b.eval("new Promise(r => { const t = Date.now(); (function w() { "
                                  "if (window.lanerun.savesCopied() || Date.now() - t > 10000) r(window.lanerun.savesCopied());"
                                  " else setTimeout(w, 50); })(); })")
        check("the saved state reaches IndexedDB", bool(copied))

        # A reload (without ?fresh) keeps them.
        url_of_last_load = server.url + "?ads=off"
        b.goto(url_of_last_load)
        kept = b.wait_for(lambda s: s["scene"] in ("splash", "start"), SPLASH_SECONDS)
        want = saved["Coins"] if saved else None
        check("the saved coins survive a reload", bool(kept and saved and kept["Coins"] == want),
              f"saved {want}, after the reload {kept and kept['Coins']}")

        # Each load without ?seed deals its own seed.
        b.goto(server.url + "?ads=off")
        b.wait_for(lambda s: s["scene"] in ("splash", "start"), SPLASH_SECONDS)
        seeds = [m.group(1) for _, text in b.console for m in [re.match(r"lanerun: seed (\d+)", text)] if m]
        check("a load without ?seed deals a fresh seed", len(seeds) >= 2 and seeds[-1] != seeds[-2], str(seeds[-3:]))

        sound_test.run(b, server.url, check, tap_button)
        __import__("test_appfeel").run(b, server, check)  # away and back, a turn, the game over's buttons

        errors = [t for level, t in b.console if level == "error"] + b.exceptions
        check("the console shows no errors", not errors, "; ".join(errors[:5]))

        # Once loaded, the page plays without its server (the service worker's copy).
        worker = b.eval("navigator.serviceWorker.ready.then(r => !!r.active)")
        server.stop()
        server = None
        b.goto(url_of_last_load)
        offline = b.wait_for(lambda s: s["scene"] in ("splash", "start"), SPLASH_SECONDS)
        check("the page loads again without a network", bool(worker and offline), f"service worker active: {worker}")
    finally:
        browser.close()
        if server:
            server.stop()
    import test_webapp  # noqa: E402  the page as a phone's app
    test_webapp.run(page, check)
    from test_saves import run_saves_tests  # noqa: E402  (the saves' cases, in a browser of their own)
    run_saves_tests(os.path.abspath(page), check)
    passed = sum(results)
    failed = len(results) - passed
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
