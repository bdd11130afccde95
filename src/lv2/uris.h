// The plugin's names in the LV2 world, as its .ttl files give them.
#pragma once

#define WW_LV2_URI "urn:wirewright:lv2:instrument"
// The writable patch property: an atom:Path to a .wrp file.
#define WW_LV2__patch WW_LV2_URI "#patch"
// State: the patch text itself, so that a session opens where the file is not.
#define WW_LV2__patchText WW_LV2_URI "#patchText"
// The editor UI ("Edit in Wirewright") asks for the playing patch's text in parts:
// patch:Get of patchText with an offset; each answer is a TextPart object on the notify
// port: its offset, the whole text's length, the serial of the patch it comes from (it
// changes with every patch installed) and up to kTextPartBytes of text as patch:value.
#define WW_LV2__TextPart WW_LV2_URI "#TextPart"
#define WW_LV2__offset WW_LV2_URI "#offset"
#define WW_LV2__total WW_LV2_URI "#total"
#define WW_LV2__serial WW_LV2_URI "#serial"
// The editor UI.
#define WW_LV2_UI_URI WW_LV2_URI "#edit"

namespace ww::lv2 {
// Port indices, in the order of the plugin's .ttl.
// The host parameters "Parameter 1".."Parameter 16" follow the others, symbols param_1..
// param_16.
enum Port {
    kMidiIn = 0,
    kOutLeft = 1,
    kOutRight = 2,
    kLevel = 3,
    kLatency = 4,
    kNotify = 5,
    kFirstParameter = 6,
    kNumParameterPorts = 16,
    kNumPorts = kFirstParameter + kNumParameterPorts
};
// A parameter's value until the host says otherwise: the middle of 0..1.
inline constexpr float kParameterDefault = 0.5f;
// The most text one TextPart carries; the notify port asks the host for room for it.
inline constexpr int kTextPartBytes = 4096;
}  // namespace ww::lv2
