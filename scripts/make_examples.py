#!/usr/bin/env python3
"""Writes the factory library: the example patches under patches/<group>/ and the table
src/help/ExampleTable.cpp that the Examples menu, the help pages and the LV2 presets are
built from, plus the MIDI phrase the MIDI-played examples are checked with.

    scripts/make_examples.py [--cli build/src/cli/wirewright-cli]

Each patch is written as plain text first and then passed once through
`wirewright-cli convert`, so that the shipped file is the writer's own text (a save of it
changes nothing). Run it after changing a patch here; the example tests read the result.
"""
import argparse
import math
import os
import struct
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# --- Pitch arithmetic of the engine (the pitch table is (32768^(v/32767) - 1) * 8192).

def pitch(freq):
    """The pitch value whose phase increment is nearest `freq` Hz."""
    inc = freq * 2 ** 32 / 44100
    return round(32767 * math.log(inc / 8192 + 1) / math.log(32768))


def semis(n):
    """n semitones on the pitch scale (32767/15 units an octave)."""
    return round(n * 32767 / 180)


def delay_samples(n):
    """The TRIG time knob value that gives about n samples (pitchLookup(v) >> 5)."""
    inc = n * 32
    return round(32767 * math.log(inc / 8192 + 1) / math.log(32768))


# --- Patch text.

class Module:
    def __init__(self, patch, n, key, x, y):
        self.patch, self.n, self.key, self.x, self.y = patch, n, key, x, y
        self.pots, self.inputs, self.mode, self.drum = {}, {}, None, None

    def __call__(self, output=0):
        return (self, output)


class Patch:
    def __init__(self):
        self.modules = []

    def add(self, key, col, row, pots=None, mode=None, drum=None, dx=0, dy=0):
        m = Module(self, len(self.modules) + 1, key, 20 + col * 220 + dx, 20 + row * 200 + dy)
        m.pots = dict(pots or {})
        m.mode, m.drum = mode, drum
        self.modules.append(m)
        return m

    def wire(self, source, target, index):
        src, out = source if isinstance(source, tuple) else (source, 0)
        target.inputs[index] = (src.n, out)

    def text(self):
        lines = ["FILETYPE WRP", "PROGRAM Wirewright", "VERSION 1.00", "NAME example", "{{{PATCH", "OFFSET 0,0"]
        for m in self.modules:
            lines += ["{{{MODULE %d,%s" % (m.n, m.key), "OFFSET %d,%d" % (m.x, m.y)]
            lines += ["POT %d,%d" % (k, v) for k, v in sorted(m.pots.items())]
            lines += ["INPUT %d,%d,%d" % (i, s, o) for i, (s, o) in sorted(m.inputs.items())]
            if m.mode is not None:
                lines.append("MODE %d" % m.mode)
            if m.drum is not None:
                lines.append("DRUM %d,%s" % (len(m.drum), m.drum))
            lines.append("}}}MODULE")
        lines.append("}}}PATCH")
        return "\r\n".join(lines) + "\r\n"


SINE, TRI, SAW, OFF, PULSE, NOISE = range(6)


def rows(*tracks):
    """Drum pattern cells from one 16-character string per track ('x' a hit)."""
    return "".join(t.replace(" ", "").replace("x", "1").replace(".", "0") for t in tracks)


def midi_voice(p, col, row, voice=0):
    return p.add("MIDI", col, row, {1: 256 * voice})


def clock(p, col, row, hz):
    """A Mini OSC whose pulse output ("Pls", output 2) is a square clock of `hz`."""
    return p.add("MOS", col, row, {0: pitch(hz)})


def lfo(p, col, row, hz):
    return p.add("MOS", col, row, {0: pitch(hz)})


def env(p, col, row, a=0, d=12000, s=0, r=12000, amount=32767):
    return p.add("ENV", col, row, {1: a, 3: d, 5: s, 6: amount, 7: r})


def out(p, col, row):
    return p.add("OUT", col, row)


# --- The examples. Each returns a Patch; EXAMPLES lists them with their group, file name,
# menu title, one line for the help page, and whether they are played from MIDI.

def first_oscillator():
    p = Patch()
    osc = p.add("OSC", 0, 0, {0: pitch(220), 2: 0, 4: 24000}, mode=SINE)
    o = out(p, 1, 0)
    p.wire(osc, o, 2)
    return p


def first_filter_sweep():
    p = Patch()
    osc = p.add("OSC", 0, 0, {0: pitch(110), 2: 0, 4: 24000}, mode=SAW)
    sweep = lfo(p, 0, 1, 0.25)
    depth = p.add("CTR", 1, 1, {0: 5000, 2: 0})
    p.wire(sweep(0), depth, 0)
    mmf = p.add("MMF", 1, 0, {0: 2600, 2: 15000, 3: 0})
    p.wire(osc, mmf, 0)
    p.wire(depth, mmf, 4)
    o = out(p, 2, 0)
    p.wire(mmf(2), o, 2)
    p.wire(mmf(2), o, 3)
    return p


def first_envelope():
    p = Patch()
    gate = clock(p, 0, 0, 1.5)
    osc = p.add("OSC", 0, 1, {0: pitch(146.83), 2: 0, 4: 32767}, mode=SAW)
    # Into "Lin" an envelope of 8192 is a gain of one: the VCA's gain runs up to four.
    e = env(p, 1, 0, a=9000, d=17000, s=14000, r=18500, amount=8192)
    p.wire(gate(2), e, 7)
    vca = p.add("VCA", 2, 1, {0: 0})
    p.wire(osc, vca, 0)
    p.wire(e, vca, 2)
    o = out(p, 3, 1)
    p.wire(vca, o, 2)
    return p


def first_sequence():
    p = Patch()
    clk = clock(p, 0, 0, 6)
    steps = [0, 7, 12, 3, 10, 7, 15, 12]
    seq = p.add("SQ8", 1, 0, {2 * i: semis(s) for i, s in enumerate(steps)})
    p.wire(clk(2), seq, 0)
    osc = p.add("OSC", 0, 1, {0: pitch(130.81), 2: 0, 4: 32767}, mode=PULSE)
    p.wire(seq, osc, 0)
    e = env(p, 1, 1, a=0, d=14500, s=0, r=14500, amount=16384)
    p.wire(clk(2), e, 7)
    flt = p.add("OBVCF", 2, 1, {0: 1800, 1: 9000})
    p.wire(osc, flt, 0)
    p.wire(e, flt, 4)
    vca = p.add("VCA", 3, 1, {0: 0})
    p.wire(flt, vca, 0)
    p.wire(e, vca, 2)
    o = out(p, 4, 1)
    p.wire(vca, o, 2)
    return p


def acid_bass():
    p = Patch()
    m = midi_voice(p, 0, 0)
    osc = p.add("OSC", 1, 0, {0: 0, 2: 0, 4: 32767}, mode=SAW)
    p.wire(m(1), osc, 0)
    ecf = p.add("ECF", 2, 0, {0: 8192, 1: 0, 3: 15000, 5: 4000, 6: 9000, 7: 13000, 8: 1400, 9: 17500})
    p.wire(osc, ecf, 0)
    p.wire(m(0), ecf, 7)
    p.wire(m(2), ecf, 3)  # velocity opens the filter further
    eca = p.add("ECA", 2, 1, {0: 8192, 1: 0, 3: 16000, 5: 20000, 6: 7000, 7: 12000})
    p.wire(ecf, eca, 0)
    p.wire(m(0), eca, 7)
    o = out(p, 4, 1)
    p.wire(eca, o, 2)
    return p


def sub_bass():
    p = Patch()
    m = midi_voice(p, 0, 0)
    sine = p.add("OSC", 1, 0, {0: 0, 2: 0, 4: 32767}, mode=SINE)
    p.wire(m(1), sine, 0)
    down = p.add("CTR", 1, 1, {0: 16384, 2: -semis(12)})
    p.wire(m(1), down, 0)
    sub = p.add("MOS", 2, 1, {0: 0})
    p.wire(down, sub, 0)
    mix = p.add("MX3", 2, 0, {0: 27000, 2: 22000, 4: 0})
    p.wire(sine, mix, 0)
    p.wire(sub(2), mix, 1)
    flt = p.add("MMF", 3, 0, {0: 2200, 2: 4000, 3: 0})
    p.wire(mix, flt, 0)
    e = env(p, 3, 1, a=2000, d=15000, s=24000, r=13000)
    p.wire(m(0), e, 7)
    vca = p.add("VCA", 4, 0, {0: 0})
    p.wire(flt(1), vca, 0)
    p.wire(e, vca, 2)
    o = out(p, 5, 0)
    p.wire(vca, o, 2)
    return p


def sync_lead():
    p = Patch()
    m = midi_voice(p, 0, 0)
    glide = p.add("GLI", 0, 1, {0: 12000})
    p.wire(m(1), glide, 0)
    master = p.add("OSC", 1, 0, {0: 0, 2: 0, 4: 32767}, mode=SINE)
    p.wire(glide, master, 0)
    sweep = env(p, 1, 1, a=0, d=19000, s=8000, r=16000, amount=12000)
    p.wire(m(0), sweep, 7)
    slave = p.add("OSC", 2, 0, {0: 0, 2: 0, 4: 32767}, mode=SAW)
    p.wire(glide, slave, 0)
    p.wire(sweep, slave, 1)
    p.wire(master, slave, 6)
    vib = lfo(p, 2, 1, 5.5)
    eca = p.add("ECA", 3, 0, {0: 8192, 1: 4000, 3: 16000, 5: 26000, 6: 6500, 7: 15000})
    p.wire(slave, eca, 0)
    p.wire(m(0), eca, 7)
    flt = p.add("OBVCF", 3, 1, {0: 9000, 1: 6000})
    p.wire(eca, flt, 0)
    p.wire(vib(0), flt, 4)
    dly = p.add("DLY", 4, 0, {0: 9000, 2: 13000, 4: 11000})
    p.wire(flt, dly, 0)
    o = out(p, 5, 0)
    p.wire(flt, o, 2)
    p.wire(dly(1), o, 1)
    return p


def poly_voice(p, row, voice, col=0):
    m = midi_voice(p, col, row, voice)
    a = p.add("OSC", col + 1, row, {0: 0, 2: 0, 4: 32767}, mode=SAW)
    b = p.add("OSC", col + 2, row, {0: 6, 2: 0, 4: 32767}, mode=PULSE, dy=0)
    p.wire(m(1), a, 0)
    p.wire(m(1), b, 0)
    ecf = p.add("ECF", col + 3, row, {0: 4000, 1: 2000, 2: 2600, 3: 14500, 5: 9000, 6: 12000,
                                       7: 17000, 8: 3200, 9: 9000})
    p.wire(a, ecf, 0)
    p.wire(b, ecf, 1)
    p.wire(m(0), ecf, 7)
    eca = p.add("ECA", col + 5, row, {0: 8192, 1: 3000, 3: 15000, 5: 24000, 6: 3000, 7: 17000})
    p.wire(ecf, eca, 0)
    p.wire(m(0), eca, 7)
    p.wire(m(2), eca, 3)
    return eca


def four_voice_poly():
    p = Patch()
    voices = [poly_voice(p, r, r + 1) for r in range(4)]
    mix = p.add("MX4", 7, 0, {0: 26000, 2: 26000, 4: 26000, 6: 26000})
    for i, v in enumerate(voices):
        p.wire(v, mix, i)
    o = out(p, 8, 0)
    p.wire(mix, o, 2)
    return p


def fm_bells():
    p = Patch()
    mix = p.add("MX4", 6, 0, {0: 28000, 2: 28000, 4: 28000, 6: 28000})
    for r in range(4):
        m = midi_voice(p, 0, r, r + 1)
        ratio = p.add("CTR", 1, r, {0: 16384, 2: round(32767 / 15 * math.log2(3.5))})
        p.wire(m(1), ratio, 0)
        mod = p.add("OSC", 2, r, {0: 0, 2: 0, 4: 0}, mode=SINE)
        p.wire(ratio, mod, 0)
        depth = env(p, 3, r, a=0, d=17500, s=1500, r=17000, amount=3000)
        p.wire(m(0), depth, 7)
        p.wire(depth, mod, 5)
        car = p.add("OSC", 4, r, {0: 0, 2: 0, 4: 0}, mode=SINE)
        p.wire(m(1), car, 0)
        p.wire(mod, car, 2)
        amp = env(p, 5, r, a=0, d=20000, s=6000, r=19000, amount=22000)
        p.wire(m(0), amp, 7)
        p.wire(amp, car, 5)
        p.wire(car, mix, r)
    o = out(p, 7, 0)
    p.wire(mix, o, 2)
    return p


def slow_strings():
    p = Patch()
    mix = p.add("MX4", 6, 0, {0: 28000, 2: 28000, 4: 28000, 6: 28000})
    for r in range(4):
        m = midi_voice(p, 0, r, r + 1)
        a = p.add("OSC", 1, r, {0: -4, 2: 0, 4: 32767}, mode=SAW)
        b = p.add("OSC", 2, r, {0: 4, 2: 0, 4: 32767}, mode=SAW)
        p.wire(m(1), a, 0)
        p.wire(m(1), b, 0)
        ecf = p.add("ECF", 3, r, {0: 4000, 1: 25000, 2: 4000, 3: 20000, 5: 28000, 6: 6000,
                                   7: 22000, 8: 2600, 9: 3000})
        p.wire(a, ecf, 0)
        p.wire(b, ecf, 1)
        p.wire(m(0), ecf, 7)
        eca = p.add("ECA", 5, r, {0: 8192, 1: 26000, 3: 20000, 5: 30000, 6: 8192, 7: 23000})
        p.wire(ecf, eca, 0)
        p.wire(m(0), eca, 7)
        p.wire(eca, mix, r)
    chorus = lfo(p, 7, 1, 0.4)
    depth = p.add("CTR", 7, 2, {0: 2200, 2: 30500})
    p.wire(chorus(0), depth, 0)
    fla = p.add("FLA", 7, 0, {0: 16384, 2: 0, 4: 32767})
    p.wire(mix, fla, 0)
    p.wire(depth, fla, 1)
    o = out(p, 8, 0)
    p.wire(mix, o, 0)
    p.wire(fla(1), o, 6)
    return p


def sinebank_organ():
    p = Patch()
    mix = p.add("MX4", 4, 0, {0: 28000, 2: 28000, 4: 28000, 6: 28000}, dx=60)
    drawbars = {0: 20000, 1: 0, 2: 16000, 3: 9000, 4: 11000, 5: 0, 6: 5000, 7: 0, 8: 6000, 9: 0}
    for r in range(4):
        # SineBank is wide and tall: the voices 260 pixels apart, ECA beyond its edge.
        m = midi_voice(p, 0, r, r + 1)
        m.y += 60 * r
        bank = p.add("SINBNK", 1, r, drawbars, dy=60 * r)
        p.wire(m(1), bank, 0)
        eca = p.add("ECA", 2, r, {0: 8192, 1: 6000, 3: 0, 5: 32767, 6: 2000, 7: 9000}, dx=60, dy=60 * r)
        p.wire(bank, eca, 0)
        p.wire(m(0), eca, 7)
        p.wire(eca, mix, r)
    rot = lfo(p, 5, 1, 6)
    rot.x += 60
    pan = p.add("PAN", 5, 0, {0: 0, 2: 12000}, dx=60)
    p.wire(mix, pan, 0)
    wobble = p.add("CTR", 6, 1, {0: 3000, 2: 0}, dx=60)
    p.wire(rot(0), wobble, 0)
    p.wire(wobble, pan, 1)
    o = out(p, 7, 0)
    p.wire(pan(0), o, 0)
    p.wire(pan(1), o, 6)
    return p


def formant_choir():
    p = Patch()
    mix = p.add("MX3", 4, 0, {0: 30000, 2: 30000, 4: 30000})
    # FRM runs sixteen times faster than OSC for the same pitch: four octaves lower.
    for i, (note, rate) in enumerate([(110.0, 0.11), (164.81, 0.07), (220.0, 0.05)]):
        vowel = lfo(p, 0, i, rate)
        span = p.add("CTR", 1, i, {0: 3000, 2: 0})
        p.wire(vowel(0), span, 0)
        frm = p.add("FRM", 2, i, {0: pitch(note) - semis(48), 2: 3600 + 900 * i, 4: 24000})
        p.wire(span, frm, 2)
        p.wire(frm, mix, i)
    flt = p.add("MMF", 5, 0, {0: 5000, 2: 3000, 3: 0})
    p.wire(mix, flt, 0)
    dly = p.add("DLY", 5, 1, {0: 12000, 2: 20000, 4: 16000})
    p.wire(flt, dly, 0)
    o = out(p, 6, 0)
    p.wire(flt(1), o, 2)
    p.wire(dly(1), o, 6)
    return p


def xyz_drift():
    p = Patch()
    chord = [(98.0, 0), (146.83, 1), (196.0, 2), (246.94, 3)]
    mix = p.add("MX4", 2, 0, {0: 22000, 2: 22000, 4: 22000, 6: 22000})
    for i, (f, r) in enumerate(chord):
        osc = p.add("OSC", 0 if i < 2 else 1, r % 2 + (0 if i < 2 else 0) + (0 if i % 2 == 0 else 0), {0: pitch(f) + (3 if i % 2 else -3), 2: 0, 4: 32767}, mode=SAW, dy=0)
        osc.y = 20 + i * 200
        osc.x = 20
        p.wire(osc, mix, i)
    slow = lfo(p, 1, 0, 0.09)
    spread = lfo(p, 1, 1, 0.13)
    cut = p.add("CTR", 1, 2, {0: 3500, 2: 3500})
    p.wire(slow(0), cut, 0)
    spr = p.add("CTR", 1, 3, {0: 4000, 2: 0})
    p.wire(spread(0), spr, 0)
    xyz = p.add("XYZ", 3, 0, {0: 0, 2: 12000, 3: 0, 4: 2000})
    p.wire(mix, xyz, 0)
    p.wire(cut, xyz, 4)
    p.wire(spr, xyz, 5)
    wander = lfo(p, 3, 1, 0.05)
    pan = p.add("PAN", 4, 0, {0: 0, 2: 10000})
    p.wire(xyz(4), pan, 0)
    p.wire(wander(0), pan, 1)
    o = out(p, 5, 0)
    p.wire(pan(0), o, 0)
    p.wire(pan(1), o, 6)
    return p


def drum_voices(p, col, kick_gate, snare_gate, hat_gate, open_gate=None, row=0):
    """Kick, snare and hi-hats from noise and sines, laid out from `row` down; returns the
    voice outputs."""
    first = len(p.modules)
    kenv = env(p, col, 0, a=0, d=15000, s=0, r=15000)
    p.wire(kick_gate, kenv, 7)
    kpitch = env(p, col, 1, a=0, d=11000, s=0, r=11000, amount=5000)
    p.wire(kick_gate, kpitch, 7)
    kick = p.add("OSC", col + 1, 0, {0: pitch(48), 2: 0, 4: 0}, mode=SINE)
    p.wire(kpitch, kick, 0)
    p.wire(kenv, kick, 5)
    noise = p.add("RND", col + 1, 1, {0: 32767, 2: 32767})
    senv = env(p, col, 2, a=0, d=12500, s=0, r=12500)
    p.wire(snare_gate, senv, 7)
    sflt = p.add("OBVCF", col + 2, 1, {0: 9000, 1: 4000})
    p.wire(noise, sflt, 0)
    body = p.add("OSC", col + 2, 2, {0: pitch(185), 2: 0, 4: 0}, mode=TRI)
    p.wire(senv, body, 5)
    snare = p.add("VCA", col + 3, 1, {0: 0})
    p.wire(sflt(1), snare, 0)
    p.wire(senv, snare, 2)
    henv = env(p, col, 3, a=0, d=8500, s=0, r=8500)
    p.wire(hat_gate, henv, 7)
    hflt = p.add("MMF", col + 2, 3, {0: 17000, 2: 6000, 3: 0})
    p.wire(noise, hflt, 0)
    hat = p.add("VCA", col + 3, 3, {0: 0})
    p.wire(hflt(4), hat, 0)
    p.wire(henv, hat, 2)
    voices = [kick, snare, body, hat]
    if open_gate is not None:
        oenv = env(p, col, 4, a=0, d=13500, s=0, r=13500)
        p.wire(open_gate, oenv, 7)
        ohat = p.add("VCA", col + 3, 4, {0: 0})
        p.wire(hflt(4), ohat, 0)
        p.wire(oenv, ohat, 2)
        voices.append(ohat)
    for m in p.modules[first:]:
        m.y += row * 200
    return voices


def drum_machine():
    p = Patch()
    clk = clock(p, 0, 0, 8)
    steps = p.add("BIN", 0, 1)
    p.wire(clk(2), steps, 0)
    drm = p.add("DRM8", 1, 0, drum=rows(
        "x.....x...x.....",  # kick
        "....x.......x..x",  # snare
        "x.x.x.x.x.x.x.x.",  # closed hat
        ".......x.......x",  # open hat
        "", "", "", "").ljust(128, "0"))
    for b in range(4):
        p.wire(steps(b), drm, b)
    gates = []
    for t in range(4):
        g = p.add("AND", 1 + t % 2, 1 + t // 2, dy=120)
        p.wire(drm(2 * t), g, 0)
        p.wire(clk(2), g, 1)
        gates.append(g)
    kick, snare, body, hat, ohat = drum_voices(p, 3, gates[0], gates[1], gates[2], gates[3])
    mix = p.add("MX8", 7, 0, {0: 29000, 2: 27500, 4: 25000, 6: 23000, 1: 23000})
    for i, v in enumerate([kick, snare, body, hat, ohat]):
        p.wire(v, mix, i)
    o = out(p, 8, 0)
    p.wire(mix, o, 2)
    return p


def clock_divider():
    p = Patch()
    clk = clock(p, 0, 0, 8)
    cnt = p.add("CNT", 0, 1)
    p.wire(clk(2), cnt, 0)
    notes = [(1, 392.0), (2, 523.25), (3, 659.26), (5, 783.99)]  # :3 :4 :5 :7
    mix = p.add("MX4", 5, 0, {0: 28000, 2: 28000, 4: 28000, 6: 28000})
    for i, (o_, f) in enumerate(notes):
        hold = p.add("TRIG", 1, i, {0: 0, 2: delay_samples(1500)})
        p.wire(cnt(o_), hold, 3)
        e = env(p, 2, i, a=0, d=14500 - 500 * i, s=0, r=14500 - 500 * i)
        p.wire(hold(0), e, 7)
        osc = p.add("OSC", 3, i, {0: pitch(f), 2: 0, 4: 0}, mode=SINE if i % 2 == 0 else TRI)
        p.wire(e, osc, 5)
        p.wire(osc, mix, i)
    pan = p.add("PAN", 6, 0, {0: 0, 2: 30000})
    p.wire(mix, pan, 0)
    side = lfo(p, 6, 1, 0.3)
    p.wire(side(0), pan, 1)
    o = out(p, 7, 0)
    p.wire(pan(0), o, 0)
    p.wire(pan(1), o, 6)
    return p


def sixteen_step_bassline():
    p = Patch()
    clk = clock(p, 0, 0, 7)
    line = [0, 0, 12, 0, 7, 0, 10, 12, 0, 3, 0, 15, -1, 0, 0, 0]
    pots = {}
    for n, v in enumerate(line):
        ctl = [0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15][n]
        pots[ctl] = -1 if v < 0 else semis(v)
    seq = p.add("SEQ", 1, 0, pots)
    p.wire(clk(2), seq, 0)
    osc = p.add("OSC", 0, 1, {0: pitch(55.0), 2: 0, 4: 32767}, mode=SAW)
    p.wire(seq, osc, 0)
    accent = p.add("TRIG", 1, 1, {0: 0, 2: delay_samples(4000)})
    p.wire(seq(7), accent, 3)
    ecf = p.add("ECF", 2, 1, {0: 8192, 1: 0, 3: 13500, 5: 0, 6: 9000, 7: 13500, 8: 1500, 9: 15500})
    p.wire(osc, ecf, 0)
    p.wire(clk(2), ecf, 7)
    p.wire(accent(0), ecf, 4)
    eca = p.add("ECA", 4, 1, {0: 8192, 1: 0, 3: 16000, 5: 12000, 6: 6500, 7: 12000})
    p.wire(ecf, eca, 0)
    p.wire(clk(2), eca, 7)
    o = out(p, 5, 1)
    p.wire(eca, o, 2)
    return p


def binary_melody():
    p = Patch()
    clk = clock(p, 0, 0, 6)
    count = p.add("BIN", 0, 1)
    p.wire(clk(2), count, 0)
    scale = [0, 3, 5, 7, 10, 12, 15, 17]
    melody = p.add("BINSEQ", 1, 0, {2 * i: semis(s) for i, s in enumerate(scale)})
    # Bits 0, 2 and 3 of the counter address the steps: a figure that turns over.
    p.wire(count(0), melody, 0)
    p.wire(count(2), melody, 1)
    p.wire(count(3), melody, 2)
    # Every 16 steps the switch takes the other waveform.
    tri = p.add("OSC", 0, 2, {0: pitch(196.0), 2: 0, 4: 30000}, mode=TRI)
    sq = p.add("OSC", 1, 2, {0: pitch(196.0), 2: 12000, 4: 20000}, mode=PULSE)
    p.wire(melody, tri, 0)
    p.wire(melody, sq, 0)
    sw = p.add("SW1", 2, 2)
    p.wire(count(4), sw, 0)
    p.wire(tri, sw, 1)
    p.wire(sq, sw, 2)
    e = env(p, 3, 1, a=0, d=14000, s=5000, r=13000, amount=6000)
    p.wire(clk(2), e, 7)
    vca = p.add("VCA", 3, 2, {0: 0})
    p.wire(sw, vca, 0)
    p.wire(e, vca, 2)
    dly = p.add("SDY", 4, 2, {0: 8000, 2: 14000})
    p.wire(vca, dly, 0)
    half = p.add("CNT", 4, 1)
    p.wire(clk(2), half, 0)
    p.wire(half(4), dly, 1)
    o = out(p, 5, 2)
    p.wire(vca, o, 2)
    p.wire(dly(1), o, 6)
    return p


def logic_rhythms():
    p = Patch()
    clk = clock(p, 0, 0, 8)
    bits = p.add("BIN", 0, 1)
    p.wire(clk(2), bits, 0)
    # Three gates made of counter bits: a kick on XOR, a click on AND of NOT, a tom on the
    # JK flip-flop toggling on every fourth step.
    x = p.add("XOR", 1, 0)
    p.wire(bits(0), x, 0)
    p.wire(bits(2), x, 1)
    n = p.add("NOT", 1, 1)
    p.wire(bits(1), n, 0)
    a = p.add("AND3", 1, 2)
    p.wire(n, a, 0)
    p.wire(bits(0), a, 1)
    p.wire(clk(2), a, 2)
    ff = p.add("FF2", 1, 3)
    p.wire(bits(1), ff, 2)
    p.wire(bits(3), ff, 1)
    p.wire(bits(4), ff, 3)
    tom_gate = p.add("AND", 2, 3)
    p.wire(ff, tom_gate, 0)
    p.wire(clk(2), tom_gate, 1)
    kick_gate = p.add("AND", 2, 0)
    p.wire(x, kick_gate, 0)
    p.wire(clk(2), kick_gate, 1)
    voices = []
    for row, (gate, f, d, wave) in enumerate([(kick_gate, 60.0, 14500, SINE), (a, 1400.0, 9000, TRI),
                                               (tom_gate, 130.0, 15000, SINE)]):
        e = env(p, 3, row, a=0, d=d, s=0, r=d)
        p.wire(gate, e, 7)
        osc = p.add("OSC", 4, row, {0: pitch(f), 2: 0, 4: 0}, mode=wave)
        p.wire(e, osc, 5)
        voices.append(osc)
    sel = p.add("SEL2", 2, 2)
    p.wire(bits(3), sel, 0)
    p.wire(bits(4), sel, 1)
    mix = p.add("MX3", 5, 0, {0: 27000, 2: 21000, 4: 25000})
    for i, v in enumerate(voices):
        p.wire(v, mix, i)
    # Two of the four bars drive the clipper harder.
    tone = p.add("LOR", 5, 1)
    p.wire(sel(3), tone, 0)
    p.wire(sel(1), tone, 1)
    drive = p.add("CTR", 5, 2, {0: 2048, 2: 0})
    p.wire(tone, drive, 0)
    clip = p.add("CLP", 6, 1, {0: 16384, 2: 0, 4: 0})
    p.wire(mix, clip, 0)
    p.wire(drive, clip, 3)
    o = out(p, 7, 0)
    p.wire(clip, o, 2)
    return p


def echo_delay():
    p = Patch()
    clk = clock(p, 0, 0, 2)
    notes = [0, 7, 3, 10, 12, 5, 7, 15]
    seq = p.add("SQ8", 1, 0, {2 * i: semis(s) for i, s in enumerate(notes)})
    p.wire(clk(2), seq, 0)
    osc = p.add("OSC", 0, 1, {0: pitch(261.63), 2: 0, 4: 32767}, mode=TRI)
    p.wire(seq, osc, 0)
    e = env(p, 1, 1, a=0, d=13500, s=0, r=13500, amount=8192)
    p.wire(clk(2), e, 7)
    vca = p.add("VCA", 2, 1, {0: 0})
    p.wire(osc, vca, 0)
    p.wire(e, vca, 2)
    left = p.add("DLY", 3, 0, {0: 12000, 2: 16538, 4: 17000})
    right = p.add("DLY", 3, 1, {0: 12000, 2: 11024, 4: 17000})
    p.wire(vca, left, 0)
    p.wire(vca, right, 0)
    o = out(p, 4, 0)
    p.wire(left, o, 0)
    p.wire(right, o, 6)
    return p


def flanger():
    p = Patch()
    chord = p.add("AD3", 1, 0)
    for i, f in enumerate([110.0, 164.81, 220.0]):
        osc = p.add("OSC", 0, i, {0: pitch(f), 2: 0, 4: 9000}, mode=SAW)
        p.wire(osc, chord, i)
    sweep = lfo(p, 1, 1, 0.15)
    pos = p.add("CTR", 1, 2, {0: 7000, 2: 28000})
    p.wire(sweep(0), pos, 0)
    fla = p.add("FLA", 2, 0, {0: 9000, 2: 22000, 4: 24000})
    p.wire(chord, fla, 0)
    p.wire(pos, fla, 1)
    o = out(p, 3, 0)
    p.wire(fla, o, 2)
    return p


def console_sends():
    p = Patch()
    aux1 = p.add("AUX", 0, 0)
    aux2 = p.add("AUX", 0, 1)
    clk = clock(p, 1, 0, 4)
    seq = p.add("SQ8", 2, 0, {0: 0, 2: semis(3), 4: semis(7), 6: semis(10), 8: semis(12), 10: semis(7),
                               12: semis(3), 14: semis(5)})
    p.wire(clk(2), seq, 0)
    lead = p.add("OSC", 1, 1, {0: pitch(392.0), 2: 0, 4: 22000}, mode=SINE)
    p.wire(seq, lead, 0)
    e = env(p, 2, 1, a=0, d=12500, s=0, r=12500, amount=8192)
    p.wire(clk(2), e, 7)
    vca = p.add("VCA", 3, 1, {0: 0})
    p.wire(lead, vca, 0)
    p.wire(e, vca, 2)
    bass = p.add("OSC", 1, 2, {0: pitch(98.0), 2: 0, 4: 16000}, mode=TRI)
    pad_a = p.add("OSC", 2, 2, {0: pitch(196.0) - 4, 2: 0, 4: 7000}, mode=SAW)
    pad_b = p.add("OSC", 3, 2, {0: pitch(293.66) + 4, 2: 0, 4: 7000}, mode=SAW)
    # Strip volumes and pans are the console's faders; controls 2 and 3 are the sends to
    # the two aux buses.
    s1 = p.add("CONM2", 4, 1, {0: 11000, 1: -9000, 2: 26000, 3: 12000})
    p.wire(vca, s1, 0)
    s2 = p.add("CONM2", 4, 2, {0: 11000, 1: 0, 2: 0, 3: 0})
    p.wire(bass, s2, 0)
    s3 = p.add("CONS", 5, 2, {0: 10000, 1: 0, 2: 0, 3: 20000})
    p.wire(pad_a, s3, 0)
    p.wire(pad_b, s3, 6)
    echo = p.add("DLY", 1, 3, {0: 16384, 2: 11024, 4: 18000})
    p.wire(aux1, echo, 0)
    r1 = p.add("RET", 2, 3, {0: 11000, 1: 12000})
    p.wire(echo(1), r1, 0)
    p.wire(echo(1), r1, 1)
    fla = p.add("FLA", 3, 3, {0: 16384, 2: 16000, 4: 0})
    p.wire(aux2, fla, 0)
    wobble = lfo(p, 4, 3, 0.2)
    p.wire(wobble(0), fla, 1)
    r2 = p.add("RET", 5, 3, {0: 10000, 1: 0})
    p.wire(fla(1), r2, 0)
    p.wire(fla(1), r2, 1)
    return p


def feedback_loops():
    p = Patch()
    # The oscillator modulates its own frequency through a multiplier whose other input
    # is a slow Mini OSC: a one-sample feedback loop from a higher slot to a lower one.
    depth = lfo(p, 0, 0, 0.1)
    amount = p.add("CTR", 0, 1, {0: 6000, 2: 5000})
    p.wire(depth(0), amount, 0)
    self_fm = p.add("MUL", 1, 0)
    osc = p.add("OSC", 2, 0, {0: pitch(110.0), 2: 0, 4: 32767}, mode=SINE)
    p.wire(osc, self_fm, 0)
    p.wire(amount, self_fm, 1)
    p.wire(self_fm, osc, 2)
    # The multimode filter's own feedback control, and a delay fed back through a filter.
    mmf = p.add("MMF", 3, 0, {0: 6000, 2: 12000, 3: 20000})
    p.wire(osc, mmf, 0)
    loop = p.add("DLY", 3, 1, {0: 10000, 2: 7000, 4: 0})
    p.wire(mmf, loop, 0)
    damp = p.add("OBVCF", 4, 1, {0: 5000, 1: 0})
    p.wire(loop(1), damp, 0)
    back = p.add("CTR", 4, 2, {0: 11000, 2: 0})
    p.wire(damp, back, 0)
    p.wire(back, loop, 2)
    o = out(p, 5, 0)
    p.wire(mmf, o, 0)
    p.wire(mmf, o, 1)
    p.wire(loop(1), o, 6)
    p.wire(loop(1), o, 7)
    return p


def distortion():
    p = Patch()
    clk = clock(p, 0, 0, 4)
    seq = p.add("SQ8", 1, 0, {0: 0, 2: 0, 4: semis(12), 6: 0, 8: semis(10), 10: 0, 12: semis(7), 14: semis(3)})
    p.wire(clk(2), seq, 0)
    osc = p.add("OSC", 0, 1, {0: pitch(82.41), 2: 0, 4: 20000}, mode=SINE)
    p.wire(seq, osc, 0)
    # Three colours of distortion, moved through by a slow counter: a sine folder, a
    # bit reducer and the clipper's drive; SPLIT's rectifier adds an octave.
    fold = p.add("CTR", 1, 1, {0: 40000 // 2, 2: 0})
    p.wire(osc, fold, 0)
    sin = p.add("SIN", 2, 1)
    p.wire(fold, sin, 0)
    bit = p.add("BIT", 2, 2, {0: 6000})
    p.wire(osc, bit, 0)
    split = p.add("SPLIT", 1, 2)
    p.wire(osc, split, 0)
    clp = p.add("CLP", 3, 2, {0: 16384, 2: 800, 4: 40000})
    p.wire(split(2), clp, 0)
    slow = p.add("BIN", 0, 2)
    p.wire(clk(2), slow, 0)
    sw = p.add("SW2", 4, 1)
    p.wire(slow(3), sw, 0)
    p.wire(slow(4), sw, 1)
    p.wire(osc, sw, 2)
    p.wire(sin, sw, 3)
    p.wire(bit, sw, 4)
    p.wire(clp, sw, 5)
    e = env(p, 4, 0, a=0, d=13000, s=10000, r=12000)
    p.wire(clk(2), e, 7)
    vca = p.add("VCA", 5, 1, {0: 0})
    p.wire(sw, vca, 0)
    p.wire(e, vca, 2)
    flt = p.add("OBVCF", 6, 1, {0: 7000, 1: 5000})
    p.wire(vca, flt, 0)
    o = out(p, 7, 1)
    p.wire(flt, o, 2)
    return p


def random_melody():
    p = Patch()
    clk = clock(p, 0, 0, 5)
    noise = p.add("RND", 0, 1, {0: 32767, 2: 32767})
    sh = p.add("S/H", 1, 1)
    p.wire(noise, sh, 0)
    p.wire(clk(2), sh, 2)
    # Scale the noise to two octaves and round it to semitones with the bit reducer.
    span = p.add("CTR", 2, 1, {0: semis(12) // 2, 2: 0})
    p.wire(sh, span, 0)
    quant = p.add("BIT", 3, 1, {0: semis(1)})
    p.wire(span, quant, 0)
    glide = p.add("GLI", 4, 1, {0: 8000})
    p.wire(quant, glide, 0)
    osc = p.add("OSC", 5, 1, {0: pitch(329.63), 2: 0, 4: 32767}, mode=TRI)
    p.wire(glide, osc, 0)
    e = env(p, 1, 0, a=1000, d=14500, s=8000, r=15000, amount=5500)
    p.wire(clk(2), e, 7)
    vca = p.add("VCA", 6, 1, {0: 0})
    p.wire(osc, vca, 0)
    p.wire(e, vca, 2)
    dly = p.add("DLY", 6, 0, {0: 12000, 2: 13229, 4: 18000})
    p.wire(vca, dly, 0)
    o = out(p, 7, 0)
    p.wire(vca, o, 2)
    p.wire(dly(1), o, 0)
    p.wire(dly(1), o, 7)
    return p


def swimux_arpeggio():
    p = Patch()
    clk = clock(p, 0, 0, 7)
    slow = clock(p, 0, 1, 0.4375)
    mux = p.add("SEL8", 1, 0)
    p.wire(clk(2), mux, 0)
    for i, s in enumerate([0, 7, 12, 16, 19, 16, 12, 7]):
        c = p.add("CTR", 2 + i % 4, 2 + i // 4, {0: 0, 2: semis(s)})
        p.wire(c, mux, 1 + i)
    # A slower clock toggles the flip-flop, which moves the arpeggio up by a fourth and
    # back.
    ff = p.add("FF1", 1, 1)
    p.wire(slow(2), ff, 1)
    shift = p.add("CTR", 1, 2, {0: 0, 2: 0})
    up = p.add("MUL", 2, 1)
    p.wire(ff, up, 0)
    p.wire(shift, up, 1)
    shift.pots[2] = semis(5)
    sum_ = p.add("AD2", 3, 0)
    p.wire(mux, sum_, 0)
    p.wire(up, sum_, 1)
    osc = p.add("OSC", 4, 0, {0: pitch(220.0), 2: 8000, 4: 24000}, mode=PULSE)
    p.wire(sum_, osc, 0)
    e = env(p, 4, 1, a=0, d=13000, s=6000, r=12000, amount=16384)
    p.wire(clk(2), e, 7)
    ecf = p.add("ECF", 5, 0, {0: 8192, 1: 0, 3: 14000, 5: 6000, 6: 7000, 7: 13000, 8: 2500, 9: 12000})
    p.wire(osc, ecf, 0)
    p.wire(clk(2), ecf, 7)
    vca = p.add("VCA", 6, 1, {0: 0})
    p.wire(ecf, vca, 0)
    p.wire(e, vca, 2)
    o = out(p, 7, 0)
    p.wire(vca, o, 2)
    return p


def wind_and_waves():
    p = Patch()
    noise = p.add("RND", 0, 0, {0: 20000, 2: 32767})
    swell = lfo(p, 0, 1, 0.08)
    gust = lfo(p, 0, 2, 0.23)
    cut = p.add("AD2", 1, 1)
    p.wire(swell(0), cut, 0)
    p.wire(gust(0), cut, 1)
    depth = p.add("CTR", 1, 2, {0: 5000, 2: 4500})
    p.wire(cut, depth, 0)
    xyz = p.add("XYZ", 2, 0, {0: 0, 2: 17000, 3: 2500, 4: 0})
    p.wire(noise, xyz, 0)
    p.wire(depth, xyz, 4)
    level = p.add("CTR", 2, 2, {0: 2500, 2: 5500})
    p.wire(swell(0), level, 0)
    vca = p.add("VCA", 3, 0, {0: 0})
    p.wire(xyz(3), vca, 0)
    p.wire(level, vca, 2)
    # The surround input puts the waves on both sides in opposite phase.
    wash = p.add("MMF", 3, 1, {0: 700, 2: 0, 3: 0})
    p.wire(noise, wash, 0)
    tide = p.add("VCA", 4, 1, {0: 0})
    p.wire(wash(2), tide, 0)
    p.wire(level, tide, 2)
    o = p.add("OUTS", 5, 0)
    p.wire(vca, o, 2)
    p.wire(tide, o, 8)
    return p


def showcase_night_drive():
    p = Patch()
    # Transport: 16th notes at 8 a second; BIN counts steps for the drums, the sequencer
    # plays the bass, CNT gives the slower pulses.
    aux = p.add("AUX", 0, 0)
    clk = clock(p, 0, 1, 8)
    steps = p.add("BIN", 0, 2)
    p.wire(clk(2), steps, 0)
    drm = p.add("DRM4", 1, 0, drum=rows(
        "x.....x...x..x..",
        "....x.......x...",
        "x.xxx.x.x.xxx.x.",
        "..x...x...x...xx"))
    for b in range(4):
        p.wire(steps(b), drm, b)
    gates = []
    for t in range(3):
        g = p.add("AND", 1 + t, 1, dy=60)
        p.wire(drm(2 * t), g, 0)
        p.wire(clk(2), g, 1)
        gates.append(g)
    kick, snare, body, hat = drum_voices(p, 0, gates[0], gates[1], gates[2], row=3)
    # Bass: the 16-step sequencer into an envelope-controlled filter.
    line = [0, 0, 12, 0, 0, 10, 0, 12, 0, 0, 15, 0, 0, 10, 7, 5]
    ctl_of = [0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15]
    seq = p.add("SEQ", 4, 0, {ctl_of[n]: semis(v) for n, v in enumerate(line)})
    p.wire(clk(2), seq, 0)
    bass = p.add("OSC", 4, 1, {0: pitch(55.0), 2: 0, 4: 32767}, mode=SAW)
    p.wire(seq, bass, 0)
    bass_f = p.add("ECF", 5, 1, {0: 8192, 1: 0, 3: 13000, 5: 0, 6: 8000, 7: 13000, 8: 1700, 9: 14000})
    p.wire(bass, bass_f, 0)
    p.wire(drm(6), bass_f, 7)
    p.wire(drm(6), bass_f, 3)
    # Lead: random notes of the scale, held by S/H on every third step, through glide.
    third = p.add("CNT", 6, 0)
    p.wire(clk(2), third, 0)
    noise = p.add("RND", 6, 1, {0: 32767, 2: 32767})
    sh = p.add("S/H", 7, 0)
    p.wire(noise, sh, 0)
    p.wire(third(1), sh, 2)
    span = p.add("CTR", 7, 1, {0: semis(12) // 2, 2: semis(12)})
    p.wire(sh, span, 0)
    quant = p.add("BIT", 8, 0, {0: semis(5)})
    p.wire(span, quant, 0)
    glide = p.add("GLI", 8, 1, {0: 7000})
    p.wire(quant, glide, 0)
    lead = p.add("OSC", 9, 0, {0: pitch(220.0), 2: 0, 4: 32767}, mode=SAW)
    p.wire(glide, lead, 0)
    hold = p.add("TRIG", 9, 1, {0: 0, 2: delay_samples(9000)})
    p.wire(third(1), hold, 3)
    lead_f = p.add("ECF", 10, 0, {0: 6000, 1: 9000, 3: 17000, 5: 14000, 6: 6000, 7: 17500, 8: 2500, 9: 9000})
    p.wire(lead, lead_f, 0)
    p.wire(hold, lead_f, 7)
    vib = lfo(p, 10, 1, 0.3)
    p.wire(vib(0), lead_f, 4)
    # Pad: a sine bank chord slowly swelling.
    swell = lfo(p, 6, 2, 0.1)
    lvl = p.add("CTR", 7, 2, {0: 5000, 2: 5000})
    p.wire(swell(0), lvl, 0)
    pad = p.add("SINBNK", 8, 2, {0: 9000, 1: pitch(110.0), 2: 5000, 3: 6000, 4: 3000, 5: 4000})
    p.wire(lvl, pad, 3)
    # The mix on the console: one AUX bus into a delay, returned on its own strip.
    strips = []
    for i, (src, vol, pan, send) in enumerate([(kick, 7000, 0, 0), (snare, 5500, -4000, 6000),
                                               (hat, 4000, 9000, 4000), (body, 4500, -4000, 0),
                                               (bass_f, 6000, 0, 0), (lead_f, 4000, 6000, 18000),
                                               (pad, 3500, -7000, 10000)]):
        s = p.add("CONM2", 11 + i % 2, i // 2, {0: vol, 1: pan, 2: send})
        p.wire(src, s, 0)
        strips.append(s)
    echo = p.add("SDY", 13, 0, {0: 16384, 2: 16000})
    p.wire(aux, echo, 0)
    p.wire(third(1), echo, 1)
    ret = p.add("RET", 13, 1, {0: 6000, 1: 0})
    p.wire(echo(1), ret, 0)
    p.wire(echo(1), ret, 1)
    # The two ECF modules are wider than a column: what stands right of them moves over.
    for m in p.modules:
        if m.x >= 20 + 6 * 220:
            m.x += 80
        if m.x >= 20 + 11 * 220 + 80:
            m.x += 80
    return p


# group folder, group title
GROUPS = [
    ("first-steps", "First steps"),
    ("basses-and-leads", "Basses and leads"),
    ("pads", "Pads"),
    ("drums-and-rhythms", "Drums and rhythms"),
    ("effects", "Effects"),
    ("generative", "Generative"),
    ("showcase", "Showcase"),
]

# group, file stem, title, line, played from MIDI, builder
EXAMPLES = [
    ("first-steps", "oscillator", "An oscillator",
     "One OSC playing a sine at 220 Hz into OUT: try its six waveforms, Freq. and Ampl.", False, first_oscillator),
    ("first-steps", "filter-sweep", "A filter sweep",
     "A saw wave through the multimode filter, its cutoff swept by a slow Mini OSC through CTR.", False,
     first_filter_sweep),
    ("first-steps", "envelope", "An envelope",
     "A Mini OSC's pulse gates an ADSR envelope, which opens a VCA on a saw wave.", False, first_envelope),
    ("first-steps", "sequence", "A sequence",
     "An 8-step sequencer plays a pulse wave through an OB filter, one note per clock.", False, first_sequence),
    ("basses-and-leads", "acid-bass", "Acid bass",
     "Mono: a saw through the resonant ECF filter; the key's velocity opens the filter further.", True, acid_bass),
    ("basses-and-leads", "sub-bass", "Sub bass",
     "Mono: a sine and a square an octave below it, filtered, under one envelope.", True, sub_bass),
    ("basses-and-leads", "sync-lead", "Sync lead",
     "Mono: a saw synced to the note's sine, swept by an envelope, with glide and an echo.", True, sync_lead),
    ("basses-and-leads", "four-voice-poly", "Four-voice poly synth",
     "Four MIDI voices, each two oscillators into ECF and ECA, mixed by MX4.", True, four_voice_poly),
    ("basses-and-leads", "fm-bells", "FM bells",
     "Four voices of linear FM: a sine at 3.5 times the note modulates the note's sine.", True, fm_bells),
    ("pads", "slow-strings", "Slow strings",
     "Four voices of detuned saws with slow attacks, widened by a flanger used as a chorus.", True,
     slow_strings),
    ("pads", "sinebank-organ", "SineBank organ",
     "Four voices of drawbar organ from SineBank harmonics, with a rotating pan.", True, sinebank_organ),
    ("pads", "formant-choir", "Formant choir",
     "Three Formanzzz voices in a chord whose vowels drift, through a filter and a long echo.", False,
     formant_choir),
    ("pads", "xyz-drift", "XYZ drift",
     "A four-note chord through the XYZ filter, cutoff and spread drifting, panned slowly.", False, xyz_drift),
    ("drums-and-rhythms", "drum-machine", "Drum machine",
     "A clock, BIN counting steps and DRM8 playing kick, snare and hi-hats made of noise and sines.", False,
     drum_machine),
    ("drums-and-rhythms", "clock-divider", "Clock divider",
     "Pulsar divides one clock by 3, 4, 5 and 7: four bells in a polyrhythm, stretched by TRIG.", False,
     clock_divider),
    ("drums-and-rhythms", "sixteen-step-bassline", "16-step bassline",
     "The 16-step SEQ plays a bass line of 12 steps (a negative step ends it); its reset accents the first.",
     False, sixteen_step_bassline),
    ("drums-and-rhythms", "binary-melody", "Binary melody",
     "BIN's bits address BinSeq for a turning figure; a switch changes the waveform every 16 steps.", False,
     binary_melody),
    ("drums-and-rhythms", "logic-rhythms", "Logic rhythms",
     "Counter bits combined by XOR, NOT, AND and a JK flip-flop make three drum parts.", False, logic_rhythms),
    ("effects", "echo-delay", "Ping-pong echo",
     "Notes through two delay lines with feedback, one on each side, at different lengths.", False, echo_delay),
    ("effects", "flanger", "Flanger",
     "A saw chord through FLA, its tap swept slowly, with feedback for the jet sound.", False, flanger),
    ("effects", "console-sends", "Console sends",
     "Three strips of the mixing console send to two aux buses: an echo and a flanger, returned by RET.",
     False, console_sends),
    ("effects", "feedback-loops", "Feedback loops",
     "An oscillator modulating itself through MUL, the filter's own feedback and a damped delay loop.", False,
     feedback_loops),
    ("effects", "distortion", "Distortion",
     "A sine bass through a sine folder, a bit reducer and a driven clipper, switched in turn.", False,
     distortion),
    ("generative", "random-melody", "Random melody",
     "Noise sampled and held, scaled and rounded to semitones by BIT, glides an oscillator.", False,
     random_melody),
    ("generative", "swimux-arpeggio", "SwiMux arpeggio",
     "SwiMux steps through eight chord notes; a flip-flop on a slow clock moves it up a fourth.", False,
     swimux_arpeggio),
    ("generative", "wind-and-waves", "Wind and waves",
     "Filtered noise in slow swells, with surround waves: nothing but noise and low oscillators.", False,
     wind_and_waves),
    ("showcase", "night-drive", "Night drive",
     "Drums, a sequenced bass, a random lead and a pad, mixed on the console with a synced echo.", False,
     showcase_night_drive),
]


# --- The MIDI phrase the MIDI-played examples are checked with: note 69 alone for two
# seconds (the tuning is measured there), then a phrase with chords of up to four notes.

def midi_phrase():
    events = []  # (tick, bytes)
    tpq = 480  # 120 beats a minute: 960 ticks a second

    def note(start, length, n, vel=100):
        events.append((start, bytes([0x90, n, vel])))
        events.append((start + length, bytes([0x80, n, 0])))

    note(0, 2 * 960, 69, 100)
    t = 2 * 960 + 240
    line = [45, 52, 57, 60, 64, 57, 48, 55, 62, 67, 43, 50]
    for i, n in enumerate(line):
        note(t, 200, n, 70 + (i * 13) % 57)
        t += 240
    for chord in ([57, 60, 64, 69], [53, 57, 60, 65], [55, 59, 62, 67], [52, 57, 60, 64]):
        for n in chord:
            note(t, 800, n, 90)
        t += 960
    events.sort(key=lambda e: (e[0], e[1][0] != 0x80))
    track = bytearray()
    last = 0
    for tick, data in events:
        delta = tick - last
        last = tick
        var = [delta & 0x7F]
        delta >>= 7
        while delta:
            var.insert(0, (delta & 0x7F) | 0x80)
            delta >>= 7
        track += bytes(var) + data
    track += b"\x00\xff\x2f\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, tpq) + b"MTrk" + struct.pack(">I", len(track)) + bytes(track)


def cpp_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def example_table(keys_of):
    lines = [
        "// Generated by scripts/make_examples.py from the patches under patches/: do not edit.",
        "// tests/examples checks it against the files, so a patch and its row cannot part.",
        '#include "help/Examples.h"',
        "",
        "namespace ww {",
        "",
        "namespace {",
        "",
        "constexpr ExampleGroup kGroups[] = {",
    ]
    lines += ["    {%s, %s}," % (cpp_string(f), cpp_string(t)) for f, t in GROUPS]
    lines += ["};", "", "constexpr Example kExamples[] = {"]
    for group, stem, title, line, midi, _ in EXAMPLES:
        keys = " ".join(keys_of[(group, stem)])
        lines.append("    {%s, %s, %s,\n     %s,\n     %s, %s}," % (
            cpp_string(group), cpp_string(stem), cpp_string(title), cpp_string(line), "true" if midi else "false",
            cpp_string(keys)))
    lines += ["};", "", "}  // namespace", "", "std::span<const ExampleGroup> exampleGroups() { return kGroups; }",
              "std::span<const Example> examples() { return kExamples; }", "", "}  // namespace ww", ""]
    return "\n".join(lines)


def preset_list():
    lines = ["# Generated by scripts/make_examples.py: the examples played from MIDI, each a preset of",
             "# the plugin (file under patches/, then its title).", "set(WW_LV2_PRESETS"]
    for group, stem, title, line, midi, _ in EXAMPLES:
        if midi:
            lines.append('  "%s/%s.wrp|%s"' % (group, stem, title))
    return "\n".join(lines) + ")\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default=os.path.join(ROOT, "build/src/cli/wirewright-cli"))
    args = ap.parse_args()
    keys_of = {}
    for group, stem, title, line, midi, build in EXAMPLES:
        patch = build()
        rel = "patches/%s/%s.wrp" % (group, stem)
        os.makedirs(os.path.join(ROOT, "patches", group), exist_ok=True)
        raw = os.path.join(ROOT, rel + ".raw")
        with open(raw, "w", newline="") as f:
            f.write(patch.text())
        subprocess.run([args.cli, "convert", raw, rel], cwd=ROOT, check=True)
        os.remove(raw)
        keys = sorted({m.key for m in patch.modules})
        keys_of[(group, stem)] = keys
    with open(os.path.join(ROOT, "src/help/ExampleTable.cpp"), "w") as f:
        f.write(example_table(keys_of))
    with open(os.path.join(ROOT, "src/lv2/presets.cmake"), "w") as f:
        f.write(preset_list())
    os.makedirs(os.path.join(ROOT, "tests/examples"), exist_ok=True)
    with open(os.path.join(ROOT, "tests/examples/phrase.mid"), "wb") as f:
        f.write(midi_phrase())
    print("%d examples written" % len(EXAMPLES))


if __name__ == "__main__":
    sys.exit(main())
