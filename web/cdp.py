"""A headless Chromium driven through the DevTools protocol, and a local server for the page.

Used by the browser test and the page's measurements. Touches are real touch events of the
browser (Input.dispatchTouchEvent), so they reach the page through its touch handlers.
"""
import email.utils
import functools
import http.server
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket  # Debian's python3-websocket


HASHED_NAME = re.compile(r"\.[0-9a-f]{12}\.[a-z]+$")  # a name with its content's hash (web/make-page)


def accepted_encodings(header):
    """The content codings an Accept-Encoding header takes (q=0 refuses one)."""
    taken = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = re.search(r"q\s*=\s*([0-9.]+)", params)
        try:
            if not q or float(q.group(1)) > 0:
                taken.add(name.strip().lower())
        except ValueError:
            pass
    return taken


class PageHandler(http.server.SimpleHTTPRequestHandler):
    """The page's files, compressed: a file's brotli (.br) or gzip (.gz) copy made by the build goes
    out in its place to a browser that takes that encoding. A file whose name carries its content's
    hash may be kept for good; the others are asked for again each time (no-cache)."""
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                      ".data": "application/octet-stream", ".js": "text/javascript"}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?", 1)[0].endswith("/"):
                return super().send_head()  # the redirect to the folder's address
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path) or path.endswith((".br", ".gz")):
            self.send_error(404, "File not found")
            return None
        taken = accepted_encodings(self.headers.get("Accept-Encoding"))
        encoding, body = None, path
        for coding, ext in (("br", ".br"), ("gzip", ".gz")):
            if coding in taken and os.path.isfile(path + ext):
                encoding, body = coding, path + ext
                break
        try:
            f = open(body, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        try:
            st = os.fstat(f.fileno())
            since = self.headers.get("If-Modified-Since")
            if since and "If-None-Match" not in self.headers:
                try:
                    if int(st.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                        self.send_response(304)
                        self.send_caching(path, encoding)
                        self.end_headers()
                        f.close()
                        return None
                except (TypeError, ValueError, OverflowError, IndexError):
                    pass
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Length", str(st.st_size))
            self.send_header("Last-Modified", self.date_time_string(st.st_mtime))
            self.send_caching(path, encoding)
            self.end_headers()
            return f
        except Exception:
            f.close()
            raise

    def send_caching(self, path, encoding):
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        hashed = HASHED_NAME.search(os.path.basename(path))
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if hashed else "no-cache")

    def log_message(self, *args):
        pass


class PageServer:
    """Serves a folder (the built page) on 127.0.0.1 at a free port, in a thread, until stopped."""

    def __init__(self, folder, host="127.0.0.1", port=0):
        handler = functools.partial(PageHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer((host, port), handler)
        self.port = self.httpd.server_address[1]
        self.url = f"http://127.0.0.1:{self.port}/"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """One headless Chromium with one page. A browser the tests drive sets the page's test-only
    switch (window.lanerunTesting, which lets ?fresh=1 empty the saves); testing=False is a player's."""

    def __init__(self, width=540, height=960, scale=1.0, testing=True, screen=None):
        """screen: the (width, height) of the screen headless Chromium pretends to have (else its
        800x600). A page in full screen gets a window of that size, and touches outside it, or in its
        lowest 55 or so pixels, miss the page's handlers: the browser then drops their moves or takes
        them for its own scrolling and history swipes. A phone's screen holds its page."""
        self.profile = tempfile.mkdtemp(prefix="lanerun-chromium-")
        args = [shutil.which("chromium") or "/usr/bin/chromium", "--headless=new",
                "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
                "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                "--autoplay-policy=user-gesture-required", "--disable-background-timer-throttling",
                "--disable-renderer-backgrounding", f"--window-size={width},{height}",
                "--remote-debugging-port=0", f"--user-data-dir={self.profile}", "about:blank"]
        if screen:
            args.insert(1, f"--screen-info={{{screen[0]}x{screen[1]}}}")
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        port = None
        deadline = time.time() + 30
        while time.time() < deadline and port is None:
            line = self.proc.stderr.readline()
            if not line and self.proc.poll() is not None:
                break
            m = re.search(r"DevTools listening on ws://[^:]+:(\d+)/", line)
            if m:
                port = int(m.group(1))
        if port is None:
            self.close()
            raise RuntimeError("Chromium did not start")
        threading.Thread(target=self._drain, daemon=True).start()
        self.port = port
        pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
        page = next(p for p in pages if p["type"] == "page")
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60, suppress_origin=True)
        self.next_id = 0
        self.console = []     # (level, text) of every console message
        self.exceptions = []  # texts of uncaught exceptions
        self.listeners = []   # more of the protocol's events: each gets (method, params)
        for domain in ("Page", "Runtime", "Log"):
            self.send(f"{domain}.enable")
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale,
                  mobile=True)
        self.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        if testing:
            self.send("Page.addScriptToEvaluateOnNewDocument", source="window.lanerunTesting = true;")

    def _drain(self):
        for _ in self.proc.stderr:
            pass

    def _event(self, msg):
        method = msg.get("method")
        p = msg.get("params", {})
        for listen in getattr(self, "listeners", ()):  # a second tab made without __init__ has none
            listen(method, p)
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", []))
            self.console.append((p.get("type"), text))
        elif method == "Runtime.exceptionThrown":
            d = p.get("exceptionDetails", {})
            self.exceptions.append(d.get("exception", {}).get("description") or d.get("text", ""))
        elif method == "Log.entryAdded":
            e = p.get("entry", {})
            self.console.append((e.get("level"), e.get("text", "")))

    def send(self, method, **params):
        self.next_id += 1
        mine = self.next_id
        self.ws.send(json.dumps({"id": mine, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == mine:
                if "error" in msg:
                    raise RuntimeError(f"{method}: {msg['error']}")
                return msg.get("result", {})
            self._event(msg)

    def pump(self, seconds):
        """Lets the page run, taking in its events."""
        end = time.time() + seconds
        while True:
            left = end - time.time()
            if left <= 0:
                return
            self.ws.settimeout(left)
            try:
                self._event(json.loads(self.ws.recv()))
            except websocket.WebSocketTimeoutException:
                pass
            finally:
                self.ws.settimeout(60)

    def eval(self, expression):
        r = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expression}: {r['exceptionDetails'].get('text')}")
        return r.get("result", {}).get("value")

    def goto(self, url):
        self.send("Page.navigate", url=url)

    def reload(self):
        self.send("Page.reload", ignoreCache=False)

    def state(self):
        try:
            return self.eval("window.lanerun && window.lanerun.state()")
        except RuntimeError:
            return None

    def wait_for(self, test, timeout, step=0.05):
        """Polls the page's state until test(state) holds; the state then, or None."""
        end = time.time() + timeout
        while time.time() < end:
            s = self.state()
            if s and test(s):
                return s
            self.pump(step)
        return None

    def touch(self, kind, x, y):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1, "radiusX": 4, "radiusY": 4, "force": 1}]
        self.send("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def tap(self, x, y):
        self.touch("touchStart", x, y)
        self.pump(0.06)
        self.touch("touchEnd", x, y)

    def swipe(self, x, y, dx, dy, steps=6, seconds=0.12):
        self.touch("touchStart", x, y)
        for i in range(1, steps + 1):
            self.pump(seconds / steps)
            self.touch("touchMove", x + dx * i / steps, y + dy * i / steps)
        self.pump(0.02)
        self.touch("touchEnd", x + dx, y + dy)

    def screenshot(self, path):
        import base64
        data = self.send("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            if getattr(self, "ws", None):
                self.ws.close()
        finally:
            if self.proc.poll() is None:
                self.proc.terminate()
                try:
                    self.proc.wait(10)
                except subprocess.TimeoutExpired:
                    self.proc.kill()
            shutil.rmtree(self.profile, ignore_errors=True)
