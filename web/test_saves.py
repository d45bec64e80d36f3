"""The web page's saves in a real browser: IndexedDB that fails, is missing or is full, two tabs of
one profile, and ?fresh=1.

Run by web/browser-test.py (run_saves_tests), or alone:
    /usr/bin/python3 web/test_saves.py [PAGE_DIR]   (default: build-web/page)

Every case starts from an origin of its own (a new local server), so one case's saves never meet
another's. The daily gift makes the saves to lose: 300 coins on a first day, 900 more on the next.
Faults are put into the page before its scripts run (Page.addScriptToEvaluateOnNewDocument).
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, PageServer  # noqa: E402

WIDTH, HEIGHT = 360, 640
LOAD_SECONDS = 25
DAY1, DAY2 = "2026-03-02T10:00:00", "2026-03-03T10:00:00"
CANNOT_SAVE = "Progress cannot be saved"
OTHER_TAB = "Open in another tab: not saved here"
COIN_SEED = 8  # a run that collects coins before its first crash

# Breaks transactions of the saves' database, `left` of them (-1: every one), in one of two ways: the
# call throws at once, or the transaction is aborted once its requests are under way.
FAULT = """(() => {
  let left = %d;
  const transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (...args) {
    if (this.name !== '/saves' || left === 0) return transaction.apply(this, args);
    if (left > 0) left--;
    if (%s) throw new DOMException('injected fault', 'UnknownError');
    const tx = transaction.apply(this, args);
    queueMicrotask(() => { try { tx.abort(); } catch (e) {} });
    return tx;
  };
})();"""
NO_INDEXEDDB = "Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });"
NO_WEB_LOCKS = "Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined, configurable: true });"
COUNT_PERSIST = """(() => {
  window.persistAsked = 0;
  const persist = StorageManager.prototype.persist;
  StorageManager.prototype.persist = function () { window.persistAsked++; return persist.call(this); };
})();"""


def url(server, now, extra=""):
    return f"{server.url}?ads=off&now={now}{extra}"


def wait_eval(page, expression, timeout, step=0.05):
    """Polls a page's expression until it is truthy; its value then, or the last one."""
    end = time.time() + timeout
    value = None
    while time.time() < end:
        try:
            value = page.eval(expression)
        except RuntimeError:
            value = None
        if value:
            return value
        page.pump(step)
    return value


def load(page, address, scene="start"):
    """Opens the address; the state once the scene shows (the menu pays the day's gift)."""
    page.goto(address)
    return page.wait_for(lambda s: s["scene"] == scene, LOAD_SECONDS)


def load_with_notice(page, address, text):
    """Opens the address and watches for the save notice, which shows from the first frames on for a
    few seconds; whether it showed with `text`, and the state once the menu shows."""
    page.goto(address)
    shown = page.wait_for(lambda s: s.get("saveProblem") == text and
                          page.eval("window.lanerun.buttonCentre('SaveNoticePanel')") is not None, LOAD_SECONDS)
    return bool(shown), page.wait_for(lambda s: s["scene"] == "start", LOAD_SECONDS)


def settled_coins(page, timeout=10):
    """The saved coins once the menu's gift has been paid and the saves have reached IndexedDB."""
    page.wait_for(lambda s: s["Coins"] > 0, timeout)
    page.pump(0.3)
    wait_eval(page, "window.lanerun.savesCopied()", timeout)
    s = page.state()
    return s and s["Coins"]


def saves_status(page):
    return page.eval("window.lanerun.saves && window.lanerun.saves()") or {}


def with_script(page, source):
    return page.send("Page.addScriptToEvaluateOnNewDocument", source=source)["identifier"]


def without_script(page, ident):
    page.send("Page.removeScriptToEvaluateOnNewDocument", identifier=ident)


def two_days_of_saves(page, server):
    """A player of two days: 300 + 900 coins, in IndexedDB."""
    load(page, url(server, DAY1))
    first = settled_coins(page)
    load(page, url(server, DAY2))
    return first, settled_coins(page)


class Tab(Browser):
    """A second tab of a Browser's profile, driven over its own connection."""

    def __init__(self, browser, width=WIDTH, height=HEIGHT):  # noqa: super's start-up is the browser's
        self.browser = browser
        self.target = browser.send("Target.createTarget", url="about:blank")["targetId"]
        import websocket
        self.ws = websocket.create_connection(f"ws://127.0.0.1:{browser.port}/devtools/page/{self.target}",
                                              timeout=60, suppress_origin=True)
        self.next_id = 0
        self.console, self.exceptions = [], []
        for domain in ("Page", "Runtime", "Log"):
            self.send(f"{domain}.enable")
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1, mobile=True)
        self.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def activate(self):
        self.browser.send("Target.activateTarget", targetId=self.target)

    def close(self):
        try:
            self.ws.close()
        finally:
            self.browser.send("Target.closeTarget", targetId=self.target)


def run_saves_tests(page_dir, check):
    """Runs every case in one browser; `check(name, ok, detail)` reports each. Returns nothing."""
    browser = Browser(WIDTH, HEIGHT, testing=False)
    servers = []

    def origin():
        servers.append(PageServer(page_dir))
        return servers[-1]

    try:
        b = browser
        # A read of IndexedDB that fails at load never leads to a copy over the player's saves: a
        # failure that passes is tried again, one that lasts leaves the game in memory with its notice.
        for name, count, throws in (("throws UnknownError once", 1, True), ("is aborted once", 1, False),
                                    ("fails at every try", -1, True)):
            server = origin()
            _, saved = two_days_of_saves(b, server)
            fault = with_script(b, FAULT % (count, "true" if throws else "false"))
            # No gift is due: only a new player would get one.
            noticed, faulty = load_with_notice(b, url(server, DAY2), CANNOT_SAVE)
            b.pump(1.5)  # the menu's gift commits, and the page would copy it
            status = saves_status(b)
            without_script(b, fault)
            if count == 1:
                check(f"a first IndexedDB read that {name} is tried again and finds the saves",
                      bool(faulty) and faulty["Coins"] == saved and status.get("mode") == "writer",
                      f"saved {saved}, then {faulty and faulty['Coins']}, {status}")
            else:
                check(f"a read that {name} plays in memory with the notice, copying nothing",
                      bool(faulty) and noticed and status.get("mode") == "memory"
                      and not b.eval("window.lanerun.savesCopied()"), f"state {b.state()}, {status}")
            after = load(b, url(server, DAY2), scene="splash")
            check(f"after a read that {name}, the saves are as they were", bool(after) and after["Coins"] == saved,
                  f"saved {saved}, after {after and after['Coins']}")

        # No IndexedDB at all (a private window of some browsers): a notice, not silence.
        server = origin()
        gone = with_script(b, NO_INDEXEDDB)
        noticed, menu = load_with_notice(b, url(server, DAY1), CANNOT_SAVE)
        check("without IndexedDB the game plays in memory with the notice",
              bool(menu) and noticed and not b.eval("window.lanerun.savesCopied()"),
              f"state {b.state()}, exceptions {b.exceptions[:2]}")
        without_script(b, gone)

        # A quota of one byte: every copy fails and, after a few, the notice shows; room again, and the
        # next try lands. The quota is set before the origin's first load (Chromium keeps a granted
        # room for about 30 s).
        server = origin()
        b.send("Storage.overrideQuotaForOrigin", origin=server.url.rstrip("/"), quotaSize=1)
        load(b, url(server, DAY1))
        full = b.wait_for(lambda s: s["Coins"] > 0 and s.get("saveProblem") == CANNOT_SAVE, 15)
        status = saves_status(b)
        check("copies into a full quota fail, are counted and bring the notice",
              bool(full) and status.get("failures", 0) >= 3 and not b.eval("window.lanerun.savesCopied()"),
              f"state {b.state()}, {status}")
        b.send("Storage.overrideQuotaForOrigin", origin=server.url.rstrip("/"))
        copied = wait_eval(b, "window.lanerun.savesCopied()", 30)
        cleared = b.state()
        check("room again: the next copy lands and the notice is withdrawn",
              bool(copied) and cleared and cleared.get("saveProblem") == "", f"state {cleared}, {saves_status(b)}")
        kept = load(b, url(server, DAY1), scene="splash")
        check("the copy made after the quota returned survives a reload",
              bool(kept and full) and kept["Coins"] == full["Coins"], f"had {full and full['Coins']}, {kept}")

        # ?fresh=1: a link that carries it keeps the saves; the tests' switch lets it empty them.
        server = origin()
        _, saved = two_days_of_saves(b, server)
        linked = load(b, url(server, DAY2, "&fresh=1"), scene="splash")
        check("a plain link with ?fresh=1 keeps the saves", bool(linked) and linked["Coins"] == saved,
              f"saved {saved}, after {linked and linked['Coins']}")
        switch = with_script(b, "window.lanerunTesting = true;")
        emptied = load(b, url(server, DAY2, "&fresh=1"), scene="splash")
        without_script(b, switch)
        check("with the tests' switch ?fresh=1 starts from empty saves", bool(emptied) and emptied["Coins"] == 0,
              f"{emptied}")

        # Two tabs of one profile: the first writes; the second plays read-only with its notice, takes
        # the saves over when the first closes, and keeps what the first saved.
        server = origin()
        counter = with_script(b, COUNT_PERSIST)
        first = Tab(b)
        with_script(first, COUNT_PERSIST)
        load(first, url(server, DAY1, f"&seed={COIN_SEED}"))
        day1 = settled_coins(first)
        b.send("Target.activateTarget", targetId=page_target(b))
        noticed, second = load_with_notice(b, url(server, DAY2), OTHER_TAB)
        check("a second tab plays read-only with its notice",
              bool(second) and noticed and saves_status(b).get("mode") == "read-only"
              and saves_status(first).get("mode") == "writer", f"{saves_status(b)}, {saves_status(first)}")
        b.wait_for(lambda s: s["Coins"] > day1, 10)  # its gift of day 2, in memory only
        first.activate()
        first.pump(0.5)
        at = first.eval("window.lanerun.buttonCentre('PlayButton')")
        if at:
            first.tap(at["x"], at["y"])
        over = first.wait_for(lambda s: s["scene"] == "main" and s["iDie"] and s["Coins"] > day1, 90)
        first.pump(1)
        ran = settled_coins(first)
        asked = first.eval("window.persistAsked")
        check("the page asks for persistent storage once the first run has ended",
              bool(over) and asked == 1, f"asked {asked} times, state {first.state()}")
        first.close()
        b.send("Target.activateTarget", targetId=page_target(b))
        taken = b.wait_for(lambda s: s["scene"] == "start" and s.get("saveProblem") == "" and ran and
                           s["Coins"] == ran + 900, 20)
        copied = wait_eval(b, "window.lanerun.savesCopied()", 10)
        check("when the writing tab closes the other takes over, keeping the run it saved",
              bool(taken and copied) and saves_status(b).get("mode") == "writer",
              f"day 1 {day1}, after the run {ran}, now {b.state()}, {saves_status(b)}")
        without_script(b, counter)
        again = load(b, url(server, DAY2), scene="splash")
        check("what the second tab saved after the takeover survives a reload",
              bool(again and ran) and again["Coins"] == ran + 900, f"{again}")

        # Without Web Locks (plain http to a phone) the tabs elect the writer over a BroadcastChannel.
        server = origin()
        unlocked = with_script(b, NO_WEB_LOCKS)
        first = Tab(b)
        with_script(first, NO_WEB_LOCKS)
        load(first, url(server, DAY1))
        day1 = settled_coins(first)
        b.send("Target.activateTarget", targetId=page_target(b))
        noticed, second = load_with_notice(b, url(server, DAY2), OTHER_TAB)
        check("without Web Locks a second tab still plays read-only",
              bool(second) and noticed and saves_status(b).get("mode") == "read-only", f"{saves_status(b)}")
        first.close()
        taken = b.wait_for(lambda s: s.get("saveProblem") == "" and day1 and s["Coins"] == day1 + 900, 20)
        check("without Web Locks the second tab takes over when the first closes",
              bool(taken and wait_eval(b, "window.lanerun.savesCopied()", 10)), f"{b.state()}, {saves_status(b)}")
        without_script(b, unlocked)

        errors = [t for level, t in b.console if level == "error"] + b.exceptions
        check("the saves cases leave no errors in the console", not errors, "; ".join(errors[:5]))
    finally:
        browser.close()
        for s in servers:
            s.stop()


def page_target(page):
    return page.send("Target.getTargetInfo")["targetInfo"]["targetId"]


def main():
    page = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build-web", "page")
    results = []

    def check(name, ok, detail=""):
        results.append(ok)
        print(f"{'PASS' if ok else 'FAIL'} {name}" + (f": {detail}" if detail and not ok else ""), flush=True)

    run_saves_tests(os.path.abspath(page), check)
    passed = sum(results)
    print(f"{passed} passed, {len(results) - passed} failed")
    return 0 if results and passed == len(results) else 1


if __name__ == "__main__":
    sys.exit(main())
