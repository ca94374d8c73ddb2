"""The stage table as the game itself states it (`vandrel --list-stages`), so no tool keeps a copy."""
import subprocess


def stage_lengths(game):
    """Each stage's length in passes, in stage order."""
    out = subprocess.run([game, "--list-stages"], check=True, capture_output=True, text=True).stdout
    return [int(line.split()[1]) for line in out.splitlines()]
