"""Screenshots of the page in headless Chromium: the menu and a run, as a phone of 540x960 shows them.

    /usr/bin/python3 web/page-shot.py OUT_DIR [PAGE_DIR]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, PageServer  # noqa: E402


def main():
    out = sys.argv[1]
    page = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "build-web", "page"))
    os.makedirs(out, exist_ok=True)
    server = PageServer(page)
    b = Browser(540, 960)
    try:
        b.goto(server.url + "?seed=8&fresh=1&ads=off&now=2026-12-24T10:00:00")
        b.wait_for(lambda s: s["scene"] == "start", 30)
        b.pump(1.5)
        b.screenshot(os.path.join(out, "web-menu.png"))
        at = b.eval("window.lanerun.buttonCentre('PlayButton')")
        b.tap(at["x"], at["y"])
        b.wait_for(lambda s: s["scene"] == "main" and s["Distance"] > 1.5, 20)
        b.screenshot(os.path.join(out, "web-run.png"))
    finally:
        b.close()
        server.stop()


if __name__ == "__main__":
    main()
