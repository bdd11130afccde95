// What MIDI costs the audio thread: patches/demo.wrp with a mono MIDI module and a group
// of four voices, blocks of 256 or 2048 values, without events and with 1,000 events a
// second (note-ons and note-offs spread over the block), both after a note for every
// voice. The figure is the difference.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Synth.h"
#include "engine/midi.h"
#include "file/PatchReader.h"

namespace ww::bench {
namespace {

bool loadDemoWithMidi(Synth& synth) {
    std::ifstream in(std::string(WW_SOURCE_DIR) + "/patches/demo.wrp");
    std::stringstream text;
    text << in.rdbuf();
    if (!readPatch(text.str(), PatchSource::File, {synth.modules(), {0, 0}, nullptr, nullptr}).ok()) return false;
    for (int voice = 0; voice <= 4; ++voice) {
        const int slot = synth.modules().allocateModule(kTypeMidi);
        setControl(synth.modules()[slot], midi::kVoice, voice * 256);
    }
    return true;
}

void BM_DemoMidi(benchmark::State& state) {
    const int values = static_cast<int>(state.range(0));
    const int eventsPerSecond = static_cast<int>(state.range(1));
    Synth synth;
    if (!loadDemoWithMidi(synth)) {
        state.SkipWithError("the patch did not load");
        return;
    }
    std::vector<std::int16_t> block(static_cast<std::size_t>(values));
    // A note for every voice of the group and a bend first: with and without events every
    // module computes a sounding note, so the difference is what the events cost. (With a
    // single note, three voices of the group sounded only once the events came, and their
    // pitch work was counted as the events' cost.)
    const MidiEvent start[] = {
        {0, 0x90, 60, 100}, {0, 0x90, 64, 100}, {0, 0x90, 67, 100}, {0, 0x90, 72, 100}, {0, 0xE0, 0, 70}};
    synth.renderBlock(block.data(), values, start);
    std::vector<MidiEvent> events;
    events.reserve(4096);
    const int frames = values / 2;
    double owed = 0;  // events due, carried from block to block
    int n = 0;
    for (auto _ : state) {
        events.clear();
        owed += static_cast<double>(eventsPerSecond) * frames / 44100.0;
        const int count = static_cast<int>(owed);
        owed -= count;
        for (int i = 0; i < count; ++i, ++n) {
            const auto note = static_cast<std::uint8_t>(48 + (n / 2) % 24);
            events.push_back({static_cast<std::uint32_t>((i * frames) / count),
                              static_cast<std::uint8_t>(n % 2 == 0 ? 0x90 : 0x80), note, 100});
        }
        synth.renderBlock(block.data(), values, events);
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["events/s"] = eventsPerSecond;
}
BENCHMARK(BM_DemoMidi)->Args({256, 0})->Args({256, 1000})->Args({2048, 0})->Args({2048, 1000});
// The same, a fixed number of blocks (2.4 s of sound each): instruction counts under
// valgrind --tool=callgrind compare without timing noise, whatever the machine's load.
BENCHMARK(BM_DemoMidi)->Name("BM_DemoMidiCounted")->Args({256, 0})->Args({256, 1000})->Iterations(832);
BENCHMARK(BM_DemoMidi)->Name("BM_DemoMidiCounted")->Args({2048, 0})->Args({2048, 1000})->Iterations(104);

}  // namespace
}  // namespace ww::bench

BENCHMARK_MAIN();
