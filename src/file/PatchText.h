// What the patch text reader and writer share: the point type of positions, the word
// rules and the coding of values that hold blanks or commas.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ww {

// A position in patch coordinates (pixels).
struct PatchPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const PatchPoint&) const = default;
};

// Every character with code 32 or below separates words; so does the comma where an
// argument is read comma-separated. Codes are taken unsigned: bytes above 127 (UTF-8
// file names) belong to words.
constexpr bool isWordSeparator(char c, bool commaSeparates) {
    return static_cast<unsigned char>(c) <= 32 || (commaSeparates && c == ',');
}

// Values (file names above all) are single words: a blank would end the value and a
// comma would end a comma-separated one. When a value holds such characters the writer
// codes it: every byte of code 32 or below, every comma and every '%' becomes '%' and
// two upper-case hex digits. Only the writer's own coded keyword is decoded, so texts
// that never needed coding read exactly as before, "%20" in a file name included.
bool needsValueCoding(std::string_view value);
std::string encodeValue(std::string_view value);
// Undoes encodeValue; a '%' not followed by two hex digits stays as it is.
std::string decodeValue(std::string_view coded);

// The keyword of a coded current-file line: "CURRENTFILECODED path,title", both coded.
inline constexpr std::string_view kCodedCurrentFileKeyword = "CURRENTFILECODED";

// A knob learned to a MIDI controller, inside its module block after the POT lines:
// "MIDICC control,channel,controller" (channel 1..16, controller 0..127), and with a
// range of its own "MIDICC control,channel,controller,low,high" (-32768..32767 each; a
// link over the whole 0..32767 is written without them). A reader that does not know the
// word skips it, and "3,1,74" or "3,1,74,0,21000" after it is one more unknown word, so
// such a reader loads the rest of the patch as it is, only without the learned knobs.
inline constexpr std::string_view kMidiLearnKeyword = "MIDICC";

// A knob linked to one of the plugin's host parameters, after the MIDICC lines:
// "PARAM control,parameter" (parameter 1..16). Only the plugin acts on it; the desktop
// program and the command line keep it and write it back. Unknown to older readers in the
// same harmless way as MIDICC.
inline constexpr std::string_view kParameterLinkKeyword = "PARAM";

}  // namespace ww
