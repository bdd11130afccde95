// The MIDI module's help page, in the same HTML subset as the other module pages.
#pragma once

namespace ww::help {

extern const char kMidiPage[];

}  // namespace ww::help
