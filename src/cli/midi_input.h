// Reading the MIDI file of render --midi and play --midi.
#pragma once

#include <string>

#include "file/MidiFile.h"

namespace ww::cli {

// Reads the file; on failure prints "PATH: what is wrong" and returns false.
bool readMidiInput(const std::string& path, MidiFile& file);

}  // namespace ww::cli
