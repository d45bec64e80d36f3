"""What the server's tests and measurements share: a throwaway PostgreSQL cluster, lanerun-server
processes on free loopback ports, a small JSON client, and genuine runs made by the game's bot."""

import http.client
import json
import os
import pwd
import shutil
import signal
import socket
import subprocess
import tempfile
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Unavailable(Exception):
    """PostgreSQL cannot be started here."""


class Postgres:
    """An initdb'd cluster in a temporary folder on a free loopback port, stopped by stop().

    PostgreSQL refuses to run as root: as root the cluster belongs to, and runs as, the nobody user."""

    def __init__(self):
        bins = sorted(d for d in (os.path.join("/usr/lib/postgresql", v, "bin")
                                  for v in (os.listdir("/usr/lib/postgresql") if os.path.isdir("/usr/lib/postgresql") else []))
                      if os.path.exists(os.path.join(d, "initdb")))
        if not bins:
            raise Unavailable("no PostgreSQL server installed (Debian's postgresql package)")
        self.bin = bins[-1]
        self.dir = tempfile.mkdtemp(prefix="lanerun-pg-")
        self.port = free_port()
        self.as_user = []
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chown(self.dir, nobody.pw_uid, nobody.pw_gid)
            self.as_user = ["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}", "--clear-groups", "--"]
        data = os.path.join(self.dir, "data")
        env = dict(os.environ, LC_ALL="C")
        try:
            self._run([os.path.join(self.bin, "initdb"), "-D", data, "-U", "lanerun", "--auth=trust", "-E", "UTF8",
                       "--no-sync"], env)
            with open(os.path.join(data, "postgresql.conf"), "a") as conf:
                conf.write(f"port = {self.port}\nlisten_addresses = '127.0.0.1'\nunix_socket_directories = '{self.dir}'\n"
                           "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\nmax_connections = 300\n"
                           "shared_buffers = 128MB\n")
            self._run([os.path.join(self.bin, "pg_ctl"), "-D", data, "-l", os.path.join(self.dir, "log"), "-w", "-t", "60",
                       "start"], env)
            self.data = data
            self._run([os.path.join(self.bin, "createdb"), "-h", "127.0.0.1", "-p", str(self.port), "-U", "lanerun",
                       "lanerun"], env)
        except (subprocess.CalledProcessError, OSError) as e:
            log = ""
            try:
                log = open(os.path.join(self.dir, "log")).read()[-2000:]
            except OSError:
                pass
            self.stop()
            raise Unavailable(f"PostgreSQL did not start: {e} {getattr(e, 'stderr', '') or ''} {log}")

    def _run(self, cmd, env):
        subprocess.run(self.as_user + cmd, env=env, check=True, capture_output=True, text=True, timeout=120)

    def url(self, db="lanerun"):
        return f"postgresql://lanerun@127.0.0.1:{self.port}/{db}"

    def createdb(self, name):
        self._run([os.path.join(self.bin, "createdb"), "-h", "127.0.0.1", "-p", str(self.port), "-U", "lanerun", name],
                  dict(os.environ, LC_ALL="C"))
        return self.url(name)

    def psql(self, sql, db="lanerun"):
        out = subprocess.run(self.as_user + [os.path.join(self.bin, "psql"), "-h", "127.0.0.1", "-p", str(self.port),
                                             "-U", "lanerun", "-At", "-c", sql, db],
                             check=True, capture_output=True, text=True, timeout=60)
        return out.stdout.strip()

    def stop(self):
        if getattr(self, "data", None):
            subprocess.run(self.as_user + [os.path.join(self.bin, "pg_ctl"), "-D", self.data, "-m", "immediate", "-w",
                                           "stop"], capture_output=True, timeout=60)
            self.data = None
        shutil.rmtree(self.dir, ignore_errors=True)


class Reply:
    def __init__(self, status, body, headers):
        self.status = status
        self.raw = body
        self.headers = headers
        try:
            self.json = json.loads(body) if body else None
        except ValueError:
            self.json = None

    def __repr__(self):
        return f"<{self.status} {self.raw[:300]!r}>"


class Server:
    """One lanerun-server process on a free loopback port."""

    def __init__(self, binary, workdir, database=None, workers=1, extra=(), name="server", data="data", prefix=()):
        self.binary = binary
        self.workdir = workdir
        os.makedirs(workdir, exist_ok=True)
        self.port_file = os.path.join(workdir, f"{name}.port")
        if os.path.exists(self.port_file):
            os.remove(self.port_file)
        self.log_path = os.path.join(workdir, f"{name}.log")
        args = list(prefix) + [binary, "serve", "--port", "0", "--port-file", self.port_file, "--workers", str(workers),
                "--data-dir", os.path.join(workdir, data)]
        if database:
            args += ["--database", database]
        args += list(extra)
        self.log = open(self.log_path, "a")
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=self.log, stdin=subprocess.DEVNULL)
        deadline = time.time() + 60
        while not os.path.exists(self.port_file):
            if self.proc.poll() is not None:
                self.log.close()
                raise RuntimeError(f"{name} ended at start: {self.log_text()[-2000:]}")
            if time.time() > deadline:
                self.kill()
                raise RuntimeError(f"{name} did not start listening")
            time.sleep(0.02)
        with open(self.port_file) as f:
            self.port = int(f.read())

    def log_text(self):
        if not self.log.closed:
            self.log.flush()
        with open(self.log_path) as f:
            return f.read()

    def request(self, method, path, body=None, token=None, headers=None, timeout=60):
        h = dict(headers or {})
        if token:
            h["Authorization"] = f"Bearer {token}"
        if isinstance(body, (dict, list)):
            body = json.dumps(body)
        if isinstance(body, str):
            body = body.encode()
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            conn.request(method, path, body=body, headers=h)
            r = conn.getresponse()
            return Reply(r.status, r.read().decode("utf-8", "replace"), dict(r.getheaders()))
        finally:
            conn.close()

    def new_account(self, name=None):
        r = self.request("POST", "/api/accounts")
        assert r.status == 201, r
        acc = r.json
        if name:
            n = self.request("PUT", f"/api/accounts/{acc['account']}/name", {"name": name}, token=acc["token"])
            assert n.status == 200, n
        return acc

    def submit(self, acc, run):
        return self.request("POST", f"/api/accounts/{acc['account']}/runs", run, token=acc["token"])

    def submission(self, acc, n):
        return self.request("GET", f"/api/accounts/{acc['account']}/runs/{n}", token=acc["token"])

    def wait_verified(self, acc, n, seconds=60):
        deadline = time.time() + seconds
        while time.time() < deadline:
            r = self.submission(acc, n)
            if r.status == 200 and r.json["state"] in ("ranked", "rejected"):
                return r.json
            time.sleep(0.05)
        raise AssertionError(f"submission {n} was not verified in {seconds} s")

    def stats(self):
        return self.request("GET", "/api/stats").json

    def terminate(self, timeout=60):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        try:
            return self.proc.wait(timeout)
        finally:
            if not self.log.closed:
                self.log.close()

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(30)
        if not self.log.closed:
            self.log.close()


def build_of(server_binary):
    return subprocess.check_output([server_binary, "--version"], text=True).strip()


def bot_run(lanerun, build, seed, seconds, workdir, settings=None):
    """A genuine run: the bot plays it in the sim, which records its script and reports its outcome."""
    script = os.path.join(workdir, f"bot-{seed}-{seconds}.jsonl")
    args = [lanerun, "sim", "--bot", "--seed", str(seed), "--seconds", str(seconds), "--record", script, "--ads", "off"]
    saved = (settings or {}).get("saved", {})
    if "Potatos" in saved:
        args += ["--potatoes", str(saved["Potatos"])]
    if (settings or {}).get("track"):
        args += ["--track", settings["track"]]
    out = subprocess.run(args, check=True, capture_output=True, text=True, timeout=300).stdout
    summary = json.loads(out.strip().splitlines()[-1])
    with open(script) as f:
        text = f.read()
    run = {"format": 1, "build": build, "seed": seed, "script": text,
           "claim": {"distance": summary["distance"], "coins": summary["coins"]}}
    if settings:
        run["settings"] = settings
    return run
