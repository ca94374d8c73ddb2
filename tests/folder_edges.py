#!/usr/bin/env python3
"""Fails on an #include that crosses the layers the wrong way.

Usage: folder_edges.py SOURCE_DIR

Layers, bottom to top: core, platform, the game folders (enemy, fire, player, then view, then
shell), run, and server beside it on top. A folder may include itself and the folders listed for it below; the edges the game's
design forces between the game folders are listed one by one, each with its reason. tests, bench
and tools stand outside the layers and may include anything. Only platform/sdl_* includes SDL."""
import os
import re
import sys

PLATFORM_INTERFACE = ["platform/platform.h"]
GAME = ["enemy/", "fire/", "player/"]

# folder: the include prefixes it may use besides its own folder.
ALLOWED = {
    "core": [],
    "platform": ["core/"],
    "enemy": ["core/"] + PLATFORM_INTERFACE,
    "fire": ["core/"] + PLATFORM_INTERFACE,
    "player": ["core/"] + PLATFORM_INTERFACE,
    "view": ["core/"] + PLATFORM_INTERFACE + GAME,
    "shell": ["core/"] + PLATFORM_INTERFACE + GAME + ["view/"],
    "run": ["core/", "platform/"] + GAME + ["view/", "shell/"],
    # The score server, the top floor beside run: it verifies runs with the whole game.
    "server": ["core/", "platform/"] + GAME + ["view/", "shell/", "run/"],
}

# (file or folder, include prefix, why the design forces it)
FORCED = [
    ("enemy", "fire/", "an enemy fires its pattern every frame"),
    ("fire", "enemy/", "a pattern reads the enemy that fires it"),
    ("fire", "player/player.h", "bullets aim at the ship"),
    ("enemy", "player/player.h", "some waves aim their enemies at the ship"),
    ("player", "enemy/", "shots hit enemies"),
    ("player", "fire/", "bullets hit the ship, and a hit clears them"),
    ("enemy", "view/particles.h", "every new enemy appears with a flash of particles"),
    ("player", "view/particles.h", "a hit bursts into particles where it happens"),
    ("enemy", "shell/random.h", "one random stream, drawn in order by waves, patterns and particles"),
    ("fire", "shell/random.h", "one random stream, drawn in order by waves, patterns and particles"),
    ("view", "shell/random.h", "one random stream, drawn in order by waves, patterns and particles"),
    ("enemy", "shell/game.h", "a stage script runs on the stage's frame count"),
    ("player", "shell/game.h", "hits and shots change the game state and the score"),
    ("view", "shell/game.h", "the menu starts stages and the HUD shows the state"),
    ("player", "shell/keys.h", "the ship is steered by the keys"),
    ("view", "shell/keys.h", "the menu is steered by the keys"),
    ("player", "shell/sound.h", "shots and hits play their effects"),
    ("view", "shell/sound.h", "the menu starts a stage's music"),
    ("player", "shell/high_scores.h", "the end of a run takes its record"),
    ("view", "shell/high_scores.h", "the menu shows the records"),
    ("view", "shell/pacing.h", "the screen shows the frame rate"),
    ("shell/main.cpp", "run/runner.h", "the entry point hands the command line to the runner"),
    ("shell/main.cpp", "platform/sdl_platform.h", "the entry point picks the window backend"),
    ("shell/main.cpp", "platform/sdl_display_loss.h", "the entry point ends the game when the display dies"),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = (".h", ".cpp")


def allowed(path, target):
    folder = path.split("/")[0]
    if target.startswith(folder + "/"):
        return True
    if any(target.startswith(prefix) for prefix in ALLOWED[folder]):
        return True
    return any((path == where or folder == where) and target.startswith(prefix) for where, prefix, _ in FORCED)


def faults(root):
    found = []
    for folder in ALLOWED:
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if not name.endswith(SOURCES):
                continue
            path = f"{folder}/{name}"
            with open(os.path.join(root, path), encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m is None:
                        continue
                    quote, target = m.groups()
                    if quote == "<" and target.startswith("SDL") and not name.startswith("sdl_"):
                        found.append(f"{path}:{number}: includes <{target}> outside the SDL backend")
                    elif quote == '"' and not allowed(path, target):
                        found.append(f"{path}:{number}: {folder}/ may not include \"{target}\"")
    return found


def main():
    found = faults(sys.argv[1])
    for fault in found:
        print(fault)
    if found:
        print(f"{len(found)} include(s) against the layers; see the table in tests/folder_edges.py")
        return 1
    print("every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
