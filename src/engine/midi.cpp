// The MIDI module's kind and the MIDI state it reads.
#include "engine/midi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Synth.h"
#include "engine/chain_steps.h"
#include "engine/kinds.h"

namespace ww {

namespace {

constexpr std::array<int, 8> kDivisions = {1, 2, 3, 4, 6, 8, 12, 24};
// Div for floor(value / 256) from 0 to 24: the next lower division (1 below 1). A table,
// since the kind asks every frame.
constexpr std::array<int, 25> kDivisionFor = [] {
    std::array<int, 25> t{};
    for (int v = 0; v <= 24; ++v) {
        t[static_cast<std::size_t>(v)] = 1;
        for (int allowed : kDivisions)
            if (allowed <= v) t[static_cast<std::size_t>(v)] = allowed;
    }
    return t;
}();
constexpr double kSampleRate = 44100.0;

// The pitch value whose phase increment is nearest the note's; above the table's top the
// table's own formula, continued.
std::int32_t nearestPitch(const EngineTables& t, int note) {
    const double increment = 440.0 * std::exp2((note - 69) / 12.0) / kSampleRate * 4294967296.0;
    const auto& p = t.pitch;
    if (increment > static_cast<double>(p.back()))
        return static_cast<std::int32_t>(std::lround(32767.0 / 15.0 * std::log2(increment / 8192.0 + 1.0)));
    const auto above = std::lower_bound(p.begin(), p.end(), increment,
                                        [](std::uint32_t v, double x) { return static_cast<double>(v) < x; });
    auto index = static_cast<std::int32_t>(above - p.begin());
    if (index > 0 && increment - static_cast<double>(p[static_cast<std::size_t>(index - 1)]) <=
                         static_cast<double>(*above) - increment)
        --index;
    return index;
}

}  // namespace

int midiControl(int k, std::int32_t value) {
    using namespace midi;
    const std::int32_t v = value >> 8;  // floor(value / 256)
    switch (k) {
        case kChan:
        case kVoice: return std::clamp(v, 0, 16);
        case kCcNumber: return std::clamp(v, 0, 127);
        case kBend: return std::clamp(v, 0, kMaxBendRange);
        case kDiv: return kDivisionFor[static_cast<std::size_t>(std::clamp(v, 0, 24))];
        default: return 0;
    }
}

std::string midiControlText(int k, std::int32_t value) {
    using namespace midi;
    const int v = midiControl(k, value);
    char text[16];
    switch (k) {
        case kChan:
            if (v == 0) return "all";
            std::snprintf(text, sizeof text, "ch %d", v);
            break;
        case kVoice:
            if (v == 0) return "mono";
            std::snprintf(text, sizeof text, "v %d", v);
            break;
        case kCcNumber: std::snprintf(text, sizeof text, "CC%d", v); break;
        case kBend: std::snprintf(text, sizeof text, "%d st", v); break;
        case kDiv: std::snprintf(text, sizeof text, "%d/q", v); break;
        default: return "";
    }
    return text;
}

namespace {
constexpr int kNoParameter = 0x3FFF;
}  // namespace

std::int32_t midiBend(int b, int semitones) {
    if (b == 0) return 0;
    constexpr std::int64_t kDenominator = 8192LL * 180;
    const std::int64_t n = static_cast<std::int64_t>(b) * semitones * 32767;
    const std::int64_t r = (std::abs(n) + kDenominator / 2) / kDenominator;
    return static_cast<std::int32_t>(n < 0 ? -r : r);
}

// ---------------------------------------------------------------------------------------
// The state

MidiState::MidiState(const EngineTables& tables) {
    for (int n = 0; n < 128; ++n) notePitch_[static_cast<std::size_t>(n)] = nearestPitch(tables, n);
    bend_.fill(8192);
    parameter_.fill(kNoParameter);
    bendRange_.fill(-1);
}

void MidiState::prepare(const ModuleTable& table) {
    groupSize_.fill(0);
    // Like the engine's walk, up to the first end slot.
    for (int s = kFirstModuleSlot; s <= kLastModuleSlot; ++s) {
        const Module& m = table[s];
        const std::int32_t kind = loadKind(m);
        if (kind == kKindEnd) break;
        if (kind != kTypeMidi) continue;
        const auto chan = static_cast<std::size_t>(midiControl(midi::kChan, control(m, midi::kChan)));
        groupSize_[chan] = std::max(groupSize_[chan], midiControl(midi::kVoice, control(m, midi::kVoice)));
    }
}

void MidiState::apply(const MidiEvent& e, std::uint64_t frame) {
    const int channel = e.status & 15;
    ++stamp_;
    eventFrame_ = frame;
    switch (e.status & 0xF0) {
        case 0x90:
            if (e.data2 != 0) {
                noteOn(channel, e.data1 & 127, e.data2 & 127);
                return;
            }
            [[fallthrough]];
        case 0x80: noteOff(channel, e.data1 & 127); return;
        case 0xB0: controlChange(channel, e.data1 & 127, e.data2 & 127); return;
        case 0xE0: setBend(channel, (e.data1 & 127) | ((e.data2 & 127) << 7)); return;
        default: break;
    }
    switch (e.status) {
        case 0xF8:
            ++ticks_;
            if (frame > lastTickFrame_ && ticks_ > 1)
                tickFrames_ = static_cast<std::int32_t>(std::min<std::uint64_t>(frame - lastTickFrame_, 1 << 20));
            lastTickFrame_ = frame;
            return;
        case 0xFA:
            ticks_ = 0;
            running_ = true;
            return;
        case 0xFB: running_ = true; return;
        case 0xFC:
            running_ = false;
            releaseChannel(-1);
            return;
        default: return;
    }
}

void MidiState::controlChange(int channel, int number, int value) {
    const auto c = static_cast<std::size_t>(channel);
    controllers_[c + 1][static_cast<std::size_t>(number)] = static_cast<std::uint8_t>(value);
    controllers_[0][static_cast<std::size_t>(number)] = static_cast<std::uint8_t>(value);
    switch (number) {
        case 64: {
            const bool down = value >= 64;
            if (sustain_[c] && !down) sustainOff(channel);
            sustain_[c] = down;
            return;
        }
        // The registered parameter: CC 101 its high 7 bits, CC 100 its low; a
        // non-registered one (CC 99, 98) deselects it, so that data entry leaves RPN 0.
        case 101: parameter_[c] = (parameter_[c] & 0x7F) | (value << 7); return;
        case 100: parameter_[c] = (parameter_[c] & 0x3F80) | value; return;
        case 99:
        case 98: parameter_[c] = kNoParameter; return;
        case 6:  // data entry: RPN 0 takes whole semitones (its cents, CC 38, are not kept)
            if (parameter_[c] == 0) {
                bendRange_[c] = std::min(value, midi::kMaxBendRange);
                ++bendRangesSet_;
            }
            return;
        case 121:  // reset all controllers: the bend and the modulation wheel
            setBend(channel, 8192);
            controllers_[c + 1][1] = 0;
            controllers_[0][1] = 0;
            return;
        // All sound off, all notes off and the mode messages, which end every note too;
        // each on its own channel.
        case 120:
        case 123:
        case 124:
        case 125:
        case 126:
        case 127: releaseChannel(channel); return;
        default: return;
    }
}

// The bend in pitch units for every range is worked out here, once per bend message: a
// module reads it every frame, and the rounding division is too dear for that.
void MidiState::setBend(int channel, std::int32_t value) {
    const auto c = static_cast<std::size_t>(channel & 15);
    bend_[c] = value;
    for (int semitones = 0; semitones <= midi::kMaxBendRange; ++semitones)
        bendPitch_[c][static_cast<std::size_t>(semitones)] = midiBend(value - 8192, semitones);
}

void MidiState::noteOn(int channel, int note, int velocity) {
    // The serial wraps after 2^32 notes (a long live session): counted unsigned, since a
    // signed count must not overflow.
    const auto serial = static_cast<std::int32_t>(++serial_);
    // The mono views: the note becomes the newest held.
    for (int i = 0; i < numHeld_; ++i)
        if (held_[static_cast<std::size_t>(i)].channel == channel && held_[static_cast<std::size_t>(i)].note == note) {
            removeHeld(i);
            break;
        }
    if (numHeld_ == midi::kMaxHeld) removeHeld(0);
    const auto channel8 = static_cast<std::uint8_t>(channel), note8 = static_cast<std::uint8_t>(note),
               velocity8 = static_cast<std::uint8_t>(velocity);
    held_[static_cast<std::size_t>(numHeld_++)] = {channel8, note8, velocity8, false, serial, eventFrame_};
    updateMono(channel);
    // The groups of all channels and of this one: the voice that plays the note already,
    // else the one released longest ago, else the oldest note.
    for (const int g : {0, channel + 1}) {
        const int size = groupSize_[static_cast<std::size_t>(g)];
        if (size == 0) continue;
        auto& voices = groups_[static_cast<std::size_t>(g)];
        MidiVoice* chosen = nullptr;
        for (int i = 0; i < size && chosen == nullptr; ++i)
            if (voices[i].on && voices[i].channel == channel && voices[i].note == note) chosen = &voices[i];
        for (int i = 0; i < size && chosen == nullptr; ++i) {
            MidiVoice& v = voices[static_cast<std::size_t>(i)];
            if (v.on) continue;
            MidiVoice* free = &v;
            for (int j = i + 1; j < size; ++j)
                if (!voices[j].on && voices[j].offStamp < free->offStamp) free = &voices[j];
            chosen = free;
        }
        if (chosen == nullptr) {
            chosen = &voices[0];
            for (int i = 1; i < size; ++i)
                if (voices[i].onStamp < chosen->onStamp) chosen = &voices[i];
        }
        *chosen = {note, channel8, velocity8, true, false, serial, stamp_, chosen->offStamp, eventFrame_};
    }
}

void MidiState::noteOff(int channel, int note) {
    const bool pedal = sustain_[static_cast<std::size_t>(channel)];
    for (int i = 0; i < numHeld_; ++i) {
        Held& h = held_[static_cast<std::size_t>(i)];
        if (h.channel != channel || h.note != note) continue;
        if (pedal)
            h.sustained = true;
        else
            removeHeld(i);
        break;
    }
    updateMono(channel);
    for (const int g : {0, channel + 1})
        for (int i = 0; i < groupSize_[static_cast<std::size_t>(g)]; ++i) {
            MidiVoice& v = groups_[static_cast<std::size_t>(g)][static_cast<std::size_t>(i)];
            if (!v.on || v.sustained || v.channel != channel || v.note != note) continue;
            if (pedal)
                v.sustained = true;
            else
                release(v);
        }
}

void MidiState::sustainOff(int channel) {
    for (int i = numHeld_ - 1; i >= 0; --i)
        if (held_[static_cast<std::size_t>(i)].channel == channel && held_[static_cast<std::size_t>(i)].sustained)
            removeHeld(i);
    updateMono(channel);
    for (const int g : {0, channel + 1})
        for (int i = 0; i < groupSize_[static_cast<std::size_t>(g)]; ++i) {
            MidiVoice& v = groups_[static_cast<std::size_t>(g)][static_cast<std::size_t>(i)];
            if (v.on && v.sustained && v.channel == channel) release(v);
        }
}

void MidiState::releaseChannel(int channel) {
    for (int i = numHeld_ - 1; i >= 0; --i)
        if (channel < 0 || held_[static_cast<std::size_t>(i)].channel == channel) removeHeld(i);
    for (int c = 0; c < midi::kChannels; ++c)
        if (channel < 0 || c == channel) updateMono(c);
    for (std::size_t g = 0; g < groups_.size(); ++g)
        for (int i = 0; i < groupSize_[g]; ++i) {
            MidiVoice& v = groups_[g][static_cast<std::size_t>(i)];
            if (v.on && (channel < 0 || v.channel == channel)) release(v);
        }
}

void MidiState::release(MidiVoice& v) {
    v.on = false;
    v.sustained = false;
    v.offStamp = stamp_;
}

void MidiState::removeHeld(int index) {
    std::copy(held_.begin() + index + 1, held_.begin() + numHeld_, held_.begin() + index);
    --numHeld_;
}

// The views of all channels and of this one follow the newest note they hear. When none is
// left the view keeps its note, with the gate off.
void MidiState::updateMono(int channel) {
    for (const int chan : {0, channel + 1}) {
        MidiVoice& v = mono_[static_cast<std::size_t>(chan)];
        v.on = false;
        v.sustained = false;
        for (int i = numHeld_ - 1; i >= 0; --i) {
            const Held& h = held_[static_cast<std::size_t>(i)];
            if (chan != 0 && h.channel != channel) continue;
            v = {h.note, h.channel, h.velocity, true, h.sustained, h.serial, 0, 0, h.struckAt};
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------
// The kind

void runMidi(Module& m, EngineContext& c) {
    using namespace midi;
    const MidiState& s = *c.midi;
    const int chan = midiControl(kChan, control(m, kChan));
    const MidiVoice& v = s.voice(chan, midiControl(kVoice, control(m, kVoice)));
    // A note struck and released before this frame (both at one frame) still triggers. A
    // module made after such a note, in a later block, takes no Trig from it.
    if (v.serial != m.state[kSerialSeen]) {
        m.state[kSerialSeen] = v.serial;
        if (v.on || (v.struckAt == s.eventFrame() && v.struckAt >= s.blockStart()))
            m.state[kTrigLeft] = kTrigFrames;
    }
    const bool trig = m.state[kTrigLeft] > 0;
    if (trig) --m.state[kTrigLeft];

    // Clock: Div pulses per quarter note, each high from its first tick for half its ticks
    // rounded up. At 24 a pulse is one tick long: it is high for half the tick's frames.
    const int ticksPerPulse = 24 / midiControl(kDiv, control(m, kDiv));
    const auto ticks = static_cast<std::int32_t>(s.ticks());
    bool pulse = false;
    if (ticksPerPulse > 1) {
        pulse = ticks > 0 && (ticks - 1) % ticksPerPulse < (ticksPerPulse + 1) / 2;
    } else {
        if (ticks != m.state[kTickSeen]) m.state[kPulseLeft] = ticks > 0 ? (s.tickFrames() + 1) / 2 : 0;
        pulse = m.state[kPulseLeft] > 0;
        if (pulse) --m.state[kPulseLeft];
    }
    m.state[kTickSeen] = ticks;

    // The Bend knob sets the range until its channel's RPN 0 sets another; turning the
    // knob then takes it back.
    const int knob = midiControl(kBend, control(m, kBend));
    if (knob + 1 != m.state[kKnobSeen]) {
        if (m.state[kKnobSeen] != 0) m.state[kKnobRules] = 1;
        m.state[kKnobSeen] = knob + 1;
    }
    if (s.bendRangesSet() != m.state[kRangesSeen]) {
        m.state[kRangesSeen] = s.bendRangesSet();
        m.state[kKnobRules] = 0;
    }
    const int sent = s.bendRange(v.channel);
    const int range = m.state[kKnobRules] == 0 && sent >= 0 ? sent : knob;

    m.outputs[kGate] = v.on ? kHigh : 0;
    m.outputs[kPitch] = v.note < 0 ? 0 : s.notePitch(v.note) + s.bendPitch(v.channel, range);
    m.outputs[kVel] = v.velocity * 258;
    m.outputs[kTrig] = trig ? kHigh : 0;
    m.outputs[kMod] = s.controller(chan, 1) * 258;
    m.outputs[kCc] = s.controller(chan, midiControl(kCcNumber, control(m, kCcNumber))) * 258;
    m.outputs[kClock] = pulse ? kHigh : 0;
    m.outputs[kRun] = s.running() ? kHigh : 0;
}

WW_CHAINED(runMidi);

}  // namespace ww
