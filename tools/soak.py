#!/usr/bin/env python3
"""Soak: the headless game played by the bot through the ten stages again and again, its resident
memory sampled while it runs, and its own replay played back at the end to show it never drifted.

Usage: tools/soak.py PASSES [--game build/vandrel] [--seed N]
(58.8 passes are a second of play: 2000000 passes are about ten hours.)

Fails when the game fails, when its memory grows more than the replay it records explains, when
its records differ from the runs its trace shows, or when the replay does not play back."""
import argparse
import fcntl
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bot_keys import bot_script  # noqa: E402
from stages import stage_lengths  # noqa: E402

F_SETPIPE_SZ = 1031
PIPE_BYTES = 1 << 16
# The replay is kept in memory until the game ends, in a string grown by doubling whose old
# buffers the allocator may keep: up to three times the replay's size, plus this slack.
SLACK_KB = 4096
# Between doublings memory grows only as fast as the replay: this much faster (per pass) is a leak.
SLOPE_FACTOR, SLOPE_SLACK = 1.5, 0.5
SAMPLES = 20


def memory_kb(pid):
    """VmRSS and VmHWM of a running process, in KiB."""
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0])
    return values["VmRSS"], values["VmHWM"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("passes", type=int)
    parser.add_argument("--game", default="build/vandrel")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    game = os.path.abspath(args.game)
    passes = args.passes
    lengths = stage_lengths(game)
    loops = passes // (sum(lengths) + 1000) + 1
    started = time.time()

    with tempfile.TemporaryDirectory() as work:
        keys = os.path.join(work, "soak.keys")
        text, script_passes = bot_script(range(len(lengths)), lengths, loops=loops, seed=args.seed)
        assert script_passes > passes
        with open(keys, "w") as f:
            f.write(text)
        err = open(os.path.join(work, "soak.err"), "w+")
        proc = subprocess.Popen([game, "--headless", "--seed", str(args.seed), "--input", keys,
                                 "--frames", str(passes), "--trace", "-"],
                                cwd=work, stdout=subprocess.PIPE, stderr=err)
        # The pipe's size bounds how far the game runs ahead of the lines read here.
        fcntl.fcntl(proc.stdout.fileno(), F_SETPIPE_SZ, PIPE_BYTES)
        every = max(passes // SAMPLES, 1)
        # The last sample comes while the game surely still runs: the pipe holds far fewer lines.
        last_sample = max(passes - 5000, 0)
        samples, lines = [], 0
        best = [0] * len(lengths)
        runs = {"1": 0, "2": 0}
        peak_objects = 0
        state = None
        for line in proc.stdout:
            f = line.split()
            if state == b"0" and f[1] in (b"1", b"2"):
                runs[f[1].decode()] += 1
                stage, score = int(f[2]), int(f[5])
                best[stage] = max(best[stage], score)
            state = f[1]
            peak_objects = max(peak_objects, sum(int(n) for n in f[11:16]))
            if lines % every == 0 and lines <= last_sample or lines == last_sample:
                samples.append((lines,) + memory_kb(proc.pid))
            lines += 1
        status = proc.wait()
        err.seek(0)
        stderr = err.read()
        replay_bytes = os.path.getsize(os.path.join(work, "last_replay.txt")) if status == 0 else 0

        replay_dir = os.path.join(work, "replay")
        os.mkdir(replay_dir)
        replay = subprocess.run([game, "--headless", "--replay", "../last_replay.txt"], cwd=replay_dir,
                                capture_output=True, text=True)

    played = time.time() - started
    print(f"soak: {lines} passes ({lines / 58.8 / 3600:.1f} hours of play) in {played:.0f} s; "
          f"{runs['1']} stages cleared, {runs['2']} runs lost; at most {peak_objects} objects at once")
    for p, rss, hwm in samples:
        print(f"  pass {p:>10}: resident {rss} KiB (peak so far {hwm} KiB)")
    growth = samples[-1][1] - samples[0][1]
    allowed = 3 * replay_bytes // 1024 + SLACK_KB
    print(f"  growth {growth} KiB; allowed {allowed} KiB (three times the {replay_bytes // 1024} KiB replay, "
          "plus slack)")
    slopes = sorted((b[1] - a[1]) * 1024 / (b[0] - a[0]) for a, b in zip(samples, samples[1:]) if b[0] > a[0])
    steady = slopes[len(slopes) // 2] if slopes else 0.0
    replay_rate = replay_bytes / max(lines, 1)
    allowed_slope = SLOPE_FACTOR * replay_rate + SLOPE_SLACK
    print(f"  steady growth {steady:.2f} bytes per pass (median of {len(slopes)} intervals); the replay records "
          f"{replay_rate:.2f}; allowed {allowed_slope:.2f}")
    expect = "high_scores " + " ".join(map(str, best)) + "\n"
    faults = []
    if status != 0:
        faults.append(f"the game ended with status {status}: {stderr}")
    if lines != passes:
        faults.append(f"the trace has {lines} passes, not {passes}")
    if stderr != expect:
        faults.append(f"the game reported {stderr!r}, its trace shows {expect!r}")
    if growth > allowed or steady > allowed_slope:
        faults.append("resident memory grew beyond the replay it records")
    if replay.returncode != 0 or replay.stderr != expect:
        faults.append(f"the replay did not play back cleanly (status {replay.returncode}): {replay.stderr}")
    for fault in faults:
        print("soak: " + fault)
    if faults:
        sys.exit(1)
    print("soak: replay verified, no desync")


if __name__ == "__main__":
    main()
