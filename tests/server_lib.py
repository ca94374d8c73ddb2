"""Shared pieces of the score server tests: starting a server, talking to it, nginx in front of it or
beside it, and making runs with the game itself (bot sessions and short sessions of runs left with T)."""
import atexit
import glob
import hashlib
import http.client
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

REPLAY_TYPE = "application/x-vandrel-replay"
# How long a submission may stay pending in a test before it counts as hung.
VERDICT_TIMEOUT_S = 60


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


class Server:
    """A vandrel-scores process on 127.0.0.1 at a port the kernel picks."""

    def __init__(self, binary, db, *args):
        self.proc = subprocess.Popen([binary, "--db", db, "--listen", "127.0.0.1:0", *args],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        if "listening on" not in line:
            self.proc.kill()
            fail("the server did not start: " + line + self.proc.stderr.read())
        self.port = int(line.rsplit(":", 1)[1])
        # A test that fails midway leaves no server behind.
        atexit.register(self.end)

    def end(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def request(self, method, path, body=None, headers=None, source="127.0.0.1"):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30, source_address=(source, 0))
        try:
            conn.request(method, path, body=body, headers=headers or {})
            response = conn.getresponse()
            return response.status, response.read()
        finally:
            conn.close()

    def response(self, method, path, body=None, headers=None):
        """(status, headers, body) of one request."""
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        try:
            conn.request(method, path, body=body, headers=headers or {})
            answer = conn.getresponse()
            return answer.status, dict(answer.getheaders()), answer.read()
        finally:
            conn.close()

    def get_json(self, path):
        status, body = self.request("GET", path)
        check(status == 200, f"GET {path}: {status} {body[:200]!r}")
        return json.loads(body)

    def submit(self, text, player, token, source="127.0.0.1", old_token=None):
        """(status, answer) of a POST /api/runs (with the token of older games when old_token is given)."""
        data = text if isinstance(text, bytes) else text.encode()
        headers = {"Content-Type": REPLAY_TYPE, "Vandrel-Player": player, "Vandrel-Token": token}
        if old_token is not None:
            headers["Vandrel-Old-Token"] = old_token
        status, body = self.request("POST", "/api/runs", data, headers, source)
        try:
            return status, json.loads(body)
        except ValueError:
            fail(f"POST /api/runs answered {status} with no JSON: {body[:200]!r}")

    def wait(self, run_id):
        """The run once it is no longer pending."""
        deadline = time.monotonic() + VERDICT_TIMEOUT_S
        while time.monotonic() < deadline:
            run = self.get_json("/api/runs/" + run_id)
            if run["status"] != "pending":
                return run
            time.sleep(0.05)
        fail(f"run {run_id} still pending after {VERDICT_TIMEOUT_S} s")

    def verdict(self, text, player, token):
        """('rejected', reason, code) at once or after verification, or ('verified', run, 202)."""
        status, answer = self.submit(text, player, token)
        if status != 202:
            check(answer.get("status") == "rejected" and answer.get("reason"), f"a {status} without a reason: {answer}")
            return "rejected", answer["reason"], status
        run = self.wait(answer["id"])
        return run["status"], run["reason"] if run["status"] == "rejected" else run, status

    def alive(self):
        return self.proc.poll() is None

    def stop(self):
        """Stops it with SIGTERM; its status and standard error."""
        self.proc.terminate()
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            fail("the server did not stop on SIGTERM")
        return self.proc.returncode, self.proc.stderr.read()


def token(server_binary):
    return subprocess.run([server_binary, "token"], check=True, capture_output=True, text=True).stdout.strip()


def public_daily_seed(day):
    """The daily seed as anyone could compute it before each server kept a secret for them: SHA-256
    of the day's name. No server's seed is this."""
    return int.from_bytes(hashlib.sha256(("vandrel daily " + day).encode()).digest()[:4], "big")


def play(game, folder, seed, keys):
    """Plays a headless session from keys and returns its run replays (oldest first)."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "session.keys"), "w") as out:
        out.write(keys)
    subprocess.run([game, "--headless", "--data-dir", os.path.join(folder, "data"), "--seed", str(seed),
                    "--input", os.path.join(folder, "session.keys"), "--frames", "400000"],
                   check=True, stderr=subprocess.DEVNULL)
    files = sorted(glob.glob(os.path.join(folder, "data", "replays", "*.vreplay")))
    return [open(path).read() for path in files]


def bot_session(game, tools, folder, stages, seed):
    """The bot's key script for the stages (each run to its end), played with the seed."""
    keys = subprocess.run([sys.executable, os.path.join(tools, "bot_keys.py"), "--game", game, "--stages", stages,
                           "--seed", str(seed)], check=True, capture_output=True, text=True).stdout
    return play(game, folder, seed, keys)


def short_runs_session(game, folder, seed, count, first_length=40, step=7, first_frame=2):
    """A session of count short runs of stage 0, each left with T after its own number of passes, so
    that every file differs; the first begins at first_frame (the menu idles until then). The game
    keeps the 100 newest, so count is at most 100."""
    lines = ["0"]
    frame = first_frame
    for n in range(count):
        length = first_length + step * n
        lines += [f"{frame} Z", f"{frame + 1}", f"{frame + 1 + length} T", f"{frame + 2 + length}"]
        frame += length + 5
    lines.append(f"{frame} ESC")
    return play(game, folder, seed, "\n".join(lines) + "\n")


def replay_says(game, path):
    """The game's own verdict on a replay file: its 'replay ok: ...' line."""
    done = subprocess.run([game, "--headless", "--replay", path], capture_output=True, text=True)
    return done.returncode, done.stdout.strip()


class Database:
    """Plain SQL on the server's database, beside the server: an SQLite file through Python's
    sqlite3, PostgreSQL through psql. Rows come back as tuples of text."""

    def __init__(self, db):
        self.db = db
        self.postgres = db.startswith("postgresql://")

    def query(self, sql):
        if self.postgres:
            out = subprocess.run(["psql", "-X", "-A", "-t", "-F", "\t", "-v", "ON_ERROR_STOP=1", self.db, "-c", sql],
                                 check=True, capture_output=True, text=True).stdout
            return [tuple(line.split("\t")) for line in out.splitlines() if line]
        import sqlite3
        with sqlite3.connect(self.db) as conn:
            return [tuple("" if v is None else str(v) for v in row) for row in conn.execute(sql).fetchall()]

    def script(self, sql):
        if self.postgres:
            subprocess.run(["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", self.db], input=sql, check=True,
                           capture_output=True, text=True)
            return
        import sqlite3
        with sqlite3.connect(self.db) as conn:
            conn.executescript(sql)

    def blob(self, data):
        """An SQL literal of bytes."""
        return f"decode('{data.hex()}', 'hex')" if self.postgres else f"X'{data.hex()}'"


class Nginx:
    """Debian's nginx on 127.0.0.1 at a port the kernel picks, in a temporary folder, as an
    unprivileged user (nobody, when run as root). `server` is the configuration's server block's
    body (listen is added); stop() ends it and removes the folder."""

    def __init__(self, server, http=""):
        self.work = tempfile.mkdtemp(prefix="vandrel-nginx-")
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        self.port = probe.getsockname()[1]
        probe.close()
        as_user = []
        if os.geteuid() == 0:
            os.chmod(self.work, 0o755)
            shutil.chown(self.work, "nobody", "nogroup")
            as_user = ["runuser", "-u", "nobody", "--"]
        conf = os.path.join(self.work, "nginx.conf")
        with open(conf, "w") as out:
            out.write(f"""daemon off;
worker_processes 1;
pid {self.work}/nginx.pid;
error_log {self.work}/error.log warn;
events {{ worker_connections 1024; }}
http {{
    access_log off;
    client_body_temp_path {self.work}/body;
    proxy_temp_path {self.work}/proxy;
    fastcgi_temp_path {self.work}/fastcgi;
    uwsgi_temp_path {self.work}/uwsgi;
    scgi_temp_path {self.work}/scgi;
    include /etc/nginx/mime.types;
    types {{ application/wasm wasm; application/manifest+json webmanifest; }}
    {http}
    server {{
        listen 127.0.0.1:{self.port};
        {server}
    }}
}}
""")
        self.proc = subprocess.Popen([*as_user, "/usr/sbin/nginx", "-p", self.work, "-c", conf],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        atexit.register(self.stop)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                if self.proc.poll() is not None:
                    break
                time.sleep(0.05)
        self.stop()
        fail("nginx did not start: " + self.proc.stderr.read())

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        shutil.rmtree(self.work, ignore_errors=True)
