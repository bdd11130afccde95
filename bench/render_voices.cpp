// Renders the 64-voice patch for a number of frames, for instruction counts under
// `valgrind --tool=callgrind`: render_voices [frames] [voices] [--floor | --full] [--plain]
// (--full: the full table of 254 modules; the voice count is then ignored; --plain: the
// plain walk over the slots instead of the walk plan)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "voices.h"

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 44100;
    const int voices = argc > 2 ? std::atoi(argv[2]) : 64;
    bool useFloor = false, full = false, plain = false;
    for (int a = 3; a < argc; ++a) {
        useFloor = useFloor || std::strcmp(argv[a], "--floor") == 0;
        full = full || std::strcmp(argv[a], "--full") == 0;
        plain = plain || std::strcmp(argv[a], "--plain") == 0;
    }
    std::vector<std::int16_t> block(512);
    long long checksum = 0;
    if (useFloor) {
        ww::bench::VoiceFloor floor(ww::sharedTables(), voices);
        for (int done = 0; done < frames; done += 256) {
            floor.render(block.data(), 512);
            for (auto v : block) checksum += v;
        }
    } else {
        ww::Synth synth;
        if (full) ww::bench::buildFullTable(synth);
        else ww::bench::buildVoices(synth, voices);
        for (int done = 0; done < frames; done += 256) {
            if (plain) synth.renderBlockPlain(block.data(), 512);
            else synth.renderBlock(block.data(), 512);
            for (auto v : block) checksum += v;
        }
    }
    std::printf("%d frames, %d voices, checksum %lld\n", frames, voices, checksum);
    return 0;
}
