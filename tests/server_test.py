#!/usr/bin/env python3
"""The score server end to end on one database (an SQLite file, or PostgreSQL from $VANDREL_TEST_PG):
honest runs of the bot are listed with the server's own figures; each kind of hostile submission is
refused with its own reason; the daily board, the replay files, the page and the admin commands.

Usage: server_test.py GAME SERVER TOOLS_DIR sqlite|postgresql"""
import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from server_lib import (Server, bot_session, check, fail, public_daily_seed, replay_says, short_runs_session, token)

# Submissions a minute from one address for the flood: the server under test allows this many.
FLOOD_RATE = 5


def edit(text, old, new):
    check(old in text, f"the fixture has no {old!r}")
    return text.replace(old, new, 1)


def line_starting(text, prefix):
    match = re.search("^" + re.escape(prefix) + ".*$", text, re.M)
    check(match is not None, f"no line starting {prefix!r}")
    return match.group(0)


def rechecked(text):
    """The run replay with its start snapshot's check worked out anew (64-bit FNV-1a over the
    snapshot's text before its check line), as an editor who knows the format would."""
    lines = text.split("\n")
    check_at = next(i for i, line in enumerate(lines) if line.startswith("# start check "))
    first = next(i for i, line in enumerate(lines) if line.startswith("# start "))
    h = 0xcbf29ce484222325
    for line in lines[first:check_at]:
        for byte in (line[len("# start "):] + "\n").encode():
            h = ((h ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    lines[check_at] = "# start check %016x" % h
    return "\n".join(lines)


def header_value(text, name):
    return line_starting(text, f"# {name} ").split(" ", 2)[2]


def without_session(text):
    """The same run as format 3: no session lines."""
    lines = [line for line in text.split("\n") if not line.startswith("# session ")]
    return edit("\n".join(lines), "# vandrel replay 4 ", "# vandrel replay 3 ")


def main():
    game, server_binary, tools, kind = sys.argv[1:5]
    work = tempfile.mkdtemp(prefix="vandrel-server-test-")
    db = os.path.join(work, "scores.sqlite") if kind == "sqlite" else os.environ["VANDREL_TEST_PG"]
    try:
        run(game, server_binary, tools, db, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")


def run(game, server_binary, tools, db, work):
    server = Server(server_binary, db, "--workers", "2", "--rate", "1000")
    ace, rival = token(server_binary), token(server_binary)

    # Honest runs: the bot on two stages. The server's figures are the game's own playback's.
    honest = bot_session(game, tools, os.path.join(work, "bot"), "0,2", 11)
    check(len(honest) == 2, f"the bot session left {len(honest)} runs")
    listed = {}
    for i, text in enumerate(honest):
        path = os.path.join(work, f"honest{i}.vreplay")
        with open(path, "w") as out:
            out.write(text)
        code, said = replay_says(game, path)
        check(code == 0, f"the game does not play its own run back: {said}")
        status, run_or_reason, _ = server.verdict(text, "ace", ace)
        check(status == "verified", f"an honest run was refused: {run_or_reason}")
        run = run_or_reason
        check(said == f"replay ok: stage {run['stage']}, score {run['score']}, {run['passes']} passes",
              f"the server computed {run}, the game says {said}")
        check(run["player"] == "ace" and run["game"] == text.split()[5],
              f"run fields: {run}")
        check(run["result"] in ("clear", "over", "left") and run["math"] >= 1, f"run fields: {run}")
        listed[run["stage"]] = run
    for stage, run in listed.items():
        table = server.get_json(f"/api/tables/{stage}")["entries"]
        check([(e["rank"], e["player"], e["score"], e["run"]) for e in table] == [(1, "ace", run["score"], run["id"])],
              f"stage {stage}'s table: {table}")
    # The same file again is the same run, listed once; the file comes back byte for byte.
    status, answer = server.submit(honest[0], "ace", ace)
    check(status == 202 and answer["id"] == listed[0]["id"], f"a second submission: {status} {answer}")
    check(len(server.get_json("/api/tables/0")["entries"]) == 1, "a run sent twice is listed twice")
    status, body = server.request("GET", f"/runs/{listed[0]['id']}.vreplay")
    check(status == 200 and body == honest[0].encode(), "the replay file does not come back as it was sent")

    # A better run of the same stage by another player ranks first; each player keeps only a best.
    score = int(header_value(honest[0], "score"))
    rival_run = bot_session(game, tools, os.path.join(work, "rival"), "0", 12)[0]
    status, run, _ = server.verdict(rival_run, "rival", rival)
    check(status == "verified", f"the rival's run: {run}")
    table = server.get_json("/api/tables/0")["entries"]
    expected = sorted([("ace", score), ("rival", run["score"])], key=lambda e: -e[1])
    check([(e["player"], e["score"]) for e in table] == expected, f"two players' table: {table}")

    # Hostile edits of a run nobody has sent yet (a copy of a kept run is answered with whose it is:
    # fair_test.py), each refused with its reason, at once or after the child played it. A play
    # refused holds nothing: each edit of the same play is verified in its turn.
    over = bot_session(game, tools, os.path.join(work, "hostile"), "1", 13)[0]
    hscore = int(header_value(over, "score"))
    body = over[over.index("# start end\n"):].split("\n")
    key_line = [line for line in body if line and not line.startswith("#")][5]
    edited_key = key_line.split()[0] + (" UP LEFT X" if key_line.split()[1:] != ["UP", "LEFT", "X"] else " DOWN")
    game_line = line_starting(over, "# start game ")
    richer_start = game_line.rsplit(" ", 1)[0] + " " + str(int(game_line.rsplit(" ", 1)[1]) + 5000)
    richer = rechecked(edit(edit(over, game_line, richer_start), f"# score {hscore}\n", f"# score {hscore + 5000}\n"))
    # The game itself takes the richer start, its check made anew (a score the game could have
    # reached, the objects untouched): only re-playing the session finds the edit.
    with open(os.path.join(work, "richer.vreplay"), "w") as out:
        out.write(richer)
    check(replay_says(game, os.path.join(work, "richer.vreplay"))[0] == 0, "the game refused the edited snapshot")
    end = over.rindex("# end ")
    cases = [
        ("an edited key", edit(over, "\n" + key_line + "\n", "\n" + edited_key + "\n"),
         "desync at pass "),
        ("a header claiming another score", edit(over, f"# score {hscore}\n", f"# score {hscore + 100}\n"),
         f"the header says score {hscore + 100}; the run scored {hscore}"),
        ("a snapshot edited, its digest still right", richer, "the start snapshot differs from the session"),
        ("a practice run", edit(re.sub(r"# record \w+\n", "# record no\n", over), "# record ", "# practice other.vreplay 120\n# record "),
         "a practice run is never listed"),
        ("an old-format replay", without_session(over), "replay format 3 has no session to rebuild its start from"),
        ("a truncated file", over[:end], "not a run replay: the replay has no '# end' line"),
        ("a file cut in its snapshot", over[:over.index("# start mt")], "not a run replay: "),
        ("not a replay", "GET / HTTP/1.1\r\n\r\n", "not a run replay: not a vandrel replay"),
        ("binary noise", bytes(range(256)) * 16, "not a run replay: "),
        ("a run padded with comment lines", edit(over, "# start end\n", "# start end\n" + "# <script>x</script>\n" * 2000),
         "more than 16 comment or blank lines"),
    ]
    for what, text, reason in cases:
        status, got, code = server.verdict(text, "ace", ace)
        check(status == "rejected" and got.startswith(reason), f"{what}: {status} {got}")
        check("\n" not in got, f"{what}: a reason of more than one line: {got!r}")
        print(f"refused {what} ({code}): {got}")
    # A refused run keeps its id and reason, not its file.
    status, answer = server.submit(cases[0][1], "ace", ace)
    check(status == 202 and server.wait(answer["id"])["status"] == "rejected", f"the edited key: {status} {answer}")
    status, body = server.request("GET", f"/runs/{answer['id']}.vreplay")
    check(status == 404, f"a refused run's file is served: {status}")

    # Requests refused at once with their status.
    wrong = [
        ("an oversized body", "x" * (5 << 20), "ace", ace, 413, "the file is larger than"),
        ("a wrong token for a taken name", honest[1], "ace", rival, 403, "the name ace belongs to another token"),
        ("a malformed token", honest[1], "ace", "abc", 400, "Vandrel-Token must be 64 hex digits"),
        ("a malformed name", honest[1], "<b>ace</b>", ace, 400, "Vandrel-Player must be"),
    ]
    for what, text, player, key, expected_status, reason in wrong:
        status, answer = server.submit(text, player, key)
        check(status == expected_status and answer["reason"].startswith(reason), f"{what}: {status} {answer}")
        print(f"refused {what} ({status}): {answer['reason']}")
    status, _ = server.request("POST", "/api/runs", honest[1].encode(), {"Content-Type": "application/x-www-form-urlencoded",
                                                                        "Vandrel-Player": "ace", "Vandrel-Token": ace})
    check(status == 413, f"a form body: {status}")
    for path, expected_status in [("/api/runs/zz", 404), ("/api/runs/" + "0" * 32, 404), ("/api/tables/10", 404),
                                  ("/api/tables/x", 404), ("/api/daily/2026-02-30", 404), ("/runs/../x.vreplay", 404),
                                  ("/nowhere", 404)]:
        status, body = server.request("GET", path)
        check(status == expected_status, f"GET {path}: {status} {body[:100]!r}")

    # The daily board: a session played with today's seed goes on it (and on its stage's table).
    today = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d")
    daily = server.get_json("/api/daily")
    check(daily["date"] == today and daily["seed"] != public_daily_seed(today), f"GET /api/daily: {daily}")
    day_run = short_runs_session(game, os.path.join(work, "daily"), daily["seed"], 1, 300)[0]
    status, run, _ = server.verdict(day_run, "rival", rival)
    check(status == "verified", f"the daily run: {run}")
    board = server.get_json("/api/daily/" + today)
    check([(e["player"], e["run"], e["stage"]) for e in board["entries"]] == [("rival", run["id"], 0)],
          f"today's board: {board}")
    check(server.get_json("/api/daily/2020-01-01")["entries"] == [], "another day's board is not empty")

    # The page: every table, no script.
    status, page = server.request("GET", "/")
    page = page.decode()
    check(status == 200 and "<script" not in page and f'<td><a href="/players/ace">ace</a></td><td>{score}</td>' in page,
          "the page does not list the tables")
    check(page.count("<h2>Stage ") == 10 and "Daily board " + today in page, "the page lacks a table")

    # A flood from one address: past the rate, 429 (the server started again with a low rate; on
    # PostgreSQL the count is the database's, shared by every process).
    code, err = server.stop()
    check(code == 0, f"the server ended with {code}: {err}")
    flood = Server(server_binary, db, "--rate", str(FLOOD_RATE))
    # The count is per calendar minute: a flood that straddles two would be counted in halves.
    if time.time() % 60 > 55:
        time.sleep(61 - time.time() % 60)
    answers = [flood.submit(honest[1], "ace", ace, source="127.0.0.7")[0] for _ in range(FLOOD_RATE + 3)]
    check(answers[:FLOOD_RATE] == [202] * FLOOD_RATE and answers[FLOOD_RATE:] == [429] * 3, f"a flood: {answers}")
    status, answer = flood.submit(honest[1], "ace", ace, source="127.0.0.7")
    print(f"refused a flood from one address ({status}): {answer['reason']}")
    check(flood.submit(honest[1], "ace", ace, source="127.0.0.8")[0] == 202, "another address is held back too")
    if not db.startswith("postgresql://"):
        # One process serves an SQLite file: a second would take back the runs the first verifies.
        second = subprocess.run([server_binary, "--db", db, "--listen", "127.0.0.1:0"], capture_output=True, text=True,
                                timeout=60)
        check(second.returncode == 1 and second.stderr.count("\n") == 1 and "is served by another" in second.stderr,
              f"a second server on the SQLite file: {second.returncode} {second.stderr!r}")

    # Nothing crashed; it stops cleanly on SIGTERM.
    check(flood.alive(), "the server died")
    code, err = flood.stop()
    check(code == 0, f"the server ended with {code}: {err}")

    # Moderation: list, remove a run, then every run of a player.
    admin = [server_binary, "admin", "--db", db]
    listing = subprocess.run(admin + ["list"], check=True, capture_output=True, text=True).stdout
    check(listed[0]["id"] in listing and "rejected" in listing and "desync at pass" in listing, listing)
    check(all("verifications 1" in line for line in listing.splitlines() if " pending " not in line),
          "a run was verified more than once:\n" + listing)
    removed = subprocess.run(admin + ["remove", listed[2]["id"]], check=True, capture_output=True, text=True).stdout
    check(removed == "removed 1 run\n", removed)
    subprocess.run(admin + ["remove-player", "rival"], check=True, capture_output=True)
    bad = subprocess.run(admin + ["remove-version", "colour", "1"], capture_output=True, text=True)
    check(bad.returncode == 2 and "usage" in bad.stderr, "a bad admin command")
    server = Server(server_binary, db)
    check(server.get_json("/api/tables/2")["entries"] == [], "a removed run is still listed")
    table = server.get_json("/api/tables/0")["entries"]
    check([e["player"] for e in table] == ["ace"], f"a removed player is still listed: {table}")
    removed = subprocess.run(admin + ["remove-version", "game", listed[0]["game"]], check=True, capture_output=True,
                             text=True).stdout
    # Another process's change reaches a running server's tables within a second or so; their entity
    # tag changes with them.
    tag = server.response("GET", "/api/tables/0")[1].get("ETag")
    deadline = time.monotonic() + 10
    while server.get_json("/api/tables/0")["entries"] != [] and time.monotonic() < deadline:
        time.sleep(0.1)
    check(server.get_json("/api/tables/0")["entries"] == [], f"runs of a removed version are listed ({removed})")
    status, headers, _ = server.response("GET", "/api/tables/0", headers={"If-None-Match": tag})
    check(status == 200 and headers.get("ETag") not in (None, tag), f"a changed table answered {status} to its old tag")
    status, headers, body = server.response("GET", "/api/tables/0", headers={"If-None-Match": headers["ETag"]})
    check(status == 304 and body == b"", f"an unchanged table answered {status} to its own tag")
    server.stop()


if __name__ == "__main__":
    main()
