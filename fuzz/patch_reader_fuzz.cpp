// Fuzz target of the patch text reader. Any byte sequence must end in success or in an
// error, never in a crash or a hang, and must leave a module table that keeps its
// invariants. What was read must also survive our writer: writing it, reading that text
// into a fresh table and writing again gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "file/PatchReader.h"
#include "file/PatchWriter.h"
#include "file/Settings.h"
#include "patch/ModuleTable.h"

namespace {

using namespace ww;

void check(bool ok) {
    if (!ok) std::abort();
}

// The invariants of the module table that the engine's walk relies on.
void checkTable(const ModuleTable& t) {
    bool ended = false;
    for (int s = 1; s < kNumSlots; ++s) {
        const Module& m = t[s];
        if (m.kind == kKindEnd) ended = true;
        check(!ended || m.kind == kKindEnd);
        if (m.type == kTypeEmpty) {
            check(m.kind == kKindEnd || m.kind == kKindFree);
        } else {
            check(m.type > kTypeDel && m.type < kNumModuleTypes);
            check(m.type == kTypeOsc ? (m.kind >= kKindOscBase && m.kind < kKindOscBase + 6) : m.kind == m.type);
            check(m.buffer.size() == static_cast<std::size_t>(moduleTypes[static_cast<std::size_t>(m.type)].bufferBytes));
        }
        // Learned knobs only in modules, with a channel and controller a MIDI event can have.
        for (const ControllerLink& link : m.links)
            check(!link.learned() || (m.type != kTypeEmpty && link.channel <= 16 && link.controller <= 127));
        for (int i = 0; i < kNumInputs; ++i) {
            const int src = m.srcModule[static_cast<std::size_t>(i)];
            if (src == 0) {
                check(m.inputs[static_cast<std::size_t>(i)] == t.zeroSignal());
                continue;
            }
            check(src >= kFirstModuleSlot && src <= kLastModuleSlot && t[src].type != kTypeEmpty);
            const int out = m.srcOutput[static_cast<std::size_t>(i)];
            check(out >= 0 && out < kNumOutputs);
            check(m.inputs[static_cast<std::size_t>(i)] == &t[src].outputs[static_cast<std::size_t>(out)]);
        }
    }
    check(t[kNumSlots - 1].kind == kKindEnd);
}

std::string writeAll(const ModuleTable& t, const KeptSettings& settings) {
    return patchText({t, {0, 0}, &settings}, {"fuzz", false, true});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Read as a file, then merge the same text once more at a view offset that makes the
    // position sums wrap: the second read meets a table that is not empty, or full.
    auto table = std::make_unique<ModuleTable>();
    KeptSettings settings;
    readPatch(text, PatchSource::File, {*table, {0, 0}, &settings, nullptr});
    checkTable(*table);
    readPatch(text, PatchSource::Buffer, {*table, {2147483647, -2147483647 - 1}, &settings, nullptr});
    checkTable(*table);

    const std::string first = writeAll(*table, settings);
    auto again = std::make_unique<ModuleTable>();
    KeptSettings againSettings;
    check(readPatch(first, PatchSource::File, {*again, {0, 0}, &againSettings, nullptr}).ok());
    checkTable(*again);
    check(writeAll(*again, againSettings) == first);
    return 0;
}
