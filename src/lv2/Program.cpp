#include "lv2/Program.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <system_error>

#include "file/PatchInput.h"
#include "file/PatchReader.h"
#include "file/PatchSession.h"

namespace ww::lv2 {

FileStamp fileStamp(const std::string& path) {
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0) return {};
    return {std::int64_t{s.st_mtim.tv_sec} * 1000000000 + s.st_mtim.tv_nsec, std::int64_t{s.st_size}};
}

std::int32_t parameterControlValue(float v) {
    if (!(v > 0.0f)) return 0;  // a NaN too
    if (v >= 1.0f) return 32767;
    return static_cast<std::int32_t>(std::lround(static_cast<double>(v) * 32767.0));
}

LoadOutcome loadPatchText(std::string text, std::string path, FileStamp stamp) {
    LoadOutcome outcome;
    auto program = std::make_unique<Program>();
    program->synth = std::make_unique<Synth>();
    program->synth->modules().clearPatch();
    const ReadResult read = readPatch(text, PatchSource::File, ReadTarget{program->synth->modules(), {0, 0}});
    if (read.olderProduct) outcome.warning = kOlderProductWarning;
    if (!read.ok()) {
        // No patch text at all gets no message of the reader's own.
        const std::string message = readErrorMessage(read);
        outcome.error = message.empty() ? std::string(kFileDamagedMessage) : message;
        return outcome;
    }
    if (read.cutShort()) {
        outcome.error = cutShortMessage(read);
        return outcome;
    }
    // The walk plan is built here, not in the audio thread's first block of this patch.
    program->synth->preparePlan();
    program->text = std::move(text);
    program->path = std::move(path);
    program->stamp = stamp;
    outcome.program = std::move(program);
    return outcome;
}

LoadOutcome loadPatchFile(const std::string& path) {
    // The stamp before the read: a save that lands during the read is seen as a change.
    const FileStamp stamp = fileStamp(path);
    // A named pipe would hold the worker for as long as nobody writes into it.
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0)
        return {nullptr,
                std::string(kCannotOpenMessage) + " (" + std::generic_category().message(errno) + ")",
                {}};
    if (!S_ISREG(s.st_mode)) return {nullptr, std::string(kCannotOpenMessage) + " (not a regular file)", {}};
    PatchInput input = readPatchInput(path, kMaxPatchTextBytes, 0);
    switch (input.status) {
        case PatchInput::Status::Ok: break;
        case PatchInput::Status::TooLarge: return {nullptr, std::string(kTooLargeMessage), {}};
        case PatchInput::Status::CannotOpen:
            return {nullptr, std::string(kCannotOpenMessage) + " (" + input.error.message() + ")", {}};
        case PatchInput::Status::NoData: return {nullptr, std::string(kCannotOpenMessage), {}};
    }
    return loadPatchText(std::string(input.text()), path, stamp);
}

}  // namespace ww::lv2
