// One patch as the plugin plays it: a program state built from a patch text, with the
// text itself (which the host's session keeps) and the file it came from.
//
// Worker (or instantiation) thread only: building reads files and allocates. A built
// program goes to the audio thread whole and comes back to the worker to be freed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Synth.h"

namespace ww::lv2 {

// What tells a file's later versions apart without reading it: its modification time
// and size.
struct FileStamp {
    std::int64_t mtimeNs = -1;
    std::int64_t size = -1;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file now; {-1, -1} when it cannot be looked at.
FileStamp fileStamp(const std::string& path);

// The knob value of host parameter value v: 0..1 over 0..32767, to the nearest, so that
// v = c / 127 gives what MIDI controller value c gives a learned knob; outside 0..1 (or
// not a number) it is held at the nearer end.
std::int32_t parameterControlValue(float v);

struct Program {
    std::unique_ptr<Synth> synth;
    std::string text;  // the patch text it was read from
    std::string path;  // the file it was read from; empty for the built-in patch or a session's text
    FileStamp stamp;   // the file's stamp when it was read
};

struct LoadOutcome {
    std::unique_ptr<Program> program;  // null when the patch was refused
    std::string error;                 // why it was refused: the reader's message
    std::string warning;               // a text of the older product: loaded, with this warning
};

// Reads the text into a fresh program state, as the command line's render loads a patch
// (patch cleared, view at (0, 0), noise generator at its start value). A text that the
// reader stops in, or one cut short (it ends before its patch does), is refused whole: a
// half-read patch never replaces the playing one.
LoadOutcome loadPatchText(std::string text, std::string path = {}, FileStamp stamp = {});
// The same from a file: only a regular file no longer than a patch text can be.
LoadOutcome loadPatchFile(const std::string& path);

// The patch the plugin starts with: four voices of MIDI, a saw OSC, an envelope-controlled
// filter and amplifier. Note 69 sounds at 440 Hz.
std::string_view defaultPatchText();

}  // namespace ww::lv2
