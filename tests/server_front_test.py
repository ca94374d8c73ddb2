#!/usr/bin/env python3
"""The score server's front door against hostile HTTP clients, on the server as built: a chunked body
far over the cap, endless header lines, slow heads, slow bodies, many connections from one address,
and a stop while such clients are connected. Under each attack an honest request from another
address must be answered in time and the server's resident memory must stay bounded. Then the page
folder (precompressed files, caching, links out of the folder), /healthz and /metrics, and the
command line's refusals.

Usage: server_front_test.py SERVER"""
import gzip
import http.client
import os
import re
import resource
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

from server_lib import Server, check, fail, token

# Where the honest client sends from: an address no attack uses.
HONEST = "127.0.0.2"
# The front door answers an honest request within a second under these attacks; the check allows
# more for a loaded 2-core CI machine, and still fails a server whose threads are all taken.
HONEST_LIMIT_S = 3.0
# Resident memory an attack may add: the old front door grew by hundreds of MiB.
RSS_GROWTH_LIMIT_MB = 64
# The server's cap on a body, on connections from one address and on bodies being read at once
# (its defaults).
MAX_BODY = 4 << 20
PER_ADDRESS = 32
BODY_BUDGET = 256 << 20
HEAD = b"Host: vandrel\r\nContent-Type: application/x-vandrel-replay\r\n"


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    fail("no VmRSS for the server")


def connect(server, source):
    sock = socket.create_connection(("127.0.0.1", server.port), timeout=30, source_address=(source, 0))
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
    return sock


class Attack:
    """Hostile connections kept busy by threads until stop(); statuses holds the status line each
    connection was answered with (None when closed without one)."""

    def __init__(self):
        self.stopping = threading.Event()
        self.threads = []
        self.statuses = []
        self.sockets = []
        self.lock = threading.Lock()

    def spawn(self, target, *args):
        thread = threading.Thread(target=target, args=args, daemon=True)
        thread.start()
        self.threads.append(thread)

    def listen(self, sock):
        """Reads the connection's answer, if any, in the background."""
        self.sockets.append(sock)
        def read():
            data = b""
            try:
                while b"\r\n" not in data:
                    chunk = sock.recv(4096)
                    if not chunk:
                        break
                    data += chunk
            except OSError:
                pass
            match = re.match(rb"HTTP/1\.1 (\d{3})", data)
            with self.lock:
                self.statuses.append(int(match.group(1)) if match else None)
        self.spawn(read)

    def stop(self):
        self.stopping.set()
        for sock in self.sockets:
            sock.close()
        for thread in self.threads:
            thread.join(timeout=30)

    def count(self, status):
        with self.lock:
            return self.statuses.count(status)


def chunked_over_cap(server):
    """One POST of 256 MiB in chunks: refused (413) once past the cap, never kept whole."""
    attack = Attack()
    sock = connect(server, "127.0.0.3")
    attack.listen(sock)

    def send():
        chunk = b"10000\r\n" + b"#" * 0x10000 + b"\r\n"
        try:
            sock.sendall(b"POST /api/runs HTTP/1.1\r\n" + HEAD + b"Transfer-Encoding: chunked\r\n\r\n")
            for _ in range(256 * 16):
                if attack.stopping.is_set():
                    break
                sock.sendall(chunk)
        except OSError:
            pass
    attack.spawn(send)
    return attack, lambda: attack.count(413) == 1


def endless_headers(server):
    """A head of 40 MiB of header lines: refused (431) once past a fixed size."""
    attack = Attack()
    sock = connect(server, "127.0.0.3")
    attack.listen(sock)

    def send():
        line = b"X-Filler: " + b"a" * 1000 + b"\r\n"
        try:
            sock.sendall(b"GET / HTTP/1.1\r\n" + HEAD)
            for _ in range(40 * 1024):
                if attack.stopping.is_set():
                    break
                sock.sendall(line)
        except OSError:
            pass
    attack.spawn(send)
    return attack, lambda: attack.count(431) == 1


def dribble(attack, sockets, first, then, every_s):
    """Sends first on each socket, then `then` every every_s seconds until the attack stops."""
    def send():
        for sock in sockets:
            try:
                sock.sendall(first)
            except OSError:
                pass
        while not attack.stopping.wait(every_s):
            for sock in sockets:
                try:
                    sock.sendall(then)
                except OSError:
                    pass
    attack.spawn(send)


def slow_heads(server):
    """160 connections from 4 addresses, each sending a header line every 2 s."""
    attack = Attack()
    sockets = []
    for n in range(160):
        sock = connect(server, f"127.0.0.{10 + n % 4}")
        attack.listen(sock)
        sockets.append(sock)
    dribble(attack, sockets, b"GET /api/daily HTTP/1.1\r\n", b"X-Slow: 1\r\n", 2)
    # Each address keeps its cap; the rest are refused at once.
    return attack, lambda: attack.count(503) == 160 - 4 * PER_ADDRESS


def slow_bodies(server):
    """32 POSTs from one address announcing 1 MiB and sending 10 bytes every 2 s."""
    attack = Attack()
    sockets = []
    for _ in range(PER_ADDRESS):
        sock = connect(server, "127.0.0.4")
        attack.listen(sock)
        sockets.append(sock)
    dribble(attack, sockets, b"POST /api/runs HTTP/1.1\r\n" + HEAD + b"Content-Length: 1048576\r\n\r\n",
            b"#" * 10, 2)
    return attack, lambda: True


def bodies_over_budget(server):
    """128 chunked POSTs from four addresses, each at its address's cap, dribbling their bodies: a
    body of unknown length counts as twice the cap, so only as many as the server's budget for bodies
    holds (256 MiB: 32) are taken and the rest refused at once."""
    attack = Attack()
    sockets = []
    for n in range(4 * PER_ADDRESS):
        sock = connect(server, f"127.0.0.{30 + n % 4}")
        attack.listen(sock)
        sockets.append(sock)
    dribble(attack, sockets, b"POST /api/runs HTTP/1.1\r\n" + HEAD + b"Transfer-Encoding: chunked\r\n\r\n",
            b"1\r\n#\r\n", 2)
    return attack, lambda: attack.count(503) == 4 * PER_ADDRESS - BODY_BUDGET // (2 * MAX_BODY)


def many_connections(server):
    """600 connections from one address that send nothing: its cap is kept, the rest refused."""
    attack = Attack()
    for _ in range(600):
        sock = connect(server, "127.0.0.5")
        attack.listen(sock)
    return attack, lambda: attack.count(503) >= 600 - PER_ADDRESS


ATTACKS = [
    ("a chunked body over the cap", chunked_over_cap),
    ("endless header lines", endless_headers),
    ("slow heads from four addresses", slow_heads),
    ("slow bodies", slow_bodies),
    ("chunked bodies over the server's budget", bodies_over_budget),
    ("many connections from one address", many_connections),
]


def honest_times(server, count=5):
    times = []
    for _ in range(count):
        start = time.monotonic()
        status, _ = server.request("GET", "/api/daily", source=HONEST)
        times.append(time.monotonic() - start)
        check(status == 200, f"the honest request was answered {status}")
        time.sleep(0.2)
    return times


def attacks(binary, work):
    server = Server(binary, os.path.join(work, "attacks.sqlite"))
    honest_times(server, 2)
    base = rss_mb(server.proc.pid)
    for what, start in ATTACKS:
        attack, answered = start(server)
        time.sleep(1.5)
        times = honest_times(server)
        peak = rss_mb(server.proc.pid)
        # What the attack was answered, while it still runs (refusals come at once).
        deadline = time.monotonic() + 10
        while not answered() and time.monotonic() < deadline:
            time.sleep(0.1)
        ok = answered()
        attack.stop()
        print(f"{what}: honest answers in {max(times) * 1000:.0f} ms at most, resident {base:.1f} -> {peak:.1f} MiB, "
              f"answered {sorted(set(s for s in attack.statuses if s))}")
        check(max(times) < HONEST_LIMIT_S, f"{what}: an honest request waited {max(times):.2f} s")
        check(peak - base < RSS_GROWTH_LIMIT_MB, f"{what}: resident memory grew from {base:.1f} to {peak:.1f} MiB")
        check(ok, f"{what}: the attack was answered {attack.statuses[:20]}")
        check(server.alive(), f"{what}: the server died")
    code, err = server.stop()
    check(code == 0, f"the server ended with {code}: {err}")


def stop_while_connected(binary, work):
    """SIGTERM with slow heads, slow bodies, an endless chunked body and idle kept-alive connections:
    the process exits 0 within a few seconds."""
    server = Server(binary, os.path.join(work, "stop.sqlite"))
    attack, _ = slow_heads(server)
    body_attack, _ = slow_bodies(server)
    chunked, _ = chunked_over_cap(server)
    idle = []
    for _ in range(10):
        sock = connect(server, "127.0.0.6")
        sock.sendall(b"GET /api/daily HTTP/1.1\r\nHost: vandrel\r\n\r\n")
        check(sock.recv(4096).startswith(b"HTTP/1.1 200"), "a kept-alive request")
        idle.append(sock)
    time.sleep(1)
    start = time.monotonic()
    server.proc.send_signal(signal.SIGTERM)
    try:
        code = server.proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        server.proc.kill()
        fail("the server did not stop within 30 s of SIGTERM with clients connected")
    took = time.monotonic() - start
    for a in (attack, body_attack, chunked):
        a.stop()
    print(f"a stop while clients are connected: exit {code} after {took:.2f} s")
    check(code == 0, f"the stop ended with {code}: {server.proc.stderr.read()}")
    # Promised: a few seconds (the answers in hand get 2 s); wide for a loaded machine.
    check(took < 10, f"the stop took {took:.1f} s")


def page(binary, work):
    folder = os.path.join(work, "page")
    os.makedirs(os.path.join(folder, "sub"))
    outside = os.path.join(work, "secret.txt")
    files = {"index.html": b"<!DOCTYPE html><title>page</title>" + b" " * 4000,
             "vandrel.0123456789abcdef.wasm": b"\0asm" + bytes(range(256)) * 64,
             "sub/inner.txt": b"inner"}
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
    for name in ("index.html", "vandrel.0123456789abcdef.wasm"):
        with open(os.path.join(folder, name + ".gz"), "wb") as out:
            out.write(gzip.compress(files[name]))
    with open(outside, "w") as out:
        out.write("not the page's")
    os.symlink(outside, os.path.join(folder, "out.txt"))
    os.symlink("..", os.path.join(folder, "sub", "up"))
    os.symlink("sub/inner.txt", os.path.join(folder, "in.txt"))
    # A twin older than its file is stale: never sent.
    with open(os.path.join(folder, "stale.js"), "wb") as out:
        out.write(b"var fresh = 1;")
    with open(os.path.join(folder, "stale.js.gz"), "wb") as out:
        out.write(gzip.compress(b"var stale = 1;"))
    os.utime(os.path.join(folder, "stale.js.gz"), (1, 1))

    server = Server(binary, os.path.join(work, "page.sqlite"), "--page", folder)

    def get(path, headers=None):
        conn = http.client.HTTPConnection("127.0.0.1", server.port, timeout=30)
        try:
            conn.request("GET", path, headers=headers or {})
            response = conn.getresponse()
            return response.status, {k.lower(): v for k, v in response.getheaders()}, response.read()
        finally:
            conn.close()

    gz = {"Accept-Encoding": "gzip, deflate"}
    status, headers, body = get("/page/", gz)
    check(status == 200 and headers.get("content-encoding") == "gzip" and gzip.decompress(body) == files["index.html"],
          f"the page gzipped: {status} {headers}")
    check(headers.get("cache-control") == "no-cache" and headers.get("etag") and
          headers.get("vary") == "Accept-Encoding", f"the page is revalidated: {headers}")
    again, again_headers, again_body = get("/page/index.html", {**gz, "If-None-Match": headers["etag"]})
    check(again == 304 and again_body == b"" and again_headers.get("etag") == headers["etag"],
          f"a matching If-None-Match: {again} {again_headers}")
    status, headers, body = get("/page/index.html", {"Accept-Encoding": "gzip;q=0, identity"})
    check(status == 200 and "content-encoding" not in headers and body == files["index.html"],
          f"gzip refused by q=0: {headers}")
    status, headers, body = get("/page/vandrel.0123456789abcdef.wasm", gz)
    check(status == 200 and headers.get("content-type") == "application/wasm" and
          headers.get("content-encoding") == "gzip" and "immutable" in headers.get("cache-control", "") and
          gzip.decompress(body) == files["vandrel.0123456789abcdef.wasm"], f"a content-named file: {headers}")
    status, headers, body = get("/page/stale.js", gz)
    check(status == 200 and body == b"var fresh = 1;" and "content-encoding" not in headers,
          f"a stale twin was sent: {body!r}")
    for path, expected in [("/page/in.txt", 200), ("/page/out.txt", 404), ("/page/sub/up/secret.txt", 404),
                           ("/page/../secret.txt", 404), ("/page/%2e%2e/secret.txt", 404), ("/page/sub/", 404),
                           ("/page/nothing", 404)]:
        status, _, body = get(path)
        check(status == expected and b"not the page's" not in body, f"GET {path}: {status} {body[:60]!r}")
    print("ok: the page precompressed, cached by content name or revalidated, never out of its folder")

    # /healthz and /metrics.
    health = server.get_json("/healthz")
    check(health == {"status": "ok", "queue": 0}, f"/healthz: {health}")
    server.request("GET", "/nowhere")
    status, metrics = server.request("GET", "/metrics")
    metrics = metrics.decode()
    for line in ['vandrel_http_requests_total{route="/healthz",status="200"} 1',
                 'vandrel_http_requests_total{route="-",status="404"} 1',
                 'vandrel_http_requests_total{route="/page",status="304"} 1',
                 'vandrel_verifications_total{verdict="verified"} 0', "vandrel_queue_length 0",
                 'vandrel_verification_seconds_bucket{le="+Inf"} 0']:
        check(line in metrics.splitlines(), f"/metrics lacks {line!r}:\n{metrics}")
    check(all(re.fullmatch(r'(# (HELP|TYPE) .*|[a-z_]+(\{[^}]*\})? [0-9.e+-]+)', line) for line in metrics.splitlines()),
          f"/metrics is not in the text format:\n{metrics}")
    print("ok: /healthz and /metrics")

    # Without --trust-proxy, X-Forwarded-For is ignored: each request counts against its own address.
    rated = Server(binary, os.path.join(work, "rated.sqlite"), "--rate", "2")
    key = token(binary)
    answers = []
    for n in range(3):
        status, _ = rated.request("POST", "/api/runs", b"not a run", {"Vandrel-Player": "eve", "Vandrel-Token": key,
                                                                     "X-Forwarded-For": f"10.0.0.{n}"},
                                  source="127.0.0.20")
        answers.append(status)
    check(answers == [422, 422, 429], f"a client's own X-Forwarded-For was believed: {answers}")
    for s in (server, rated):
        s.stop()


def command_line(binary, work):
    for args, said in [
        (["--db", "host=db.example dbname=scores", "--listen", "127.0.0.1:0"], "--db takes postgresql://"),
        (["--db", os.path.join(work, "scores"), "--listen", "127.0.0.1:0"], "--db takes postgresql://"),
        (["--db", os.path.join(work, "x.sqlite"), "--listen", "127.0.0.1:0", "--trust-proxy", "127.0.0.1,proxy"],
         "--trust-proxy takes IP addresses"),
    ]:
        done = subprocess.run([binary, *args], capture_output=True, text=True, timeout=30)
        first = done.stderr.splitlines()[0] if done.stderr else ""
        check(done.returncode in (1, 2) and said in first, f"{args}: {done.returncode} {done.stderr!r}")
    check(not os.path.exists(os.path.join(work, "scores")) and not os.path.exists("host=db.example dbname=scores"),
          "a refused --db made a file")
    print("ok: a --db that is no database and a --trust-proxy that is no address are refused in one line")


def main():
    binary = sys.argv[1]
    # The attacks hold many sockets at once.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 8192), hard))
    work = tempfile.mkdtemp(prefix="vandrel-front-test-")
    try:
        command_line(binary, work)
        page(binary, work)
        attacks(binary, work)
        stop_while_connected(binary, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
