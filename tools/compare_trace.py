#!/usr/bin/env python3
"""Compares two per-pass traces line by line and names the first pass and field that differ.

Usage: compare_trace.py OURS EXPECTED    (either may be .gz)
Exit code 0 when identical, 1 otherwise."""
import gzip
import sys

FIELDS = ["pass", "game_state", "stage_index", "menu_cursor", "stage_frame", "score", "lives",
          "invincible_timer", "shot_cooldown", "player_x", "player_y", "enemies", "subs",
          "bullets", "shots", "particles", "rand_draws", "digest"]


def lines(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt") as f:
        for line in f:
            if line.strip():
                yield line.split()


def main(ours_path, expected_path):
    ours, expected = lines(ours_path), lines(expected_path)
    n = 0
    while True:
        a, b = next(ours, None), next(expected, None)
        if a is None and b is None:
            print(f"identical {n}")
            return 0
        if a is None or b is None:
            print(f"{'our' if a is None else 'the expected'} trace ends first, after {n} passes")
            return 1
        if a != b:
            field = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
            name = FIELDS[field] if field < len(FIELDS) else f"field {field + 1}"
            print(f"pass {b[0]}: {name} differs")
            print("ours:     " + " ".join(a))
            print("expected: " + " ".join(b))
            return 1
        n += 1


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
