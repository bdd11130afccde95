// One program state of the engine: the module table with its aux buses, the shared
// noise generator and the lookup tables. No globals: a test makes a fresh one.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/MidiEvent.h"
#include "engine/tables.h"
#include "patch/ModuleTable.h"

namespace ww {

// The shared white-noise source. Every module that draws noise advances the one
// sequence, in walk order; it is never reset.
struct NoiseGenerator {
    std::uint32_t seed = 0;
    std::uint32_t counter = 0;

    std::int32_t next() {
        seed = (seed * 16807u) ^ counter;
        counter += 1;
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(seed >> 16));
    }
};

class WalkPlan;
class MidiState;
class ControllerLinks;

class Synth {
public:
    explicit Synth(const EngineTables& tables = sharedTables());
    ~Synth();
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    ModuleTable& modules() { return modules_; }
    const ModuleTable& modules() const { return modules_; }
    NoiseGenerator& noise() { return noise_; }
    const EngineTables& tables() const { return tables_; }

    // Audio thread, engine mutex held: computes n / 2 stereo frames (n even, >= 2). Modules
    // of one kind are computed side by side where the patch allows it (plan.h), with the
    // same values as the plain walk. A change of an OSC's waveform, and of a control of a
    // module computed side by side, takes effect at the next block.
    void renderBlock(std::int16_t* block, int n);
    // The same with MIDI events for the MIDI modules, sorted by frame (0 .. n / 2 - 1; later
    // frames count as the last). Each event is applied before its frame is computed: to
    // the MIDI modules, and a controller's to the knobs learned to it.
    void renderBlock(std::int16_t* block, int n, std::span<const MidiEvent> events);
    // Audio thread, engine mutex held, while no frames are computed (the transport stands):
    // the events reach the MIDI modules' state and the learned knobs all the same.
    void applyMidi(std::span<const MidiEvent> events);
    MidiState& midi() { return *midi_; }
    ControllerLinks& controllerLinks() { return *links_; }
    const ControllerLinks& controllerLinks() const { return *links_; }
    // Any thread while no block runs (engine mutex held, or the state not yet handed to
    // the audio thread): builds the walk plan for the table as it is, so that the next
    // block does not. Changes no value the blocks compute.
    void preparePlan();
    // The same frames computed by the plain walk over the slots, one module at a time.
    // It is the reference every faster path must match sample for sample.
    void renderBlockPlain(std::int16_t* block, int n);
    // Writes n zero values.
    static void fillSilence(std::int16_t* block, int n);

private:
    const EngineTables& tables_;
    ModuleTable modules_;
    NoiseGenerator noise_;
    std::unique_ptr<WalkPlan> plan_;
    std::unique_ptr<MidiState> midi_;
    std::unique_ptr<ControllerLinks> links_;
    std::uint64_t frames_ = 0;  // stereo frames computed so far
    std::uint64_t clearsSeen_ = 0;  // the table's clearCount() when the MIDI state last heard of it
};

}  // namespace ww
