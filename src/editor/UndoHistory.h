// The editor's undo history: before and after images of the slots an edit changed.
//
// An edit is bracketed by begin() and commit(): begin() takes an image of the whole table
// (what the patch is made of: types, kinds, controls, places, cables, drum patterns, aux
// bus entries; about 120 KB, copied in microseconds), commit() compares it with the table
// and keeps the images of the slots that differ as one step. Undo puts the "before"
// images back, redo the "after" images, slot for slot, so the engine walks the same slots
// in the same order and the patch sounds exactly as it did.
//
// UI thread. Restoring goes through the table's operations (each takes the engine mutex
// for its own short run, as the edits did), plus single-word writes of kinds, controls and
// pattern cells.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "patch/ModuleTable.h"

namespace ww::editor {

// What the patch keeps of one slot. Running values (outputs, state words, delay lines)
// are not part of it: they start again from the engine's reset.
struct SlotImage {
    std::int32_t type = kTypeEmpty;
    std::int32_t kind = kKindEnd;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t auxEntry = -1;  // AUX: its aux bus entry, -1 when it holds none
    bool selected = false;
    std::array<std::int32_t, kNumControls> controls{};
    std::array<ControllerLink, kNumControls> links{};     // knobs learned to MIDI controllers
    std::array<std::uint8_t, kNumControls> parameters{};  // knobs linked to host parameters
    std::array<std::int32_t, kNumInputs> srcModule{};
    std::array<std::int32_t, kNumInputs> srcOutput{};
    std::array<std::int32_t, kNumInputs> cableColor{};
    std::array<std::uint8_t, 128> pattern{};  // DRM4 and DRM8 only

    // Equal as patch content: the selection does not count, nor anything of an empty slot
    // but its emptiness.
    bool samePatch(const SlotImage& o) const;
};

using TableImage = std::array<SlotImage, kNumSlots>;

SlotImage captureSlot(const ModuleTable& modules, int slot);
void captureTable(const ModuleTable& modules, TableImage& image);

struct SlotChange {
    int slot = 0;
    SlotImage image;
};

// Makes the given slots look like their images: modules deleted, created in their own
// slots or changed in type, their fields set, then their cables made. Slots not named keep
// what they hold; a cable whose source slot is empty after the restore is left out.
void restoreSlots(ModuleTable& modules, const std::vector<SlotChange>& changes);

class UndoHistory {
public:
    // The history keeps at most this many bytes of images; the oldest steps go first. A
    // step takes about 1 KB per slot it changed: a knob turn 1 KB, a whole 254-module
    // patch deleted at once about 240 KB. The bound keeps some thirty thousand knob turns,
    // or well over a hundred such deletions.
    static constexpr std::size_t kDefaultMemoryBound = 32u << 20;

    explicit UndoHistory(std::size_t memoryBound = kDefaultMemoryBound);

    // Brackets of one edit; they nest, and only the outermost pair makes a step.
    void begin(const ModuleTable& modules);
    // Returns whether a step was recorded (false when nothing of the patch changed). A new
    // step drops everything that could be redone.
    bool commit(const ModuleTable& modules);
    bool inEdit() const { return depth_ > 0; }

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    bool undo(ModuleTable& modules);
    bool redo(ModuleTable& modules);
    void clear();

    std::size_t undoSteps() const { return undo_.size(); }
    std::size_t redoSteps() const { return redo_.size(); }
    std::size_t bytes() const { return bytes_; }
    std::size_t memoryBound() const { return memoryBound_; }

private:
    struct Step {
        std::vector<SlotChange> before;
        std::vector<SlotChange> after;
        std::size_t bytes() const;
    };
    void trim();

    std::size_t memoryBound_;
    std::unique_ptr<TableImage> start_;
    int depth_ = 0;
    std::deque<Step> undo_;
    std::vector<Step> redo_;
    std::size_t bytes_ = 0;  // of undo_ and redo_
};

}  // namespace ww::editor
