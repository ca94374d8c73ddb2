#!/usr/bin/env python3
"""The layer check itself: on a small tree it passes the design's enemy/fire/player edges, and a
planted upward include (world/ reaching the loop, the game reaching run/, a room of run/ reaching a
room above it) fails, named by its line."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "folder_edges.py")
FOLDERS = ["core", "platform", "world", "enemy", "fire", "player", "view", "shell", "run/state", "run/records",
           "run/program", "server"]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for folder in FOLDERS:
            os.makedirs(os.path.join(root, folder))
        for path, text in files.items():
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


def main():
    clean = {
        "world/random.cpp": '#include "world/random.h"\n#include "core/numbers.h"\n#include "platform/platform.h"\n',
        "enemy/enemy.cpp": '#include "fire/bullet.h"\n#include "player/player.h"\n#include "world/random.h"\n',
        "run/program/runner.cpp": '#include "shell/game.h"\n#include "view/menu.h"\n#include "run/records/replay.h"\n',
        "run/records/replay.cpp": '#include "run/state/trace.h"\n',
    }
    status, out = run(clean)
    failures = []
    if status != 0:
        failures.append(f"a clean tree fails: {out}")
    for planted, line in [("world/keys.cpp", '#include "shell/game.h"\n'), ("fire/bullet.cpp", '#include "run/state/trace.h"\n'),
                          ("core/lines.cpp", '#include "world/random.h"\n'), ("view/scene.cpp", '#include "shell/pacing.h"\n'),
                          ("run/state/trace.cpp", '#include "run/records/replay.h"\n')]:
        status, out = run(dict(clean, **{planted: "// one line\n" + line}))
        target = line.split('"')[1]
        if status != 1 or f"{planted}:2:" not in out or target not in out:
            failures.append(f"{planted} including {target} passed the check: {out.strip()}")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("ok: the design's edges pass, each planted upward include fails with its line")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
