#include "cli/midi_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "cli/patch_loading.h"

namespace ww::cli {

bool readMidiInput(const std::string& path, MidiFile& file) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        printError(path + ": " + std::strerror(errno));
        return false;
    }
    // Read in pieces: a source whose first bytes are no MIDI file's is not read on, and
    // none is read past the bound.
    std::vector<std::uint8_t> bytes;
    constexpr std::size_t kPiece = 1 << 16;
    while (in && bytes.size() <= kMaxMidiFileBytes) {
        const std::size_t had = bytes.size();
        bytes.resize(had + kPiece);
        in.read(reinterpret_cast<char*>(bytes.data() + had), static_cast<std::streamsize>(kPiece));
        bytes.resize(had + static_cast<std::size_t>(in.gcount()));
        if (bytes.size() >= 4 && !std::equal(bytes.begin(), bytes.begin() + 4, "MThd")) break;
    }
    if (bytes.size() > kMaxMidiFileBytes) {
        printError(path + ": larger than " + std::to_string(kMaxMidiFileBytes >> 20) + " MB; not read");
        return false;
    }
    std::string error;
    if (!readMidiFile(bytes, file, error)) {
        printError(path + ": " + error);
        return false;
    }
    return true;
}

}  // namespace ww::cli
