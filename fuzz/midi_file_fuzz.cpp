// Fuzz target of the MIDI file reader. Any byte sequence must end in success or in an
// error, never in a crash or a hang; what was read comes in time order, and playing it
// into the MIDI state of a patch with mono and polyphonic MIDI modules must hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "engine/Synth.h"
#include "engine/midi.h"
#include "file/MidiFile.h"

namespace {

using namespace ww;

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MidiFile file;
    std::string error;
    if (!readMidiFile(std::span<const std::uint8_t>(data, size), file, error)) {
        check(!error.empty() && file.events.empty());
        return 0;
    }
    for (std::size_t i = 1; i < file.events.size(); ++i) check(file.events[i - 1].frame <= file.events[i].frame);
    // Channel messages only, with data bytes below 128; aftertouch and program changes
    // are skipped (and counted), never kept.
    for (const MidiEvent& e : file.events) {
        const int kind = e.status & 0xF0;
        check(e.status >= 0x80 && e.status < 0xF0 && e.data1 < 0x80 && e.data2 < 0x80);
        check(kind != 0xA0 && kind != 0xC0 && kind != 0xD0);
    }
    check(file.afterEnd <= file.events.size());
    check(file.events.empty() ? file.lastFrame == 0 : file.lastFrame == file.events.back().frame);

    static const std::unique_ptr<Synth> synth = [] {
        auto s = std::make_unique<Synth>();
        for (int voice = 0; voice <= 4; ++voice) {
            const int slot = s->modules().allocateModule(kTypeMidi);
            setControl(s->modules()[slot], midi::kVoice, voice * 256);
        }
        return s;
    }();
    MidiState& state = synth->midi();
    state.prepare(synth->modules());
    for (const MidiEvent& e : file.events) state.apply(e, e.frame);
    std::int16_t block[64];
    synth->renderBlock(block, 64);
    return 0;
}
