// The constant description of one module type, and the catalogue of all 84.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "patch/HelpPage.h"

namespace ww {

inline constexpr int kNumInputs = 20;
inline constexpr int kNumOutputs = 20;
inline constexpr int kNumControls = 16;
inline constexpr int kNumStateWords = 8;
inline constexpr int kNumModuleTypes = 84;

// A connector or control label. `nullptr` means the slot is absent (no connector or
// control there); "" means it exists but carries no text. The two differ: the editor
// draws only present slots, and the width rule treats an empty output 0 specially.
using Label = const char*;

struct ModuleType {
    const char* key = nullptr;       // the type's name in patch files; unique
    const char* title = nullptr;     // drawn in the title bar; shared by some types
    const char* menuText = nullptr;  // module menu item; nullptr for type 1
    HelpPage helpPage = HelpPage::None;  // its help page (texts in src/help)
    std::int32_t bufferBytes = 0;    // data buffer each module owns; 0 = none
    std::array<Label, kNumInputs> inputLabels{};
    std::array<Label, kNumOutputs> outputLabels{};
    std::array<Label, kNumControls> controlLabels{};
    std::array<std::int32_t, kNumControls> controlDefaults{};
};

// Every type number by name (the catalogue's keys; comments where a key differs).
enum TypeId : std::int32_t {
    kTypeEmpty = 0,  // ---
    kTypeDel = 1,
    kTypeUnknown = 2,  // ???
    kTypeOsc = 3,
    kTypeMos = 4,
    kTypeRnd = 5,
    kTypeFrm = 6,
    kTypeSinBank = 7,  // SINBNK
    kTypeObVcf = 8,
    kTypeMmf = 9,
    kTypeVca = 10,
    kTypeAd2 = 11,
    kTypeAd3 = 12,
    kTypeAd4 = 13,
    kTypeAd5 = 14,
    kTypeAd6 = 15,
    kTypeAd7 = 16,
    kTypeAd8 = 17,
    kTypeMul = 18,
    kTypeSub = 19,
    kTypeSplit = 20,
    kTypeLor = 21,
    kTypeOr3 = 22,
    kTypeOr4 = 23,
    kTypeOr5 = 24,
    kTypeOr6 = 25,
    kTypeOr7 = 26,
    kTypeOr8 = 27,
    kTypeAnd = 28,
    kTypeAnd3 = 29,
    kTypeAnd4 = 30,
    kTypeAnd5 = 31,
    kTypeAnd6 = 32,
    kTypeAnd7 = 33,
    kTypeAnd8 = 34,
    kTypeNot = 35,
    kTypeXor = 36,
    kTypeCnt = 37,
    kTypeBin = 38,
    kTypeSel1 = 39,
    kTypeSel2 = 40,
    kTypeSel3 = 41,
    kTypeSel4 = 42,
    kTypeFf1 = 43,
    kTypeFf2 = 44,
    kTypeCtr = 45,
    kTypeEnv = 46,
    kTypeAhd = 47,
    kTypeSampleHold = 48,  // S/H
    kTypeGlide = 49,       // GLI
    kTypeTrig = 50,
    kTypeSeq = 51,
    kTypeSq8 = 52,
    kTypeBinSeq = 53,
    kTypeSel8 = 54,
    kTypeSel16 = 55,
    kTypeSw1 = 56,
    kTypeSw2 = 57,
    kTypeSw3 = 58,
    kTypeSw4 = 59,
    kTypeFla = 60,
    kTypeDly = 61,
    kTypeSdy = 62,
    kTypeBit = 63,
    kTypeClp = 64,
    kTypeSin = 65,
    kTypeXyz = 66,
    kTypePan = 67,
    kTypeMx3 = 68,
    kTypeMx4 = 69,
    kTypeMx8 = 70,
    kTypeMxo = 71,
    kTypeOut = 72,
    kTypeOuts = 73,
    kTypeConM2 = 74,
    kTypeCons = 75,
    kTypeAux = 76,
    kTypeRet = 77,
    kTypeEcf = 78,
    kTypeEca = 79,
    kTypeDrm4 = 80,
    kTypeDrm8 = 81,
    kTypeSamp = 82,
    kTypeMidi = 83,
};
static_assert(kTypeMidi + 1 == kNumModuleTypes);

// Engine kinds: a module's kind equals its type, except OSC, whose kind is
// kKindOscBase + waveform (0..5). Kind 0 ends the engine's walk, kind 1 is a free slot.
inline constexpr std::int32_t kKindEnd = 0;
inline constexpr std::int32_t kKindFree = 1;
inline constexpr std::int32_t kKindOscBase = 84;
inline constexpr std::int32_t kDefaultOscWaveform = 2;
inline constexpr std::int32_t kKindOscNoise = kKindOscBase + 5;

// The catalogue, indexed by type number 0..83. Constant for the whole run.
extern const std::array<ModuleType, kNumModuleTypes> moduleTypes;

// Type number whose key equals `key` exactly, or -1.
int findTypeByKey(std::string_view key);

// Width in pixels of a module of this type (the width rule of the module table).
std::int32_t moduleWidth(const ModuleType& type);
// Height in pixels: 52 + 14 L, L the highest index with an input or output connector (0
// without connectors), at least 2 when the type has control 0.
std::int32_t moduleHeight(const ModuleType& type);

}  // namespace ww
