// Which help page describes a module type. The catalogue names a type's page by one of
// these; src/help maps them to texts, so the patch model carries no words of its own.
// Types with the same connectors and controls share a page (the adders, the ORs, the
// ANDs); every other real type has its own.
#pragma once

#include <cstdint>

namespace ww {

// clang-format off
enum class HelpPage : std::uint8_t {
    None,  // the placeholder types: the help window shows its fixed message
    Osc, Mos, Rnd, Frm, SineBank,
    ObVcf, Mmf, Vca, Xyz, Ecf, Eca,
    Adder, Mul, Sub, Split, Or, And, Not, Xor, Ctr, Bit, Clp, Sin,
    Env, Ahd, SampleHold, Gli, Trig,
    Cnt, Bin, DeMux1, DeMux2, DeMux3, DeMux4, Ff1, Ff2,
    Seq, Sq8, BinSeq, SwiMux8, SwiMux16, Switch1, Switch2, Switch3, Switch4,
    Fla, Dly, Sdy, Pan,
    Mx3, Mx4, Mx8, Mxo, Out, Outs, ConMono, ConStereo, Aux, Ret,
    Drm4, Drm8, Samp,
    Midi,
    Count  // not a page: the number of identifiers
};
// clang-format on

}  // namespace ww
