"""Renders the game's five music tracks and three sound effects into sound/.

Usage, from the repository root:  python3 tools/make_sounds.py
Needs oggenc (package vorbis-tools) and lame (package lame). The output is the same on every run.
"""
import sys

sys.dont_write_bytecode = True   # keep the repository free of __pycache__

import os                                  # noqa: E402
import subprocess                          # noqa: E402
import tempfile                            # noqa: E402
import time                                # noqa: E402

from chip_effects import EFFECTS           # noqa: E402
from chip_song import compose              # noqa: E402
from chip_synth import to_pcm, write_wav   # noqa: E402
from chip_tracks import TRACKS             # noqa: E402

MUSIC_RATE = 32000
EFFECT_RATE = 44100
VORBIS_QUALITY = '3'
MP3_KBPS = '80'
# Headroom for the mix: the music and every effect that can sound over it (three overlapping
# kills, a hit) add up to less than full scale, encoder overshoot included.
MUSIC_PEAK = 0.45
MUSIC_LOUDNESS = 0.09   # RMS of full scale; the same for every track
SOUND_DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'sound')


def encode_music(wav, out, serial):
    # A fixed stream serial number; oggenc would otherwise pick a random one and the file would change.
    subprocess.run(['oggenc', '--quiet', '-q', VORBIS_QUALITY, '-s', str(serial), '-o', out, wav], check=True)


def encode_effect(wav, out):
    subprocess.run(['lame', '--quiet', '--noreplaygain', '-m', 'm', '--cbr', '-b', MP3_KBPS, wav, out], check=True)


def report(name, pcm, rate, path):
    peak = max(max(pcm), -min(pcm)) / 32768
    print(f'{os.path.basename(path):18} {len(pcm) / rate:7.2f} s  peak {peak:.2f}  {os.path.getsize(path):8d} bytes')


def main():
    began = time.time()
    os.makedirs(SOUND_DIR, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        for serial, song in enumerate(TRACKS, start=1):
            pcm = to_pcm(compose(song, MUSIC_RATE), MUSIC_PEAK, MUSIC_LOUDNESS)
            if len(pcm) < song.seconds * MUSIC_RATE:
                sys.exit(f'{song.name} lasts {len(pcm) / MUSIC_RATE:.1f} s, needs {song.seconds} s')
            wav = os.path.join(scratch, song.name + '.wav')
            write_wav(wav, MUSIC_RATE, pcm)
            out = os.path.join(SOUND_DIR, song.name + '.ogg')
            encode_music(wav, out, serial)
            report(song.name, pcm, MUSIC_RATE, out)
        for name, make, peak in EFFECTS:
            pcm = to_pcm(make(EFFECT_RATE), peak)
            wav = os.path.join(scratch, name + '.wav')
            write_wav(wav, EFFECT_RATE, pcm)
            out = os.path.join(SOUND_DIR, name + '.mp3')
            encode_effect(wav, out)
            report(name, pcm, EFFECT_RATE, out)
    total = sum(os.path.getsize(os.path.join(SOUND_DIR, f)) for f in os.listdir(SOUND_DIR))
    print(f'sound/ holds {total} bytes; made in {time.time() - began:.0f} s')


if __name__ == '__main__':
    main()
