// The plugin's names in the LV2 world, as its .ttl files give them.
#pragma once

#define WW_LV2_URI "http://example.org/wirewright/lv2/instrument"
// The writable patch property: an atom:Path to a .wrp file.
#define WW_LV2__patch WW_LV2_URI "#patch"
// State: the patch text itself, so that a session opens where the file is not.
#define WW_LV2__patchText WW_LV2_URI "#patchText"

namespace ww::lv2 {
// Port indices, in the order of the plugin's .ttl.
enum Port { kMidiIn = 0, kOutLeft = 1, kOutRight = 2, kLevel = 3, kLatency = 4, kNotify = 5, kNumPorts = 6 };
}  // namespace ww::lv2
