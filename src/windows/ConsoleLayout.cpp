#include "windows/ConsoleLayout.h"

#include <algorithm>
#include <climits>

#include "patch/ModuleTable.h"

namespace ww {

ConsoleLayout consoleLayout(const ModuleTable& table) {
    ConsoleLayout layout;
    for (int slot = kFirstModuleSlot; slot < kNumSlots; ++slot) {
        const int type = table[slot].type;
        if (type == kTypeConM2 || type == kTypeCons)
            layout.strips.push_back({slot, type == kTypeCons, false, 0});
    }
    // Returns follow every channel strip, whatever their slots.
    for (int slot = kFirstModuleSlot; slot < kNumSlots; ++slot)
        if (table[slot].type == kTypeRet) layout.strips.push_back({slot, true, true, 0});
    for (std::size_t k = 0; k < layout.strips.size(); ++k) layout.strips[k].number = static_cast<int>(k) + 1;

    const auto& sends = table.auxSends();
    for (int bus = 1; bus <= kNumAuxSends; ++bus)
        if (sends[static_cast<std::size_t>(bus - 1)] != nullptr) layout.buses.push_back(bus);
    return layout;
}

ConsoleTarget consoleHit(const ConsoleLayout& layout, int x, int y, int scroll) {
    const int cx = x + scroll;
    const int cy = y - kRowTop;
    if (cx <= 0 || cx % kStripWidth == 0 || cy <= 0) return {};
    const int k = cx / kStripWidth;
    if (k >= static_cast<int>(layout.strips.size())) return {};
    const ConsoleStrip& strip = layout.strips[static_cast<std::size_t>(k)];

    const int aux = layout.auxCount();
    // The fader reaches from below the pan row to the bottom; only the knob rows have
    // boundaries between them.
    if (cy > kRowHeight * (aux + 1)) return {strip.slot, kLevelControl, 0};
    if (cy % kRowHeight == 0) return {};
    const int row = cy / kRowHeight;
    if (row < aux) {
        if (strip.isReturn) return {};
        return {strip.slot, kFirstSendControl + layout.buses[static_cast<std::size_t>(row)] - 1, 0};
    }
    return {strip.slot, kPanControl, -32768};
}

int faderCapTop(int top, int h, std::int32_t value) {
    // In 64 bits: a value from a patch file may lie far outside 0..32767. C++ division
    // truncates toward zero, which is what a small or negative length needs.
    return top + static_cast<int>((std::int64_t{32768} - value) * (h - 38) / 32768);
}

std::int32_t faderDragValue(std::int32_t start, std::int64_t up, int h) {
    const std::int64_t travel = h - 38;
    const std::int64_t d = travel > 0 ? up * 32768 / travel : up * 16;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{start} + d, 0, 32767));
}

std::int32_t sendPointerValue(std::int32_t value) {
    const std::int64_t v = 2 * (std::int64_t{value} - 16384);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

int consolePageSize(int clientWidth) { return std::max(0, clientWidth - 48); }

int consoleMaxScroll(const ConsoleLayout& layout, int clientWidth) {
    return std::max(0, layout.contentWidth() - consolePageSize(clientWidth));
}

}  // namespace ww
