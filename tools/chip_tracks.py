"""The five music tracks of the game: key, tempo, instruments and the order of their sections."""
from chip_song import Section as S, Song, Voice

# Stages WELCOME and HELL: a driving E minor opener that climbs a whole step for its last chorus.
DEFORMATION = Song(
    name='deformation', seconds=72, bpm=152, tonic=64, scale='minor', seed=1801,
    themes={'a': 'busy', 'b': 'medium', 'c': 'sparse'},
    lead=Voice('pulse25', 0.30, decay=0.25, sustain=0.55, gate=0.85),
    harmony=Voice('pulse12', 0.13, decay=0.25, sustain=0.5, gate=0.85),
    bass=Voice('saw', 0.30, decay=0.1, sustain=0.6, gate=0.8),
    arp=Voice('pulse12', 0.22, decay=0.06, sustain=0.25, gate=0.7),
    sections=(
        S(4, 'Em|Em|C|D', bass='pedal', arp='up16', drums='kick'),
        S(8, 'Em|C|G|D|Em|C|Am B|Em', 'a', bass='eighths', arp='up16', drums='rock'),
        S(8, 'Em|C|G|D|Em|C|Am B|Em', 'a', bass='octave', arp='chord', drums='drive', harmony=True),
        S(8, 'C|D|Bm|Em|C|D|B|B', 'b', bass='gallop', arp='updown16', drums='four'),
        S(4, 'Am|Em|C|B', bass='pedal', arp='chord', drums='half'),
        S(8, 'Am|Em|Am|B|Am|Em|C|B', 'c', bass='sync', arp='up16', drums='drive',
          lead=Voice('pulse50', 0.28, decay=0.4, sustain=0.65, gate=0.95)),
        S(8, 'Em|C|G|D|Em|C|Am B|Em', 'a', bass='octave', arp='up16', drums='drive', harmony=True, transpose=2),
    ))

# Stages PRACTICE and TALL: a bouncy G major piece with a disco beat and a minor-key bridge.
HIDARI_SINRI = Song(
    name='hidari_sinri', seconds=103, bpm=126, tonic=55, scale='major', seed=2417,
    themes={'a': 'medium', 'b': 'busy', 'c': 'sparse'},
    lead=Voice('pulse50', 0.27, decay=0.3, sustain=0.6, gate=0.8),
    harmony=Voice('pulse25', 0.12, decay=0.3, sustain=0.5, gate=0.8),
    bass=Voice('tri', 0.40, decay=0.15, sustain=0.7, gate=0.85),
    arp=Voice('pulse12', 0.22, decay=0.05, sustain=0.2, gate=0.6),
    center=10, low=5, high=15, bass_low=40, arp_low=62,
    sections=(
        S(4, 'G|D|C|D', bass='octave', arp='updown16', drums='hats'),
        S(8, 'G|D|Em|C|G|D|C D|G', 'a', bass='octave', arp='updown16', drums='four'),
        S(8, 'C|D|Bm|Em|C|D|Am|D', 'b', bass='walk', arp='broken8', drums='rock'),
        S(8, 'G|D|Em|C|G|D|C D|G', 'a', bass='octave', arp='chord', drums='four', harmony=True),
        S(8, 'Em|Bm|C|G|Em|Bm|C|D', 'c', bass='half', arp='up16', drums='break',
          lead=Voice('pulse25', 0.27, decay=0.5, sustain=0.6, gate=0.95)),
        S(4, 'C|D|C|D', bass='sync', arp='chord', drums='half'),
        S(8, 'G|D|Em|C|G|D|C D|G', 'a', bass='octave', arp='updown16', drums='four', harmony=True, transpose=2),
        S(8, 'C|D|Bm|Em|C|D|Am D|G', 'b', bass='walk', arp='up16', drums='drive', transpose=2),
    ))

# Stages QUANTITY and FASTnSLOW: a wistful, swung D dorian tune with a walking triangle bass.
OMOIDE_LOFT = Song(
    name='omoide_loft', seconds=123, bpm=108, tonic=62, scale='dorian', seed=3373,
    themes={'a': 'medium', 'b': 'medium', 'c': 'sparse'},
    lead=Voice('pulse50', 0.27, decay=0.5, sustain=0.65, gate=0.92),
    harmony=Voice('pulse25', 0.12, decay=0.5, sustain=0.55, gate=0.92),
    bass=Voice('tri', 0.42, decay=0.2, sustain=0.7, gate=0.9),
    arp=Voice('pulse25', 0.20, decay=0.12, sustain=0.3, gate=0.8),
    swing=0.22, echo=4, vibrato=18, bass_low=38,
    sections=(
        S(4, 'Dm7|G|Dm7|G', bass='pedal', arp='chord', drums='none'),
        S(8, 'Dm7|G|Am|C|Dm7|G|F C|Dm', 'a', bass='walk', arp='broken8', drums='half'),
        S(8, 'Dm7|G|Am|C|Dm7|G|F C|Dm', 'a', bass='walk', arp='updown16', drums='rock', harmony=True),
        S(8, 'Bb|C|Am|Dm|Bb|C|Gm|A', 'b', bass='sync', arp='broken8', drums='rock'),
        S(8, 'F|C|G|Dm|F|C|G|A', 'c', bass='half', arp='chord', drums='half'),
        S(8, 'Dm7|G|Am|C|Dm7|G|F C|Dm', 'a', bass='walk', arp='up16', drums='break',
          lead=Voice('pulse25', 0.26, decay=0.5, sustain=0.6, gate=0.92)),
        S(8, 'Bb|C|Am|Dm|Bb|C|Gm A|Dm', 'b', bass='sync', arp='updown16', drums='rock', harmony=True),
        S(4, 'Dm7|G|Dm7|G', bass='pedal', arp='chord', drums='hats'),
    ))

# Stages ROUND and MARATHON: a long, uneasy F# minor piece; the lead is doubled slightly sharp and
# scoops into its notes, and the key slips up a semitone near the end.
OUT_OF_TUNE = Song(
    name='out_of_tune', seconds=166, bpm=138, tonic=66, scale='minor', seed=4129,
    themes={'a': 'medium', 'b': 'busy', 'c': 'sparse', 'd': 'busy'},
    lead=Voice('pulse25', 0.28, decay=0.3, sustain=0.6, gate=0.88),
    harmony=Voice('pulse50', 0.10, decay=0.3, sustain=0.5, gate=0.88),
    bass=Voice('pulse50', 0.22, decay=0.12, sustain=0.6, gate=0.75),
    arp=Voice('pulse12', 0.20, decay=0.08, sustain=0.3, gate=0.7),
    slide=True, detune=14, echo=3, vibrato=10, center=4, low=0, high=9, bass_low=30, arp_low=57,
    sections=(
        S(4, 'F#m|G|F#m|G', bass='pedal', arp='chord', drums='kick'),
        S(8, 'F#m|G|E|F#m|F#m|G|D C#|F#m', 'a', bass='sync', arp='up16', drums='rock'),
        S(8, 'F#m|G|E|F#m|F#m|G|D C#|F#m', 'a', bass='octave', arp='updown16', drums='drive', harmony=True),
        S(8, 'Bm|C#m|D|E|Bm|C#|D|C#', 'b', bass='eighths', arp='chord', drums='four'),
        S(8, 'D|E|C#m|F#m|D|E|G|C#', 'c', bass='half', arp='broken8', drums='half'),
        S(8, 'F#m|G|F#m|G|D|E|D|C#', bass='sync', arp='up16', drums='break'),
        S(8, 'F#m|G|E|F#m|F#m|G|D C#|F#m', 'a', bass='octave', arp='up16', drums='drive', harmony=True),
        S(8, 'Bm|C#m|D|E|Bm|C#|D|C#', 'b', bass='gallop', arp='updown16', drums='drive'),
        S(8, 'F#m|Bm|G|C#|F#m|Bm|G C#|F#m', 'd', bass='eighths', arp='up16', drums='rock', octave=-1,
          lead=Voice('saw', 0.22, decay=0.25, sustain=0.55, gate=0.8)),
        S(8, 'D|E|C#m|F#m|D|E|G|C#', 'c', bass='walk', arp='chord', drums='half'),
        S(8, 'F#m|G|E|F#m|F#m|G|D C#|F#m', 'a', bass='octave', arp='up16', drums='drive', harmony=True,
          transpose=1),
        # Bars that let MARATHON end inside its music even when passes run a little slow.
        S(8, 'Bm|C#m|D|E|Bm|C#|D|C#', 'b', bass='gallop', arp='updown16', drums='drive', transpose=1),
        S(4, 'F#m|G|F#m|G', bass='pedal', arp='chord', drums='hats', transpose=1),
    ))

# Stages ZIGZAG and IMPOSSIBLE: the fastest and darkest, F minor with saw lead and galloping bass.
SAIBOU = Song(
    name='saibou', seconds=90, bpm=174, tonic=65, scale='minor', seed=5501,
    themes={'a': 'busy', 'b': 'busy', 'c': 'sparse', 'd': 'medium'},
    lead=Voice('saw', 0.28, decay=0.2, sustain=0.5, gate=0.75),
    harmony=Voice('pulse25', 0.11, decay=0.2, sustain=0.45, gate=0.75),
    bass=Voice('saw', 0.28, decay=0.08, sustain=0.55, gate=0.7),
    arp=Voice('pulse12', 0.20, decay=0.04, sustain=0.2, gate=0.6),
    echo=2, vibrato=8, bass_low=29, arp_low=60,
    sections=(
        S(4, 'Fm|Fm|Db|C', bass='gallop', arp='none', drums='kick'),
        S(8, 'Fm|Db|Bbm|C|Fm|Db|Bbm C|Fm', 'a', bass='gallop', arp='up16', drums='drive'),
        S(8, 'Fm|Db|Bbm|C|Fm|Db|Bbm C|Fm', 'a', bass='octave', arp='updown16', drums='drive', harmony=True),
        S(8, 'Db|Eb|C|Fm|Db|Eb|Bbm|C', 'b', bass='eighths', arp='chord', drums='break'),
        S(8, 'Fm|Eb|Db|C|Fm|Eb|Db C|Fm', 'd', bass='sync', arp='up16', drums='rock',
          lead=Voice('pulse25', 0.26, decay=0.25, sustain=0.55, gate=0.85)),
        S(8, 'Bbm|Fm|Db|C|Bbm|Fm|Gdim|C', 'c', bass='half', arp='broken8', drums='half', octave=-1,
          lead=Voice('pulse50', 0.28, decay=0.4, sustain=0.6, gate=0.9)),
        S(4, 'Fm|Db|Bbm|C', bass='gallop', arp='none', drums='break'),
        S(8, 'Db|Eb|C|Fm|Db|Eb|Bbm|C', 'b', bass='octave', arp='updown16', drums='drive', harmony=True),
        S(8, 'Fm|Db|Bbm|C|Fm|Db|Bbm C|Fm', 'a', bass='gallop', arp='up16', drums='drive', harmony=True),
        # Bars that let ZIGZAG end inside its music even when passes run a little slow.
        S(8, 'Fm|Eb|Db|C|Fm|Eb|Db C|Fm', 'd', bass='sync', arp='up16', drums='rock', harmony=True),
    ))

TRACKS = (DEFORMATION, HIDARI_SINRI, OMOIDE_LOFT, OUT_OF_TUNE, SAIBOU)
