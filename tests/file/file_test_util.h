// Shared pieces of the patch file tests: a program state to read into, and sinks that
// record what the user would see.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "file/Log.h"
#include "file/Messages.h"
#include "file/PatchReader.h"
#include "file/PatchSession.h"
#include "file/PatchWriter.h"
#include "file/Settings.h"
#include "patch/ModuleTable.h"

namespace ww::test {

struct ShownMessage {
    MessageIcon icon;
    std::string caption;
    std::string text;
    bool operator==(const ShownMessage&) const = default;
};

class RecordingMessages final : public MessageSink {
public:
    void showMessage(MessageIcon icon, std::string_view caption, std::string_view text) override {
        shown.push_back({icon, std::string(caption), std::string(text)});
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& m : shown) t.push_back(m.text);
        return t;
    }
    std::vector<ShownMessage> shown;
};

// A module table with the sinks a read needs. Large: make it with make_unique.
struct Program {
    ModuleTable table;
    KeptSettings settings;
    MemoryLog log;
    RecordingMessages messages;
    PatchSession session{table, settings, messages, log};

    ReadResult read(std::string_view text, PatchPoint view = {}) {
        return readPatch(text, PatchSource::Buffer, {table, view, &settings, &log});
    }
    std::string write(bool withSettings = false, bool selectionOnly = false, std::string_view name = "test") {
        return patchText({table, session.viewOffset, &settings}, {name, selectionOnly, withSettings});
    }
    int moduleCount() const {
        int n = 0;
        for (int s = 1; s < kNumSlots; ++s) n += table[s].type != kTypeEmpty ? 1 : 0;
        return n;
    }
};

inline std::unique_ptr<Program> makeProgram() { return std::make_unique<Program>(); }

// Reads a file of tests/file/fixtures.
std::string fixture(const std::string& name);

}  // namespace ww::test
