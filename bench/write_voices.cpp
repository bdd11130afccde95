// Writes the benchmark patches as patch files, so that wirewright-cli can render and
// play exactly what the engine benchmarks compute:
//   write_voices OUT.wrp [voices]      the voice patch (64 voices unless given)
//   write_voices OUT.wrp --full        the full table of 254 modules
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "file/PatchWriter.h"
#include "file/ReplacingFile.h"
#include "support/voices.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: write_voices OUT.wrp [voices | --full]\n");
        return 2;
    }
    ww::Synth synth;
    const bool full = argc > 2 && std::strcmp(argv[2], "--full") == 0;
    if (full)
        ww::bench::buildFullTable(synth);
    else
        ww::bench::buildVoices(synth, argc > 2 ? std::atoi(argv[2]) : 64);
    const std::string text = ww::patchText({synth.modules(), {}}, {argv[1]});
    if (const std::error_code e = ww::writeFileReplacing(argv[1], text)) {
        std::fprintf(stderr, "write_voices: %s: %s\n", argv[1], e.message().c_str());
        return 1;
    }
    return 0;
}
