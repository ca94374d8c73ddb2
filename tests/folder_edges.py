#!/usr/bin/env python3
"""Fails on an #include that crosses the layers the wrong way.

Usage: folder_edges.py SOURCE_DIR

Layers, bottom to top: core, platform, world (the state every part of the game shares), the game
folders (enemy, fire, player, then view, then shell, the loop), run, and the score server beside it
on top. run/ is rooms, each on the ones before it in RUN_ROOMS. A folder may include itself and the
folders listed for it below; the only edges against the layers are the ones the game's design forces
between enemy, fire and player, each listed with its reason. tests, bench and tools stand outside the layers and may include anything. Only
platform/sdl_* includes SDL."""
import os
import re
import sys

PLATFORM_INTERFACE = ["platform/platform.h"]
BELOW_GAME = ["core/", "world/"] + PLATFORM_INTERFACE
GAME = ["enemy/", "fire/", "player/"]

# The program around the game, bottom to top: the state's walks (snapshot, trace), recorded runs
# (key scripts, replays, their store, viewer and verification), practice, the program's setup
# (options, settings), online scores (outbox, client, sender, token), the front end's screens, and
# the program itself. A room may include the rooms before it.
RUN_ROOMS = ["state", "records", "practice", "setup", "online", "screens", "program"]
BELOW_RUN = ["core/", "platform/", "world/"] + GAME + ["view/", "shell/"]

# folder: the include prefixes it may use besides its own folder.
ALLOWED = {
    "core": [],
    "platform": ["core/"],
    "world": ["core/"] + PLATFORM_INTERFACE,
    "enemy": BELOW_GAME,
    "fire": BELOW_GAME,
    "player": BELOW_GAME,
    "view": BELOW_GAME + GAME,
    "shell": BELOW_GAME + GAME + ["view/"],
    # The score server, the top floor beside run: it verifies runs with the whole game.
    "server": BELOW_RUN + ["run/"],
}
for number, room in enumerate(RUN_ROOMS):
    ALLOWED["run/" + room] = BELOW_RUN + ["run/" + below + "/" for below in RUN_ROOMS[:number]]

# (file or folder, include prefix, why the design forces it): enemies, their fire and the ship
# reach each other every frame, and nothing between them could hold what they share.
FORCED = [
    ("enemy", "fire/", "an enemy fires its pattern every frame"),
    ("fire", "enemy/", "a pattern reads the enemy that fires it"),
    ("fire", "player/player.h", "bullets aim at the ship"),
    ("enemy", "player/player.h", "some waves aim their enemies at the ship"),
    ("player", "enemy/", "shots hit enemies"),
    ("player", "fire/", "bullets hit the ship, and a hit clears them"),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = (".h", ".cpp")


def folder_of(path):
    parts = path.split("/")
    return "/".join(parts[:2]) if parts[0] == "run" else parts[0]


def allowed(path, target):
    folder = folder_of(path)
    if target.startswith(folder + "/"):
        return True
    if any(target.startswith(prefix) for prefix in ALLOWED[folder]):
        return True
    return any((path == where or folder == where) and target.startswith(prefix) for where, prefix, _ in FORCED)


def faults(root):
    found = []
    for folder in ALLOWED:
        if not os.path.isdir(os.path.join(root, folder)):
            continue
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
