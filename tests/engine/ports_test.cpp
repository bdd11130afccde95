// The family headers' port counts against the catalogue: a count is the highest labelled
// number + 1, so a kind, its lanes and the editor agree on what a type has.
#include <gtest/gtest.h>

#include <string>

#include "engine/arithmetic.h"
#include "engine/clocked.h"
#include "engine/delays.h"
#include "engine/drums.h"
#include "engine/envelopes.h"
#include "engine/filters.h"
#include "engine/midi.h"
#include "engine/mixers.h"
#include "engine/oscillators.h"
#include "patch/ModuleType.h"

namespace ww {
namespace {

// Counts a label row as the highest index holding a non-null label plus one, so unlabelled gaps
// below the last label still count: labels at 0 and 3 with 1 and 2 null give 4, and a row with no
// labels gives 0.
template <std::size_t N>
int labelled(const std::array<Label, N>& labels) {
    // Starting at zero is what makes an entirely unlabelled row report no ports.
    int count = 0;
    // The scan runs over all N entries without stopping early, so the last non-null label decides
    // the count rather than the first null.
    for (std::size_t i = 0; i < N; ++i)
        if (labels[i] != nullptr) count = static_cast<int>(i) + 1;
    return count;
}

// Each kind's input, output and control counts, as its family header declares them, must equal
// what the catalogue's three label rows imply through labelled().
TEST(Ports, CountsMatchTheCatalogue) {
    // One row per type: the type id and the three counts taken from the family headers, compared
    // in turn with the catalogue's input, output and control labels.
    struct Case {
        TypeId type;
        // Counts are ints to match what labelled() returns, so EXPECT_EQ compares like with like.
        int inputs, outputs, controls;
    };
    // The strips' controls are the mixer console's, which the catalogue does not label.
    constexpr int kStripControls = 0;
    // Families whose size is part of the kind take the size as an argument, so each size is its
    // own row, for example MX3, MX4 and MX8 through mixer::inputCount(3), (4) and (8). The strip
    // kinds take their outputs from strip and expect zero labelled controls.
    const Case cases[] = {
        {kTypeOsc, osc::kInputCount, osc::kOutputCount, osc::kControlCount},
        {kTypeMos, mos::kInputCount, mos::kOutputCount, mos::kControlCount},
        {kTypeRnd, rnd::kInputCount, rnd::kOutputCount, rnd::kControlCount},
        {kTypeFrm, frm::kInputCount, frm::kOutputCount, frm::kControlCount},
        {kTypeSinBank, sinbank::kInputCount, sinbank::kOutputCount, sinbank::kControlCount},
        {kTypeObVcf, obvcf::kInputCount, obvcf::kOutputCount, obvcf::kControlCount},
        {kTypeMmf, mmf::kInputCount, mmf::kOutputCount, mmf::kControlCount},
        {kTypeVca, vca::kInputCount, vca::kOutputCount, vca::kControlCount},
        {kTypeXyz, xyz::kInputCount, xyz::kOutputCount, xyz::kControlCount},
        {kTypeEcf, ecf::kInputCount, ecf::kOutputCount, ecf::kControlCount},
        {kTypeEca, eca::kInputCount, eca::kOutputCount, eca::kControlCount},
        {kTypeMx3, mixer::inputCount(3), mixer::kOutputCount, mixer::controlCount(3)},
        {kTypeMx4, mixer::inputCount(4), mixer::kOutputCount, mixer::controlCount(4)},
        {kTypeMx8, mixer::inputCount(8), mixer::kOutputCount, mixer::controlCount(8)},
        {kTypeMxo, mxo::kInputCount, mxo::kOutputCount, mxo::kControlCount},
        {kTypeOut, outs::kOutInputCount, outs::kOutputCount, outs::kControlCount},
        {kTypeOuts, outs::kOutsInputCount, outs::kOutputCount, outs::kControlCount},
        {kTypeConM2, conm2::kInputCount, strip::kOutputCount, kStripControls},
        {kTypeCons, cons::kInputCount, strip::kOutputCount, kStripControls},
        {kTypeRet, ret::kInputCount, strip::kOutputCount, kStripControls},
        {kTypeAux, aux::kInputCount, aux::kOutputCount, aux::kControlCount},
        {kTypeEnv, env::kInputCount, env::kOutputCount, env::kControlCount},
        {kTypeAhd, ahd::kInputCount, ahd::kOutputCount, ahd::kControlCount},
        {kTypeSampleHold, sampleHold::kInputCount, sampleHold::kOutputCount, sampleHold::kControlCount},
        {kTypeGlide, glide::kInputCount, glide::kOutputCount, glide::kControlCount},
        {kTypeTrig, trig::kInputCount, trig::kOutputCount, trig::kControlCount},
        {kTypeAd2, sized::inputCount(2), sized::kOutputCount, sized::kControlCount},
        {kTypeAd8, sized::inputCount(8), sized::kOutputCount, sized::kControlCount},
        {kTypeLor, sized::inputCount(2), sized::kOutputCount, sized::kControlCount},
        {kTypeOr7, sized::inputCount(7), sized::kOutputCount, sized::kControlCount},
        {kTypeAnd, sized::inputCount(2), sized::kOutputCount, sized::kControlCount},
        {kTypeAnd5, sized::inputCount(5), sized::kOutputCount, sized::kControlCount},
        {kTypeMul, twoInput::kInputCount, twoInput::kOutputCount, twoInput::kControlCount},
        {kTypeXor, twoInput::kInputCount, twoInput::kOutputCount, twoInput::kControlCount},
        {kTypeSub, sub::kInputCount, sub::kOutputCount, sub::kControlCount},
        {kTypeSplit, split::kInputCount, split::kOutputCount, split::kControlCount},
        {kTypeNot, oneInput::kInputCount, oneInput::kOutputCount, oneInput::kControlCount},
        {kTypeSin, oneInput::kInputCount, oneInput::kOutputCount, oneInput::kControlCount},
        {kTypeCtr, ctr::kInputCount, ctr::kOutputCount, ctr::kControlCount},
        {kTypeBit, bit::kInputCount, bit::kOutputCount, bit::kControlCount},
        {kTypeClp, clp::kInputCount, clp::kOutputCount, clp::kControlCount},
        {kTypeCnt, cnt::kInputCount, cnt::kOutputCount, cnt::kControlCount},
        {kTypeBin, bin::kInputCount, bin::kOutputCount, bin::kControlCount},
        {kTypeSel1, demux::inputCount(1), demux::outputCount(1), demux::kControlCount},
        {kTypeSel4, demux::inputCount(4), demux::outputCount(4), demux::kControlCount},
        {kTypeFf1, ff1::kInputCount, ff1::kOutputCount, ff1::kControlCount},
        {kTypeFf2, ff2::kInputCount, ff2::kOutputCount, ff2::kControlCount},
        {kTypeSeq, seq::kInputCount, seq::kOutputCount, seq::kControlCount},
        {kTypeSq8, sq8::kInputCount, sq8::kOutputCount, sq8::kControlCount},
        {kTypeBinSeq, binseq::kInputCount, binseq::kOutputCount, binseq::kControlCount},
        {kTypeSel8, swimux::inputCount(8), swimux::outputCount(8), swimux::kControlCount},
        {kTypeSel16, swimux::inputCount(16), swimux::outputCount(16), swimux::kControlCount},
        {kTypeSw1, switches::inputCount(1), switches::kOutputCount, switches::kControlCount},
        {kTypeSw4, switches::inputCount(4), switches::kOutputCount, switches::kControlCount},
        {kTypeFla, fla::kInputCount, fla::kOutputCount, fla::kControlCount},
        {kTypeDly, dly::kInputCount, dly::kOutputCount, dly::kControlCount},
        {kTypeSdy, sdy::kInputCount, sdy::kOutputCount, sdy::kControlCount},
        {kTypePan, pan::kInputCount, pan::kOutputCount, pan::kControlCount},
        {kTypeDrm4, drum::kInputCount, drum::outputCount(4), drum::kControlCount},
        {kTypeDrm8, drum::kInputCount, drum::outputCount(8), drum::kControlCount},
        {kTypeMidi, midi::kInputCount, midi::kOutputCount, midi::kControlCount},
    };
    // Every case is checked even after a mismatch, since the comparisons below are EXPECT rather
    // than ASSERT.
    for (const Case& c : cases) {
        // The catalogue row is found by indexing moduleTypes with the numeric type id, so each
        // TypeId in the table must be a valid index into that array.
        const ModuleType& t = moduleTypes[static_cast<std::size_t>(c.type)];
        // Puts the type's catalogue key into any failure message below, so a wrong count names the
        // kind it belongs to.
        SCOPED_TRACE(t.key);
        // Inputs, outputs and controls are compared separately, so one report can show several
        // rows of the same kind disagreeing.
        EXPECT_EQ(labelled(t.inputLabels), c.inputs);
        EXPECT_EQ(labelled(t.outputLabels), c.outputs);
        EXPECT_EQ(labelled(t.controlLabels), c.controls);
    }
}

// What the counts cannot show: that a name stands at the connector or knob the catalogue
// labels with it. A few of each family, the ones whose numbers skip or are shared.
TEST(Ports, NamesStandAtTheirLabels) {
    // Selects which of the catalogue's three label arrays a case reads its name from.
    enum class Row { Input, Output, Control };
    // A case states that the label at a given number in a given row is a given string, using the
    // family header's named constant or sizing function for the number.
    struct Case {
        TypeId type;
        Row row;
        int number;
        const char* label;
    };
    // Some numbers are checked in two rows: seq::kReset and sq8::kReset name both an input and an
    // output labelled "Rst", so the same constant must hit a labelled entry in each row.
    const Case cases[] = {
        {kTypeOsc, Row::Input, osc::kSync, "Sync"},
        {kTypeOsc, Row::Control, osc::kAmpl, "Ampl"},
        {kTypeMos, Row::Output, mos::kPulse, "Pls"},
        {kTypeRnd, Row::Control, rnd::kAmpl, "Ampl"},
        {kTypeFrm, Row::Input, frm::kFormant, "Frmt"},
        {kTypeFrm, Row::Control, frm::kFormantCtl, "Formant"},
        {kTypeSinBank, Row::Input, sinbank::kAmBase, "AM B"},
        {kTypeSinBank, Row::Control, sinbank::kBase, "Base"},
        {kTypeSinBank, Row::Control, sinbank::kFreq, "Freq."},
        {kTypeMxo, Row::Control, mxo::kLevM4, "M4"},
        {kTypeMxo, Row::Input, mxo::kR1, "R1"},
        {kTypeOuts, Row::Input, outs::kRight1, "Right"},
        {kTypeOuts, Row::Input, outs::kSurround2, "Surrnd"},
        {kTypeCons, Row::Input, cons::kR2, "R"},
        {kTypeRet, Row::Input, ret::kRight, "R"},
        {kTypeEnv, Row::Input, env::kGate, "Gate"},
        {kTypeEnv, Row::Control, env::kAmount, "Amount"},
        {kTypeAhd, Row::Input, ahd::kGate, "Gate"},
        {kTypeSampleHold, Row::Input, sampleHold::kTrig, "Trig"},
        {kTypeGlide, Row::Input, glide::kSpd, "Spd"},
        {kTypeTrig, Row::Input, trig::kGate, "Gate"},
        {kTypeTrig, Row::Output, trig::kShot, "1shot"},
        {kTypeTrig, Row::Control, trig::kOffDelay, "T-Off"},
        {kTypeSub, Row::Input, sub::kNonInv, "noninv"},
        {kTypeSplit, Row::Output, split::kAbs, "abs"},
        {kTypeCtr, Row::Input, ctr::kOffs, "Offs"},
        {kTypeCtr, Row::Control, ctr::kOffset, "Offset"},
        {kTypeBit, Row::Input, bit::kBitsIn, "bits"},
        {kTypeClp, Row::Input, clp::kDrvIn, "drv"},
        {kTypeClp, Row::Control, clp::kDrive, "Drive"},
        {kTypeCnt, Row::Input, cnt::kReset, "Rst"},
        {kTypeCnt, Row::Output, cnt::kDiv16, ":16"},
        {kTypeBin, Row::Input, bin::kClock, "-Clk"},
        {kTypeFf1, Row::Input, ff1::kToggle, "-Tgl"},
        {kTypeFf2, Row::Input, ff2::kK, "K"},
        {kTypeFf2, Row::Output, ff2::kNotQ, "-Q"},
        {kTypeSeq, Row::Input, seq::kReset, "Rst"},
        {kTypeSeq, Row::Output, seq::kReset, "Rst"},
        {kTypeSq8, Row::Input, sq8::kReset, "Rst"},
        {kTypeSq8, Row::Output, sq8::kReset, "Rst"},
        {kTypeBinSeq, Row::Input, binseq::kOutputDisable, "-OE"},
        {kTypeSel8, Row::Input, swimux::resetInput(8), "Rst"},
        {kTypeSel16, Row::Input, swimux::resetInput(16), "Rst"},
        {kTypeSel16, Row::Output, swimux::kFirstGate, "G1"},
        {kTypeSw3, Row::Input, switches::firstInput(3), "Inp0"},
        {kTypeFla, Row::Control, fla::kMixLevel, "Mix"},
        {kTypeFla, Row::Output, fla::kOutFla, "fla"},
        {kTypeDly, Row::Control, dly::kFdBack, "FdBack"},
        {kTypeSdy, Row::Input, sdy::kClk, "Clk"},
        {kTypePan, Row::Control, pan::kCtrDly, "CtrDly"},
        {kTypeDrm4, Row::Input, drum::kOutputEnableLow, "-OE"},
        {kTypeDrm8, Row::Output, drum::gateOutput(7), "Gt8"},
        {kTypeMidi, Row::Output, midi::kRun, "Run"},
        {kTypeMidi, Row::Control, midi::kDiv, "Div"},
    };
    // Every listed case is looked up against the catalogue entry for its type.
    for (const Case& c : cases) {
        const ModuleType& t = moduleTypes[static_cast<std::size_t>(c.type)];
        // The port number becomes a size_t so it can index the std::array label rows directly.
        const auto n = static_cast<std::size_t>(c.number);
        // The nested conditional picks the array by row; any row that is neither Input nor Output
        // falls through to the control labels.
        const Label label = c.row == Row::Input    ? t.inputLabels[n]
                            : c.row == Row::Output ? t.outputLabels[n]
                                                   : t.controlLabels[n];
        // The trace carries both the key and the number, because one type appears in several cases
        // and the key alone would not tell them apart.
        SCOPED_TRACE(std::string(t.key) + " " + std::to_string(c.number));
        // ASSERT ends the test at the first missing label, so EXPECT_STREQ is never handed a null
        // pointer and the cases after it are not checked.
        ASSERT_NE(label, nullptr);
        // The two strings are compared by their characters, not by address, so a label stored
        // anywhere matches as long as its text is the same.
        EXPECT_STREQ(label, c.label);
    }
    // The strips' controls are not labelled; they must fit the module's controls.
    EXPECT_LE(strip::kControlCount, kNumControls);
    // Four select bits count the sixteen steps of a pattern.
    EXPECT_EQ(1 << drum::kSelectBits, kDrumSteps);
}

TEST(Ports, TypeIdsNameTheCatalogueKeys) {
    // Pairs are written as TypeId then key; the list covers only a sample of the catalogue, not
    // every type.
    const std::pair<TypeId, const char*> cases[] = {
        {kTypeEmpty, "---"}, {kTypeUnknown, "???"}, {kTypeSinBank, "SINBNK"}, {kTypeAd2, "AD2"},
        {kTypeLor, "LOR"},   {kTypeAnd, "AND"},     {kTypeSel1, "SEL1"},      {kTypeSampleHold, "S/H"},
        {kTypeGlide, "GLI"}, {kTypeSel16, "SEL16"}, {kTypeXyz, "XYZ"},        {kTypeConM2, "CONM2"},
        {kTypeEca, "ECA"},   {kTypeSamp, "SAMP"},
    };
    // The structured binding splits each pair, and streaming the key into the failure message
    // shows which lookup returned the wrong id.
    for (const auto& [type, key] : cases) EXPECT_EQ(findTypeByKey(key), type) << key;
}

}  // namespace
}  // namespace ww
