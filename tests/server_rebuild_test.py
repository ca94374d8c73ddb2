#!/usr/bin/env python3
"""vandrel-scores rebuild and admin diff, beside a running server, on an SQLite file or on
PostgreSQL from $VANDREL_TEST_PG: every kept run verified anew into a new generation of the tables
(two processes at once on PostgreSQL, each run taken by one; one at a time on SQLite), served once
complete; a verdict the old generation had wrong is put right and `admin diff` names it.

Usage: server_rebuild_test.py GAME SERVER sqlite|postgresql"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from server_lib import Database, Server, check, short_runs_session, token

RUNS = 40
PLAYERS = 5


def rebuild(server_binary, db, workers=2):
    return subprocess.Popen([server_binary, "rebuild", "--db", db, "--workers", str(workers)], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


def finished(proc):
    out, err = proc.communicate(timeout=300)
    check(proc.returncode == 0, f"rebuild ended {proc.returncode}: {out} {err}")
    match = re.search(r"(\d+) runs verified here in ([\d.]+) s", out)
    check(match is not None, f"rebuild said: {out}")
    print(out.strip().splitlines()[-1])
    return int(match.group(1))


def main():
    game, server_binary, kind = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="vandrel-server-rebuild-")
    try:
        db = os.path.join(work, "scores.sqlite") if kind == "sqlite" else os.environ["VANDREL_TEST_PG"]
        run(game, server_binary, db, work, kind == "postgresql")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")


def run(game, server_binary, db, work, postgres):
    server = Server(server_binary, db, "--workers", "2", "--rate", "1000")
    runs = short_runs_session(game, os.path.join(work, "runs"), 41, RUNS, 30, 3)
    # Several players, so that the table lists several bests.
    keys = [token(server_binary) for _ in range(PLAYERS)]
    ids = []
    for n, text in enumerate(runs):
        status, answer = server.submit(text, f"p{n % PLAYERS}", keys[n % PLAYERS], source=f"127.0.2.{n}")
        check(status == 202, f"run {n}: {status} {answer}")
        ids.append(answer["id"])
    for run_id in ids:
        check(server.wait(run_id)["status"] == "verified", f"run {run_id} was not verified")
    admin = [server_binary, "admin", "--db", db]
    same = subprocess.run(admin + ["diff"], check=True, capture_output=True, text=True).stdout
    check(same == "one generation of the tables: nothing to compare\n", same)

    # A verdict gone wrong in the served generation (a fault since found): stage 0's best now.
    sql = Database(db)
    wrong = ids[7]
    sql.script(f"UPDATE verdicts SET score = 99990 WHERE run = (SELECT seq FROM runs WHERE id = '{wrong}')")
    before = server.get_json("/api/tables/0")["entries"]
    deadline = time.monotonic() + 10
    while before[0]["score"] != 99990 and time.monotonic() < deadline:
        time.sleep(0.1)
        before = server.get_json("/api/tables/0")["entries"]
    check(before[0]["run"] == wrong and before[0]["score"] == 99990, f"the wrong verdict is not served: {before[:2]}")

    if postgres:
        # Two processes share the work; every run is verified by one of them.
        procs = [rebuild(server_binary, db), rebuild(server_binary, db)]
        verified = sum(finished(p) for p in procs)
    else:
        proc = rebuild(server_binary, db)
        begun = proc.stdout.readline()
        check(begun.startswith(f"rebuild: generation 2, {RUNS} runs to verify"), f"rebuild began: {begun}")
        # One rebuild at a time on an SQLite file, beside the server.
        second = subprocess.run([server_binary, "rebuild", "--db", db], capture_output=True, text=True, timeout=120)
        check(second.returncode == 1 and "is rebuilt by another vandrel-scores process" in second.stderr,
              f"a second rebuild: {second.returncode} {second.stderr}")
        verified = finished(proc)
    check(verified == RUNS, f"{verified} verifications for {RUNS} runs")

    # The new generation is served, the wrong verdict put right; diff names the change.
    deadline = time.monotonic() + 10
    after = server.get_json("/api/tables/0")["entries"]
    while after[0]["score"] == 99990 and time.monotonic() < deadline:
        time.sleep(0.1)
        after = server.get_json("/api/tables/0")["entries"]
    check(all(e["score"] != 99990 for e in after), f"the rebuilt table keeps the wrong verdict: {after[:2]}")
    check(len(after) == len(before), f"the rebuilt table lost a player: {after}")
    diff = subprocess.run(admin + ["diff"], check=True, capture_output=True, text=True).stdout.splitlines()
    check(len(diff) == 2 and diff[0].startswith(f"{wrong} ") and "score 99990" in diff[0] and
          diff[1] == "generation 1 -> 2: 1 run differs", "\n".join(diff))
    listing = subprocess.run(admin + ["list"], check=True, capture_output=True, text=True).stdout.splitlines()
    check(len(listing) == RUNS and all(" verified " in line and " verifications 1 " in line for line in listing),
          "after the rebuild:\n" + "\n".join(listing))
    code, err = server.stop()
    check(code == 0, f"the server ended with {code}: {err}")


if __name__ == "__main__":
    main()
