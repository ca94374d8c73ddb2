#!/usr/bin/env python3
"""Score server figures (a bench, not a test): runs verified per second per core, the latency of
GET /api/tables under wrk for a bounded time on loopback, the server's resident memory, and the
front door's: GET /api/tables/0 and GET / against nginx serving the same bytes (ratios in one run),
an honest request's p99 beside idle, slow and pouring clients, and memory meanwhile.

Usage: tools/server_bench.py [--game build/vandrel] [--server build/vandrel-scores] [--seconds 10]
       [--db postgresql://...]   (an SQLite file in a temporary folder by default)"""
import argparse
import multiprocessing
import os
import re
import resource
import shutil
import subprocess
import sys
import socket
import tempfile
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests"))
from server_lib import Nginx, Server, bot_session, short_runs_session, token  # noqa: E402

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


def wrk(url, seconds, connections=WRK_CONNECTIONS):
    """(requests/s, p50, p99) of wrk on the URL."""
    out = subprocess.run(["wrk", "-t", str(WRK_THREADS), "-c", str(connections), "-d", f"{seconds}s", "--timeout", "5s",
                          "--latency", url], capture_output=True, text=True, timeout=seconds + 30).stdout
    latency = dict(re.findall(r"^\s+(50|99)%\s+(\S+)$", out, re.M))
    rate = re.search(r"Requests/sec:\s+(\S+)", out)
    return float(rate.group(1)) if rate else 0.0, latency.get("50"), latency.get("99")


def honest_p99(server, count=200):
    """p50 and p99 in ms of GET /api/daily one after another from an address no attack uses."""
    times = []
    for _ in range(count):
        start = time.monotonic()
        server.request("GET", "/api/daily", source="127.0.0.2")
        times.append((time.monotonic() - start) * 1000)
    times.sort()
    return times[len(times) // 2], times[int(len(times) * 0.99) - 1]


def hold(server, count, sources, first, then=None, every_s=2.0):
    """count connections from the sources sending first, then `then` every every_s seconds; returns
    a function that closes them."""
    stop = threading.Event()
    socks = []
    for n in range(count):
        try:
            sock = socket.create_connection(("127.0.0.1", server.port), timeout=10,
                                            source_address=(sources[n % len(sources)], 0))
            sock.sendall(first)
            socks.append(sock)
        except OSError:
            pass

    def feed():
        while not stop.is_set():
            for sock in socks:
                try:
                    sock.sendall(then)
                except OSError:
                    pass
            stop.wait(every_s)
    thread = threading.Thread(target=feed, daemon=True)
    if then:
        thread.start()

    def close():
        stop.set()
        if then:
            thread.join()
        for sock in socks:
            sock.close()
    return close


def pour_bodies(port, count, addresses, stop):
    """count chunked POSTs from as many addresses, fed as fast as each socket takes them until the
    server closes them or stop is set. (Opening each again at once as it closes is a connection flood
    that fills the listening socket's backlog: honest connections then wait for their SYN to be sent
    again, seconds, whatever the server does; that is for a firewall or the proxy's limits.)"""
    head = b"POST /api/runs HTTP/1.1\r\nHost: b\r\nTransfer-Encoding: chunked\r\n\r\n"
    chunk = b"10000\r\n" + b"#" * 0x10000 + b"\r\n"

    def opened(n):
        try:
            sock = socket.create_connection(("127.0.0.1", port), timeout=10,
                                            source_address=(f"127.0.0.{20 + n % addresses}", 0))
            sock.sendall(head)
            sock.setblocking(False)
            return sock
        except OSError:
            return None
    socks = [opened(n) for n in range(count)]
    while not stop.is_set():
        for n, sock in enumerate(socks):
            try:
                if sock is None:
                    raise OSError
                sock.send(chunk)
            except BlockingIOError:
                pass
            except OSError:
                if sock is not None:
                    sock.close()
                socks[n] = None
    for sock in socks:
        if sock is not None:
            sock.close()


def front_door(server, work, seconds):
    """The front door's figures: tables and the page against nginx serving the same bytes (ratios in
    one run), honest requests beside idle and slow clients, memory while bodies pour in."""
    site = os.path.join(work, "site")
    os.makedirs(os.path.join(site, "api", "tables"))
    for path, url in (("api/tables/0", "/api/tables/0"), ("index.html", "/"), ("api/daily", "/api/daily")):
        status, body = server.request("GET", url)
        with open(os.path.join(site, path), "wb") as out:
            out.write(body)
    os.chmod(work, 0o755)
    nginx = Nginx(f"root {site}; location /api/ {{ default_type application/json; }}",
                  "keepalive_requests 100000;")
    try:
        # /api/daily is answered on the event loop from memory: the front door's own cost.
        for path in ("/api/tables/0", "/", "/api/daily"):
            ours = wrk(f"http://127.0.0.1:{server.port}{path}", seconds)
            theirs = wrk(f"http://127.0.0.1:{nginx.port}{path}", seconds)
            print(f"GET {path}: vandrel-scores {ours[0]:.0f} requests/s (p99 {ours[2]}), nginx serving the same bytes "
                  f"{theirs[0]:.0f} (p99 {theirs[2]}): {ours[0] / max(theirs[0], 1):.3f}x")
    finally:
        nginx.stop()
    base = rss_kib(server.proc.pid)[0]
    p50, p99 = honest_p99(server)
    print(f"honest GET /api/daily alone: p50 {p50:.1f} ms, p99 {p99:.1f} ms")
    # 64 idle kept-alive connections, each after one answered request.
    close = hold(server, 64, ["127.0.0.3"], b"GET /api/daily HTTP/1.1\r\nHost: b\r\n\r\n")
    p50, p99 = honest_p99(server)
    close()
    print(f"honest GET beside 64 idle kept-alive connections: p50 {p50:.1f} ms, p99 {p99:.1f} ms")
    # Slow heads at every address's cap: a header line every 2 s from 4 addresses.
    sources = [f"127.0.0.{10 + i}" for i in range(4)]
    close = hold(server, 160, sources, b"GET /api/daily HTTP/1.1\r\n", b"X-Slow: 1\r\n")
    p50, p99 = honest_p99(server)
    rss = rss_kib(server.proc.pid)[0]
    close()
    print(f"honest GET beside 160 slow heads from 4 addresses: p50 {p50:.1f} ms, p99 {p99:.1f} ms; "
          f"resident {base // 1024} -> {rss // 1024} MiB")
    # Chunked bodies poured in as fast as loopback takes them, from 8 addresses at their caps, by
    # another process (this one's lock would otherwise slow the honest client it times).
    stop = multiprocessing.Event()
    pour = multiprocessing.Process(target=pour_bodies, args=(server.port, 256, 8, stop))
    pour.start()
    time.sleep(3)
    p50, p99 = honest_p99(server)
    rss, peak = rss_kib(server.proc.pid)
    stop.set()
    pour.join()
    print(f"honest GET beside 256 chunked bodies poured in from 8 addresses: p50 {p50:.1f} ms, p99 {p99:.1f} ms; "
          f"resident {base // 1024} -> {rss // 1024} MiB (peak {peak // 1024} MiB)")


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
        front_door(server, work, args.seconds)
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
