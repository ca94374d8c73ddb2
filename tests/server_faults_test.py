#!/usr/bin/env python3
"""The score server through what goes wrong around it, on an SQLite file or on PostgreSQL from
$VANDREL_TEST_PG: a flood of costly runs from several addresses while an honest run waits (the
queue goes round the submitters; past a few runs waiting, an address is told 429); the
verification child killed mid-run (the run is verified on a later try, never refused); a stop
mid-verification (the server ends within seconds, the run goes back and is verified once after);
PostgreSQL restarted under the server (tables served and runs verified again within seconds, the
trouble said once, nothing lost).

Usage: server_faults_test.py GAME SERVER sqlite|postgresql"""
import concurrent.futures
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from server_lib import Server, check, fail, short_runs_session, token

FLOOD_ADDRESSES = 8
FLOOD_PER_ADDRESS = 25  # under the 30 a minute an address may send
# A session that idles this long in the menu before its runs: each run's file is a few KB and costs
# a verification of all of it (the pass cap is 216,000).
COSTLY_IDLE_PASSES = 190000
# Generous: how long a server on a loaded machine may take to come back after its database did.
RECOVERY_S = 30
# For the flood's queue to be verified on a loaded machine.
DRAIN_S = 300


def pending(server):
    return server.get_json("/healthz")["queue"]


def admin_list(server_binary, db):
    return subprocess.run([server_binary, "admin", "--db", db, "list"], check=True, capture_output=True,
                          text=True).stdout.splitlines()


def child_of(pid):
    """A verification child of the server, or None."""
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/children") as f:
                children = f.read().split()
        except OSError:
            continue
        if children:
            return int(children[0])
    return None


def signal_a_child(server, sig, deadline_s=60):
    """Sends sig to the first verification child seen (SIGCONT: to the server, once a child is
    seen); False when none was seen in time."""
    deadline = time.monotonic() + deadline_s
    while time.monotonic() < deadline:
        child = child_of(server.proc.pid)
        if child is not None:
            try:
                os.kill(server.proc.pid if sig == signal.SIGTERM else child, sig)
                return True
            except ProcessLookupError:
                pass
        time.sleep(0.001)
    return False


def second_database(db, work):
    """Another database beside the first, for a test that waits for its whole queue."""
    if not db.startswith("postgresql://"):
        return os.path.join(work, "second.sqlite")
    subprocess.run(["psql", "-X", "-q", db, "-c", "CREATE DATABASE second"], check=True)
    return db.rsplit("/", 1)[0] + "/second"


def main():
    game, server_binary, kind = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="vandrel-server-faults-")
    try:
        db = os.path.join(work, "scores.sqlite") if kind == "sqlite" else os.environ["VANDREL_TEST_PG"]
        costly = []
        for seed in (31, 32, 34):
            costly += short_runs_session(game, os.path.join(work, f"costly{seed}"), seed, 100, 20, 1,
                                         COSTLY_IDLE_PASSES)
        honest = short_runs_session(game, os.path.join(work, "honest"), 33, 20)
        flood(server_binary, db, costly, honest[0])
        killed_child(server_binary, second_database(db, work), costly[FLOOD_ADDRESSES * FLOOD_PER_ADDRESS:][:6])
        if kind == "postgresql":
            database_restarted(server_binary, db, honest[5:])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")


def flood(server_binary, db, costly, honest):
    server = Server(server_binary, db, "--workers", "2")
    tokens = [token(server_binary) for _ in range(FLOOD_ADDRESSES + 1)]

    def send(a):
        codes = []
        for n in range(FLOOD_PER_ADDRESS):
            # A name of its own each: a name costs nothing, so only the address bounds the flood.
            status, answer = server.submit(costly[a * FLOOD_PER_ADDRESS + n], f"flood{a}x{n}", tokens[a],
                                           source=f"127.0.0.{31 + a}")
            codes.append(status)
            if status == 429:
                check("runs from this address are waiting" in answer["reason"], f"a 429 says: {answer}")
        return codes

    with concurrent.futures.ThreadPoolExecutor(FLOOD_ADDRESSES) as pool:
        codes = [c for per_address in pool.map(send, range(FLOOD_ADDRESSES)) for c in per_address]
    check(set(codes) <= {202, 429} and codes.count(429) > 0, f"the flood's answers: {codes}")
    before = pending(server)
    start = time.monotonic()
    status, answer = server.submit(honest, "honest", tokens[-1], source="127.0.0.50")
    check(status == 202, f"the honest run: {status} {answer}")
    verdict = server.wait(answer["id"])
    took = time.monotonic() - start
    after = pending(server)
    check(verdict["status"] == "verified", f"the honest run: {verdict}")
    # It waits for at most one run of each flooding address, and those the workers hold: not for
    # the flood's queue, whatever the machine's speed.
    verified_meanwhile = before - after
    print(f"flood: {codes.count(202)} runs queued, {codes.count(429)} told 429; the honest run verified in "
          f"{took:.1f} s, {verified_meanwhile} of the flood's {before} waiting runs verified meanwhile")
    # (One run of each address ahead of it, the workers' two in hand, a few finished while it was sent.)
    check(verified_meanwhile <= FLOOD_ADDRESSES + 6, f"the honest run waited for {verified_meanwhile} flood runs")
    code, err = server.stop()
    check(code == 0, f"the server ended with {code}: {err}")


def killed_child(server_binary, db, costly):
    """A child killed mid-verification: the run goes back and is verified; a stop mid-verification
    ends the server within seconds and the run is verified once after."""
    server = Server(server_binary, db, "--workers", "1")
    key = token(server_binary)
    for n, text in enumerate(costly):
        status, answer = server.submit(text, "killed", key, source=f"127.0.1.{n}")
        check(status == 202, f"a costly run: {status} {answer}")
    check(signal_a_child(server, signal.SIGKILL), "no verification child was seen to kill")
    time.sleep(0.5)
    start = time.monotonic()
    check(signal_a_child(server, signal.SIGTERM), "no verification child was seen to stop the server over")
    try:
        server.proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        fail("the server did not stop within 10 s of SIGTERM with a verification in hand")
    stopped = time.monotonic() - start
    err = server.proc.stderr.read()
    check(server.proc.returncode == 0, f"the stop ended with {server.proc.returncode}: {err}")
    check("it will be tried again" in err, f"the killed child was not taken for the server's failure: {err}")
    print(f"a child killed, then SIGTERM with a verification in hand: stopped in {stopped:.1f} s")
    server = Server(server_binary, db, "--workers", "2")
    deadline = time.monotonic() + DRAIN_S
    while pending(server) > 0:
        check(time.monotonic() < deadline, f"{pending(server)} runs still pending after {DRAIN_S} s")
        time.sleep(0.5)
    listing = admin_list(server_binary, db)
    once = [line for line in listing if " verified " in line and " verifications 1 " in line]
    check(len(once) == len(listing), "runs verified other than once, or refused:\n" + "\n".join(set(listing) - set(once)))
    check(len([line for line in listing if " killed " in line]) == len(costly), "a run was lost")
    code, err = server.stop()
    check(code == 0, f"the server ended with {code}: {err}")


def database_restarted(server_binary, db, honest):
    control = os.environ["VANDREL_TEST_PG_CONTROL"]
    server = Server(server_binary, db, "--workers", "2")
    key = token(server_binary)
    status, answer = server.submit(honest[0], "steady", key)
    check(status == 202 and server.wait(answer["id"])["status"] == "verified", f"before the restart: {answer}")
    table = server.get_json("/api/tables/0")["entries"]
    subprocess.run([control, "stop"], check=True, capture_output=True)
    status, headers, body = server.response("GET", "/api/tables/0")
    # The tables as last made, rather than none.
    check(status == 200, f"with PostgreSQL down, GET /api/tables/0 answers {status} {body[:100]!r}")
    stale = headers["ETag"]
    time.sleep(2)  # the workers meet it too
    subprocess.run([control, "start"], check=True, capture_output=True)
    start = time.monotonic()
    while True:
        status, answer = server.submit(honest[1], "steady", key)
        if status == 202:
            break
        check(time.monotonic() - start < RECOVERY_S, f"a run sent {RECOVERY_S} s after the restart: {status} {answer}")
        time.sleep(0.1)
    taken = time.monotonic() - start
    verdict = server.wait(answer["id"])
    check(verdict["status"] == "verified", f"a run sent after the restart: {verdict}")
    # Made anew from the database since (the verdict changed them); the flood's runs are verified
    # meanwhile, so the table may only have grown.
    status, headers, body = server.response("GET", "/api/tables/0")
    check(status == 200 and headers["ETag"] != stale, f"the tables after the restart: {status} {headers}")
    listed = {e["run"] for e in json.loads(body)["entries"]}
    check({e["run"] for e in table} <= listed, "the tables lost a run in the restart")
    print(f"PostgreSQL restarted: a run taken {taken:.1f} s after, verified and listed "
          f"{time.monotonic() - start:.1f} s after")
    code, err = server.stop()
    check(code == 0, f"the server ended with {code}: {err}")
    # The trouble is said, once a worker, not at every try.
    trouble = [line for line in err.splitlines() if "postgres" in line.lower() or "connect" in line.lower()]
    check(len(trouble) <= 10, "the log repeats the trouble:\n" + "\n".join(trouble))


if __name__ == "__main__":
    main()
