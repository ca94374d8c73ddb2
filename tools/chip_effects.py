"""The three sound effects: an enemy destroyed, a stage cleared and the ship hit."""
from chip_synth import Bus, Wavetables, drop_tone, envelope, midi_hz, noise_burst, shaped


def _sweep(rate, start_hz, end_hz, seconds, steps_per_second=400):
    """A glide falling exponentially in small steps, quick enough to read as one chirp."""
    step = rate // steps_per_second
    count = int(seconds * rate) // step
    return [(start_hz * (end_hz / start_hz) ** (i / count), step) for i in range(count)]


def _voiced(tables, shape, glide, decay, sustain=0.0, release=0.01):
    count = sum(n for _, n in glide)
    return shaped(tables.tone(shape, glide), envelope(count, tables.rate, 0.002, decay, sustain, release))


def kill_blip(rate):
    """A short falling chirp with a soft thud of noise: heard up to eleven times a second, so it is
    small, low and dull, a tick under the music rather than a hiss over it."""
    tables = Wavetables(rate)
    chirp = _voiced(tables, 'tri', _sweep(rate, 700, 120, 0.12), decay=0.05)
    bus = Bus(len(chirp))
    bus.mix(0, chirp, 0.7)
    bus.mix(0, noise_burst(rate, 0.05, 0.015, 2500), 0.25)
    return bus.samples


def clear_flourish(rate):
    """A rising C major run into a bright, ringing chord with a soft cymbal."""
    tables = Wavetables(rate)
    run = (72, 76, 79, 84, 88, 91)
    note = int(0.055 * rate)
    tail = int(1.15 * rate)
    bus = Bus(note * len(run) + tail)
    for i, midi in enumerate(run):
        tone = _voiced(tables, 'pulse25', [(midi_hz(midi), note * 2)], decay=0.08, sustain=0.3)
        bus.mix(i * note, tone, 0.35)
        bus.mix(i * note + note // 2, tone, 0.12)   # a short echo thickens the run
    start = note * len(run)
    strum = [(midi_hz((84, 88, 91)[j % 3]), tables.tick) for j in range(tail // tables.tick)]
    bus.mix(start, _voiced(tables, 'pulse12', strum, decay=0.35, release=0.2), 0.3)
    bus.mix(start, _voiced(tables, 'pulse50', [(midi_hz(96), tail)], decay=0.4, release=0.2), 0.22)
    bus.mix(start, _voiced(tables, 'tri', [(midi_hz(48), tail)], decay=0.3, release=0.2), 0.5)
    bus.mix(start, noise_burst(rate, 1.1, 0.3, rate), 0.12)
    return bus.samples


def hit_explosion(rate):
    """A heavy blast: a crack, a falling thump and noise that darkens as it dies away."""
    tables = Wavetables(rate)
    bus = Bus(int(0.75 * rate))
    bus.mix(0, _voiced(tables, 'pulse12', _sweep(rate, 900, 90, 0.07), decay=0.03), 0.35)
    bus.mix(0, drop_tone(rate, 0.5, 150, 32, 0.07, 0.16), 0.9)
    bus.mix(0, noise_burst(rate, 0.75, 0.17, 9000, end_clock=500), 0.7)
    return bus.samples


# Name, maker and peak level of full scale. The kill sound sits well under the music's peak (0.45);
# the clear sound plays after the music has stopped.
EFFECTS = (('battle18', kill_blip, 0.12), ('boom', clear_flourish, 0.5), ('attack', hit_explosion, 0.35))
