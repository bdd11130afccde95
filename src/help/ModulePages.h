// The help pages of the module types, in the help window's HTML subset. Each page opens
// with the type's heading, describes the module, and then lists its controls, inputs and
// outputs by the labels they carry on the module, each in bold followed by " - " and what
// it does. A connector without a label on the module is listed as "In" or "Out".
// Types without a page of their own share the one-sentence fallback page.
#pragma once

namespace ww::help {

extern const char kFallbackPage[];

extern const char kOscPage[];
extern const char kMosPage[];
extern const char kRndPage[];
extern const char kFrmPage[];
extern const char kSineBankPage[];
extern const char kObVcfPage[];
extern const char kMmfPage[];
extern const char kVcaPage[];
extern const char kAdderPage[];  // shared by the seven adders AD2 .. AD8
extern const char kMulPage[];
extern const char kSubPage[];
extern const char kSplitPage[];
extern const char kCtrPage[];
extern const char kSampleHoldPage[];
extern const char kGliPage[];
extern const char kTrigPage[];
extern const char kFlaPage[];
extern const char kDlyPage[];
extern const char kSdyPage[];
extern const char kBitPage[];
extern const char kClpPage[];
extern const char kPanPage[];
extern const char kEcfPage[];
extern const char kEcaPage[];

}  // namespace ww::help
