#!/usr/bin/env python3
"""Score server figures (a bench, not a test): runs verified per second per core, the latency of
GET /api/tables under wrk for a bounded time on loopback, and the server's resident memory.

Usage: tools/server_bench.py [--game build/vandrel] [--server build/vandrel-scores] [--seconds 10]
       [--db postgresql://...]   (an SQLite file in a temporary folder by default)"""
import argparse
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests"))
from server_lib import Server, bot_session, short_runs_session, token  # noqa: E402

# wrk's connections and threads: a few clients per core of a small machine.
WRK_THREADS = 2
WRK_CONNECTIONS = 16


def child_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def verify_rate(server_binary, runs):
    """Each run through 'vandrel-scores verify' one after another: runs per CPU second, and per
    wall second on one core."""
    cpu, wall = child_cpu(), time.monotonic()
    for text in runs:
        done = subprocess.run([server_binary, "verify"], input=text, capture_output=True, text=True, check=True)
        if '"ok":true' not in done.stdout:
            sys.exit("bench: an honest run was refused: " + done.stdout)
    return len(runs) / (child_cpu() - cpu), len(runs) / (time.monotonic() - wall)


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        fields = dict(line.split(":", 1) for line in status)
    return int(fields["VmRSS"].split()[0]), int(fields["VmHWM"].split()[0])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", default=os.path.join(here, "..", "build", "vandrel"))
    parser.add_argument("--server", default=os.path.join(here, "..", "build", "vandrel-scores"))
    parser.add_argument("--seconds", type=int, default=10)
    parser.add_argument("--db", default="")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="vandrel-server-bench-")
    try:
        # Whole stages played by the bot (the runs players send) and short runs late in a session.
        stages = bot_session(args.game, here, os.path.join(work, "bot"), "0-9", 21)
        short = short_runs_session(args.game, os.path.join(work, "short"), 22, 100, 20, 3)
        per_cpu, per_wall = verify_rate(args.server, stages)
        print(f"verify, whole stages ({len(stages)} runs): {per_cpu:.1f} runs per CPU second, "
              f"{per_wall:.1f} per second on one core")
        per_cpu, per_wall = verify_rate(args.server, short[-20:])
        print(f"verify, short runs after a session of some 17,000 passes (20 runs): {per_cpu:.1f} runs per CPU "
              f"second, {per_wall:.1f} per second on one core")

        db = args.db or os.path.join(work, "scores.sqlite")
        server = Server(args.server, db, "--workers", "2", "--rate", "100000")
        idle = rss_kib(server.proc.pid)[0]
        players = [(f"bench{i}", token(args.server)) for i in range(20)]
        ids = []
        for n, text in enumerate(stages + short):
            name, key = players[n % len(players)]
            status, answer = server.submit(text, name, key)
            ids.append(answer["id"])
        for run_id in ids:
            server.wait(run_id)
        loaded = rss_kib(server.proc.pid)[0]
        entries = len(server.get_json("/api/tables/0")["entries"])
        url = f"http://127.0.0.1:{server.port}/api/tables/0"
        wrk = subprocess.run(["wrk", "-t", str(WRK_THREADS), "-c", str(WRK_CONNECTIONS), "-d", f"{args.seconds}s",
                              "--timeout", "5s", "--latency", url], capture_output=True, text=True,
                             timeout=args.seconds + 30).stdout
        latency = dict(re.findall(r"^\s+(50|99)%\s+(\S+)$", wrk, re.M))
        rate = re.search(r"Requests/sec:\s+(\S+)", wrk)
        rss, peak = rss_kib(server.proc.pid)
        server.stop()
        print(f"GET /api/tables/0 under wrk ({WRK_THREADS} threads, {WRK_CONNECTIONS} connections, {args.seconds} s, "
              f"{len(ids)} runs kept, table of {entries}): p50 {latency.get('50')}, p99 {latency.get('99')}, "
              f"{rate.group(1) if rate else '?'} requests/s")
        print(f"server resident memory: {idle // 1024} MiB idle, {loaded // 1024} MiB after {len(ids)} verified runs, "
              f"{rss // 1024} MiB after wrk (peak {peak // 1024} MiB)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
