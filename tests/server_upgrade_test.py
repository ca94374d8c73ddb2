#!/usr/bin/env python3
"""A database of the layout the server kept before replay files had a table of their own (each
run's file in its row, players by their name as written) is brought up to today's at start:
every run and name kept, a refused run's file gone, runs waiting then verified, a name that
differs from an earlier one only in case still listed but no longer claimable apart from it, a
copy of a kept run answered with whose it is.
On an SQLite file, or PostgreSQL from $VANDREL_TEST_PG.

Usage: server_upgrade_test.py GAME SERVER sqlite|postgresql"""
import os
import shutil
import subprocess
import sys
import tempfile

from server_lib import Database, Server, check, short_runs_session, token

# The layout before, as the server made it.
OLD_LAYOUT = {
    "sqlite": """
CREATE TABLE players (name TEXT PRIMARY KEY, token_hash TEXT NOT NULL, created TEXT NOT NULL);
CREATE TABLE runs (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, player TEXT NOT NULL,
  body BLOB NOT NULL, status TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '', stage INTEGER NOT NULL DEFAULT 0,
  score INTEGER NOT NULL DEFAULT 0, result TEXT NOT NULL DEFAULT '', passes INTEGER NOT NULL DEFAULT 0,
  game TEXT NOT NULL DEFAULT '', math INTEGER NOT NULL DEFAULT 0, seed INTEGER NOT NULL DEFAULT 0,
  received TEXT NOT NULL, verifications INTEGER NOT NULL DEFAULT 0);
CREATE INDEX runs_status ON runs (status, seq);
CREATE INDEX runs_stage ON runs (stage, score);
CREATE TABLE requests (address TEXT NOT NULL, window_start INTEGER NOT NULL, count INTEGER NOT NULL,
  PRIMARY KEY (address, window_start));
""",
    "postgresql": """
CREATE TABLE players (name TEXT PRIMARY KEY, token_hash TEXT NOT NULL, created TEXT NOT NULL);
CREATE TABLE runs (seq BIGSERIAL PRIMARY KEY, id TEXT NOT NULL UNIQUE, player TEXT NOT NULL,
  body BYTEA NOT NULL, status TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '', stage INTEGER NOT NULL DEFAULT 0,
  score INTEGER NOT NULL DEFAULT 0, result TEXT NOT NULL DEFAULT '', passes BIGINT NOT NULL DEFAULT 0,
  game TEXT NOT NULL DEFAULT '', math INTEGER NOT NULL DEFAULT 0, seed BIGINT NOT NULL DEFAULT 0,
  received TEXT NOT NULL, verifications INTEGER NOT NULL DEFAULT 0);
CREATE INDEX runs_status ON runs (status, seq);
CREATE INDEX runs_stage ON runs (stage, score);
CREATE TABLE requests (address TEXT NOT NULL, window_start BIGINT NOT NULL, count BIGINT NOT NULL,
  PRIMARY KEY (address, window_start));
""",
}


def header(text, name):
    return next(line.split(" ", 2)[2] for line in text.split("\n") if line.startswith(f"# {name} "))


def main():
    game, server_binary, kind = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="vandrel-server-upgrade-")
    try:
        db = os.path.join(work, "scores.sqlite") if kind == "sqlite" else os.environ["VANDREL_TEST_PG"]
        run(game, server_binary, kind, db, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")


def run(game, server_binary, kind, db, work):
    sql = Database(db)
    sql.script(OLD_LAYOUT[kind])
    runs = short_runs_session(game, os.path.join(work, "session"), 21, 4)
    # Tokens as the server hashed them then: the same argon2id strings it makes now.
    ace, other = token(server_binary), token(server_binary)
    probe_db = os.path.join(work, "probe.sqlite")
    probe = Server(server_binary, probe_db)
    for name, key in (("ace", ace), ("other", other)):
        probe.submit(runs[0], name, key)
    probe.stop()
    hash_of = dict(Database(probe_db).query("SELECT name, token_hash FROM players"))
    hashes = {"ace": hash_of["ace"], "Ace": hash_of["other"], "bob": hash_of["other"]}
    sql.script("".join(f"INSERT INTO players VALUES ('{name}', '{hashes[name]}', '2026-01-0{i + 1}T00:00:00Z');"
                       for i, name in enumerate(("ace", "Ace", "bob"))))
    ids = {what: f"{n:032x}" for n, what in enumerate(("verified", "Ace's", "rejected", "pending", "verifying"), 1)}
    rows = [
        ("verified", "ace", runs[0], "verified", "", 1),
        ("Ace's", "Ace", runs[1], "verified", "", 1),
        ("rejected", "bob", b"# vandrel replay 4 junk\n", "rejected", "not a run replay: junk", 1),
        ("pending", "bob", runs[2], "pending", "", 0),
        ("verifying", "ace", runs[3], "verifying", "", 0),
    ]
    game_version = runs[0].split()[5]
    for what, player, body, status, reason, verifications in rows:
        data = body if isinstance(body, bytes) else body.encode()
        figures = (f"{header(body, 'stage')}, {header(body, 'score')}, 'left', {header(body, 'passes')}, "
                   f"'{game_version}', 1" if status == "verified" else "0, 0, '', 0, '', 0")
        sql.script(f"INSERT INTO runs (id, player, body, status, reason, stage, score, result, passes, game, math, "
                   f"seed, received, verifications) VALUES ('{ids[what]}', '{player}', {sql.blob(data)}, '{status}', "
                   f"'{reason}', {figures}, 21, '2026-01-05T10:00:00Z', {verifications});")

    server = Server(server_binary, db, "--workers", "2")
    for what in ("pending", "verifying"):
        verdict = server.wait(ids[what])
        check(verdict["status"] == "verified", f"the {what} run after the upgrade: {verdict}")
    table = server.get_json("/api/tables/0")["entries"]
    listed = sorted((e["player"], e["run"]) for e in table)
    # Each player's best once: ace has two runs, bob his one verified now.
    check([p for p, _ in listed] == ["Ace", "ace", "bob"], f"stage 0's table after the upgrade: {table}")
    check(("Ace", ids["Ace's"]) in listed, f"a name differing only in case lost its run: {table}")
    refused = server.get_json("/api/runs/" + ids["rejected"])
    check(refused["status"] == "rejected" and refused["reason"] == "not a run replay: junk", f"the refusal: {refused}")
    status, _ = server.request("GET", f"/runs/{ids['rejected']}.vreplay")
    check(status == 404, f"a refused run's file is served: {status}")
    status, body = server.request("GET", f"/runs/{ids['verified']}.vreplay")
    check(status == 200 and body == runs[0].encode(), "a verified run's file did not come through the upgrade whole")
    # A run kept before ids were plays keeps its id, and a copy of it, bytes changed, is that run.
    copy = runs[0].replace("\n", "\n# mine now\n", 1)
    status, answer = server.submit(copy, "bob", other)
    check(status == 409 and answer["id"] == ids["verified"] and answer["player"] == "ace", f"a copy: {status} {answer}")
    status, answer = server.submit(copy, "ace", ace)
    check(status == 202 and answer["id"] == ids["verified"], f"its player's own copy: {status} {answer}")
    kept = sql.query("SELECT COUNT(*) FROM bodies")[0][0]
    check(kept == "4", f"{kept} files kept: the refused run's should be gone")
    # The earliest of the names claims every case of its letters; the later one cannot submit as
    # itself any more, nor take the name in another case.
    fresh = short_runs_session(game, os.path.join(work, "fresh"), 22, 1)[0]
    for name, key, expected in (("ACE", other, 403), ("Ace", other, 403), ("aCe", ace, 202)):
        status, answer = server.submit(fresh, name, key)
        check(status == expected, f"{name} after the upgrade: {status} {answer}")
    check(server.wait(answer["id"])["player"] == "ace", "a run sent as aCe is not listed under the name as first written")
    table = server.get_json("/api/tables/0")["entries"]
    code, err = server.stop()
    check(code == 0, f"the server ended with {code}: {err}")
    # A second start finds today's layout and changes nothing.
    listing = subprocess.run([server_binary, "admin", "--db", db, "list"], check=True, capture_output=True,
                             text=True).stdout
    check(len(listing.splitlines()) == 6 and all(i in listing for i in ids.values()), listing)
    again = Server(server_binary, db)
    check(again.get_json("/api/tables/0")["entries"] == table, "a second start changed the tables")
    again.stop()


if __name__ == "__main__":
    main()
