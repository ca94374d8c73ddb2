#!/usr/bin/env python3
"""Zero lost runs: several games send a few hundred daily runs from their outboxes through proxies
of this test's own, while the test kills the server mid-verification, restarts PostgreSQL, fills
the database's disk for a moment, cuts the network and kills games mid-upload. Afterwards every
honest run is listed exactly once, none twice, none lost, and each game's outbox agrees with the
server. On an SQLite file or PostgreSQL ($VANDREL_TEST_PG, stopped and started with
$VANDREL_TEST_PG_CONTROL); the disk is $VANDREL_SMALL_DISK (with_small_disk.sh) when there is one.

Usage: server_zero_lost_test.py GAME SERVER sqlite|postgresql"""
import collections
import glob
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

from server_lib import check, fail

CLIENTS = 6
ROUNDS = 4
RUNS_PER_ROUND = 10
CLIENT_KILLS = 3
# Each game's session, and the test as a whole once the chaos is over, must end within these.
SESSION_S = 120
SETTLE_S = 300
SERVER_WORKERS = 2
SESSION_TRIES = 10


class Background(threading.Thread):
    """A thread whose failure (a check, an exception) fails the test when it is joined."""

    def __init__(self, target, *args):
        super().__init__(daemon=True)
        self.work, self.args, self.error = target, args, None

    def run(self):
        try:
            self.work(*self.args)
        except BaseException as e:  # a failed check is SystemExit
            self.error = e

    def finish(self):
        self.join()
        if self.error is not None:
            fail(f"{self.work.__name__}: {self.error!r}")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class ServerProcess:
    """vandrel-scores on a fixed port, killed and started again by the test."""

    def __init__(self, binary, db, port, log):
        self.binary, self.db, self.port, self.log = binary, db, port, log
        self.proc = None
        self.starts = 0

    def start(self):
        deadline = time.monotonic() + 60
        while True:
            with open(self.log, "a") as log:
                self.proc = subprocess.Popen([self.binary, "--db", self.db, "--listen", f"127.0.0.1:{self.port}",
                                              "--workers", str(SERVER_WORKERS), "--rate", "100000"],
                                             stdout=subprocess.PIPE, stderr=log, text=True)
            line = self.proc.stdout.readline()
            if "listening on" in line:
                self.starts += 1
                return
            self.proc.wait()
            # The database may be down or full at this moment: an operator would try again.
            check(time.monotonic() < deadline, "the server would not start again: see " + self.log)
            time.sleep(0.5)

    def kill_mid_verification(self):
        """SIGKILL once a verification child is running (or after a few seconds without one)."""
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and not self.verifying():
            time.sleep(0.002)
        self.proc.kill()
        self.proc.wait()

    def verifying(self):
        for task in os.listdir(f"/proc/{self.proc.pid}/task"):
            try:
                with open(f"/proc/{self.proc.pid}/task/{task}/children") as f:
                    if f.read().strip():
                        return True
            except OSError:
                pass
        return False

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=30)
        return self.proc.returncode


class Proxy:
    """A TCP relay from a port of its own to the server, connecting from the client's own address;
    cut() drops every connection and refuses new ones until mend()."""

    def __init__(self, upstream_port, source):
        self.upstream_port, self.source = upstream_port, source
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(64)
        self.port = self.listener.getsockname()[1]
        self.cut_now = False
        self.lock = threading.Lock()
        self.open = set()
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            if self.cut_now:
                client.close()
                continue
            try:
                upstream = socket.create_connection(("127.0.0.1", self.upstream_port), timeout=5,
                                                    source_address=(self.source, 0))
            except OSError:
                client.close()
                continue
            with self.lock:
                self.open.update((client, upstream))
            for a, b in ((client, upstream), (upstream, client)):
                threading.Thread(target=self.pump, args=(a, b), daemon=True).start()

    def pump(self, a, b):
        try:
            while True:
                data = a.recv(65536)
                if not data:
                    break
                b.sendall(data)
        except OSError:
            pass
        for s in (a, b):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        with self.lock:
            self.open.discard(a)

    def cut(self):
        self.cut_now = True
        with self.lock:
            for s in list(self.open):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def mend(self):
        self.cut_now = False


class Client:
    """One player's game: daily sessions in its own folder, through its own proxy."""

    def __init__(self, game, folder, index, proxy):
        self.game, self.folder, self.index, self.proxy = game, folder, index, proxy
        self.name = f"client{index}"
        self.data = os.path.join(folder, "data")
        self.proc = None
        self.lock = threading.Lock()
        os.makedirs(folder, exist_ok=True)

    def keys(self, first_run):
        """RUNS_PER_ROUND short runs of stage 0, each left with T after a length no other run has."""
        lines, frame = ["0"], 2
        for n in range(RUNS_PER_ROUND):
            length = 25 + 3 * (first_run + n)
            lines += [f"{frame} Z", f"{frame + 1}", f"{frame + 1 + length} T", f"{frame + 2 + length}"]
            frame += length + 5
        lines.append(f"{frame} ESC")
        return "\n".join(lines) + "\n"

    def session(self, keys):
        """Plays a daily session (it may be killed by the test meanwhile)."""
        script = os.path.join(self.folder, "session.keys")
        with open(script, "w") as out:
            out.write(keys)
        with self.lock:
            self.proc = subprocess.Popen([self.game, "--headless", "--data-dir", self.data, "--input", script,
                                          "--frames", "20000", "--server", f"http://127.0.0.1:{self.proxy.port}",
                                          "--name", self.name, "--daily"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self.proc.wait(timeout=SESSION_S)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            fail(f"{self.name}'s session did not end within {SESSION_S} s")

    def kill(self):
        with self.lock:
            if self.proc is not None and self.proc.poll() is None:
                self.proc.kill()
                return True
        return False

    def outbox(self):
        """Each run in the outbox: (state, stage, score)."""
        entries = []
        for path in glob.glob(os.path.join(self.data, "outbox", "*.state")):
            with open(path) as f:
                fields = dict(line.rstrip("\n").split(" ", 1) for line in f if " " in line)
            entries.append((fields.get("state", ""), int(fields.get("stage", -1)), int(fields.get("score", -1))))
        copies = glob.glob(os.path.join(self.data, "outbox", "*.vreplay"))
        # A copy without its state yet is a run the game had not begun to send.
        stated = {os.path.basename(p)[:-len(".state")] for p in glob.glob(os.path.join(self.data, "outbox", "*.state"))}
        entries += [("", -1, -1) for p in copies if os.path.basename(p) not in stated]
        return entries


def main():
    game, server_binary, kind = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="vandrel-zero-lost-")
    disk = os.environ.get("VANDREL_SMALL_DISK")
    try:
        if kind == "sqlite":
            db = os.path.join(disk or work, "scores.sqlite")
        else:
            db = os.environ["VANDREL_TEST_PG"]
        run(game, server_binary, db, kind, work, disk)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")


def run(game, server_binary, db, kind, work, disk):
    start = time.monotonic()
    server = ServerProcess(server_binary, db, free_port(), os.path.join(work, "server.log"))
    server.start()
    proxies = [Proxy(server.port, f"127.0.0.{20 + i}") for i in range(CLIENTS)]
    clients = [Client(game, os.path.join(work, f"client{i}"), i, proxies[i]) for i in range(CLIENTS)]
    events = collections.Counter()

    def play(client):
        for r in range(ROUNDS):
            first = (client.index * ROUNDS + r) * RUNS_PER_ROUND
            # A session that cannot learn the day's seed (the server down, the network cut) plays
            # nothing: the player starts it again.
            for _ in range(SESSION_TRIES):
                played = len(glob.glob(os.path.join(client.data, "replays", "*.vreplay")))
                client.session(client.keys(first))
                if len(glob.glob(os.path.join(client.data, "replays", "*.vreplay"))) > played:
                    break
                events["session started again"] += 1
                time.sleep(1)

    def chaos():
        # Every step happens, while the games play or, for the last, while they send what is left.
        rng = random.Random(7)
        for step in (kill_server, kill_games, restart_postgres, cut_network, fill_disk, kill_server, cut_network):
            time.sleep(rng.uniform(1, 3))
            step()

    def kill_server():
        server.kill_mid_verification()
        events["server killed"] += 1
        time.sleep(1)
        server.start()

    def restart_postgres():
        if kind != "postgresql":
            return
        control = os.environ["VANDREL_TEST_PG_CONTROL"]
        subprocess.run([control, "stop"], check=True, capture_output=True)
        time.sleep(2)
        subprocess.run([control, "start"], check=True, capture_output=True)
        events["database restarted"] += 1

    def fill_disk():
        if disk is None:
            print("no disk of the test's own (with_small_disk.sh needs root): the disk is not filled")
            return
        filler = os.path.join(disk, "filler")
        with open(filler, "wb") as f:
            try:
                while True:
                    f.write(b"\0" * (1 << 20))
                    f.flush()
            except OSError:
                pass
            time.sleep(3)
        os.unlink(filler)
        events["disk full"] += 1
        if kind == "postgresql" and subprocess.run([os.environ["VANDREL_TEST_PG_CONTROL"], "start"],
                                                   capture_output=True).returncode == 0:
            # A database that could not write its log stops; its operator starts it again.
            events["database started after the full disk"] += 1

    def cut_network():
        for p in proxies:
            p.cut()
        time.sleep(3)
        for p in proxies:
            p.mend()
        events["network cut"] += 1

    def kill_games():
        # Games mid-upload: a session sends its runs as it plays them.
        for client in random.Random(3).sample(clients, CLIENT_KILLS):
            deadline = time.monotonic() + 10
            while not client.kill() and time.monotonic() < deadline:
                time.sleep(0.05)
            events["game killed mid-upload"] += 1

    players = [Background(play, c) for c in clients]
    for t in players:
        t.start()
    troublemaker = Background(chaos)
    troublemaker.start()
    for t in players:
        t.finish()
    troublemaker.finish()
    chaos_s = time.monotonic() - start

    # Every game starts again until its outbox waits for nothing.
    deadline = time.monotonic() + SETTLE_S
    while True:
        waiting = [c for c in clients if any(s == "" or s.startswith("QUEUED") or s.startswith("SENT ")
                                             for s, _, _ in c.outbox())]
        if not waiting:
            break
        check(time.monotonic() < deadline, f"outboxes still waiting after {SETTLE_S} s: "
              + ", ".join(f"{c.name} {c.outbox()}" for c in waiting))
        threads = [Background(c.session, "0\n5 ESC\n") for c in waiting]
        for t in threads:
            t.start()
        for t in threads:
            t.finish()
    took = time.monotonic() - start

    listing = subprocess.run([server_binary, "admin", "--db", db, "list"], check=True, capture_output=True,
                             text=True).stdout.splitlines()
    check(server.stop() == 0, "the server did not stop cleanly")
    runs = collections.defaultdict(list)
    for line in listing:
        fields = line.split()
        runs[fields[2]].append(line)
    total = 0
    for client in clients:
        entries = client.outbox()
        refused = [e for e in entries if not e[0].startswith("LISTED")]
        check(not refused, f"{client.name}'s outbox has runs not listed: {refused}")
        kept = runs.get(client.name, [])
        once = [line for line in kept if " verified " in line and " verifications 1 " in line]
        check(len(once) == len(kept), f"{client.name}'s runs verified other than once:\n" + "\n".join(kept))
        server_side = sorted((int(re.search(r" stage (\d+) ", line).group(1)),
                              int(re.search(r" score (\d+) ", line).group(1))) for line in kept)
        check(server_side == sorted((stage, score) for _, stage, score in entries),
              f"{client.name}: the outbox lists {len(entries)} runs, the server {len(kept)}")
        replays = len(glob.glob(os.path.join(client.data, "replays", "*.vreplay")))
        # A game killed between writing a run and copying it to its outbox never offered that run.
        check(len(entries) >= replays - CLIENT_KILLS, f"{client.name}: {replays} runs played, {len(entries)} sent")
        total += len(entries)
    check(len(listing) == total, f"the server keeps {len(listing)} runs, the outboxes {total}")
    print(f"{total} runs from {CLIENTS} games listed once each in {took:.0f} s ({chaos_s:.0f} s of chaos): "
          + ", ".join(f"{what} x{n}" for what, n in sorted(events.items())))


if __name__ == "__main__":
    main()
