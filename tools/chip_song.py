"""Composes a chip track section by section: themes over chord charts, bass lines, arpeggios and noise drums."""
import math
import random
from collections import namedtuple

from chip_synth import Bus, Wavetables, drop_tone, envelope, layer, midi_hz, noise_burst, shaped

NOTE_CLASSES = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}
SCALES = {
    'major': (0, 2, 4, 5, 7, 9, 11),
    'minor': (0, 2, 3, 5, 7, 8, 10),
    'dorian': (0, 2, 3, 5, 7, 9, 10),
}
QUALITIES = {'': (0, 4, 7), 'm': (0, 3, 7), 'dim': (0, 3, 6), 'sus4': (0, 5, 7),
             '7': (0, 4, 7, 10), 'm7': (0, 3, 7, 10), 'maj7': (0, 4, 7, 11)}

# One bar is 16 steps: 'x' starts a note, '-' holds it, '.' rests.
RHYTHMS = {
    'busy': ('x-xxx-x-x-xxx-x-', 'x-x-xxx-x-x-x-x-', 'xxx-x-x-xxx-x---', 'x-x-x-xxx-x-x-xx',
             'x-xx-xx-x-xx-x-.', 'x.xxx.x.x-x-xxx-'),
    'medium': ('x---x-x-x---x-x-', 'x-x-x---x-x-x---', 'x--x--x-x---x---', 'x---x---x-x-x---',
               'x-----x-x---x---', 'x--x--x---x-x-..'),
    'sparse': ('x-------x---x---', 'x-----x-----x---', 'x-------x-------', 'x---x---x-------',
               'x-----x---------', 'x-----------x-x-'),
}
CADENCES = ('x-x-x-----------', 'x---x---x-------', 'x-x-x---x-------', 'x-----x-x-------', 'x--x--x---------')

ARPEGGIOS = {                 # chord-tone order, steps per note; None order means a tick-rate chord
    'chord': (None, 4),
    'up16': ((0, 1, 2, 3), 1),
    'updown16': ((0, 1, 2, 3, 4, 3, 2, 1), 1),
    'broken8': ((0, 2, 1, 2, 3, 2, 1, 2), 2),
}
# Bass notes as (start, length, tone): R root, T third, F fifth, O octave, A approach to the next chord.
BASS_LINES = {
    'pedal': ((0, 16, 'R'),),
    'half': ((0, 8, 'R'), (8, 6, 'F'), (14, 2, 'A')),
    'eighths': tuple((i * 2, 2, 'O' if i in (2, 6) else 'R') for i in range(8)),
    'octave': tuple((i * 2, 2, 'O' if i % 2 else 'R') for i in range(8)),
    'gallop': tuple((b * 4 + s, n, 'O' if b == 2 and s == 0 else 'R')
                    for b in range(4) for s, n in ((0, 2), (2, 1), (3, 1))),
    'walk': ((0, 4, 'R'), (4, 4, 'T'), (8, 4, 'F'), (12, 4, 'A')),
    'sync': ((0, 3, 'R'), (3, 3, 'R'), (6, 2, 'O'), (8, 3, 'R'), (11, 3, 'F'), (14, 2, 'O')),
}
DRUM_PATTERNS = {             # 'x' hit, 'g' ghost
    'none': {},
    'hats': {'h': 'x.g.x.g.x.g.x.g.'},
    'kick': {'k': 'x...x...x...x...', 'h': '..x...x...x...x.'},
    'rock': {'k': 'x.....x.x.......', 's': '....x.......x...', 'h': 'x.g.x.g.x.g.x.g.'},
    'four': {'k': 'x...x...x...x...', 's': '....x.......x...', 'o': '..x...x...x...x.'},
    'drive': {'k': 'x..x..x.x..x..x.', 's': '....x.......x...', 'h': 'xgxgxgxgxgxgxgxg'},
    'half': {'k': 'x.........x.....', 's': '........x.......', 'h': 'x...x...x...x...'},
    'break': {'k': 'x.........x..x..', 's': '....x..g.g..x...', 'h': 'x.xgx.x.x.xgx.x.'},
}
FILL = {'k': 'x.......', 's': '..g.xgxx', 't': 'x..x..x.'}   # replaces the second half of a section's last bar
HIT_WEIGHTS = {'x': 1.0, 'g': 0.45}
DRUM_GAINS = {'k': 0.42, 's': 0.28, 'h': 0.08, 'o': 0.07, 'c': 0.12, 't': 0.24}
ECHO_GAIN = 0.3
VIBRATO_DELAY = 0.18          # seconds of plain tone before the vibrato starts
VIBRATO_HZ = 5.5
ENDING_SECONDS = 2.6

Voice = namedtuple('Voice', 'shape gain attack decay sustain release gate',
                   defaults=(0.003, 0.3, 0.6, 0.02, 0.9))
Section = namedtuple('Section', 'bars chords theme bass arp drums lead octave harmony transpose',
                     defaults=(None, 'eighths', 'none', 'rock', None, 0, False, 0))
# A song's lead, harmony, bass and arp are Voices. swing delays every second step by that share of a
# step; slide scoops the lead into long notes; detune (cents) doubles the lead slightly sharp; echo is
# the lead's echo delay in steps; vibrato is its depth in cents. bass_low and arp_low are the lowest
# MIDI notes of those voices' chord roots; center, low and high bound the tune in scale degrees above
# the tonic.
Song = namedtuple('Song', 'name seconds bpm tonic scale seed themes sections lead harmony bass arp '
                  'swing slide detune echo vibrato bass_low arp_low center low high',
                  defaults=(0.0, False, 0, 3, 12, 33, 60, 7, 1, 12))


class Chord:
    def __init__(self, root, intervals):
        self.root = root % 12
        self.intervals = intervals
        self.pcs = {(self.root + i) % 12 for i in intervals}

    @classmethod
    def parse(cls, symbol, shift):
        root = NOTE_CLASSES[symbol[0]]
        rest = symbol[1:]
        if rest[:1] in ('#', 'b'):
            root += 1 if rest[0] == '#' else -1
            rest = rest[1:]
        return cls(root + shift, QUALITIES[rest])

    def tone(self, index, base):
        """Chord tone `index` (past the top it climbs by octaves), its root placed in [base, base + 12)."""
        octave, pos = divmod(index, len(self.intervals))
        return base + (self.root - base) % 12 + self.intervals[pos] + 12 * octave


class Key:
    def __init__(self, tonic, scale, shift):
        self.tonic = tonic + shift
        self.tonic_pc = self.tonic % 12
        self.pcs = [(self.tonic + i) % 12 for i in SCALES[scale]]

    def fit(self, chord):
        """The key's seven pitch classes bent to the chord: a chord tone outside the key replaces its
        neighbour (the raised leading tone under a major dominant, the flat second of a Neapolitan)."""
        pcs = list(self.pcs)
        for tone in sorted(chord.pcs - set(pcs)):
            for near in ((tone - 1) % 12, (tone + 1) % 12):
                if near in pcs and near != self.tonic_pc and near not in chord.pcs:
                    pcs[pcs.index(near)] = tone
                    break
        return pcs

    def midi(self, degree, pcs):
        return self.tonic + 12 * (degree // 7) + (pcs[degree % 7] - self.tonic_pc) % 12


def parse_chart(text, bars, shift):
    """'Em|C|Am B' -> per bar a list of (start step, Chord); the chart repeats to fill the section."""
    chart = []
    for bar in text.split('|'):
        symbols = bar.split()
        chart.append([(i * 16 // len(symbols), Chord.parse(s, shift)) for i, s in enumerate(symbols)])
    return [chart[b % len(chart)] for b in range(bars)]


def chord_at(bar, step):
    return [chord for start, chord in bar if start <= step][-1]


def parse_rhythm(text):
    notes = []
    for i, mark in enumerate(text):
        if mark == 'x':
            notes.append([i, 1])
        elif mark == '-' and notes and sum(notes[-1]) == i:
            notes[-1][1] += 1
    return notes


Bar = namedtuple('Bar', 'notes ending')   # notes: (start, length, step in scale degrees); ending: None, 'open', 'home'


def motif(rng, rhythm, ending=None):
    direction = rng.choice((-1, 1))
    notes = []
    for start, length in parse_rhythm(rhythm):
        if rng.random() < 0.3:
            direction = -direction
        size = rng.choices((0, 1, 2, 3, 4), weights=(1, 6, 3, 1.5, 0.8))[0]
        notes.append((start, length, direction * size))
    return Bar(notes, ending)


def varied(rng, bar):
    """The same rhythm with a few intervals changed, so that a repeat answers rather than echoes."""
    notes = list(bar.notes)
    for _ in range(max(1, len(notes) // 3)):
        i = rng.randrange(len(notes))
        start, length, step = notes[i]
        notes[i] = (start, length, step + rng.choice((-2, -1, 1, 2)))
    return Bar(notes, bar.ending)


def compose_theme(rng, density, bars):
    """Eight-bar periods: a phrase that ends open, then one that repeats its start and comes home."""
    pool = RHYTHMS[density]
    theme = []
    while len(theme) < bars:
        first, second = motif(rng, rng.choice(pool)), motif(rng, rng.choice(pool))
        theme += [first, second, varied(rng, first), motif(rng, rng.choice(CADENCES), 'open'),
                  first, varied(rng, second), motif(rng, rng.choice(pool)),
                  motif(rng, rng.choice(CADENCES), 'home')]
    return theme[:bars]


def nearest(degree, center, fits):
    for distance in range(8):
        for candidate in sorted((degree - distance, degree + distance), key=lambda d: abs(d - center)):
            if fits(candidate):
                return candidate
    return degree


def realize(song, theme, chart, key):
    """Pitches for a theme over a chord chart: (step, length, degree, fitted scale) per note.

    Strong beats and long notes land on chord tones and phrase ends on the tonic or an open chord tone;
    the same theme over the same chart always gives the same tune, so a returning section is recognised."""
    notes = []
    degree = song.center
    for b, bar_chords in enumerate(chart):
        bar = theme[b % len(theme)]
        for i, (start, length, step) in enumerate(bar.notes):
            chord = chord_at(bar_chords, start)
            pcs = key.fit(chord)
            wanted = degree + step
            # Turning back at the edges of the range, or when far from the centre, keeps the tune singable.
            drifting = abs(wanted - song.center) > 5 and (wanted - song.center) * step > 0
            if wanted > song.high or wanted < song.low or drifting:
                wanted = degree - step
            if bar.ending and i == len(bar.notes) - 1:
                targets = set(chord.pcs)
                if bar.ending == 'home' and key.tonic_pc in chord.pcs:
                    targets = {key.tonic_pc}
                elif bar.ending == 'open' and len(targets) > 1:
                    targets.discard(key.tonic_pc)
                wanted = nearest(wanted, song.center, lambda d: pcs[d % 7] in targets)
            elif (start % 4 == 0 and length >= 2) or length >= 4:
                wanted = nearest(wanted, song.center, lambda d: pcs[d % 7] in chord.pcs)
            degree = wanted
            notes.append((b * 16 + start, length, degree, pcs))
    return notes


def drum_kit(rate):
    """Kick, snare, closed and open hat, crash and tom: rendered once, then mixed in at every hit."""
    return {
        'k': layer((drop_tone(rate, 0.3, 170, 46, 0.03, 0.12), 1.0), (noise_burst(rate, 0.01, 0.003, rate), 0.4)),
        's': layer((noise_burst(rate, 0.22, 0.07, 11000), 0.8), (drop_tone(rate, 0.12, 240, 170, 0.03, 0.05), 0.5)),
        'h': noise_burst(rate, 0.05, 0.012, rate),
        'o': noise_burst(rate, 0.22, 0.07, rate),
        'c': layer((noise_burst(rate, 1.5, 0.45, rate), 0.8), (noise_burst(rate, 1.5, 0.3, rate * 0.7, True), 0.3)),
        't': drop_tone(rate, 0.25, 230, 110, 0.06, 0.12),
    }


class Renderer:
    """Places the notes of one song on a mix bus."""

    def __init__(self, song, rate):
        self.song = song
        self.rate = rate
        self.tables = Wavetables(rate)
        self.step_samples = rate * 60 / (song.bpm * 4)
        self.end_step = 16 * sum(section.bars for section in song.sections)
        self.bus = Bus(self.at(self.end_step) + int(ENDING_SECONDS * rate))
        self.kit = drum_kit(rate)

    def at(self, step):
        swing = self.song.swing * self.step_samples if step % 2 else 0.0
        return int(step * self.step_samples + swing)

    def length(self, steps, voice):
        return max(1, int(steps * self.step_samples * voice.gate))

    def play(self, voice, start, glide, gain=1.0, echo=False):
        count = sum(n for _, n in glide)
        env = envelope(count, self.rate, voice.attack, voice.decay, voice.sustain, voice.release)
        sound = shaped(self.tables.tone(voice.shape, glide), env)
        self.bus.mix(start, sound, voice.gain * gain)
        if echo:
            self.bus.mix(start + int(self.song.echo * self.step_samples), sound, voice.gain * gain * ECHO_GAIN)

    def sung(self, midi, count, slide):
        """A lead glide: an optional scoop up from a semitone below, then a late, stepped vibrato."""
        tick = self.tables.tick
        freq = midi_hz(midi)
        glide = []
        done = 0
        while done < count:
            n = min(tick, count - done)
            cents = 0.0
            if slide and len(glide) < 2:
                cents = -100.0 + 50.0 * len(glide)
            elif done >= VIBRATO_DELAY * self.rate:
                wobble = math.sin(2 * math.pi * VIBRATO_HZ * (done / self.rate - VIBRATO_DELAY))
                cents = self.song.vibrato * round(2 * wobble) / 2
            glide.append((freq * 2 ** (cents / 1200), n))
            done += n
        return glide

    def lead(self, section, notes, key, origin):
        voice = section.lead or self.song.lead
        for step, length, degree, pcs in notes:
            start = self.at(origin + step)
            count = self.length(length, voice)
            midi = key.midi(degree, pcs) + 12 * section.octave
            slide = self.song.slide and length >= 3
            glide = self.sung(midi, count, slide)
            self.play(voice, start, glide, echo=True)
            if self.song.detune:   # a thin double, a little sharp, that beats against the lead
                detuned = [(f * 2 ** (self.song.detune / 1200), n) for f, n in glide]
                self.play(voice._replace(shape='pulse12'), start, detuned, gain=0.5)
            if section.harmony:
                self.play(self.song.harmony, start, self.sung(key.midi(degree - 2, pcs), count, False))

    def bass(self, section, chart, origin):
        voice = self.song.bass
        for b, bar_chords in enumerate(chart):
            following = chart[b + 1][0][1] if b + 1 < len(chart) else bar_chords[0][1]
            for start, length, tone in BASS_LINES[section.bass]:
                chord = chord_at(bar_chords, start)
                root = chord.tone(0, self.song.bass_low)
                midi = {'R': root, 'T': chord.tone(1, self.song.bass_low), 'F': chord.tone(2, self.song.bass_low),
                        'O': root + 12}.get(tone)
                if midi is None:   # a semitone under the next root, or over it when that is closer
                    target = following.tone(0, self.song.bass_low)
                    midi = target - 1 if target > root else target + 1
                count = self.length(length, voice)
                self.play(voice, self.at(origin + b * 16 + start), [(midi_hz(midi), count)])

    def strummed(self, tones, count):
        """A chord as one voice: its tones in turn, one per tick, the classic chip arpeggio."""
        tick = self.tables.tick
        return [(midi_hz(tones[j % len(tones)]), min(tick, count - j * tick))
                for j in range((count + tick - 1) // tick)]

    def arp(self, section, chart, origin):
        if section.arp == 'none':
            return
        voice = self.song.arp
        order, every = ARPEGGIOS[section.arp]
        for b, bar_chords in enumerate(chart):
            for i, start in enumerate(range(0, 16, every)):
                chord = chord_at(bar_chords, start)
                count = self.length(every, voice)
                if order is None:
                    glide = self.strummed([chord.tone(k, self.song.arp_low) for k in range(len(chord.intervals))],
                                          count)
                else:
                    midi = chord.tone(order[(b * 16 // every + i) % len(order)], self.song.arp_low)
                    glide = [(midi_hz(midi), count)]
                self.play(voice, self.at(origin + b * 16 + start), glide)

    def drums(self, section, origin):
        pattern = DRUM_PATTERNS[section.drums]
        if not pattern:
            return
        if section.drums != 'hats':
            self.hit('c', origin, 1.0)
        for b in range(section.bars):
            last = b == section.bars - 1 and section.drums not in ('hats', 'kick')
            for part, marks in pattern.items():
                for step, mark in enumerate(marks[:8] if last else marks):
                    if mark != '.':
                        self.hit(part, origin + b * 16 + step, HIT_WEIGHTS[mark])
            if last:
                for part, marks in FILL.items():
                    for step, mark in enumerate(marks):
                        if mark != '.':   # the roll swells towards the next downbeat
                            self.hit(part, origin + b * 16 + 8 + step, (0.6 + step / 20) * HIT_WEIGHTS[mark])

    def hit(self, part, step, gain):
        self.bus.mix(self.at(step), self.kit[part], DRUM_GAINS[part] * gain)

    def ending(self, section):
        """One last tonic chord over a crash, held and let ring."""
        key = Key(self.song.tonic, self.song.scale, section.transpose)
        chord = Chord(key.tonic_pc, QUALITIES['m' if SCALES[self.song.scale][2] == 3 else ''])
        start = self.at(self.end_step)
        count = int((ENDING_SECONDS - 0.2) * self.rate)
        ring = dict(decay=0.7, sustain=0.0, release=0.15)
        self.play(self.song.lead._replace(**ring), start, self.sung(key.tonic + 12 * section.octave, count, False))
        self.play(self.song.bass._replace(**ring), start, [(midi_hz(chord.tone(0, self.song.bass_low)), count)])
        self.play(self.song.arp._replace(**ring), start,
                  self.strummed([chord.tone(k, self.song.arp_low) for k in range(3)], count))
        self.hit('c', self.end_step, 1.3)
        self.hit('k', self.end_step, 1.0)

    def render(self):
        needed = {}
        for section in self.song.sections:
            if section.theme:
                needed[section.theme] = max(needed.get(section.theme, 0), section.bars)
        # A generator per theme, so that editing one theme leaves the others as they were.
        themes = {name: compose_theme(random.Random(f'{self.song.seed}:{name}'), density, needed.get(name, 8))
                  for name, density in self.song.themes.items()}
        origin = 0
        for section in self.song.sections:
            key = Key(self.song.tonic, self.song.scale, section.transpose)
            chart = parse_chart(section.chords, section.bars, section.transpose)
            if section.theme:
                self.lead(section, realize(self.song, themes[section.theme], chart, key), key, origin)
            self.bass(section, chart, origin)
            self.arp(section, chart, origin)
            self.drums(section, origin)
            origin += 16 * section.bars
        self.ending(self.song.sections[-1])
        return self.bus.samples


def compose(song, rate):
    """The song's samples at `rate`, not yet scaled to 16 bits."""
    return Renderer(song, rate).render()
