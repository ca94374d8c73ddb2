#!/usr/bin/env python3
"""The score server behind a reverse proxy: Debian's nginx on loopback (started by the test as an
unprivileged user in a temporary folder) in front of vandrel-scores --trust-proxy. Two clients behind
the proxy are counted apart by the submission rate limit; a client's own X-Forwarded-For changes
nothing, through the proxy or around it.

Usage: server_proxy_test.py SERVER"""
import os
import shutil
import sys
import tempfile
import time

from server_lib import Nginx, Server, check, token

RATE = 3


def main():
    binary = sys.argv[1]
    work = tempfile.mkdtemp(prefix="vandrel-proxy-test-")
    server = Server(binary, os.path.join(work, "scores.sqlite"), "--rate", str(RATE), "--trust-proxy", "127.0.0.1")
    proxy = Nginx(f"""location / {{
            proxy_pass http://127.0.0.1:{server.port};
            proxy_http_version 1.1;
            proxy_set_header Connection "";
            proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;
        }}""")
    try:
        through = Server.__new__(Server)
        through.port = proxy.port
        key = token(binary)

        def post(via, source, forwarded=None):
            headers = {"Vandrel-Player": "eve", "Vandrel-Token": key}
            if forwarded:
                headers["X-Forwarded-For"] = forwarded
            return via.request("POST", "/api/runs", b"not a run", headers, source=source)[0]

        # The count is per calendar minute: a test that straddles two would see it in halves.
        if time.time() % 60 > 50:
            time.sleep(61 - time.time() % 60)
        first = [post(through, "127.0.0.2") for _ in range(RATE + 1)]
        check(first == [422] * RATE + [429], f"the first client through the proxy: {first}")
        check(post(through, "127.0.0.2", "127.0.0.99") == 429, "a client's own X-Forwarded-For got it past its count")
        second = post(through, "127.0.0.3")
        check(second == 422, f"a second client behind the proxy was counted with the first: {second}")
        # Around the proxy, X-Forwarded-For is a client's word: its own address is counted.
        direct = [post(server, "127.0.0.4", "127.0.0.3") for _ in range(RATE + 1)]
        check(direct == [422] * RATE + [429], f"a direct client naming another address: {direct}")
        check(through.get_json("/healthz")["status"] == "ok", "/healthz through the proxy")
        print("ok: two clients behind nginx are counted apart; X-Forwarded-For is believed only from the proxy")
    finally:
        proxy.stop()
        server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
