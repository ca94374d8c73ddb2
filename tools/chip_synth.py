"""Chip voices for the sound generator: band-limited wavetables, noise, envelopes and a mono mix bus."""
import math
import sys
import wave
from array import array
from itertools import repeat
from operator import add, mul, sub

TICK_HZ = 60          # pitch moves in ticks, like the registers of an old sound chip
RUN_LENGTH = 1024     # samples per cached run of whole cycles; longer runs are tuned closer
MAX_HARMONICS = 96
ENV_BLOCK = 64        # samples per envelope step


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12)


class Wavetables:
    """Runs of whole cycles per shape and pitch, so that a held tone is a tiled copy."""

    def __init__(self, rate):
        self.rate = rate
        self.tick = int(rate / TICK_HZ)
        self._runs = {}

    def run(self, shape, freq):
        key = (shape, round(freq, 2))
        if key not in self._runs:
            self._runs[key] = self._build(shape, freq)
        return self._runs[key]

    def _build(self, shape, freq):
        # Several cycles per run keep the rounding of the run length below a cent of pitch.
        cycles = max(1, round(RUN_LENGTH * freq / self.rate))
        length = round(cycles * self.rate / freq)
        # Harmonics near the Nyquist limit would fold back as off-key whistles.
        top = max(1, min(MAX_HARMONICS, int(0.45 * self.rate / freq)))
        sine = [math.sin(2 * math.pi * i / length) for i in range(length)]
        if shape == 'tri':
            terms = [(n, (-1) ** (n // 2) / (n * n)) for n in range(1, top + 1, 2)]
        else:
            terms = [(n, (-1) ** (n + 1) / n) for n in range(1, top + 1)]
        samples = [0.0] * length
        for n, weight in terms:
            stride = n * cycles % length
            samples = list(map(add, samples, [weight * sine[stride * j % length] for j in range(length)]))
        if shape.startswith('pulse'):
            # A pulse is a saw minus the same saw delayed by the duty cycle; this keeps it band-limited.
            shift = round(int(shape[5:]) / 100 * length / cycles)
            samples = list(map(sub, samples, samples[-shift:] + samples[:-shift]))
        peak = max(map(abs, samples))
        return [s / peak for s in samples], cycles

    def tone(self, shape, glide):
        """Samples of a tone following `glide`, a list of (frequency, sample count), phase kept across steps."""
        out = []
        phase = 0.0
        for freq, count in glide:
            table, cycles = self.run(shape, freq)
            length = len(table)
            start = round(phase * length / cycles) % length
            stop = start + count
            out += (table * (stop // length + 1))[start:stop]
            phase = (stop % length) * cycles / length % 1.0
        return out


def envelope(count, rate, attack=0.003, decay=0.3, sustain=0.6, release=0.02):
    """Per-sample gain: a short rise, an exponential fall to the sustain level, a ramp down to silence.

    The ramps keep note edges from clicking; the fall moves in small blocks as a chip's volume does."""
    if count <= 0:
        return []
    gains = []
    for start in range(0, count, ENV_BLOCK):
        level = sustain + (1.0 - sustain) * math.exp(-start / (decay * rate))
        gains += [level] * min(ENV_BLOCK, count - start)
    rise = max(1, min(count // 2, int(attack * rate)))
    for i in range(rise):
        gains[i] *= i / rise
    fall = max(1, min(count - rise, int(release * rate)))
    for i in range(fall):
        gains[count - 1 - i] *= i / fall
    return gains


def shaped(samples, gains):
    return list(map(mul, samples, gains))


def shift_register_noise(count, short=False):
    """±1 from a 15-bit feedback register; the short mode repeats after 93 steps and rings metallic."""
    tap = 6 if short else 1
    reg = 1
    out = []
    for _ in range(count):
        bit = (reg ^ (reg >> tap)) & 1
        reg = (reg >> 1) | (bit << 14)
        out.append(1.0 - 2.0 * (reg & 1))
    return out


def fade_edges(samples, rate, attack=0.001, release=0.005):
    count = len(samples)
    rise = max(1, min(count // 2, int(attack * rate)))
    fall = max(1, min(count - rise, int(release * rate)))
    for i in range(rise):
        samples[i] *= i / rise
    for i in range(fall):
        samples[count - 1 - i] *= i / fall
    return samples


def noise_burst(rate, seconds, decay, clock, short=False, end_clock=None):
    """A decaying noise hit; the register steps at `clock` Hz (lower is darker), sliding to `end_clock`."""
    count = int(seconds * rate)
    end_clock = end_clock or clock
    bits = shift_register_noise(int(max(clock, end_clock) * seconds) + 2, short)
    out = []
    pos = 0.0
    for i in range(count):
        pos += clock * (end_clock / clock) ** (i / count) / rate
        out.append(bits[int(pos)] * math.exp(-i / (decay * rate)))
    return fade_edges(out, rate)


def drop_tone(rate, seconds, start_hz, end_hz, sweep, decay):
    """A sine falling from start_hz towards end_hz (time constant `sweep`): kicks, toms and thumps."""
    out = []
    phase = 0.0
    for i in range(int(seconds * rate)):
        t = i / rate
        phase += 2 * math.pi * (end_hz + (start_hz - end_hz) * math.exp(-t / sweep)) / rate
        out.append(math.sin(phase) * math.exp(-t / decay))
    return fade_edges(out, rate)


def layer(*parts):
    """Sums (samples, gain) pairs into one sound as long as the longest."""
    bus = Bus(max(len(samples) for samples, _ in parts))
    for samples, gain in parts:
        bus.mix(0, samples, gain)
    return list(bus.samples)


class Bus:
    """A mono mix in floating point; sounds are added at sample offsets."""

    def __init__(self, count):
        self.samples = array('d', bytes(8 * count))

    def mix(self, at, sound, gain=1.0):
        end = min(len(self.samples), at + len(sound))
        if end <= at:
            return
        if gain != 1.0:
            sound = map(mul, sound, repeat(gain))
        self.samples[at:end] = array('d', map(add, self.samples[at:end], sound))


def to_pcm(samples, peak_level=0.8, loudness=None):
    """16-bit samples with the mean removed, never louder than peak_level of full scale.

    Without `loudness` the loudest sample is scaled to peak_level. With it, the mix is scaled to that
    RMS level and the rare peaks above a knee are bent smoothly under peak_level, so that the tracks are
    equally loud. The headroom is for the lossy encoders, whose output overshoots their input."""
    mean = sum(samples) / len(samples)
    centred = [s - mean for s in samples]
    if loudness is None:
        scale = peak_level / (max(map(abs, centred)) or 1.0)
        return array('h', [round(s * scale * 32767) for s in centred])
    scale = loudness / (math.sqrt(sum(s * s for s in centred[::3]) / len(centred[::3])) or 1.0)
    knee = 0.7 * peak_level
    room = peak_level - knee

    def bent(s):
        return math.copysign(knee + room * math.tanh((abs(s) - knee) / room), s)

    scaled = (s * scale for s in centred)
    return array('h', [round(32767 * (s if -knee < s < knee else bent(s))) for s in scaled])


def write_wav(path, rate, pcm):
    if sys.byteorder == 'big':
        pcm = array('h', pcm)
        pcm.byteswap()
    with wave.open(path, 'wb') as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(pcm.tobytes())
