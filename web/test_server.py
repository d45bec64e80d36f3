"""The web page against the game's server in a real browser: the page served by lanerun-server
(?server=/ takes the server that serves it), a run played with real touch events, sent at its end
and verified by the server's native replay.

Run by web/browser-test.py (run_server_tests), or alone:
    /usr/bin/python3 web/test_server.py [PAGE_DIR] [SERVER_BINARY]
        (defaults: build-web/page, build/lanerun-server or $LANERUN_SERVER)
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser  # noqa: E402

LOAD_SECONDS = 25
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def server_binary():
    return os.environ.get("LANERUN_SERVER") or os.path.join(ROOT, "build", "lanerun-server")


class GameServer:
    """lanerun-server on a free loopback port, serving the page and the API; stopped by stop()."""

    def __init__(self, binary, page_dir):
        self.dir = tempfile.mkdtemp(prefix="lanerun-web-server-")
        port_file = os.path.join(self.dir, "port")
        self.log = open(os.path.join(self.dir, "server.log"), "w")
        self.proc = subprocess.Popen([binary, "serve", "--port", "0", "--port-file", port_file, "--workers", os.environ.get("LANERUN_TEST_WORKERS", "1"),
                                      "--data-dir", os.path.join(self.dir, "data"), "--web", page_dir],
                                     stdout=subprocess.DEVNULL, stderr=self.log, stdin=subprocess.DEVNULL)
        deadline = time.time() + 30
        while not os.path.exists(port_file) or not open(port_file).read().strip():
            if self.proc.poll() is not None or time.time() > deadline:
                self.stop()
                raise RuntimeError("lanerun-server did not start")
            time.sleep(0.05)
        self.url = f"http://127.0.0.1:{int(open(port_file).read())}"

    def get(self, path):
        with urllib.request.urlopen(self.url + path, timeout=10) as r:
            return json.loads(r.read())

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def run_server_tests(page_dir, check):
    """Runs the cases, a browser each; `check(name, ok, detail)` reports each."""
    binary = server_binary()
    if not os.path.exists(binary):
        check("the game's server is built for the page's tests", False, f"no {binary}")
        return
    server = GameServer(binary, page_dir)
    try:
        # A phone upright and one on its side: the run's screen size travels with it (swipes are
        # measured against the screen's width), and the replay must meet the same run either way.
        for n, (width, height) in enumerate(((360, 640), (844, 390)), start=1):
            browser = Browser(width, height)
            try:
                play_one(browser, server, width, height, n, check)
            finally:
                browser.close()
        board = server.get("/api/boards/today")
        check("the runs are on the server's board", len(board.get("top", [])) == 2, f"board {board}")
    finally:
        server.stop()


def play_one(b, server, width, height, n, check):
    """The n-th run of the server: PLAY, a swipe, the crash; sent, verified and ranked."""
    size = f"at {width}x{height}"
    b.goto(server.url + f"/?server=/&fresh=1&ads=off&seed={10 + n}")
    menu = b.wait_for(lambda s: s["scene"] == "start", LOAD_SECONDS)
    check(f"the game's server serves the page {size}", bool(menu), f"state {b.state()}")
    at = b.eval("window.lanerun.buttonCentre('PlayButton')")
    if at:
        b.tap(at["x"], at["y"])
    run = b.wait_for(lambda s: s["scene"] == "main" and s["speed"] > 0, 10)
    if run:
        b.pump(0.3)
        b.swipe(width / 2, height * 0.6, -width * 0.3, 0)
    died = run and b.wait_for(lambda s: s["scene"] == "main" and s["iDie"], 60)
    check(f"a run in the page ends {size}", bool(died), f"state {b.state()}")
    stats = {}
    deadline = time.time() + 60
    while died and time.time() < deadline:
        b.pump(0.3)
        stats = server.get("/api/stats")
        if stats.get("ranked", 0) + stats.get("rejected", 0) >= n:
            break
    check(f"the page sends the run {size} to its server, whose native replay ranks it",
          stats.get("ranked") == n and not stats.get("rejected"), f"stats {stats}")


if __name__ == "__main__":
    results = []

    def check(name, ok, detail=""):
        results.append(ok)
        print(f"{'PASS' if ok else 'FAIL'} {name}" + (f": {detail}" if detail and not ok else ""), flush=True)

    page = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web", "page")
    if len(sys.argv) > 2:
        os.environ["LANERUN_SERVER"] = sys.argv[2]
    run_server_tests(os.path.abspath(page), check)
    print(f"{sum(results)} passed, {len(results) - sum(results)} failed")
    sys.exit(0 if all(results) else 1)
