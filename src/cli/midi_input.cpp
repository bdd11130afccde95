#include "cli/midi_input.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "cli/patch_loading.h"

namespace ww::cli {

bool readMidiInput(const std::string& path, MidiFile& file) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        printError(path + ": " + std::strerror(errno));
        return false;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    if (!readMidiFile(bytes, file, error)) {
        printError(path + ": " + error);
        return false;
    }
    return true;
}

}  // namespace ww::cli
