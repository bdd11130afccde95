// Loading a patch for the command line: into a fresh program state, as the start-up
// load does (replace, view at (0, 0), noise generator at its start value), with the
// messages printed on stderr instead of shown in boxes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/Synth.h"
#include "file/Log.h"
#include "file/Messages.h"
#include "file/MidiFile.h"
#include "file/PatchSession.h"
#include "file/Settings.h"

namespace ww::cli {

// Prints each message as one line: "wirewright-cli: PATH: TEXT".
class StderrMessages final : public MessageSink {
public:
    explicit StderrMessages(std::string context) : context_(std::move(context)) {}
    void showMessage(MessageIcon icon, std::string_view caption, std::string_view text) override;

private:
    std::string context_;
};

// The name that stands for standard input (PATCH) or standard output (OUT).
inline constexpr std::string_view kStandardStream = "-";

// What messages about a path call it: "standard input"/"standard output" for "-".
std::string inputName(const std::string& path);
std::string outputName(const std::string& path);

struct LoadedPatch {
    // "-" reads the patch text from standard input.
    explicit LoadedPatch(const std::string& path);

    std::unique_ptr<Synth> synth = std::make_unique<Synth>();
    KeptSettings settings;
    NullLog log;
    StderrMessages messages;
    PatchSession session;
    LoadResult result;

    // The file could not be opened or holds no patch text: nothing to go on with.
    bool unreadable() const {
        return result.status == LoadResult::Status::CannotOpen ||
               result.status == LoadResult::Status::TooLarge || result.read.error == ReadError::NotPatchText;
    }
};

// "wirewright-cli: " + text, on stderr.
void printError(const std::string& text);

// Reads the MIDI file of render --midi and play --midi. On failure prints "PATH: what is
// wrong" and returns false; otherwise says once what of the file is not played, and
// that messages after an End of Track are.
bool readMidiInput(const std::string& path, MidiFile& file);

}  // namespace ww::cli
