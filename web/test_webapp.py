"""The page as a phone's app, in headless Chromium at a phone's size (390x844, three pixels a CSS
pixel): what goes over the wire, the splash's wait, the browser's back and Escape as the game's back
key, the quit prompt's page of thanks, full screen held in portrait, the 3D scene's scale and the
offline copy's one file per path.

    /usr/bin/python3 web/test_webapp.py [PAGE_DIR]   (default: build-web/page)

web/browser-test.py runs it too (run(page, check)).
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, PageServer  # noqa: E402

WIDTH, HEIGHT, RATIO = 390, 844, 3
WIRE_BUDGET = 1.5e6  # bytes on the wire until the menu answers
LOAD_SECONDS = 40    # the software renderer at this size is slow


def shown(b, name):
    return b.eval(f"window.lanerun.buttonCentre({name!r})")


def wait_shown(b, name, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        at = shown(b, name)
        if at:
            return at
        b.pump(0.05)
    return None


def wait_eval(b, expression, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        try:
            v = b.eval(expression)
        except RuntimeError:
            v = None  # the page is between documents
        if v:
            return v
        b.pump(0.05)
    return None


def tap_button(b, name):
    at = wait_shown(b, name)
    if at:
        b.tap(at["x"], at["y"])
    return at


def escape_key(b):
    for kind in ("keyDown", "keyUp"):
        b.send("Input.dispatchKeyEvent", type=kind, key="Escape", code="Escape", windowsVirtualKeyCode=27,
               nativeVirtualKeyCode=27)


def game_time_stands(b, seconds=0.6):
    a = b.state()
    b.pump(seconds)
    z = b.state()
    return a and z and a["t"] == z["t"], (a and a["t"], z and z["t"])


def run(page, check):
    server = PageServer(os.path.abspath(page))
    b = Browser(WIDTH, HEIGHT, RATIO)
    try:
        # ---- a first visit: what goes over the wire, until the menu answers ----
        wire = {}

        def listen(method, p):
            if method == "Network.responseReceived":
                r = p["response"]
                headers = {k.lower(): v for k, v in r.get("headers", {}).items()}
                wire[p["requestId"]] = {"url": r["url"], "headers": headers, "bytes": 0}
            elif method == "Network.loadingFinished" and p["requestId"] in wire:
                wire[p["requestId"]]["bytes"] = p["encodedDataLength"]
        b.listeners.append(listen)
        b.send("Network.enable")
        url = server.url + "?seed=3&ads=off&track=flat"
        b.goto(url)
        menu = b.wait_for(lambda s: s["scene"] == "start", LOAD_SECONDS)
        wait_shown(b, "PlayButton")
        b.pump(0.3)
        b.listeners.remove(listen)
        b.send("Network.disable")
        total = sum(r["bytes"] for r in wire.values())
        code = [r for r in wire.values() if re.search(r"lanerun\.[0-9a-f]{12}\.wasm$", r["url"])]
        check("the page goes over the wire compressed, under 1.5 MB",
              bool(menu and code) and code[0]["headers"].get("content-encoding") == "br" and total < WIRE_BUDGET,
              f"{total} bytes, the code {code and code[0]['headers']}")
        hashed = [r for r in wire.values() if re.search(r"\.[0-9a-f]{12}\.[a-z]+$", r["url"])]
        check("files named by their hash may be kept for good, the page is asked for again",
              len(hashed) == 3 and all("immutable" in r["headers"].get("cache-control", "") for r in hashed)
              and all(r["headers"].get("cache-control") == "no-cache" for r in wire.values() if r["url"] == url),
              str([(r["url"][-30:], r["headers"].get("cache-control")) for r in wire.values()]))
        at = b.eval("performance.now()")
        check("the splash shows for its six seconds from the page's start", bool(menu) and at >= 6000, f"menu at {at} ms")
        scale = b.state()["renderScale"]
        check("the 3D scene is drawn at one to two pixels a CSS pixel", 1 / 3 - 1e-6 <= scale <= 2 / 3 + 1e-6, str(scale))

        # ---- back on the menu: the quit prompt, and the page stays ----
        b.eval("window.__samePage = true; history.back()")
        prompt = wait_shown(b, "QuitYes", 5)
        b.pump(0.3)
        check("the browser's back on the menu opens the quit prompt and the page stays",
              bool(prompt) and b.eval("location.href") == url and b.eval("window.__samePage === true")
              and b.state()["scene"] == "start",
              f"prompt {prompt}, at {b.eval('location.href')}")
        b.eval("document.activeElement && document.activeElement.blur(); document.body.focus(); true")
        escape_key(b)
        closed = wait_eval(b, "!window.lanerun.buttonCentre('QuitYes') && !!window.lanerun.buttonCentre('PlayButton')", 5)
        check("Escape is the back key wherever the focus is (it closes the prompt)", bool(closed),
              f"focus on {b.eval('document.activeElement && document.activeElement.tagName')}")
        b.eval("history.back()")
        check("the browser's back works again after that", bool(wait_shown(b, "QuitYes", 5)))

        # ---- YES: a page of thanks; PLAY AGAIN: the menu ----
        tap_button(b, "QuitYes")
        thanks = wait_eval(b, "!document.getElementById('thanks').hidden", 5)
        stands, times = game_time_stands(b)
        check("the quit prompt's YES leaves for the page of thanks, the game stopped", bool(thanks) and stands, str(times))
        again = b.eval("(() => { const r = document.getElementById('again').getBoundingClientRect();"
                       " return {x: r.x + r.width / 2, y: r.y + r.height / 2, w: r.width, h: r.height}; })()")
        b.tap(again["x"], again["y"])
        back_in = wait_eval(b, "document.getElementById('thanks').hidden", 5) and wait_shown(b, "PlayButton", 10)
        moving = not game_time_stands(b, 0.3)[0]
        check("PLAY AGAIN goes back to the menu", bool(back_in) and moving and again["h"] >= 44, str(again))

        # ---- full screen asks to hold portrait ----
        # (A first touch asked for full screen already: from outside it, for a change to be seen.)
        b.eval("document.fullscreenElement ? document.exitFullscreen().then(() => true, () => true) : true")
        wait_eval(b, "!document.fullscreenElement", 3)
        b.eval("window.__lockedTo = null; if (screen.orientation) screen.orientation.lock ="
               " (o) => { window.__lockedTo = o; return Promise.resolve(); }; true")
        b.send("Runtime.evaluate", expression="document.documentElement.requestFullscreen()", userGesture=True,
               awaitPromise=True)
        locked = wait_eval(b, "window.__lockedTo", 3)
        b.eval("document.fullscreenElement ? document.exitFullscreen().then(() => true) : true")
        check("full screen asks to hold portrait", locked == "portrait", str(locked))

        # ---- back in a run pauses it ----
        tap_button(b, "PlayButton")
        running = b.wait_for(lambda s: s["scene"] == "main" and s["speed"] > 0 and not s["iDie"], 20)
        b.pump(0.5)
        b.eval("history.back()")
        paused = wait_shown(b, "ContinueButton", 5)
        stands, times = game_time_stands(b)
        check("the browser's back in a run pauses it", bool(running and paused) and stands,
              f"run {bool(running)}, pause panel {paused}, game time {times}")

        # ---- the offline copy: one file per path, whatever the query ----
        ready = wait_eval(b, "navigator.serviceWorker.ready.then(r => !!r.active)", 20)
        for seed in (5, 6):
            b.goto(server.url + f"?seed={seed}&ads=off")
            b.wait_for(lambda s: s["scene"] in ("splash", "start"), LOAD_SECONDS)
        keys = b.eval("caches.keys().then(names => Promise.all(names.map(n => caches.open(n).then(c => c.keys()))))"
                      ".then(lists => [].concat(...lists).map(r => r.url))") or []
        pages = [k for k in keys if k.endswith("/index.html")]
        check("the offline copy keeps one file per path", bool(ready) and len(pages) == 1 and not any("?" in k for k in keys),
              f"worker ready {ready}, kept {keys}")

        # ---- after YES, the next back leaves the page (for the one opened before it) ----
        wait_shown(b, "PlayButton", LOAD_SECONDS)
        escape_key(b)
        tap_button(b, "QuitYes")
        wait_eval(b, "!document.getElementById('thanks').hidden", 5)
        here = b.eval("location.href")
        b.eval("history.back()")
        left = wait_eval(b, f"location.href !== {here!r}", 5)
        check("after the page of thanks the browser's back leaves the page", bool(left), b.eval("location.href"))
        errors = [t for level, t in b.console if level == "error"] + b.exceptions
        check("the console shows no errors (the app's checks)", not errors, "; ".join(errors[:5]))
    finally:
        b.close()
        server.stop()


def main():
    page = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build-web", "page")
    results = []

    def check(name, ok, detail=""):
        results.append(ok)
        print(f"{'PASS' if ok else 'FAIL'} {name}" + (f": {detail}" if detail and not ok else ""), flush=True)
        return ok
    run(page, check)
    passed = sum(results)
    print(f"{passed} passed, {len(results) - passed} failed")
    return 1 if passed < len(results) else 0


if __name__ == "__main__":
    sys.exit(main())
