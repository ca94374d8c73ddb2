#!/usr/bin/env python3
"""Writes the golden scenarios' key scripts and records their traces with the game as it is now.

Usage: tools/make_golden.py [GAME]   (GAME defaults to build/vandrel; run from the repository root)
Rerun only after a deliberate change of behaviour, and read the diff of tests/golden/ first."""
import gzip
import os
import subprocess
import sys
import tempfile

from stages import stage_lengths

OUT = "tests/golden"


def demo_keys(stage, lengths):
    """Cursor to the stage, then the whole demonstration once, from frame 0 to its restart."""
    lines = ["0"]
    for i in range(stage):
        lines += [f"{2 + 2 * i} DOWN", f"{3 + 2 * i}"]
    passes = 2 + 2 * stage + lengths[stage] + 2
    return lines, passes


def bot_keys(stage, lengths):
    """A simple bot: start the stage, fire all the time and sweep left and right, slowing now and
    then; pause once; after the run, back to the menu with Z and quit with Escape."""
    lines = ["0"]
    for i in range(stage):
        lines += [f"{2 + 2 * i} DOWN", f"{3 + 2 * i}"]
    start = 2 + 2 * stage + 2
    lines += [f"{start} Z", f"{start + 1}"]
    moves = ["LEFT Z", "RIGHT Z", "UP LEFT Z X", "DOWN RIGHT Z", "Z", "LEFT Z X", "RIGHT Z"]
    frame = start + 2
    end = start + lengths[stage] + 1
    step = 0
    while frame < end:
        lines.append(f"{frame} {moves[step % len(moves)]}")
        frame += 23 + (step * 7) % 31
        step += 1
        if step == 20:
            lines += [f"{frame} P", f"{frame + 1}", f"{frame + 40} P", f"{frame + 41} Z"]
            frame += 42
    lines += [f"{end + 30}", f"{end + 31} Z", f"{end + 32}", f"{end + 90} ESC"]
    return lines, end + 200


def scenarios(lengths):
    demos = [(f"demo_stage{s}", 5000 + s, *demo_keys(s, lengths)) for s in range(len(lengths))]
    return demos + [(f"bot_stage{s}", 7000 + s, *bot_keys(s, lengths)) for s in (1, 2, 9)]


def main():
    game = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/vandrel")
    os.makedirs(OUT, exist_ok=True)
    manifest = []
    for name, seed, lines, passes in scenarios(stage_lengths(game)):
        keys = os.path.join(OUT, name + ".keys")
        with open(keys, "w") as f:
            f.write(f"# golden scenario {name}: seed {seed}, {passes} passes\n")
            f.write("\n".join(lines) + "\n")
        with tempfile.TemporaryDirectory() as work:
            trace = os.path.join(work, "run.trace")
            subprocess.run([game, "--headless", "--seed", str(seed), "--input", os.path.abspath(keys),
                            "--frames", str(passes), "--trace", trace], cwd=work, check=True,
                           stderr=subprocess.DEVNULL)
            with open(trace, "rb") as src, gzip.GzipFile(os.path.join(OUT, name + ".trace.gz"), "wb",
                                                          mtime=0) as dst:
                dst.write(src.read())
        manifest.append(f"{name} {seed} {passes}")
        print(name, passes)
    with open(os.path.join(OUT, "MANIFEST"), "w") as f:
        f.write("\n".join(manifest) + "\n")


if __name__ == "__main__":
    main()
