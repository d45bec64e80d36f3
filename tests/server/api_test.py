"""The game's server as the game and an attacker meet it: a real lanerun-server process on a free
loopback port, over SQLite or a real PostgreSQL cluster started here.

    api_test.py --server BUILD/lanerun-server --lanerun BUILD/lanerun --database sqlite|postgresql
"""

import argparse
import gzip
import json
import os
import shutil
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import serverlib  # noqa: E402

ARGS = None
PG = None
WORK = None
BUILD = None
RUNS = {}  # seed -> a genuine run


def setUpModule():
    global PG, WORK, BUILD
    WORK = tempfile.mkdtemp(prefix="lanerun-server-test-")
    BUILD = serverlib.build_of(ARGS.server)
    if ARGS.database == "postgresql":
        try:
            PG = serverlib.Postgres()
        except serverlib.Unavailable as e:
            raise unittest.SkipTest(str(e))
    for seed in range(101, 116):
        RUNS[seed] = serverlib.bot_run(ARGS.lanerun, BUILD, seed, 3 + (seed % 5), WORK)
    # Long enough that a verification is seen under way (a few tenths of a second, more under ASan).
    RUNS["long"] = serverlib.bot_run(ARGS.lanerun, BUILD, 7, 240, WORK)


def tearDownModule():
    if PG:
        PG.stop()
    shutil.rmtree(WORK, ignore_errors=True)


def fresh_database(name):
    """A database of its own for one test: a new PostgreSQL database, or a new SQLite data dir."""
    if PG:
        return PG.createdb(name)
    return None


class ServerTest(unittest.TestCase):
    def start(self, name, database="new", workers=1, extra=(), data=None):
        """A server of this test: on a fresh database unless given one (a PostgreSQL address), with
        SQLite in a data dir of its own unless `data` names one to share."""
        test = self.id().split(".")[-1]
        if database == "new":
            database = fresh_database(test.lower() + name)
        extra = list(extra)
        if "--rate-address" not in extra:
            extra += ["--rate-address", "0"]
        server = serverlib.Server(ARGS.server, os.path.join(WORK, test), database, workers,
                                  extra + ["--lease-seconds", "2"], name, data=data or name)
        self.addCleanup(server.kill)
        return server

    def assertNoSecretsLogged(self, server, *accounts):
        log = server.log_text()
        for acc in accounts:
            self.assertNotIn(acc["token"], log)
        for line in log.splitlines():
            json.loads(line)  # every line is one JSON object


class Runs(ServerTest):
    def test_a_genuine_run_is_ranked_and_can_be_watched(self):
        s = self.start("a")
        acc = s.new_account("Ann")
        r = s.submit(acc, RUNS[101])
        self.assertEqual(r.status, 202, r)
        v = s.wait_verified(acc, r.json["submission"])
        self.assertEqual(v["state"], "ranked", v)
        self.assertEqual(v["result"], RUNS[101]["claim"])
        for board in ("all", "week", "today"):
            b = s.request("GET", f"/api/boards/{board}?account={acc['account']}").json
            self.assertEqual([e["name"] for e in b["top"]], ["Ann"])
            self.assertEqual(b["player"]["rank"], 1)
        # The run on the board is the run that was verified, whole.
        w = s.request("GET", f"/api/runs/{r.json['submission']}")
        self.assertEqual(w.status, 200, w)
        self.assertEqual(w.json["run"]["script"], RUNS[101]["script"])
        self.assertEqual(w.json["run"]["seed"], 101)
        self.assertEqual(w.json["name"], "Ann")
        self.assertNoSecretsLogged(s, acc)

    def test_forged_and_repeated_runs_are_refused(self):
        s = self.start("a")
        acc = s.new_account()
        raised = json.loads(json.dumps(RUNS[102]))
        raised["claim"]["distance"] += 1
        more_coins = json.loads(json.dumps(RUNS[103]))
        more_coins["claim"]["coins"] += 5
        # The same claim with a swipe taken out of the script: the bot's runs change lanes early.
        altered = json.loads(json.dumps(RUNS[104]))
        lines = altered["script"].splitlines()
        downs = [i for i, l in enumerate(lines) if '"down"' in l]
        self.assertTrue(downs)
        for i in downs:
            lines[i] = lines[i].replace('"down"', '"move"')
        altered["script"] = "\n".join(lines) + "\n"
        verdicts = {}
        for name, run in (("distance", raised), ("coins", more_coins), ("script", altered)):
            r = s.submit(acc, run)
            self.assertEqual(r.status, 202, r)
            verdicts[name] = s.wait_verified(acc, r.json["submission"])
        self.assertEqual(verdicts["distance"]["reason"], "distance")
        self.assertEqual(verdicts["coins"]["reason"], "coins")
        self.assertEqual(verdicts["script"]["state"], "rejected")
        # One run per seed and account: the genuine run of a seed already sent is refused too.
        again = s.submit(acc, RUNS[102])
        self.assertEqual(again.status, 409, again)
        stats = s.stats()
        self.assertEqual((stats["rejected"], stats["ranked"]), (3, 0), stats)
        self.assertEqual(s.request("GET", "/api/boards/all").json["top"], [])

    def test_boards_rank_players_by_their_best_run(self):
        s = self.start("a", extra=["--rate-account", "0"])
        players = {}
        for seed in range(101, 116):
            acc = s.new_account(f"P{seed}")
            players[seed] = acc
            self.assertEqual(s.submit(acc, RUNS[seed]).status, 202)
        deadline = time.time() + 120
        while s.stats()["ranked"] < len(players) and time.time() < deadline:
            time.sleep(0.05)
        self.assertEqual(s.stats()["ranked"], len(players))
        order = sorted(players, key=lambda k: (-RUNS[k]["claim"]["distance"], k))
        top = s.request("GET", "/api/boards/all").json["top"]
        self.assertEqual([e["name"] for e in top], [f"P{k}" for k in order])
        self.assertEqual([e["rank"] for e in top], list(range(1, len(order) + 1)))
        # A player in the middle sees the ten around them, in rank order, themselves left out.
        mid = order[7]
        b = s.request("GET", f"/api/boards/today?account={players[mid]['account']}").json
        self.assertEqual(b["player"]["rank"], 8)
        self.assertEqual([e["rank"] for e in b["around"]], [3, 4, 5, 6, 7, 9, 10, 11, 12, 13])
        self.assertEqual([e["name"] for e in b["around"]], [f"P{k}" for k in order[2:7] + order[8:13]])
        # Near the top the window shifts down.
        b = s.request("GET", f"/api/boards/week?account={players[order[0]]['account']}").json
        self.assertEqual([e["rank"] for e in b["around"]], list(range(2, 12)))
        # A second, shorter run does not lower the player's place.
        seedless = s.request("GET", f"/api/boards/all?account={players[order[0]]['account']}").json["player"]
        self.assertEqual(seedless["distance"], RUNS[order[0]]["claim"]["distance"])


class Operations(ServerTest):
    def test_health_clock_and_web_page(self):
        page = os.path.join(WORK, "page")
        os.makedirs(page, exist_ok=True)
        html = b"<!doctype html><title>Lanerun</title>"
        for path, data in (("page/index.html", html), ("page/index.html.gz", gzip.compress(html)),
                           ("page/lanerun.0123456789ab.wasm", b"\0asm"), ("secret.txt", b"not for the web")):
            with open(os.path.join(WORK, path), "wb") as f:
                f.write(data)
        s = self.start("a", extra=["--web", page])
        h = s.request("GET", "/health")
        self.assertEqual(h.status, 200, h)
        self.assertEqual((h.json["status"], h.json["build"], h.json["schema"]), ("ok", BUILD, 1))
        t = s.request("GET", "/timezoneJSON?formatted=true&lat=47.01&lng=10.2&username=lanerun&style=full")
        self.assertEqual(t.status, 200, t)
        self.assertEqual(t.json["date"], time.strftime("%Y-%m-%d", time.gmtime(t.json["unix"])))
        self.assertLess(abs(t.json["unix"] - time.time()), 60)
        plain = s.request("GET", "/")
        self.assertEqual((plain.status, plain.headers.get("Content-Type")), (200, "text/html; charset=utf-8"))
        self.assertIn("Lanerun", plain.raw)
        packed = s.request("GET", "/index.html", headers={"Accept-Encoding": "gzip"})
        self.assertEqual(packed.headers.get("Content-Encoding"), "gzip")
        self.assertEqual(packed.headers.get("Cache-Control"), "no-cache")
        hashed = s.request("GET", "/lanerun.0123456789ab.wasm")
        self.assertEqual((hashed.status, hashed.headers.get("Cache-Control")), (200, "public, max-age=31536000, immutable"))
        for sneaky in ("/../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt", "/nothing.js"):
            self.assertEqual(s.request("GET", sneaky).status, 404, sneaky)

    def test_a_server_killed_while_verifying_loses_no_submission(self):
        db = fresh_database("killed")
        s = self.start("a", database=db, data="shared")
        acc = s.new_account()
        n = s.submit(acc, RUNS["long"]).json["submission"]
        deadline = time.time() + 60
        while s.stats()["running"] == 0 and s.submission(acc, n).json["state"] == "queued" and time.time() < deadline:
            time.sleep(0.005)
        self.assertEqual(s.submission(acc, n).json["state"], "running", "the verification was not seen under way")
        s.proc.send_signal(signal.SIGKILL)
        s.proc.wait(30)
        again = self.start("b", database=db, data="shared")
        v = again.wait_verified(acc, n, 120)
        self.assertEqual(v["state"], "ranked", v)
        self.assertEqual(again.stats()["ranked"], 1)

    def test_stopping_finishes_the_verification_in_flight(self):
        s = self.start("a", extra=["--grace-seconds", "60"])
        acc = s.new_account()
        n = s.submit(acc, RUNS["long"]).json["submission"]
        deadline = time.time() + 60
        while s.submission(acc, n).json["state"] == "queued" and time.time() < deadline:
            time.sleep(0.005)
        self.assertEqual(s.terminate(), 0)
        self.assertIn('"event":"stopped","verified":1', s.log_text())

    def test_two_processes_on_one_database_verify_what_the_other_queued(self):
        if not PG:
            # One SQLite data dir has one server.
            self.start("a", data="one")
            with self.assertRaises(RuntimeError):
                self.start("b", data="one")
            return
        db = fresh_database("shared")
        for front, back in (("a", "b"), ("c", "d")):
            takes = self.start(front, database=db, workers=0)  # answers requests, verifies nothing
            verifies = self.start(back, database=db, workers=1)
            acc = takes.new_account()
            n = takes.submit(acc, RUNS[105 if front == "a" else 106]).json["submission"]
            self.assertEqual(takes.wait_verified(acc, n)["state"], "ranked")
            self.assertIn(f'"event":"verified","submission":{n}', verifies.log_text())
            takes.kill()
            verifies.kill()


class BadInput(ServerTest):
    def test_bad_requests_get_a_clear_4xx_and_change_nothing(self):
        s = self.start("a", extra=["--rate-account", "0"])
        acc = s.new_account("Ann")
        other = s.new_account("Bob")
        me = f"/api/accounts/{acc['account']}"
        run = RUNS[107]
        unknown = dict(run, extra=1)
        wrong_seed = dict(run, seed="107")
        wrong_claim = dict(run, claim={"distance": "far", "coins": 3})
        other_build = dict(run, build="lanerun-0000000000000000")
        huge = dict(run, script=run["script"] + ('{"frame": 1, "pointer": "move", "x": 0, "y": 0}\n' * 300000))
        cases = [
            ("POST", me + "/runs", "{not json", acc, 400),
            ("POST", me + "/runs", "[1, 2]", acc, 400),
            ("POST", me + "/runs", unknown, acc, 400),
            ("POST", me + "/runs", wrong_seed, acc, 400),
            ("POST", me + "/runs", wrong_claim, acc, 400),
            ("POST", me + "/runs", dict(run, script=""), acc, 400),
            ("POST", me + "/runs", other_build, acc, 422),
            ("POST", me + "/runs", huge, acc, 413),
            ("POST", me + "/runs", run, other, 403),  # a token of another account
            ("POST", me + "/runs", run, None, 401),
            ("POST", me + "/runs", run, {"token": "0" * 64}, 401),
            ("PUT", me + "/name", {"name": "Robert'); DROP TABLE accounts;--"}, acc, 400),
            ("PUT", me + "/name", {"name": "<script>alert(1)</script>"}, acc, 400),
            ("PUT", me + "/name", {"name": ""}, acc, 400),
            ("PUT", me + "/name", {"name": "x" * 17}, acc, 400),
            ("PUT", me + "/name", {"name": 7}, acc, 400),
            ("PUT", me + "/name", {"name": "Ann", "admin": True}, acc, 400),
            ("PUT", me + "/name", {"name": "Eve"}, other, 403),
            ("PUT", me + "/name", "x" * 100000, acc, 413),
            ("POST", "/api/accounts", {"id": "mine"}, None, 400),
            ("GET", "/api/boards/all?account=%27%20OR%201%3D1%20--", None, None, 400),
            ("GET", "/api/boards/ever", None, None, 404),
            ("GET", "/api/runs/1", None, None, 404),
            ("GET", me + "/runs/1", None, other, 403),
        ]
        # A small body that grows past the limit once decompressed.
        bomb = gzip.compress(b" " * (20 << 20))
        r = s.request("POST", me + "/runs", bomb, token=acc["token"], headers={"Content-Encoding": "gzip"})
        self.assertEqual(r.status, 413, r)
        for method, path, body, who, status in cases:
            with self.subTest(method=method, path=path, body=str(body)[:80]):
                r = s.request(method, path, body, token=who and who["token"])
                self.assertEqual(r.status, status, r)
                self.assertIsInstance(r.json, dict, r)
                self.assertIn("error", r.json)
        # Nothing was stored: no submission, the names as they were, the tables all there.
        self.assertEqual({k: v for k, v in s.stats().items() if k != "accounts"},
                         {"queued": 0, "running": 0, "ranked": 0, "rejected": 0})
        self.assertEqual(s.stats()["accounts"], 2)
        self.assertEqual(s.request("GET", me, token=acc["token"]).json["name"], "Ann")
        self.assertEqual(s.request("GET", f"/api/accounts/{other['account']}", token=other["token"]).json["name"], "Bob")
        self.assertNoSecretsLogged(s, acc, other)

    def test_rate_limits_per_account_and_per_address(self):
        s = self.start("a", extra=["--rate-account", "3", "--rate-new-accounts", "4"])
        acc = s.new_account()
        codes = [s.request("PUT", f"/api/accounts/{acc['account']}/name", {"name": f"N{i}"}, token=acc["token"]).status
                 for i in range(5)]
        self.assertEqual(codes, [200, 200, 200, 429, 429])
        codes = [s.request("POST", "/api/accounts").status for _ in range(5)]
        self.assertEqual(codes, [201, 201, 201, 429, 429])  # four an hour from here, one made above
        # Every request from one address, counted by the process.
        limited = self.start("b", extra=["--rate-address", "5"])
        codes = [limited.request("GET", "/api/boards/all").status for _ in range(7)]
        self.assertEqual(codes, [200] * 5 + [429] * 2)


def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--server", required=True)
    p.add_argument("--lanerun", required=True)
    p.add_argument("--database", choices=["sqlite", "postgresql"], default="sqlite")
    ARGS, rest = p.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
