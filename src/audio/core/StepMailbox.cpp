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

}  // namespace

StepMailbox::StepMailbox() {
    for (auto& s : steps_) s.store(kNone, std::memory_order_relaxed);
}

void StepMailbox::rebuild(const ModuleTable& table) noexcept {
    // A slot that left the list shows nothing from now on.
    for (int i = 0; i < numSlots_; ++i)
        steps_[slots_[static_cast<std::size_t>(i)]].store(kNone, std::memory_order_relaxed);
    numSlots_ = 0;
    firstDrum_ = 0;
    for (int slot = kFirstModuleSlot; slot <= kLastModuleSlot; ++slot) {
        const std::int32_t type = table[slot].type;
        if (!isStepModule(type)) continue;
        slots_[static_cast<std::size_t>(numSlots_++)] = static_cast<std::uint8_t>(slot);
        if (firstDrum_ == 0 && isDrum(type)) firstDrum_ = slot;
    }
    version_ = table.structureVersion();
    built_ = true;
}

void StepMailbox::publish(const ModuleTable& table) noexcept {
    if (!built_ || version_ != table.structureVersion()) rebuild(table);
    for (int i = 0; i < numSlots_; ++i) {
        const int slot = slots_[static_cast<std::size_t>(i)];
        steps_[static_cast<std::size_t>(slot)].store(static_cast<std::int8_t>(stepOf(table[slot])),
                                                     std::memory_order_relaxed);
    }
    patternStep_.store(firstDrum_ != 0
                           ? steps_[static_cast<std::size_t>(firstDrum_)].load(std::memory_order_relaxed)
                           : std::int8_t{kNone},
                       std::memory_order_relaxed);
    count_.fetch_add(1, std::memory_order_release);
}

void StepMailbox::clear() noexcept {
    for (int i = 0; i < numSlots_; ++i)
        steps_[slots_[static_cast<std::size_t>(i)]].store(kNone, std::memory_order_relaxed);
    patternStep_.store(kNone, std::memory_order_relaxed);
    count_.fetch_add(1, std::memory_order_release);
}

}  // namespace ww
