#!/usr/bin/env python3
"""Fair tables on one database (an SQLite file, or PostgreSQL from $VANDREL_TEST_PG), tried as a
hostile player would: a copy of someone's run with bytes changed, a shared run sent first by
someone else, a token one server heard tried at another, a name in other letters' case, runs with
other days' seeds; the first contact of a game that used to send one token to every server; the
players' pages.

Usage: fair_test.py GAME SERVER sqlite|postgresql"""
import datetime
import hashlib
import hmac
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading

from server_lib import Server, check, public_daily_seed, short_runs_session, token


class Listener:
    """A server that notes what each POST told it and answers 503, so the game goes no further."""

    def __init__(self):
        self.heard = []
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                self.rfile.read(int(self.headers.get("Content-Length", 0)))
                outer.heard.append({k.lower(): v for k, v in self.headers.items()})
                self.send_response(503)
                self.send_header("Content-Length", "0")
                self.end_headers()

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()


def submit_with_game(game, data, replay, *args):
    """vandrel --submit: (exit code, its one line)."""
    path = os.path.join(data, "..", "sent.vreplay")
    with open(path, "w") as out:
        out.write(replay)
    done = subprocess.run([game, "--submit", path, "--data-dir", data, *args], capture_output=True, text=True,
                          timeout=150)
    return done.returncode, done.stdout.strip()


def copies(text):
    """The run with bytes changed that change nothing the server plays."""
    record = re.search(r"^# record (\w+)$", text, re.M).group(1)
    return [
        ("its date changed", re.sub(r"^# date (\S+)$", "# date 2020-01-01T00:00:00Z", text, count=1, flags=re.M)),
        ("its record line changed", text.replace(f"# record {record}\n", f"# record {'no' if record == 'yes' else 'yes'}\n")),
        ("a comment line added", text.replace("\n", "\n# mine now\n", 1)),
        ("a comment among the keys", text.replace("\n# check ", "\n# hello\n# check ", 1)),
        ("its lines ended CR LF", text.replace("\n", "\r\n")),
    ]


def main():
    game, server_binary, kind = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="vandrel-fair-test-")
    db = os.path.join(work, "scores.sqlite") if kind == "sqlite" else os.environ["VANDREL_TEST_PG"]
    try:
        run(game, server_binary, db, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")


def run(game, server_binary, db, work):
    server = Server(server_binary, db, "--workers", "2", "--rate", "1000")
    ace, thief, rival = token(server_binary), token(server_binary), token(server_binary)
    runs = short_runs_session(game, os.path.join(work, "a"), 21, 6, 60, 11)

    # A copy of a kept run, bytes changed, sent under another name: 409 naming whose it is, never
    # listed; sent again by its player: the same run.
    status, first, _ = server.verdict(runs[0], "ace", ace)
    check(status == "verified", f"an honest run: {first}")
    for what, text in copies(runs[0]):
        check(text != runs[0], f"{what}: the fixture changed nothing")
        status, answer = server.submit(text, "thief", thief)
        check(status == 409 and answer.get("reason") == "this run was sent first by ace" and
              answer.get("id") == first["id"] and answer.get("player") == "ace", f"a copy with {what}: {status} {answer}")
        status, answer = server.submit(text, "ace", ace)
        check(status == 202 and answer["id"] == first["id"], f"ace's own copy with {what}: {status} {answer}")
    print("ok: a copy of a kept run with bytes changed is 409, naming whose it is")
    # A copy sent while the run is still pending is the same.
    status, pending = server.submit(runs[1], "ace", ace)
    status, answer = server.submit(copies(runs[1])[0][1], "thief", thief)
    check(status == 409 and answer["id"] == pending["id"], f"a copy of a pending run: {status} {answer}")
    check(server.wait(pending["id"])["player"] == "ace", "the pending run changed hands")
    # A shared run sent first by someone else is theirs; its player is told so, and the game says it.
    status, stolen, _ = server.verdict(runs[2], "thief", thief)
    check(status == "verified" and stolen["player"] == "thief", f"a run sent first by another: {stolen}")
    status, answer = server.submit(runs[2], "ace", ace)
    check(status == 409 and answer["reason"] == "this run was sent first by thief", f"the player sends it: {answer}")
    # A copy with a wrong digest sent first is refused, and holds nothing: the player's own file of
    # the same play is verified in its place.
    lines = runs[3].split("\n")
    at = next(i for i, line in enumerate(lines) if line.startswith("# check "))
    lines[at] = "# check %s %016x" % (lines[at].split()[2], int(lines[at].split()[3], 16) ^ 1)
    status, reason, _ = server.verdict("\n".join(lines), "thief", thief)
    check(status == "rejected" and reason.startswith("desync at pass"), f"a copy with a wrong digest: {reason}")
    status, mine, _ = server.verdict(runs[3], "ace", ace)
    check(status == "verified" and mine["player"] == "ace", f"the honest file after a refused copy: {mine}")
    table = server.get_json("/api/tables/0")["entries"]
    check(sorted(e["player"] for e in table) == ["ace", "thief"], f"stage 0's table: {table}")
    mine_listed = {e["run"] for e in server.get_json("/api/players/ace")["runs"]}
    check(mine_listed == {first["id"], pending["id"], mine["id"]}, f"ace's runs: {mine_listed}")
    check([e["run"] for e in server.get_json("/api/players/thief")["runs"]] == [stolen["id"]], "the thief's runs")
    print("ok: a run sent first by another is theirs; a refused copy holds nothing")

    # Names in every case of their letters are one name, shown as first written.
    for name in ("Ace", "ACE", "aCE"):
        status, answer = server.submit(runs[4], name, rival)
        check(status == 403 and answer["reason"] == "the name ace belongs to another token", f"{name}: {answer}")
    status, upper, _ = server.verdict(runs[4], "ACE", ace)
    check(status == "verified" and upper["player"] == "ace", f"ace's run sent as ACE: {upper}")
    status, zed, _ = server.verdict(runs[5], "Zed", rival)
    check(status == "verified" and zed["player"] == "Zed", f"a name first written Zed: {zed}")
    status, answer = server.submit(runs[4], "zed", thief)
    check(status == 403 and answer["reason"] == "the name Zed belongs to another token", f"zed: {answer}")
    page = server.get_json("/api/players/aCe")
    scores = [e["score"] for e in page["runs"]]
    check(page["player"] == "ace" and len(page["runs"]) == 4 and scores == sorted(scores, reverse=True) and
          all(re.match(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$", e["date"]) for e in page["runs"]), f"ace's page: {page}")
    status, html = server.request("GET", "/players/ACE")
    check(status == 200 and "<h1>Vandrel scores: ace</h1>" in html.decode() and upper["id"] in html.decode(),
          "ace's HTML page")
    for path in ("/api/players/nobody", "/players/nobody", "/api/players/%3Cb%3E"):
        check(server.request("GET", path)[0] == 404, f"GET {path}")
    print("ok: a name is taken for every case of its letters, shown as first written; the players' pages")

    # What a server hears is its own: the game sends each origin another token, an HMAC of the
    # origin under a secret it never sends; one heard by another server holds no name here.
    data = os.path.join(work, "eve", "data")
    os.makedirs(data)
    code, line = submit_with_game(game, data, runs[5], "--server", server_url(server), "--name", "eve")
    check(code == 1 and line == "refused: this run was sent first by Zed", f"--submit of another's run: {code} {line}")
    listeners = [Listener(), Listener()]
    for listener in listeners:
        submit_with_game(game, data, runs[5], "--server", listener.url, "--name", "eve")
    secret = open(os.path.join(data, "online_secret")).read().strip()
    heard = [listener.heard[0]["vandrel-token"] for listener in listeners]
    for listener, got in zip(listeners, heard):
        want = hmac.new(secret.encode(), listener.url.encode(), hashlib.sha256).hexdigest()
        check(got == want and "vandrel-old-token" not in listener.heard[0], f"{listener.url} heard {listener.heard}")
    check(heard[0] != heard[1] and secret not in heard, "two servers heard one token")
    status, answer = server.submit(runs[0], "eve", heard[0])
    check(status == 403 and answer["reason"] == "the name eve belongs to another token", f"a token heard elsewhere: {answer}")
    print("ok: each server hears a token of its own; one heard elsewhere is refused")

    first_contact(game, server, work)
    server = daily_boards(game, server_binary, server, db, work)

    code, err = server.stop()
    check(code == 0, f"the server ended with {code}: {err}")


def server_url(server):
    return "http://127.0.0.1:%d" % server.port


def first_contact(game, server, work):
    """A game that sent one token to every server keeps its names where it sent it."""
    runs = short_runs_session(game, os.path.join(work, "old"), 31, 3, 50, 13)
    old, other_old = token_hex(1), token_hex(2)
    # Before the change: the old game claimed both names with its one token.
    for name, key, text in (("olda", old, runs[0]), ("oldb", other_old, runs[1])):
        status, run, _ = server.verdict(text, name, key)
        check(status == "verified", f"{name}'s run from an older game: {run}")
    # After: a game whose settings name this server shows the old token once, beside its own.
    data = player_folder(work, "olda", old, server_url(server))
    code, line = submit_with_game(game, data, runs[2], "--name", "olda")
    check(code == 0 and line.startswith("listed"), f"the first contact after the change: {code} {line}")
    check(open(os.path.join(data, "online_token_servers")).read() == server_url(server) + "\n",
          "the servers the old token was sent to")
    status, answer = server.submit(runs[0], "olda", old)
    check(status == 403, f"the old token still holds the name it moved: {status} {answer}")
    code, line = submit_with_game(game, data, runs[0], "--name", "olda")
    check(code == 0 and line.startswith("listed"), f"the new token sends again: {code} {line}")
    # A game whose old token never went to this server does not show it here (nor anywhere new).
    data = player_folder(work, "oldb", other_old, "http://127.0.0.1:1")
    listener = Listener()
    submit_with_game(game, data, runs[2], "--server", listener.url, "--name", "oldb")
    check("vandrel-old-token" not in listener.heard[0], f"a new server heard the old token: {listener.heard}")
    code, line = submit_with_game(game, data, runs[2], "--server", server_url(server), "--name", "oldb")
    check(code == 1 and line == "refused: the name oldb belongs to another token", f"{code} {line}")
    print("ok: the first contact after the change moves the names of the old token, only where it was sent")


def token_hex(n):
    return ("%02x" % n) * 32


def player_folder(work, name, old, settings_server):
    """A player's folder from before the change: the old token and settings naming a server."""
    data = os.path.join(work, name, "data")
    os.makedirs(data)
    with open(os.path.join(data, "online_token"), "w") as out:
        out.write(old + "\n")
    with open(os.path.join(data, "settings.ini"), "w") as out:
        out.write(f"online_scores = on\nscore_server = {settings_server}\n")
    return data


def daily_boards(game, server_binary, server, db, work):
    """Each day's board: its seed unknown before it, and only runs received during it (or in the
    grace after its midnight) on it."""
    now = datetime.datetime.now(datetime.timezone.utc)
    day = datetime.timedelta(days=1)
    today, yesterday, tomorrow = (d.strftime("%Y-%m-%d") for d in (now, now - day, now + day))
    daily = server.get_json("/api/daily")
    check(daily["date"] == today and daily["seed"] != public_daily_seed(today) and daily["grace_seconds"] > 0,
          f"GET /api/daily: {daily}")
    status, body = server.request("GET", "/api/daily/" + tomorrow)
    check(status == 404 and b"seed" not in body, f"tomorrow's board: {status} {body!r}")
    past = server.get_json("/api/daily/" + yesterday)
    in_grace = (now - now.replace(hour=0, minute=0, second=0, microsecond=0)).total_seconds() < daily["grace_seconds"]
    player = token(server_binary)
    sent = {}
    for what, seed in (("today", daily["seed"]), ("yesterday", past["seed"]), ("public", public_daily_seed(today))):
        text = short_runs_session(game, os.path.join(work, "daily-" + what), seed, 1, 90)[0]
        status, run, _ = server.verdict(text, "dee", player)
        check(status == "verified", f"a run with {what}'s seed: {run}")
        sent[what] = run["id"]
    board = [e["run"] for e in server.get_json("/api/daily/" + today)["entries"]]
    check(board == [sent["today"]], f"today's board: {board}, sent {sent}")
    board = [e["run"] for e in server.get_json("/api/daily/" + yesterday)["entries"]]
    check(board == ([sent["yesterday"]] if in_grace else []), f"yesterday's board: {board}, sent {sent}")
    stage = {e["run"] for e in server.get_json("/api/tables/0")["entries"]}
    check(len(stage & set(sent.values())) == 1, "the stage's table lists the player once")
    # The seeds' secret is the database's: a server started again on it tells the same seeds.
    code, err = server.stop()
    check(code == 0, f"the server ended with {code}: {err}")
    again = Server(server_binary, db)
    check(again.get_json("/api/daily") == daily, "a server started again tells another seed")
    print("ok: a day's seed is told from its first second; its board holds what was received during it")
    return again


if __name__ == "__main__":
    main()
