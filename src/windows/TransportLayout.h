// The playback control window's geometry and the pictures of its buttons, without a
// window: the level meter's segments and thresholds, the buttons' click ranges, and the
// eight transport button icons (four buttons, raised and pressed).
#pragma once

#include <QRect>
#include <QString>
#include <array>
#include <cstdint>

#include "audio/core/AudioStream.h"

class QPainter;

namespace ww {

// The client area of the playback control window.
inline constexpr int kTransportClientWidth = 256;
inline constexpr int kTransportClientHeight = 64;

// --- The level meter: 14 segments a channel, from the bottom up.
inline constexpr int kMeterSegments = 14;
// A segment is lit when the level is greater than its threshold.
inline constexpr std::array<int, kMeterSegments> kLevelThresholds{
    64, 1024, 2048, 4096, 8192, 12288, 16384, 20480, 22528, 25600, 27648, 29696, 31744, 32256};
// The rectangle the meter occupies, (4, 4) to (26, 60): repainting it refreshes both bars.
inline const QRect kMeterRect{QPoint(4, 4), QPoint(25, 59)};
// The pattern step text, (32, 32) to (224, 64).
inline const QRect kPatternStepRect{QPoint(32, 32), QPoint(223, 63)};
// The load line under it, to the window's right edge.
inline const QRect kLoadRect{QPoint(32, 47), QPoint(255, 63)};

// The number the pattern step line shows for a step of the mailbox: steps count from 1
// as the drum grid's columns do; 0 when no drum module plays.
inline int patternStepNumber(int mailboxStep) { return mailboxStep < 0 ? 0 : mailboxStep + 1; }
// The load line: the engine's load in per cent with one decimal, and the underruns.
QString loadLineText(double loadPercent, std::uint64_t underruns);

// How many segments a level lights (0..14).
int litSegments(int level);
// Segment r (0 = bottom) of the left (channel 0) or right (channel 1) bar: 10 wide,
// 3 high, y from 57 - 4r.
QRect meterSegment(int channel, int r);

// --- The buttons: 32 x 32 each, stop, pause, record, play, left to right.
enum class TransportButton { None, Stop, Pause, Record, Play };
inline constexpr int kTransportButtonsX = 32;  // in the playback control window

// The button under window point (x, y): only above y = 32, with exclusive bounds, so the
// dividing columns 32, 64, 96, 128 and 160 start nothing.
TransportButton transportButtonAt(int x, int y);

// Which buttons the state shows pressed, left to right.
std::array<bool, 4> pressedButtons(PlayState state);

// The program's eight transport icons by their resource numbers.
enum TransportIcon : int {
    kIconStopRaised = 4000,
    kIconPlayRaised = 4001,
    kIconRecordRaised = 4002,
    kIconPauseRaised = 4003,
    kIconPlayPressed = 4006,
    kIconRecordPressed = 4009,
    kIconStopPressed = 4010,
    kIconPausePressed = 4011,
};
TransportIcon transportIcon(TransportButton button, bool pressed);

// Draws one 32 x 32 icon with its top-left corner at (x, y): a bevelled square button,
// raised with a light face or pressed with a darker one, carrying its symbol.
void drawTransportIcon(QPainter& painter, int x, int y, TransportIcon icon);

}  // namespace ww
