#!/usr/bin/env python3
"""Runs recorded by the web build replay in the desktop build to the same run, bit for bit.

Each case plays a run in the WebAssembly build under node (build-web/lanerun_node.js: the page's
own code, compiled the same way), recording its pointer script, then replays that script with the
desktop build's `lanerun sim --input`. The two must agree on the whole summary (distance, coins,
deaths, pickups, ...), on the per-frame trace and on the state digest, which covers every object's
place, turn and size in every frame to the last bit. Bot runs check besides that the desktop's bot
plays the very same run; the swipe scripts, made here with frames of uneven length as a browser
gives them, bring deaths, second chances and game overs. Where the game's server is built beside
LANERUN, runs recorded by the web build are sent to a real server process, which must rank them: the
web build names the same build as the server's, and the server's replay gives what the web claimed.

  web-replay.py LANERUN LANERUN_NODE_JS SETTINGS_JSON
"""
import concurrent.futures
import json
import os
import random
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "server"))
import serverlib  # noqa: E402

# Summary fields that are the run itself (the timing figures are the machine's).
RUN_FIELDS = ["frames", "seconds", "distance", "coins", "died", "game_over", "revives", "saved_coins", "best",
              "pickups", "pieces_spawned", "max_live_objects", "runner_occluded_pct", "state_digest"]

# (name, sim options). Bot cases are recorded by the web build's bot.
BOT_CASES = [
    ("bot seed 1, 60 s", ["--seed", "1", "--seconds", "60"]),
    ("bot seed 2, 180 s", ["--seed", "2", "--seconds", "180"]),
    ("bot seed 3, 90 s at 30 frames/s", ["--seed", "3", "--seconds", "90", "--fps", "30"]),
    ("bot seed 4, 120 s, 720x1280, 2 lives", ["--seed", "4", "--seconds", "120", "--screen", "720x1280",
                                             "--potatoes", "2"]),
]
SWIPE_CASES = [
    ("swipes 1, uneven frames, 3 lives", 11, 4000, ["--seed", "11", "--seconds", "120", "--potatoes", "3"]),
    ("swipes 2, uneven frames, 540x960", 12, 3000, ["--seed", "12", "--seconds", "60", "--screen", "540x960"]),
]


def swipe_script(seed, frames):
    """Swipes in random directions at random times, every frame's time a browser's uneven one."""
    r = random.Random(seed)
    events = {}
    f = 1
    while f < frames:
        f += r.randint(5, 60)
        x, y = r.uniform(200, 880), r.uniform(600, 1400)
        dx, dy = r.choice([(1, 0), (-1, 0), (0, 1), (0, -1), (0.7, 0.7)])
        steps = r.randint(1, 4)
        events.setdefault(f, []).append(("down", x, y))
        for k in range(1, steps + 1):
            events.setdefault(f + k, []).append(
                ("move", x + dx * 60 * k * r.uniform(0.8, 1.6), y + dy * 60 * k * r.uniform(0.8, 1.6)))
        events.setdefault(f + steps + 1, []).append(("up", x + dx * 60 * steps, y + dy * 60 * steps))
        f += steps + 1
    lines = []
    for frame in range(1, frames + 1):
        dt = r.choice([1 / 60, 1 / 60, 1 / 60, 0.0163, 0.0171, 1 / 120, 0.0334, 0.05, 0.0999])
        for kind, x, y in events.get(frame, [("move", 540.0, 960.0)]):
            lines.append(json.dumps({"frame": frame, "pointer": kind, "x": round(x, 3), "y": round(y, 3), "dt": dt}))
    return "\n".join(lines) + "\n"


class Runner:
    def __init__(self, native, node_js, settings, work):
        self.native, self.node_js, self.settings, self.work = native, node_js, settings, work

    def sim(self, web, args, tag):
        trace = os.path.join(self.work, tag + ".csv")
        if web:
            cmd = ["node", "--no-experimental-fetch", self.node_js, "sim", "--config", self.settings]
        else:
            cmd = [self.native, "sim", "--config", self.settings]
        p = subprocess.run(cmd + args + ["--trace", trace], capture_output=True, text=True, timeout=600)
        if p.returncode != 0:
            raise RuntimeError(f"{' '.join(cmd + args)} exited {p.returncode}: {p.stderr[-2000:]}")
        with open(trace) as f:
            return json.loads(p.stdout.strip().splitlines()[-1]), f.read()


def differences(a_name, a, b_name, b):
    """What differs between two runs (summary, trace), in words; empty when they are the same."""
    (sa, ta), (sb, tb) = a, b
    out = [f"{k}: {a_name} {sa.get(k)!r}, {b_name} {sb.get(k)!r}" for k in RUN_FIELDS if sa.get(k) != sb.get(k)]
    if ta != tb:
        la, lb = ta.splitlines(), tb.splitlines()
        header = la[0].split(",") if la else []
        for i, (x, y) in enumerate(zip(la, lb)):
            if x != y:
                cols = [f"{h} {u} / {v}" for h, u, v in zip(header, x.split(","), y.split(",")) if u != v]
                out.append(f"trace row {i} first differs: {', '.join(cols)}")
                break
        else:
            out.append(f"trace: {len(la)} rows against {len(lb)}")
    return out


def run_case(runner, case):
    kind, name = case[0], case[1]
    tag = "".join(c if c.isalnum() else "-" for c in name)
    script = os.path.join(runner.work, tag + ".jsonl")
    problems = []
    if kind == "bot":
        args = case[2]
        web = runner.sim(True, ["--bot", "--record", script] + args, tag + "-web")
        replay = runner.sim(False, ["--input", script] + args, tag + "-replay")
        problems += differences("web", web, "desktop replay", replay)
        bot = runner.sim(False, ["--bot"] + args, tag + "-bot")
        problems += [p + " (the desktop's bot)" for p in differences("web", web, "desktop", bot)]
    else:
        seed, frames, args = case[2], case[3], case[4]
        with open(script, "w") as f:
            f.write(swipe_script(seed, frames))
        web = runner.sim(True, ["--input", script] + args, tag + "-web")
        replay = runner.sim(False, ["--input", script] + args, tag + "-replay")
        problems += differences("web", web, "desktop replay", replay)
    s = web[0]
    what = f"{s['frames']} frames, distance {s['distance']}, {s['coins']} coins, died {s['died']}, " \
           f"revives {s['revives']}, digest {s['state_digest']}"
    return name, what, problems


def web_build_id(node_js):
    """The build identity the web build was made with (written beside it by cmake/BuildId.cmake)."""
    with open(os.path.join(os.path.dirname(node_js), "generated", "BuildIdValue.h")) as f:
        return re.search(r'LANERUN_BUILD_ID "([^"]+)"', f.read()).group(1)


def server_case(runner, server_binary):
    """Runs the web build recorded, sent to the game's server: each must be ranked with its claim."""
    build = web_build_id(runner.node_js)
    problems = []
    if build != serverlib.build_of(server_binary):
        return "server", f"web build {build}", [f"the server replays {serverlib.build_of(server_binary)}, not {build}"]
    runs = []
    script = os.path.join(runner.work, "server-bot.jsonl")
    summary, _ = runner.sim(True, ["--bot", "--seed", "21", "--seconds", "60", "--ads", "off", "--record", script],
                            "server-bot")
    with open(script) as f:
        runs.append({"format": 1, "build": build, "seed": 21, "script": f.read(),
                     "claim": {"distance": summary["distance"], "coins": summary["coins"]}})
    # At 144 frames/s the bot misses a jump: a death and game over, a life left unused.
    script = os.path.join(runner.work, "server-bot-144.jsonl")
    summary, _ = runner.sim(True, ["--bot", "--seed", "43", "--seconds", "70", "--fps", "144", "--ads", "off",
                                   "--potatoes", "1", "--record", script], "server-bot-144")
    with open(script) as f:
        runs.append({"format": 1, "build": build, "seed": 43, "script": f.read(),
                     "settings": {"saved": {"Potatos": 1}},
                     "claim": {"distance": summary["distance"], "coins": summary["coins"]}})
    if not summary["game_over"]:
        problems.append(f"the run at 144 frames/s was meant to end in a game over: {summary}")
    server = serverlib.Server(server_binary, os.path.join(runner.work, "server"), extra=["--rate-address", "0"])
    try:
        acc = server.new_account("Web")
        for run in runs:
            r = server.submit(acc, run)
            if r.status != 202:
                problems.append(f"seed {run['seed']}: the server answered {r.status} {r.body[:300]}")
                continue
            v = server.wait_verified(acc, r.json["submission"])
            if v["state"] != "ranked":
                problems.append(f"seed {run['seed']}: {v['state']}, claimed {run['claim']}: {json.dumps(v)[:300]}")
    finally:
        server.kill()
    what = ", ".join(f"seed {r['seed']} distance {r['claim']['distance']} coins {r['claim']['coins']}" for r in runs)
    return "web runs sent to the server", what, problems


def main():
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    native, node_js, settings = (os.path.abspath(a) for a in sys.argv[1:])
    cases = [("bot",) + c for c in BOT_CASES] + [("swipes",) + c for c in SWIPE_CASES]
    passed = failed = 0
    with tempfile.TemporaryDirectory(prefix="lanerun-web-replay-") as work:
        runner = Runner(native, node_js, settings, work)
        workers = max(1, min(4, (os.cpu_count() or 2) // 2))
        server_binary = os.path.join(os.path.dirname(native), "lanerun-server")
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            futures = [pool.submit(run_case, runner, c) for c in cases]
            if os.path.exists(server_binary):
                futures.append(pool.submit(server_case, runner, server_binary))
            for future in futures:
                try:
                    name, what, problems = future.result()
                except (RuntimeError, subprocess.TimeoutExpired, ValueError, AssertionError, OSError) as e:
                    failed += 1
                    print(f"FAIL {e}")
                    continue
                if problems:
                    failed += 1
                    print(f"FAIL {name}: {what}")
                    for p in problems:
                        print(f"     {p}")
                else:
                    passed += 1
                    print(f"ok   {name}: {what}")
    print(f"web-replay: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
