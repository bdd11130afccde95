// The MIDI module's help page, in the same parts as the other module pages.
#pragma once

#include "help/PageBuilder.h"

namespace ww::help {

PageParts midiPage();

}  // namespace ww::help
