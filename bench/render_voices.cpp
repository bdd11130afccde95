// Renders the 64-voice patch for a number of frames, for instruction counts under
// `valgrind --tool=callgrind`: render_voices [frames] [voices] [--floor | --full] [--plain]
// [--block N] (--full: the full table of 254 modules; the voice count is then ignored;
// --plain: the plain walk over the slots instead of the walk plan; --block: N frames a
// block, 256 unless given, at most 8192)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/voices.h"

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 44100;
    // The voice count may be left out: `render_voices 44100 --full` once read "--full" as
    // 0 voices and skipped it as a flag, rendering an empty patch.
    const bool voicesGiven = argc > 2 && argv[2][0] != '-';
    const int voices = voicesGiven ? std::atoi(argv[2]) : 64;
    bool useFloor = false, full = false, plain = false;
    int blockFrames = 256;
    for (int a = voicesGiven ? 3 : 2; a < argc; ++a) {
        if (std::strcmp(argv[a], "--block") == 0 && a + 1 < argc) blockFrames = std::atoi(argv[++a]);
        useFloor = useFloor || std::strcmp(argv[a], "--floor") == 0;
        full = full || std::strcmp(argv[a], "--full") == 0;
        plain = plain || std::strcmp(argv[a], "--plain") == 0;
    }
    if (blockFrames < 1 || blockFrames > 8192) blockFrames = 256;
    std::vector<std::int16_t> block(static_cast<std::size_t>(blockFrames) * 2);
    const int values = blockFrames * 2;
    long long checksum = 0;
    if (useFloor) {
        ww::bench::VoiceFloor floor(ww::sharedTables(), voices);
        for (int done = 0; done < frames; done += blockFrames) {
            floor.render(block.data(), values);
            for (auto v : block) checksum += v;
        }
    } else {
        ww::Synth synth;
        if (full)
            ww::bench::buildFullTable(synth);
        else
            ww::bench::buildVoices(synth, voices);
        for (int done = 0; done < frames; done += blockFrames) {
            if (plain)
                synth.renderBlockPlain(block.data(), values);
            else
                synth.renderBlock(block.data(), values);
            for (auto v : block) checksum += v;
        }
    }
    std::printf("%d frames, %d voices, checksum %lld\n", frames, voices, checksum);
    return 0;
}
