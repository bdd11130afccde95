// The mixer console's geometry without a window: which strips there are and in what
// order, where their knobs and faders lie, and what a press hits.
// Pure functions of the module table; the console widget only draws and dispatches.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/mixers.h"

namespace ww {

class ModuleTable;

inline constexpr int kStripWidth = 36;
inline constexpr int kStripLeft = 8;   // strip k is drawn from x = 8 + 36k
inline constexpr int kRowHeight = 44;  // one send or pan row
inline constexpr int kRowTop = 8;      // row r's knob at y = 8 + 44r
inline constexpr int kConsoleLineStep = 16;
inline constexpr int kMaxAuxBuses = 8;

// Controls of CONM2, CONS and RET (engine/mixers.h).
inline constexpr int kLevelControl = strip::kVolume;
inline constexpr int kPanControl = strip::kPan;
inline constexpr int kFirstSendControl = strip::kFirstSend;  // + bus - 1, buses 1..8

struct ConsoleStrip {
    int slot = 0;
    bool stereo = false;    // CONS and RET: two slot lines
    bool isReturn = false;  // RET: no send knobs
    int number = 0;         // 1, 2, ...: channels first, returns continue
};

struct ConsoleLayout {
    std::vector<ConsoleStrip> strips;  // channel strips in slot order, then return strips
    std::vector<int> buses;            // the buses in use (1..8), in bus order

    int auxCount() const { return static_cast<int>(buses.size()); }
    int panTop() const { return kRowTop + kRowHeight * auxCount(); }
    int faderTop() const { return panTop() + kRowHeight; }
    // The fader's length down to the bottom of a client area this high (may be small or
    // negative in a squashed window; drawing copes).
    int faderLength(int clientHeight) const { return clientHeight - faderTop(); }
    int stripX(int k) const { return kStripLeft + kStripWidth * k; }
    // The x of the label column, which is also the scroll range's end.
    int contentWidth() const { return stripX(static_cast<int>(strips.size())); }
};

// UI thread (reads types and aux buses, which only the UI thread changes).
ConsoleLayout consoleLayout(const ModuleTable& table);

// What a press picks: a control of the strip's module, with its lower limit.
struct ConsoleTarget {
    int slot = 0;  // 0: nothing
    int control = 0;
    std::int32_t lowerLimit = 0;
    explicit operator bool() const { return slot != 0; }
    bool operator==(const ConsoleTarget&) const = default;
};

// A press at window point (x, y) with the console scrolled to `scroll`. Strip columns and
// rows have exclusive bounds: a press exactly on a boundary turns nothing.
ConsoleTarget consoleHit(const ConsoleLayout& layout, int x, int y, int scroll);

// The top of the fader cap in a fader of length h drawn from `top`: 32767 at the top,
// 0 at top + h - 38.
int faderCapTop(int top, int h, std::int32_t value);

// A fader turned by a drag follows the pointer one to one: `up` pixels above where the
// drag began move the cap as far from where it was at `start`. A fader too short to have
// a travel (h <= 38) turns 16 a pixel as knobs do. Within 0..32767.
std::int32_t faderDragValue(std::int32_t start, std::int64_t up, int h);

// Send knobs sweep 0..32767 from far left to far right: the pointer's angle is
// (v - 16384) / 7000 radians, which is the angle the green knob takes for twice that
// offset. (Values far outside 0..32767, possible from a patch file, are held in range.)
std::int32_t sendPointerValue(std::int32_t value);

// The scroll bar: the largest position for a client this wide, and a position brought
// back within it.
int consolePageSize(int clientWidth);
int consoleMaxScroll(const ConsoleLayout& layout, int clientWidth);

}  // namespace ww
