#!/usr/bin/env python3
"""Writes a bot's key script: from the menu it plays the given stages in turn, each run firing and
weaving until it ends (cleared or lost), Z back to the menu, then the next stage; Escape at the end.

Usage: tools/bot_keys.py [--stages 0-9|1,4,7] [--loops N] [--seed N] [--abort] [--pause] [--game GAME] > bot.keys

The stages' lengths come from the game (GAME defaults to build/vandrel).

The script is open-loop: it cannot see the game, so it gives each run the stage's full length
(a run lost early waits on "GAME OVER") and only ever presses Z in the menu on a stage entry.
The first line says how many passes the game needs to reach the Escape."""
import argparse
import os
import random
import sys

from stages import stage_lengths

# Every move holds Z: releasing it would let the next press leave "GAME OVER" too early.
MOVES = ["LEFT Z", "RIGHT Z", "UP LEFT Z", "DOWN RIGHT Z", "Z", "LEFT Z X", "RIGHT Z X", "UP Z", "DOWN Z",
         "UP RIGHT Z X", "DOWN LEFT Z"]
PAUSE = 40
# A run gets this many passes after the stage's length (and its pause) before Z takes it back to
# the menu.
AFTER_RUN = PAUSE + 30


class Bot:
    def __init__(self, seed, lengths):
        self.rng = random.Random(seed)
        self.lengths = lengths
        self.menu_entries = len(lengths) + 1  # the stages and "QUIT"
        self.lines = ["0"]
        self.frame = 2  # the first free pass
        self.cursor = 0

    def tap(self, keys):
        self.lines += [f"{self.frame} {keys}", f"{self.frame + 1}"]
        self.frame += 2

    def select(self, stage):
        down = (stage - self.cursor) % self.menu_entries
        up = (self.cursor - stage) % self.menu_entries
        for _ in range(min(down, up)):
            self.tap("DOWN" if down <= up else "UP")
        self.cursor = stage

    def weave(self, until, pause_at=None):
        while self.frame < until:
            if pause_at is not None and self.frame >= pause_at:
                # Z stays held through the pause: a fresh press would leave "GAME OVER".
                self.lines += [f"{self.frame} P Z", f"{self.frame + 1} Z", f"{self.frame + PAUSE} P Z"]
                self.frame += PAUSE + 1
                pause_at = None
                continue
            self.lines.append(f"{self.frame} {self.rng.choice(MOVES)}")
            self.frame += self.rng.randint(8, 60)

    def play(self, stage, pause=False):
        """The run starts in the pass of the Z and is cleared its length in passes later."""
        self.select(stage)
        start = self.frame
        self.tap("Z")
        pause_at = start + self.rng.randint(100, self.lengths[stage] // 2) if pause else None
        self.weave(start + self.lengths[stage] + AFTER_RUN, pause_at)
        self.lines.append(f"{self.frame}")
        self.frame += 1
        self.tap("Z")

    def abort(self, stage):
        """Starts the stage again and leaves it with T part-way."""
        self.select(stage)
        start = self.frame
        self.tap("Z")
        self.weave(start + self.rng.randint(100, self.lengths[stage] // 2))
        self.lines.append(f"{self.frame}")
        self.frame += 1
        self.tap("T")

    def finish(self):
        self.lines.append(f"{self.frame + 10} ESC")
        return self.frame + 11


def parse_stages(text):
    stages = []
    for part in text.split(","):
        first, _, last = part.partition("-")
        stages += range(int(first), int(last or first) + 1)
    if not stages or any(s < 0 for s in stages):
        raise argparse.ArgumentTypeError(f"stage numbers from 0: {text}")
    return stages


def bot_script(stages, lengths, loops=1, seed=1, abort=False, pause=False):
    """The key script's text and the number of passes up to and including its Escape; lengths are
    the stages' lengths in passes, as stage_lengths reads them from the game."""
    bot = Bot(seed, lengths)
    for _ in range(loops):
        for stage in stages:
            bot.play(stage, pause)
            if abort:
                bot.abort(stage)
    passes = bot.finish()
    header = (f"# bot: stages {','.join(map(str, stages))} x{loops}, seed {seed}; "
              f"Escape in pass {passes - 1}, {passes} passes\n")
    return header + "\n".join(bot.lines) + "\n", passes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--stages", type=parse_stages, default=parse_stages("0-9"))
    parser.add_argument("--loops", type=int, default=1, help="play the stages this many times over")
    parser.add_argument("--seed", type=int, default=1, help="seed of the bot's own moves")
    parser.add_argument("--abort", action="store_true", help="after each run, start it again and leave with T")
    parser.add_argument("--pause", action="store_true", help="pause and resume once in each run")
    parser.add_argument("--game", default=os.path.join(os.path.dirname(__file__), "..", "build", "vandrel"),
                        help="the game whose stages to play")
    args = parser.parse_args()
    lengths = stage_lengths(args.game)
    if max(args.stages) >= len(lengths):
        parser.error(f"stages from 0 to {len(lengths) - 1}")
    text, _ = bot_script(args.stages, lengths, args.loops, args.seed, args.abort, args.pause)
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
