"""How soon the page's menu answers, on a first visit and on a return visit, over this machine's
loopback and over an emulated phone network, in headless Chromium.

    /usr/bin/python3 web/load-times.py [PAGE_DIR] [--runs N] [--size WxH] [--ratio R]

Each run starts a fresh browser profile: the first visit (cold: nothing kept), then, once the
service worker holds the page, a return visit (warm). The phone network is DevTools'
Network.emulateNetworkConditions at 1.6 Mbps down, 750 kbps up and 150 ms of latency. For each
visit it prints when the menu's PLAY button was there (from the navigation's start, by the page's
own clock), that less the splash's six seconds, the bytes on the wire and how many steps the
loading bar took. Figures only: a measurement, not a test.
"""
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, PageServer  # noqa: E402

SPLASH = 6.0
PHONE_NETWORK = {"offline": False, "latency": 150, "downloadThroughput": 1.6e6 / 8, "uploadThroughput": 750e3 / 8}
# On every frame of the new page: when the code ran, the menu answered, and each width of the bar.
PROBE = r"""
(() => {
  const P = window.__load = {bar: [], started: null, menu: null};
  const look = () => {
    const bar = document.getElementById('progress');
    const w = bar && bar.style.width;
    if (w && (!P.bar.length || P.bar[P.bar.length - 1][1] !== w)) P.bar.push([performance.now(), w]);
    if (window.Module && Module.calledRun && P.started === null) P.started = performance.now();
    if (window.lanerun && Module.calledRun && lanerun.buttonCentre('PlayButton')) { P.menu = performance.now(); return; }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
})();
"""


def visit(b, url, throttled, timeout=90):
    wire = {}

    def listen(method, p):
        if method == "Network.loadingFinished":
            wire[p["requestId"]] = p["encodedDataLength"]
    b.listeners.append(listen)
    b.send("Network.enable")
    if throttled:
        b.send("Network.emulateNetworkConditions", **PHONE_NETWORK)
    b.goto(url)
    load = None
    for _ in range(int(timeout / 0.1)):
        b.pump(0.1)
        try:
            load = b.eval("window.__load && window.__load.menu !== null ? window.__load : null")
        except RuntimeError:
            load = None
        if load:
            break
    b.listeners.remove(listen)
    b.send("Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1, uploadThroughput=-1)
    b.send("Network.disable")
    if not load:
        return None
    return {"menu": load["menu"] / 1000, "started": (load["started"] or 0) / 1000, "bytes": sum(wire.values()),
            "bar_steps": len(load["bar"])}


def main():
    args = sys.argv[1:]
    opts = {}
    for flag in ("--runs", "--size", "--ratio"):
        if flag in args:
            i = args.index(flag)
            opts[flag] = args[i + 1]
            del args[i:i + 2]
    runs = int(opts.get("--runs", 3))
    width, height = (int(v) for v in opts.get("--size", "390x844").split("x"))
    ratio = float(opts.get("--ratio", 3))
    page = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), "..", "build-web", "page"))
    server = PageServer(page)
    figures = {}
    try:
        for r in range(runs):
            for throttled in (False, True):
                net = "phone network" if throttled else "loopback"
                b = Browser(width, height, ratio)
                try:
                    b.send("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
                    url = server.url + f"?seed={r + 1}&ads=off"
                    cold = visit(b, url, throttled)
                    ready = b.eval("navigator.serviceWorker.ready.then(r => !!r.active)")
                    b.pump(1)
                    warm = visit(b, url, throttled) if ready else None
                finally:
                    b.close()
                for kind, v in (("first visit", cold), ("return visit", warm)):
                    if v:
                        figures.setdefault((net, kind), []).append(v)
                        print(f"run {r + 1}, {net}, {kind}: menu at {v['menu']:.2f} s ({v['menu'] - SPLASH:+.2f} s "
                              f"after the splash's wait), code running at {v['started']:.2f} s, "
                              f"{v['bytes'] / 1e6:.3f} MB on the wire, {v['bar_steps']} steps of the bar", flush=True)
                    else:
                        print(f"run {r + 1}, {net}, {kind}: the menu did not answer", flush=True)
    finally:
        server.stop()
    print(f"\n{width}x{height} at a pixel ratio of {ratio:g}, {runs} runs:")
    for (net, kind), vs in figures.items():
        menus = [v["menu"] for v in vs]
        print(f"{net:14} {kind:13} menu at {min(menus):.2f}-{max(menus):.2f} s (median {statistics.median(menus):.2f}; "
              f"{min(menus) - SPLASH:+.2f} to {max(menus) - SPLASH:+.2f} s after the splash's wait), "
              f"{max(v['bytes'] for v in vs) / 1e6:.3f} MB on the wire at most")
    return 0


if __name__ == "__main__":
    sys.exit(main())
