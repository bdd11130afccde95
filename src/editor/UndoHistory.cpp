/*
 * Records edits of the module table as before and after images of the changed slots, and writes
 * them back for undo and redo. begin and commit bracket an edit and can nest through depth_: the
 * outermost begin captures every slot into start_, and the matching commit compares each slot with
 * a fresh capture and keeps only the slots that differ as one Step. restoreSlots writes a list of
 * images back in phases (deletions, creations and type changes, plain fields, cables, aux entries)
 * so that each phase finds what it depends on. Each step's size is estimated from its vectors, and
 * the oldest steps are dropped once bytes_ passes memoryBound_.
 */
#include "editor/UndoHistory.h"

#include <algorithm>
#include <mutex>

#include "editor/Geometry.h"

namespace ww::editor {

namespace {

std::size_t index(int i) { return static_cast<std::size_t>(i); }

// A kind that no slot ever has: lower free slots wear it while allocateModule looks for
// a slot, so that it takes the one asked for. Only ever seen with the engine mutex held.

bool hasPattern(std::int32_t type) { return drumTracks(type) > 0; }

}  // namespace

bool SlotImage::samePatch(const SlotImage& o) const {
    if (type != o.type) return false;
    // Two empty slots count as equal whatever their other fields hold.
    if (type == kTypeEmpty) return true;
    // selected is not compared, so a change of selection alone makes no undo step.
    if (kind != o.kind || x != o.x || y != o.y || width != o.width || auxEntry != o.auxEntry ||
        controls != o.controls || links != o.links || parameters != o.parameters || srcModule != o.srcModule)
        return false;
    // An unconnected input keeps the output and colour of its last cable; they mean nothing.
    for (int i = 0; i < kNumInputs; ++i) {
        if (srcModule[index(i)] == 0) continue;
        if (srcOutput[index(i)] != o.srcOutput[index(i)] || cableColor[index(i)] != o.cableColor[index(i)])
            return false;
    }
    // The pattern is compared only for types that have one.
    return !hasPattern(type) || pattern == o.pattern;
}

SlotImage captureSlot(const ModuleTable& modules, int slot) {
    const Module& m = modules[slot];
    SlotImage image;
    image.type = m.type;
    image.kind = loadKind(m);
    // An empty slot's image keeps only type and kind.
    if (m.type == kTypeEmpty) return image;
    image.x = m.x;
    image.y = m.y;
    image.width = m.width;
    image.selected = m.selected;
    for (int k = 0; k < kNumControls; ++k) image.controls[index(k)] = control(m, k);
    image.links = m.links;
    image.parameters = m.parameters;
    image.srcModule = m.srcModule;
    image.srcOutput = m.srcOutput;
    image.cableColor = m.cableColor;
    // Copies as many bytes as both the buffer and the image can hold.
    if (hasPattern(m.type))
        for (std::size_t b = 0; b < m.buffer.size() && b < image.pattern.size(); ++b)
            image.pattern[b] = loadBufferByte(m, b);
    const auto& sends = modules.auxSends();
    // auxEntry is the bus entry that points at this module's first state word; it keeps its
    // default value when no entry does, and the last matching entry wins.
    for (int e = 0; e < kNumAuxSends; ++e)
        if (sends[index(e)] == &m.state[0]) image.auxEntry = e;
    return image;
}

void captureTable(const ModuleTable& modules, TableImage& image) {
    for (int s = 0; s < kNumSlots; ++s) image[index(s)] = captureSlot(modules, s);
}

void restoreSlots(ModuleTable& modules, const std::vector<SlotChange>& changes) {
    // 1. Modules that must go. Their cables into other slots go with them; those slots are
    // in the change list too, since they changed with the edit.
    for (const SlotChange& c : changes)
        if (c.image.type == kTypeEmpty && modules[c.slot].type != kTypeEmpty) modules.deleteModule(c.slot);

    // 2. Modules that must exist, in their own slots, with their own types. A type change
    // between two modules ('+' and '-') keeps the cables other modules draw from it.
    for (const SlotChange& c : changes) {
        if (c.image.type == kTypeEmpty) continue;
        const int current = modules[c.slot].type;
        if (current == kTypeEmpty)
            modules.allocateModuleAt(c.slot, c.image.type);
        else if (current != c.image.type)
            modules.changeType(c.slot, c.image.type);
    }

    // 3. Their single-word fields.
    for (const SlotChange& c : changes) {
        Module& m = modules[c.slot];
        // Skipped when step 2 did not leave the wanted type in the slot.
        if (c.image.type == kTypeEmpty || m.type != c.image.type) continue;
        if (loadKind(m) != c.image.kind) setKind(m, c.image.kind);
        m.x = c.image.x;
        m.y = c.image.y;
        m.width = c.image.width;
        m.selected = c.image.selected;
        // Controls are written every time; links and parameters go through the table's setters,
        // and only when they differ.
        for (int k = 0; k < kNumControls; ++k) setControl(m, k, c.image.controls[index(k)]);
        for (int k = 0; k < kNumControls; ++k)
            if (m.links[index(k)] != c.image.links[index(k)])
                modules.setControllerLink(c.slot, k, c.image.links[index(k)]);
        for (int k = 0; k < kNumControls; ++k)
            if (m.parameters[index(k)] != c.image.parameters[index(k)])
                modules.setParameterLink(c.slot, k, c.image.parameters[index(k)]);
        if (hasPattern(m.type))
            for (std::size_t b = 0; b < m.buffer.size() && b < c.image.pattern.size(); ++b)
                setBufferByte(m, b, c.image.pattern[b]);
    }

    // 4. Their cables, now that every source exists.
    for (const SlotChange& c : changes) {
        Module& m = modules[c.slot];
        if (c.image.type == kTypeEmpty || m.type != c.image.type) continue;
        for (int i = 0; i < kNumInputs; ++i) {
            const auto in = index(i);
            const int want = c.image.srcModule[in];
            // A cable is wanted only when its source is in range and holds a module after the
            // steps above.
            const bool wanted = want > 0 && want < kNumSlots && modules[want].type != kTypeEmpty;
            const bool same = m.srcModule[in] == want && m.srcOutput[in] == c.image.srcOutput[in] &&
                              m.cableColor[in] == c.image.cableColor[in];
            if (m.srcModule[in] != 0 && !(wanted && same)) modules.toggleConnection(c.slot, i, 0, 0, 0);
            // srcModule is read again here, so a cable already matching in source, output and
            // colour is left alone and never toggled. For example, an input fed from slot 5 output
            // 1 in the same colour triggers neither call.
            if (wanted && m.srcModule[in] == 0)
                modules.toggleConnection(c.slot, i, want, c.image.srcOutput[in], c.image.cableColor[in]);
        }
    }

    // 5. Aux bus entries: each AUX back in its own entry, where that entry is free.
    bool anyAux = false;
    for (const SlotChange& c : changes) anyAux = anyAux || c.image.type == kTypeAux;
    // Without an AUX in the list, the lock is never taken.
    if (!anyAux) return;
    // The aux send entries are changed only while the table's mutex is held.
    std::scoped_lock lock(modules.mutex());
    auto& sends = modules.auxSends();
    for (const SlotChange& c : changes) {
        if (c.image.type != kTypeAux || modules[c.slot].type != kTypeAux) continue;
        std::int32_t* word = &modules[c.slot].state[0];
        // First every restored AUX is removed from all entries, then each goes back to its own
        // entry. Because these are two passes, an entry that another restored AUX held is free by
        // the time it is wanted.
        std::replace(sends.begin(), sends.end(), word, static_cast<std::int32_t*>(nullptr));
    }
    for (const SlotChange& c : changes) {
        if (c.image.type != kTypeAux || modules[c.slot].type != kTypeAux || c.image.auxEntry < 0) continue;
        auto& entry = sends[index(c.image.auxEntry)];
        // An entry held by a module that is not being restored keeps its holder, and the restored
        // AUX gets no entry.
        if (entry == nullptr) entry = &modules[c.slot].state[0];
    }
}

std::size_t UndoHistory::Step::bytes() const {
    // An estimate: the Step plus the capacity of both vectors; commit asks shrink_to_fit to bring
    // capacity down to size.
    return sizeof(Step) + (before.capacity() + after.capacity()) * sizeof(SlotChange);
}

UndoHistory::UndoHistory(std::size_t memoryBound) : memoryBound_(memoryBound) {}

void UndoHistory::begin(const ModuleTable& modules) {
    // Only the outermost begin captures; nested calls only count.
    if (depth_++ > 0) return;
    // The start image is allocated once and reused for later edits.
    if (!start_) start_ = std::make_unique<TableImage>();
    captureTable(modules, *start_);
}

bool UndoHistory::commit(const ModuleTable& modules) {
    // A commit without a begin returns false, and inner commits only count down.
    if (depth_ == 0 || --depth_ > 0) return false;
    Step step;
    for (int s = 0; s < kNumSlots; ++s) {
        SlotImage now = captureSlot(modules, s);
        const SlotImage& was = (*start_)[index(s)];
        if (was.samePatch(now)) continue;
        step.before.push_back({s, was});
        step.after.push_back({s, now});
    }
    // An edit that changed nothing in the patch makes no step and keeps the redo list.
    if (step.before.empty()) return false;
    step.before.shrink_to_fit();
    step.after.shrink_to_fit();
    // A new step drops the redo list and subtracts its bytes.
    for (const Step& r : redo_) bytes_ -= r.bytes();
    redo_.clear();
    bytes_ += step.bytes();
    undo_.push_back(std::move(step));
    trim();
    return true;
}

bool UndoHistory::undo(ModuleTable& modules) {
    // No undo or redo while an edit is open.
    if (depth_ > 0 || undo_.empty()) return false;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    restoreSlots(modules, step.before);
    redo_.push_back(std::move(step));
    return true;
}

bool UndoHistory::redo(ModuleTable& modules) {
    if (depth_ > 0 || redo_.empty()) return false;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    restoreSlots(modules, step.after);
    undo_.push_back(std::move(step));
    return true;
}

// depth_ and start_ are left as they are.
void UndoHistory::clear() {
    undo_.clear();
    redo_.clear();
    bytes_ = 0;
}

void UndoHistory::trim() {
    // Drops the oldest steps while over the bound, but always keeps the newest one, even if it
    // alone exceeds the bound. Only undo steps are dropped, while redo steps still count in
    // bytes_.
    while (bytes_ > memoryBound_ && undo_.size() > 1) {
        bytes_ -= undo_.front().bytes();
        undo_.pop_front();
    }
}

}  // namespace ww::editor
