#!/usr/bin/env python3
"""Kills the headless game with SIGKILL at random passes, most of them close to a moment a record
is taken, and checks savedata.dat after each kill: a whole file of ten ints holding every record
the game had taken, and no stray file beyond the one temporary file of a write the kill cut short.

With --pairs N it then runs two copies at once in one directory, each playing its own bot, and
kills both: every record either copy had taken must be in the file (records only ever go up).

Usage: kill_test.py GAME [--kills N] [--pairs N] [--seed N]

The trace tells what the game had done: a trace line is written at the end of its pass and a
record is saved inside the pass, so a record in any line the game got out must be in the file."""
import argparse
import fcntl
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from bot_keys import bot_script  # noqa: E402
from stages import stage_lengths  # noqa: E402

STAGES = 10
SCORE_FILE = "savedata.dat"
BACKUP = "savedata.dat.bak"
# mkstemp's temporary files beside the file or its backup.
STRAY = re.compile(r"^savedata\.dat(\.bak)?\.[A-Za-z0-9]{6}$")
# The game's stdio buffer (4 KiB) holds at most this many trace lines that never reached the pipe.
UNSEEN_PASSES = 4096 // 40 + 2
F_SETPIPE_SZ = 1031
# The same for a pipe left at its default 64 KiB.
PAIR_UNSEEN = 65536 // 40 + 2 + UNSEEN_PASSES


def canonical(table):
    return "".join(f"{v}\n" for v in table)


def run_ends(lines):
    """(pass, stage, score) of every run that ended by a clear or a game over: a record candidate."""
    ends, state = [], None
    for line in lines:
        f = line.split()
        if state == "0" and f[1] in ("1", "2"):
            ends.append((int(f[0]), int(f[2]), int(f[5])))
        state = f[1]
    return ends


def records(initial, ends):
    """The passes at which records are taken, with the table after each: [(pass, table), ...]."""
    table, out = list(initial), []
    for p, stage, score in ends:
        if score > table[stage]:
            table[stage] = score
            out.append((p, list(table)))
    return out


class Scenario:
    """A bot script and a seed, played through once uncut to learn when each run ends."""

    def __init__(self, game, root, index):
        order = [(index * 3 + s) % STAGES for s in range(STAGES)]
        self.seed = 9100 + index
        self.keys = os.path.join(root, f"bot{index}.keys")
        text, self.passes = bot_script(order, stage_lengths(game), seed=index)
        with open(self.keys, "w") as f:
            f.write(text)
        work = tempfile.mkdtemp(dir=root)
        out = subprocess.run([game, "--headless", "--seed", str(self.seed), "--input", self.keys, "--trace", "-"],
                             cwd=work, capture_output=True, text=True, check=True)
        self.ends = run_ends(out.stdout.splitlines())
        # The model of records must be the game's: same final table in its stderr and its file.
        final = records([0] * STAGES, self.ends)
        table = final[-1][1] if final else [0] * STAGES
        expect_err = "high_scores " + " ".join(map(str, table)) + "\n"
        if out.stderr != expect_err or read(os.path.join(work, SCORE_FILE)) != canonical(table):
            sys.exit(f"scenario {index}: the game's records differ from the model: {out.stderr!r} vs {table}")


def read(path):
    with open(path, newline="") as f:
        return f.read()


def initial_file(rng, ends):
    """The file to start from: (text or None, the table it gives, readable scores if damaged).
    Some stages start below the scores this run reaches, some above."""
    best = [max([score for _, s, score in ends if s == stage], default=0) for stage in range(STAGES)]
    if rng.random() < 0.15:
        return None, [0] * STAGES, None
    table = [rng.choice([0, -1, rng.randint(0, max(b - 1, 0)), b, b + rng.randint(1, 500)]) for b in best]
    roll = rng.random()
    if roll < 0.2:  # damaged: the game keeps it as .bak before it first writes over it
        good = rng.randint(0, STAGES - 1)
        table[good:] = [0] * (STAGES - good)
        tail = rng.choice(["", "x\n", "seven 7\n", "- 4\n", "99999999999 1\n"])
        return "".join(f"{v}\n" for v in table[:good]) + tail, table, good
    if roll < 0.45:  # what another editor may have left: still ten readable ints
        return "\r\n".join(map(str, table)) + "\r\n  trailing words are ignored\n", table, None
    return canonical(table), table, None


def check_files(work, text, damaged, tables, done, could):
    """Returns k, the number of records the file holds, and the stray temporary files; exits on a fault."""
    names = set(os.listdir(work))
    strays = sorted(n for n in names if STRAY.match(n))
    extra = names - set(strays) - {SCORE_FILE, BACKUP}
    if extra or len(strays) > 1:
        sys.exit(f"stray files: {sorted(names)}")
    if SCORE_FILE not in names:
        if text is not None or done > 0:
            sys.exit("savedata.dat is gone")
        return 0, strays
    content = read(os.path.join(work, SCORE_FILE))
    matches = [k for k in range(done, could + 1) if content == canonical(tables[k])]
    if not matches and done == 0 and content == text:
        matches = [0]  # not yet written over
    if not matches:
        sys.exit(f"savedata.dat holds {content!r}; expected the table after record {done}..{could} of {tables}")
    rewritten = content != text
    if BACKUP in names:
        if damaged is None or read(os.path.join(work, BACKUP)) != text:
            sys.exit("savedata.dat.bak is not the damaged file the game started with")
    elif damaged is not None and rewritten:
        sys.exit("the damaged file was written over without a backup")
    return matches[-1], strays


def kill_round(game, scenario, root, rng, stats):
    work = tempfile.mkdtemp(dir=root)
    text, initial, damaged = initial_file(rng, scenario.ends)
    if text is not None:
        with open(os.path.join(work, SCORE_FILE), "w", newline="") as f:
            f.write(text)
    recs = records(initial, scenario.ends)
    if recs and rng.random() < 0.85:
        target = rng.choice(recs)[0] + rng.randint(-120, 10)
    else:
        target = rng.randint(0, scenario.passes - 1)
    target = min(max(target, 0), scenario.passes - 2)
    # Reading stops at the target; the game plays on until the pipe is full, a few dozen passes on.
    # Half the kills wait a little, so that some land while a save is on its way to the disk.
    delay = rng.choice([0, rng.uniform(0, 0.008)])

    err = tempfile.TemporaryFile(dir=root)
    proc = subprocess.Popen([game, "--headless", "--seed", str(scenario.seed), "--input", scenario.keys,
                             "--trace", "-"], cwd=work, stdout=subprocess.PIPE, stderr=err)
    fcntl.fcntl(proc.stdout.fileno(), F_SETPIPE_SZ, 4096)
    seen = []
    for line in proc.stdout:
        seen.append(line)
        if int(line.split(b" ", 1)[0]) >= target:
            break
    time.sleep(delay)
    proc.send_signal(signal.SIGKILL)
    seen.append(proc.stdout.read())  # all the game wrote before it died is evidence too
    proc.wait()
    lines = b"".join(seen).decode().split("\n")[:-1]  # the last piece is cut short or empty
    if proc.returncode != -signal.SIGKILL:
        sys.exit(f"the game ended by itself (status {proc.returncode}) before pass {target}")
    last = int(lines[-1].split()[0]) if lines else -1

    where = f"scenario seed {scenario.seed}, start {text!r}, killed after pass {last}"
    err.seek(0)
    said = err.read().decode(errors="replace")
    expect = "" if damaged is None else (f"vandrel: savedata.dat holds only {damaged} readable scores of 10; "
                                         "it will be kept as savedata.dat.bak\n")
    if said != expect:
        sys.exit(f"{where}: the game said {said!r}")
    if run_ends(lines) != [e for e in scenario.ends if e[0] <= last]:
        sys.exit(f"{where}: the run does not follow its uncut version")
    done = sum(1 for p, _ in recs if p <= last)
    could = sum(1 for p, _ in recs if p <= last + UNSEEN_PASSES)
    try:
        k, strays = check_files(work, text, damaged, [initial] + [t for _, t in recs], done, could)
    except SystemExit as fault:
        sys.exit(f"{where}: {fault}")

    stats["kills"] += 1
    stats["after a record"] += done > 0
    stats["record saved, line not yet out"] += k > done
    stats["within 100 passes of a record"] += any(abs(p - last) <= 100 for p, _ in recs)
    stats["temporary file left"] += len(strays)
    stats["damaged file to start"] += damaged is not None
    stats["records checked"] += k


def start_and_read(game, scenario, work, target, out):
    """Starts a copy, reads its trace up to target and leaves it blocked on its full pipe."""
    proc = subprocess.Popen([game, "--headless", "--seed", str(scenario.seed), "--input", scenario.keys,
                             "--trace", "-"], cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        fcntl.fcntl(proc.stdout.fileno(), F_SETPIPE_SZ, 4096)
    except OSError:  # already fuller than that: the pipe keeps its size, PAIR_UNSEEN allows for it
        pass
    seen = []
    for line in proc.stdout:
        seen.append(line)
        if int(line.split(b" ", 1)[0]) >= target:
            break
    out.append((proc, seen))


def pair_round(game, a, b, root, rng, stats):
    work = tempfile.mkdtemp(dir=root)
    ends_both = a.ends + b.ends
    text, initial, damaged = initial_file(rng, ends_both)
    if text is not None:
        with open(os.path.join(work, SCORE_FILE), "w", newline="") as f:
            f.write(text)
    results = {}
    threads = []
    for name, scenario in (("a", a), ("b", b)):
        target = min(rng.randint(0, scenario.passes - 1), scenario.passes - 2)
        results[name] = []
        threads.append(threading.Thread(target=start_and_read, args=(game, scenario, work, target, results[name])))
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    time.sleep(rng.choice([0, rng.uniform(0, 0.008)]))
    where = f"pair {a.seed}+{b.seed}, start {text!r}"
    must, may = [initial[s] for s in range(STAGES)], [{initial[s]} for s in range(STAGES)]
    for name, scenario in (("a", a), ("b", b)):
        proc, seen = results[name][0]
        proc.send_signal(signal.SIGKILL)
        seen.append(proc.stdout.read())
        proc.wait()
        said = proc.stderr.read().decode(errors="replace")
        if said not in ("", f"vandrel: savedata.dat holds only {damaged} readable scores of 10; "
                            "it will be kept as savedata.dat.bak\n"):
            sys.exit(f"{where}: copy {name} said {said!r}")
        lines = b"".join(seen).decode().split("\n")[:-1]
        last = int(lines[-1].split()[0]) if lines else -1
        for p, stage, score in scenario.ends:
            if p <= last:
                must[stage] = max(must[stage], score)
            if p <= last + PAIR_UNSEEN:
                may[stage].add(score)
    names = set(os.listdir(work))
    strays = [n for n in names if STRAY.match(n)]
    if names - set(strays) - {SCORE_FILE, BACKUP} or len(strays) > 2:
        sys.exit(f"{where}: stray files: {sorted(names)}")
    if SCORE_FILE not in names:
        if text is not None or any(must[s] > initial[s] for s in range(STAGES)):
            sys.exit(f"{where}: savedata.dat is gone")
        return
    content = read(os.path.join(work, SCORE_FILE))
    if content == text and must == initial:
        table = initial
    else:
        table = [int(v) for v in content.split("\n")[:-1]]
        if content != canonical(table) or len(table) != STAGES:
            sys.exit(f"{where}: savedata.dat holds {content!r}")
    for s in range(STAGES):
        if table[s] < must[s]:
            sys.exit(f"{where}: stage {s} holds {table[s]}, but a copy had taken the record {must[s]}")
        if table[s] not in may[s] or table[s] < initial[s]:
            sys.exit(f"{where}: stage {s} holds {table[s]}, which no copy scored")
    if BACKUP in names and (damaged is None or read(os.path.join(work, BACKUP)) != text):
        sys.exit(f"{where}: savedata.dat.bak is not the damaged file the copies started with")
    stats["pairs"] += 1
    stats["records of both copies"] += sum(1 for s in range(STAGES) if must[s] > initial[s])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("game")
    parser.add_argument("--kills", type=int, default=60)
    parser.add_argument("--pairs", type=int, default=0, help="rounds of two copies at once in one directory")
    parser.add_argument("--seed", type=int, default=1, help="seed of the kill moments and starting files")
    args = parser.parse_args()
    game = os.path.abspath(args.game)
    rng = random.Random(args.seed)
    stats = dict.fromkeys(["kills", "after a record", "record saved, line not yet out",
                           "within 100 passes of a record", "temporary file left", "damaged file to start",
                           "records checked", "pairs", "records of both copies"], 0)
    with tempfile.TemporaryDirectory() as root:
        scenarios = [Scenario(game, root, i) for i in range(4)]
        for n in range(args.kills):
            kill_round(game, scenarios[n % len(scenarios)], root, rng, stats)
        for n in range(args.pairs):
            pair_round(game, scenarios[n % len(scenarios)], scenarios[(n + 1) % len(scenarios)], root, rng, stats)
    print(", ".join(f"{name}: {value}" for name, value in stats.items()))


if __name__ == "__main__":
    main()
