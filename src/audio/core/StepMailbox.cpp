/*
 * Publishes, once a block, the current step of every sequencer and drum module into a ring of
 * kKeptBlocks entries that another thread reads by block number. publish rebuilds the slot list
 * when the table's structure version changes, reads each module's step into current_ and writes
 * the block's entry; clear and hold write blanked or unchanged steps. Each entry is marked
 * kWriting before its stores and stamped with its block after them, so read can tell a whole entry
 * from one being rewritten.
 */
#include "audio/core/StepMailbox.h"

#include "engine/drums.h"
#include "engine/sequencer.h"

namespace ww {

namespace {

bool isDrum(std::int32_t type) { return type == kTypeDrm4 || type == kTypeDrm8; }

bool isStepModule(std::int32_t type) {
    return type == kTypeSeq || type == kTypeSq8 || type == kTypeBinSeq || isDrum(type);
}

int stepOf(const Module& m) { return isDrum(m.type) ? drumStep(m) : sequencerStep(m); }

std::size_t index(int i) { return static_cast<std::size_t>(i); }

}  // namespace

StepMailbox::StepMailbox() {
    for (Entry& e : entries_)
        for (auto& s : e.steps) s.store(kNone, std::memory_order_relaxed);
    current_.fill(kNone);
}

void StepMailbox::rebuild(const ModuleTable& table) noexcept {
    // A slot that left the list shows nothing from now on, in the kept blocks too (which
    // stay valid: their numbers are untouched).
    for (int i = 0; i < numSlots_; ++i) {
        // The old list's slots are blanked first; those that stay are refilled by the next
        // publish.
        const std::size_t slot = slots_[index(i)];
        current_[slot] = kNone;
        for (Entry& e : entries_) e.steps[slot].store(kNone, std::memory_order_relaxed);
    }
    numSlots_ = 0;
    firstDrum_ = 0;
    for (int slot = kFirstModuleSlot; slot <= kLastModuleSlot; ++slot) {
        const std::int32_t type = table[slot].type;
        if (!isStepModule(type)) continue;
        slots_[index(numSlots_++)] = static_cast<std::uint8_t>(slot);
        // firstDrum_ 0 means no drum; only the first drum in slot order feeds patternStep.
        if (firstDrum_ == 0 && isDrum(type)) firstDrum_ = slot;
    }
    version_ = table.structureVersion();
    built_ = true;
}

void StepMailbox::write(std::uint64_t block) noexcept {
    // Block b shares its entry with b + kKeptBlocks, so a reader that far behind finds another
    // number and gets false.
    Entry& e = entries_[block % kKeptBlocks];
    e.block.store(kWriting, std::memory_order_relaxed);
    // Keeps the kWriting mark ahead of the step stores, so a reader seeing a new step also sees
    // the mark.
    std::atomic_thread_fence(std::memory_order_release);
    for (int i = 0; i < numSlots_; ++i) {
        const std::size_t slot = slots_[index(i)];
        e.steps[slot].store(current_[slot], std::memory_order_relaxed);
    }
    e.patternStep.store(firstDrum_ != 0 ? current_[index(firstDrum_)] : std::int8_t{kNone},
                        std::memory_order_relaxed);
    e.block.store(block, std::memory_order_release);
    count_.store(block + 1, std::memory_order_release);
}

void StepMailbox::publish(const ModuleTable& table, std::uint64_t block) noexcept {
    if (!built_ || version_ != table.structureVersion()) rebuild(table);
    for (int i = 0; i < numSlots_; ++i) {
        const int slot = slots_[index(i)];
        current_[index(slot)] = static_cast<std::int8_t>(stepOf(table[slot]));
    }
    write(block);
}

void StepMailbox::clear(std::uint64_t block) noexcept {
    for (int i = 0; i < numSlots_; ++i) current_[slots_[index(i)]] = kNone;
    write(block);
}

void StepMailbox::hold(std::uint64_t block) noexcept { write(block); }

bool StepMailbox::read(std::uint64_t block, Steps& steps, int& patternStep) const noexcept {
    const Entry& e = entries_[block % kKeptBlocks];
    if (e.block.load(std::memory_order_acquire) != block) return false;
    for (int slot = 0; slot < kNumSlots; ++slot)
        steps[index(slot)] = e.steps[index(slot)].load(std::memory_order_relaxed);
    patternStep = e.patternStep.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    // Fails when a write began while the steps were read, so a mixed entry gives false.
    return e.block.load(std::memory_order_relaxed) == block;
}

int StepMailbox::step(int slot) const noexcept {
    const std::uint64_t n = count();
    if (n == 0) return kNone;
    // No block check here: a value may come from a write in progress.
    return entries_[(n - 1) % kKeptBlocks].steps[index(slot)].load(std::memory_order_relaxed);
}

int StepMailbox::patternStep() const noexcept {
    const std::uint64_t n = count();
    if (n == 0) return kNone;
    return entries_[(n - 1) % kKeptBlocks].patternStep.load(std::memory_order_relaxed);
}

}  // namespace ww
