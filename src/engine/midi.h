// The MIDI module (type and kind 83): its named outputs, controls and state words, the
// meaning of its controls, and the MIDI state one Synth keeps for all its MIDI modules.
// The Synth applies events between frames (Synth::renderBlock with events); the kind
// only reads the state, so MIDI modules run in any order.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/MidiEvent.h"

namespace ww {

struct EngineTables;
class ModuleTable;

namespace midi {
// Inputs: none.
constexpr int kInputCount = 0;
// Outputs.
constexpr int kGate = 0, kPitch = 1, kVel = 2, kTrig = 3, kMod = 4, kCc = 5, kClock = 6, kRun = 7,
              kOutputCount = 8;
// Controls.
constexpr int kChan = 0, kVoice = 1, kCcNumber = 2, kBend = 3, kDiv = 4, kControlCount = 5;
// State words: the note serial last seen, Trig's frames left, the clock tick last seen,
// the frames left of a pulse at 24 pulses per quarter note, the Bend knob's range last
// seen plus 1, the count of bend range messages last seen, and whether the knob was turned
// since the last of them (then it, not the message, sets the range).
constexpr int kSerialSeen = 0, kTrigLeft = 1, kTickSeen = 2, kPulseLeft = 3, kKnobSeen = 4, kRangesSeen = 5,
              kKnobRules = 6;

constexpr std::int32_t kHigh = 32767;
constexpr int kTrigFrames = 44;
constexpr int kChannels = 16;
constexpr int kMaxVoices = 16;
// Held notes the state remembers; a further note-on forgets the oldest.
constexpr int kMaxHeld = 64;
// The Bend control's highest range, in semitones.
constexpr int kMaxBendRange = 24;
}  // namespace midi

// What control k of a MIDI module means for its value: floor(value / 256) clamped to the
// control's range; Div takes the next lower of 1, 2, 3, 4, 6, 8, 12, 24.
int midiControl(int k, std::int32_t value);
// The knob's unit text: "all", "ch 3", "mono", "v 2", "CC74", "2 st", "4/q".
std::string midiControlText(int k, std::int32_t value);
// A 14-bit bend of 8192 + b over a range of `semitones`, in pitch units, rounded.
std::int32_t midiBend(int b, int semitones);

// One voice as the modules read it: the mono view of a channel setting, or one voice of a
// polyphonic group. The note, channel and velocity stay after the release.
struct MidiVoice {
    std::int32_t note = -1;  // -1: none yet
    std::uint8_t channel = 0;
    std::uint8_t velocity = 0;
    bool on = false;         // held, or released while the sustain pedal is down
    bool sustained = false;  // released while the pedal is down
    std::int32_t serial = 0;  // changes with each note-on the voice takes
    std::uint32_t onStamp = 0;
    std::uint32_t offStamp = 0;
    std::uint64_t struckAt = 0;  // the frame its latest note-on came at
};

class MidiState {
public:
    explicit MidiState(const EngineTables& tables);

    // Engine mutex held: the polyphonic groups' sizes from the MIDI modules in the table.
    void prepare(const ModuleTable& table);
    // Applies one event; `frame` counts stereo frames since the Synth began (for the clock).
    void apply(const MidiEvent& e, std::uint64_t frame);

    // --- What the kind reads. `chan` is the Chan setting 0..16, `voice` 0..16.
    const MidiVoice& voice(int chan, int voice) const {
        return voice == 0 ? mono_[static_cast<std::size_t>(chan)]
                          : groups_[static_cast<std::size_t>(chan)][static_cast<std::size_t>(voice - 1)];
    }
    // P(note): the pitch value nearest the note's frequency.
    std::int32_t notePitch(int note) const { return notePitch_[static_cast<std::size_t>(note & 127)]; }
    std::int32_t bend(int channel) const { return bend_[static_cast<std::size_t>(channel & 15)] - 8192; }
    // midiBend(bend(channel), semitones), kept since the last bend message.
    std::int32_t bendPitch(int channel, int semitones) const {
        return bendPitch_[static_cast<std::size_t>(channel & 15)][static_cast<std::size_t>(semitones)];
    }
    int controller(int chan, int number) const {
        return controllers_[static_cast<std::size_t>(chan)][static_cast<std::size_t>(number & 127)];
    }
    // The bend range (semitones) that the channel's RPN 0 last set, or -1 without one
    // since the patch was cleared; and how many such messages came, on any channel.
    int bendRange(int channel) const { return bendRange_[static_cast<std::size_t>(channel & 15)]; }
    std::int32_t bendRangesSet() const { return static_cast<std::int32_t>(bendRangesSet_); }
    // The frame of the latest event: a voice struck and released at it is still new.
    std::uint64_t eventFrame() const { return eventFrame_; }
    // The first frame of the block being computed (Synth::renderBlock sets it).
    void beginBlock(std::uint64_t frame) { blockStart_ = frame; }
    std::uint64_t blockStart() const { return blockStart_; }
    // The patch was cleared: the ranges its MIDI modules were sent are forgotten.
    void forgetBendRanges() { bendRange_.fill(-1); }
    std::uint32_t ticks() const { return ticks_; }
    std::int32_t tickFrames() const { return tickFrames_; }
    bool running() const { return running_; }

private:
    struct Held {
        std::uint8_t channel, note, velocity;
        bool sustained;
        std::int32_t serial;
        std::uint64_t struckAt;
    };
    void setBend(int channel, std::int32_t value);
    void controlChange(int channel, int number, int value);
    void noteOn(int channel, int note, int velocity);
    void noteOff(int channel, int note);
    void sustainOff(int channel);
    void releaseChannel(int channel);  // every channel when channel < 0
    void release(MidiVoice& v);
    void removeHeld(int index);
    void updateMono(int channel);

    std::array<std::int32_t, 128> notePitch_{};
    std::array<MidiVoice, midi::kChannels + 1> mono_{};
    std::array<std::array<MidiVoice, midi::kMaxVoices>, midi::kChannels + 1> groups_{};
    std::array<int, midi::kChannels + 1> groupSize_{};
    std::array<Held, midi::kMaxHeld> held_{};  // oldest first
    int numHeld_ = 0;
    std::array<std::array<std::uint8_t, 128>, midi::kChannels + 1> controllers_{};  // [0]: any channel
    std::array<std::int32_t, midi::kChannels> bend_{};
    std::array<std::array<std::int32_t, midi::kMaxBendRange + 1>, midi::kChannels>
        bendPitch_{};  // 0 at the centre
    std::array<bool, midi::kChannels> sustain_{};
    // Registered parameter selected by CC 101 and 100 (0x3FFF: none), and RPN 0's ranges.
    std::array<int, midi::kChannels> parameter_{};
    std::array<int, midi::kChannels> bendRange_{};
    std::uint32_t bendRangesSet_ = 0;  // counted unsigned: it may wrap in a long session
    std::uint64_t eventFrame_ = 0;
    std::uint64_t blockStart_ = 0;
    std::uint32_t serial_ = 0;
    std::uint32_t stamp_ = 0;
    std::uint32_t ticks_ = 0;
    std::uint64_t lastTickFrame_ = 0;
    std::int32_t tickFrames_ = 919;  // a tick's length at 120 beats a minute until two have come
    bool running_ = false;
};

}  // namespace ww
