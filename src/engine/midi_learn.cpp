/*
 * Turns knobs learned to MIDI controllers and knobs linked to host parameters as events arrive.
 * prepare flattens the module table's links into two entry lists, so apply only scans those lists
 * and never touches every slot per event. prepare must therefore run before apply for changed
 * links to take effect. apply also packs the last controller seen into one atomic word, which
 * lastSeen unpacks on any thread.
 */
#include "engine/midi_learn.h"

#include "patch/ModuleTable.h"

namespace ww {

std::int32_t learnedControlValue(int v, std::int32_t low, std::int32_t high) {
    if (v <= 0) return low;
    if (v >= 127) return high;
    const std::int32_t step = v * (high - low);  // at most 127 x 65535 in size
    // Adding 63 before dividing by 127 rounds to nearest; negative steps are mirrored so they
    // round the same way. Over 0..-100, v = 1 gives step -100 and -((63 + 100) / 127) = -1.
    return low + (step >= 0 ? (step + 63) / 127 : -((63 - step) / 127));
}

ControllerLinks::ControllerLinks() {
    entries_.reserve(static_cast<std::size_t>(kNumSlots) * kNumControls);
    parameterEntries_.reserve(static_cast<std::size_t>(kNumSlots) * kNumControls);
}

void ControllerLinks::setParameterValue(int p, std::int32_t value) noexcept {
    if (p >= 1 && p <= kNumHostParameters) parameterValues_[static_cast<std::size_t>(p)] = value;
}

void ControllerLinks::prepare(const ModuleTable& table) {
    // The versions start at all ones, so the first call always builds the lists.
    if (table.structureVersion() == structureSeen_ && table.linkVersion() == linksSeen_) return;
    structureSeen_ = table.structureVersion();
    linksSeen_ = table.linkVersion();
    entries_.clear();  // keeps its room: nothing is allocated here
    parameterEntries_.clear();
    for (int slot = kFirstModuleSlot; slot <= kLastModuleSlot; ++slot) {
        const Module& m = table[slot];
        if (m.type == kTypeEmpty) continue;
        for (int k = 0; k < kNumControls; ++k) {
            const ControllerLink link = m.links[static_cast<std::size_t>(k)];
            if (link.learned())
                entries_.push_back({link.channel, link.controller, static_cast<std::uint8_t>(slot),
                                    static_cast<std::uint8_t>(k), link.low, link.high});
            if (const std::uint8_t p = m.parameters[static_cast<std::size_t>(k)]; p != 0)
                parameterEntries_.push_back({0, p, static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(k), 0, 0});
        }
    }
}

void ControllerLinks::apply(const MidiEvent& e, ModuleTable& table) noexcept {
    if (e.status == kHostParameterStatus) {
        // A parameter never given a value sends 0, since parameterValues_ starts zeroed.
        if (e.data1 < 1 || e.data1 > kNumHostParameters) return;
        for (const Entry& entry : parameterEntries_)
            if (entry.controller == e.data1)
                setControl(table[entry.slot], entry.control, parameterValues_[e.data1]);
        return;
    }
    if ((e.status & 0xF0) != 0xB0 || e.data1 >= 0x80) return;
    const int channel = (e.status & 0x0F) + 1;
    // The count keeps the bits above 11 and wraps silently; the low bits hold channel - 1 and the
    // controller.
    const std::uint32_t count = (seen_.load(std::memory_order_relaxed) >> 11) + 1;
    seen_.store(count << 11 | static_cast<std::uint32_t>(channel - 1) << 7 | e.data1,
                std::memory_order_relaxed);
    bool turned = false;
    for (const Entry& entry : entries_) {
        if (entry.channel != channel || entry.controller != e.data1) continue;
        setControl(table[entry.slot], entry.control, learnedControlValue(e.data2, entry.low, entry.high));
        turned = true;
    }
    if (turned) turns_.fetch_add(1, std::memory_order_relaxed);
}

ControllerSeen ControllerLinks::lastSeen() const {
    const std::uint32_t w = seen_.load(std::memory_order_relaxed);
    // A word of 0 means no controller event yet, so channel stays 0.
    if (w == 0) return {};
    return {w >> 11, static_cast<int>((w >> 7) & 15) + 1, static_cast<int>(w & 127)};
}

}  // namespace ww
