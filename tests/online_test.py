#!/usr/bin/env python3
"""Online scores end to end: headless sessions with --server send their runs to a vandrel-scores on
loopback; with the server down the runs wait in the outbox; with it back each is listed once; a
game killed mid-send still gets each run listed once; vandrel --submit prints the verdict; the
server serves the page beside its tables, each row with WATCH.

Usage: online_test.py GAME SERVER"""
import glob
import http.server
import os
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from server_lib import Server, check  # noqa: E402

GAME, SERVER = sys.argv[1], sys.argv[2]
# Stage 0 left twice (the second is no better, so it stays home), then stage 1 left once.
SESSION_KEYS = "0\n2 Z\n3\n60 T\n61\n70 Z\n71\n140 T\n141\n150 DOWN\n151\n155 Z\n156\n220 T\n221\n230 ESC\n"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def session(folder, server_url, name, seed, keys=SESSION_KEYS, wait=True):
    """A headless session with online scores on (seed None: --daily); the process (still running when
    wait is False)."""
    os.makedirs(folder, exist_ok=True)
    script = os.path.join(folder, "session.keys")
    with open(script, "w") as out:
        out.write(keys)
    args = [GAME, "--headless", "--data-dir", os.path.join(folder, "data"), "--input", script,
            "--frames", "2000", "--server", server_url, "--name", name]
    args += ["--daily"] if seed is None else ["--seed", str(seed)]
    proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if wait:
        _, err = proc.communicate(timeout=60)
        check(proc.returncode == 0, f"session ended {proc.returncode}: {err}")
    return proc


def header(path):
    fields = {}
    with open(path) as f:
        for line in f:
            if not line.startswith("# ") or line.startswith("# start"):
                break
            parts = line[2:].split()
            if len(parts) == 2:
                fields[parts[0]] = parts[1]
    return int(fields["stage"]), int(fields["score"])


def expected_sent(data):
    """Replay names a fresh outbox sends: each run that beats the best sent before it for its stage."""
    best, sent = {}, []
    for path in sorted(glob.glob(os.path.join(data, "replays", "*.vreplay"))):
        stage, score = header(path)
        if stage not in best or score > best[stage]:
            best[stage] = score
            sent.append(os.path.basename(path))
    return sent


def states(data):
    found = {}
    for path in glob.glob(os.path.join(data, "outbox", "*.state")):
        with open(path) as f:
            found[os.path.basename(path)[:-len(".state")]] = f.readline().strip()[len("state "):]
    return found


def listed_runs(server, name):
    """(stage, score) of every table entry of the player."""
    runs = []
    for stage in range(10):
        for entry in server.get_json(f"/api/tables/{stage}")["entries"]:
            if entry["player"] == name:
                runs.append((stage, entry["score"]))
    return runs


def check_listed_once(server, data, name, what):
    sent = expected_sent(data)
    check(len(sent) >= 2, f"{what}: the session made too few runs to send: {sent}")
    got = states(data)
    for replay in sent:
        check(got.get(replay, "").startswith("LISTED #"), f"{what}: {replay} is {got.get(replay)!r}, not LISTED")
        check(not os.path.exists(os.path.join(data, "outbox", replay)), f"{what}: {replay}'s copy left in the outbox")
    check(set(got) == set(sent), f"{what}: runs that beat no best were sent too: {sorted(set(got) - set(sent))}")
    want = sorted(header(os.path.join(data, "replays", r)) for r in sent)
    check(sorted(listed_runs(server, name)) == want, f"{what}: the tables list {listed_runs(server, name)}, not {want}")


class HangingProxy:
    """Forwards each request to the server, then never answers while hang is set (the game is killed
    while it waits); once it is cleared, passes the answers back. A server's address is part of
    what the game sends it, so the game goes on through the proxy's address."""

    def __init__(self, port):
        self.port, self.forwarded = port, threading.Event()
        self.hang = True
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen()
        self.url = "http://127.0.0.1:%d" % self.listener.getsockname()[1]
        self.held = []
        threading.Thread(target=self.serve, daemon=True).start()

    @staticmethod
    def message(conn, data=b""):
        """One HTTP message (head and body by its Content-Length) read from conn."""
        while b"\r\n\r\n" not in data:
            data += conn.recv(65536)
        head, body = data.split(b"\r\n\r\n", 1)
        length = next((int(line.split(b":")[1]) for line in head.split(b"\r\n")
                       if line.lower().startswith(b"content-length:")), 0)
        while len(body) < length:
            body += conn.recv(65536)
        return head + b"\r\n\r\n" + body

    def serve(self):
        while True:
            conn, _ = self.listener.accept()
            request = self.message(conn)
            with socket.create_connection(("127.0.0.1", self.port)) as upstream:
                upstream.sendall(request)
                answer = self.message(upstream)
            if self.hang:
                self.held.append(conn)
                self.forwarded.set()
            else:
                conn.sendall(answer)
                conn.close()


class HostileServer:
    """Answers every request with the status and body given, then the game's --submit is judged."""

    def __init__(self):
        self.answers = {}
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def answer(self):
                length = int(self.headers.get("Content-Length", 0))
                self.rfile.read(length)
                status, body = outer.answers.get(self.command, (404, b""))
                self.send_response(status)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            do_GET = do_POST = answer

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()


def hostile_answers(replay, data):
    """Answers no score server gives: each is one line and exit 2, and the replay is left as it was."""
    hostile = HostileServer()
    before = open(replay, "rb").read()
    run_id = "ab" * 16
    deep = b'{"a":' * 170_000 + b"1" + b"}" * 170_000
    cases = [
        ({"POST": (202, b"{" * 2_000_000)}, "unreachable: " + hostile.url + ": the server's answer is longer than"),
        ({"POST": (202, b'{"id": "../../x"}')}, "unreachable: " + hostile.url + ": the server's answer has no run id"),
        ({"POST": (202, b'{"id": "%s"}' % run_id.encode()), "GET": (200, b'{"status": "verified", "stage": 1e9}')},
         "unreachable: " + hostile.url + ": the server's answer about the run cannot be read"),
        ({"POST": (500, b"\x00\xff")}, "unreachable: " + hostile.url + ": the server answered 500"),
        # Nested far deeper than any answer: unreadable, never a crash of the game.
        ({"POST": (202, deep)}, "unreachable: " + hostile.url + ": the server's answer has no run id"),
        ({"POST": (202, b'{"id": "%s"}' % run_id.encode()), "GET": (200, deep)},
         "unreachable: " + hostile.url + ": the server answered 200"),
    ]
    for answers, line in cases:
        hostile.answers = answers
        done = subprocess.run([GAME, "--submit", replay, "--server", hostile.url, "--data-dir", data],
                              capture_output=True, text=True, timeout=60)
        out = done.stdout.strip()
        check(done.returncode == 2 and out.startswith(line) and "\n" not in out,
              f"a hostile answer {answers}: exit {done.returncode}, {out!r}")
    check(open(replay, "rb").read() == before, "a hostile server changed the player's replay")
    hostile.httpd.shutdown()


def main():
    tmp = tempfile.mkdtemp(prefix="vandrel-online-")
    db = os.path.join(tmp, "scores.sqlite")
    port = free_port()
    url = "http://127.0.0.1:%d" % port

    # Server down: the runs wait in the outbox, and the game does not wait for it to come back.
    down = os.path.join(tmp, "down")
    started = time.monotonic()
    session(down, url, "bea", 11)
    check(time.monotonic() - started < 10, "a session with the server down waited for it")
    data = os.path.join(down, "data")
    queued = states(data)
    check(queued and set(queued.values()) == {"QUEUED"}, f"with the server down: {queued}")
    for replay in queued:
        check(os.path.exists(os.path.join(data, "outbox", replay)), f"{replay} has no copy in the outbox")
    mode = stat.S_IMODE(os.stat(os.path.join(data, "online_secret")).st_mode)
    check(mode == 0o600, f"the secret's file has mode {oct(mode)}")
    token = open(os.path.join(data, "online_secret")).read()

    page = os.path.join(tmp, "page")
    os.makedirs(page)
    with open(os.path.join(page, "index.html"), "w") as out:
        out.write("<!DOCTYPE html><title>the game's page</title>\n")
    server = Server(SERVER, db, "--listen", "127.0.0.1:%d" % port, "--page", page)
    try:
        # Server back: the next session (no runs of its own) sends what waited, each listed once.
        session(down, url, "bea", 11, keys="0\n5 ESC\n")
        check_listed_once(server, data, "bea", "server back")
        check(open(os.path.join(data, "online_secret")).read() == token, "the secret changed between sessions")
        print("ok: with the server down the runs wait in the outbox; back, each is listed once")

        # A session with the server up sends its runs itself.
        up = os.path.join(tmp, "up")
        session(up, url, "ada", 12)
        check_listed_once(server, os.path.join(up, "data"), "ada", "server up")
        print("ok: a session's runs that beat the player's best are sent and listed; the others stay home")

        # Killed while the server has the run but before its answer: the next start sends it again.
        proxy = HangingProxy(port)
        killed = os.path.join(tmp, "killed")
        proc = session(killed, proxy.url, "cyd", 13, wait=False)
        check(proxy.forwarded.wait(30), "the game never sent its run")
        proc.send_signal(signal.SIGKILL)
        proc.wait()
        data = os.path.join(killed, "data")
        check("QUEUED" in states(data).values(), f"after the kill: {states(data)}")
        proxy.hang = False
        session(killed, proxy.url, "cyd", 13, keys="0\n5 ESC\n")
        check_listed_once(server, data, "cyd", "killed mid-send")
        print("ok: killed mid-send, each run is still listed once")

        # vandrel --submit: the verdict in one line and its exit code.
        listed = sorted(glob.glob(os.path.join(up, "data", "replays", "*.vreplay")))[0]
        junk = os.path.join(tmp, "junk.vreplay")
        with open(junk, "w") as out:
            out.write("# vandrel replay 4 game 0 math 1 seed 1\n")
        cases = [
            ([listed, "--server", url, "--name", "ada"], 0, "listed #"),  # sent before: the same run
            ([junk, "--server", url, "--name", "ada"], 1, "refused: not a run replay"),
            ([listed, "--server", url, "--name", "bea"], 1, "refused: the name bea belongs to another token"),
            ([listed, "--server", "http://127.0.0.1:%d" % free_port(), "--name", "ada"], 2, "unreachable: "),
            ([os.path.join(tmp, "missing.vreplay"), "--server", url], 2, "cannot read"),
        ]
        for args, code, line in cases:
            done = subprocess.run([GAME, "--submit", *args, "--data-dir", os.path.join(up, "data")],
                                  capture_output=True, text=True, timeout=150)
            out = done.stdout.strip()
            check(done.returncode == code and out.startswith(line) and "\n" not in out,
                  f"--submit {args[0]}: exit {done.returncode}, {out!r}; wanted {code}, {line!r}")
        hostile_answers(listed, os.path.join(up, "data"))
        print("ok: --submit prints listed, refused or unreachable in one line, whatever a server answers")

        # A practice run with online scores on is kept but never queued; sent by hand, it is refused.
        practice = os.path.join(tmp, "practice", "data")
        done = subprocess.run([GAME, "--headless", "--data-dir", practice, "--seed", "14", "--practice", "0:600",
                               "--assist", "invincible", "--frames", "400", "--server", url, "--name", "eve"],
                              capture_output=True, text=True, timeout=60)
        check(done.returncode == 0, f"practice session ended {done.returncode}: {done.stderr}")
        kept = glob.glob(os.path.join(practice, "replays", "*.vreplay"))
        check(len(kept) == 1 and not states(practice), f"practice: kept {kept}, outbox {states(practice)}")
        done = subprocess.run([GAME, "--submit", kept[0], "--server", url, "--name", "eve", "--data-dir", practice],
                              capture_output=True, text=True, timeout=150)
        check(done.returncode == 1 and done.stdout.strip() == "refused: a practice run is never listed",
              f"practice run sent by hand: exit {done.returncode}, {done.stdout!r}")
        print("ok: a practice run is never sent, and the server refuses it")

        # --daily: the session plays the server's seed of the day, and every run of it is sent.
        daily = os.path.join(tmp, "daily")
        session(daily, url, "dee", None)
        board = server.get_json("/api/daily")
        data = os.path.join(daily, "data")
        runs = sorted(glob.glob(os.path.join(data, "replays", "*.vreplay")))
        for path in runs:
            first = open(path).readline()
            check(first.rstrip().endswith("seed %d" % board["seed"]), f"a daily run's first line: {first!r}")
        check(len(runs) == 3 and sorted(states(data)) == [os.path.basename(p) for p in runs] and
              all(v.startswith("LISTED") for v in states(data).values()), f"daily runs: {states(data)}")
        entries = server.get_json("/api/daily/" + board["date"])["entries"]
        check([e["player"] for e in entries].count("dee") == 1, f"the daily board: {entries}")
        print("ok: --daily plays the day's seed and sends every run of it")

        # The page beside the tables: each listed run has WATCH (the page's viewer) and its file.
        status, body = server.request("GET", "/page/")
        check(status == 200 and b"the game's page" in body, f"GET /page/: {status} {body[:100]!r}")
        html = server.request("GET", "/")[1].decode()
        for entry in server.get_json("/api/tables/1")["entries"]:
            run = entry["run"]
            check(f'href="/page/#replay=/runs/{run}.vreplay">WATCH' in html, f"no WATCH for run {run}")
            check(f'href="/runs/{run}.vreplay"' in html, f"no replay link for run {run}")
            status, body = server.request("GET", f"/runs/{run}.vreplay")
            check(status == 200 and body.startswith(b"# vandrel replay 4"), f"run {run}'s file: {status}")
        print("ok: the page is served beside the tables, each row with WATCH and its replay")
    finally:
        server.stop()
    # No server, no daily run: one line, and nothing played.
    done = subprocess.run([GAME, "--headless", "--daily", "--server", url, "--frames", "10"], capture_output=True,
                          text=True, timeout=60)
    check(done.returncode == 2 and done.stderr.startswith("vandrel: today's seed from") and
          done.stderr.count("\n") == 1, f"--daily with the server down: {done.returncode} {done.stderr!r}")
    missing = subprocess.run([SERVER, "--db", db, "--listen", "127.0.0.1:0", "--page", os.path.join(tmp, "nowhere")],
                             capture_output=True, text=True, timeout=30)
    check(missing.returncode == 1 and "--page" in missing.stderr and missing.stderr.count("\n") == 1,
          f"a missing page folder: {missing.returncode} {missing.stderr!r}")


if __name__ == "__main__":
    main()
