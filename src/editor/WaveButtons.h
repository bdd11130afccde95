// The OSC module's six waveform buttons, drawn by our own code: a 20 x 20 face, dark red
// when off, bright red with a yellow bevel when on, with a black picture of the waveform.
#pragma once

class QPainter;

namespace ww::editor {

// Draws the button of `waveform` (0 sine, 1 triangle, 2 sawtooth, 3 off, 4 pulse, 5 noise)
// with its top-left corner at (left, top).
void drawWaveButton(QPainter& painter, int left, int top, int waveform, bool on);

}  // namespace ww::editor
