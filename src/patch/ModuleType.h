// The constant description of one module type, and the catalogue of all 84.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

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
    const char* helpPage = nullptr;  // help page text; nullptr when the type has none
    std::int32_t bufferBytes = 0;    // data buffer each module owns; 0 = none
    std::array<Label, kNumInputs> inputLabels{};
    std::array<Label, kNumOutputs> outputLabels{};
    std::array<Label, kNumControls> controlLabels{};
    std::array<std::int32_t, kNumControls> controlDefaults{};
};

// Type numbers the table operations and the engine single out.
enum TypeId : std::int32_t {
    kTypeEmpty = 0,
    kTypeDel = 1,
    kTypeUnknown = 2,
    kTypeOsc = 3,
    kTypeRnd = 5,
    kTypeSinBank = 7,
    kTypeFla = 60,
    kTypeDly = 61,
    kTypeSdy = 62,
    kTypeMx3 = 68,
    kTypeMx4 = 69,
    kTypeMx8 = 70,
    kTypeConM2 = 74,
    kTypeCons = 75,
    kTypeAux = 76,
    kTypeRet = 77,
    kTypeEcf = 78,
    kTypeEca = 79,
    kTypeDrm4 = 80,
    kTypeDrm8 = 81,
    kTypeMidi = 83,
};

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

}  // namespace ww
