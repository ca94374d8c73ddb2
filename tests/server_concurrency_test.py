#!/usr/bin/env python3
"""Two server processes on one PostgreSQL ($VANDREL_TEST_PG): a few hundred submissions sent to
both at once are each verified exactly once (the queue is taken with FOR UPDATE SKIP LOCKED) and
all listed.

Usage: server_concurrency_test.py GAME SERVER"""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time

from server_lib import Server, check, short_runs_session, token

SESSIONS = 2
RUNS_PER_SESSION = 100  # the game keeps the 100 newest runs of a folder
SENDERS = 8


def main():
    game, server_binary = sys.argv[1:3]
    db = os.environ["VANDREL_TEST_PG"]
    work = tempfile.mkdtemp(prefix="vandrel-server-concurrency-")
    try:
        runs = []
        for session in range(SESSIONS):
            runs += short_runs_session(game, os.path.join(work, str(session)), 500 + session, RUNS_PER_SESSION, 20, 3)
        check(len(set(runs)) == SESSIONS * RUNS_PER_SESSION, f"{len(set(runs))} different runs")
        servers = [Server(server_binary, db, "--workers", "2", "--rate", "100000") for _ in range(2)]
        players = [(f"p{i}", token(server_binary)) for i in range(SENDERS)]

        def send(i):
            # Each sender from its own address; past the runs one may have waiting, it is told 429
            # and sends again later, as the game's outbox does.
            name, key = players[i % SENDERS]
            while True:
                status, answer = servers[i % 2].submit(runs[i], name, key, source=f"127.0.0.{10 + i % SENDERS}")
                if status != 429:
                    break
                time.sleep(0.2)
            check(status == 202, f"submission {i}: {status} {answer}")
            return answer["id"]

        start = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(SENDERS) as pool:
            ids = list(pool.map(send, range(len(runs))))
        print(f"sent in {time.monotonic() - start:.1f} s")
        check(len(set(ids)) == len(runs), "two runs got one id")
        for n, run_id in enumerate(ids):
            run = servers[n % 2].wait(run_id)
            check(run["status"] == "verified", f"run {run_id}: {run}")
        took = time.monotonic() - start
        listing = subprocess.run([server_binary, "admin", "--db", db, "list"], check=True, capture_output=True,
                                 text=True).stdout.splitlines()
        check(len(listing) == len(runs), f"{len(listing)} runs kept of {len(runs)}")
        once = [line for line in listing if " verified " in line and " verifications 1 " in line]
        check(len(once) == len(runs), "runs verified other than once:\n" + "\n".join(set(listing) - set(once)))
        # Every player's best is on the table, from either server (the other's verdicts reach a
        # server's tables within a second or so).
        for server in servers:
            deadline = time.monotonic() + 10
            while True:
                table = server.get_json("/api/tables/0")["entries"]
                if sorted(e["player"] for e in table) == sorted(p for p, _ in players) or time.monotonic() > deadline:
                    break
                time.sleep(0.1)
            check(sorted(e["player"] for e in table) == sorted(p for p, _ in players), f"the table: {table}")
        for server in servers:
            code, err = server.stop()
            check(code == 0, f"a server ended with {code}: {err}")
        print(f"{len(runs)} runs through two processes, each verified once, in {took:.1f} s")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
