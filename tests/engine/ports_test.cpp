// The family headers' port counts against the catalogue: a count is the highest labelled
// number + 1, so a kind, its lanes and the editor agree on what a type has.
#include <gtest/gtest.h>

#include "engine/filters.h"
#include "engine/mixers.h"
#include "engine/oscillators.h"
#include "patch/ModuleType.h"

namespace ww {
namespace {

template <std::size_t N>
int labelled(const std::array<Label, N>& labels) {
    int count = 0;
    for (std::size_t i = 0; i < N; ++i)
        if (labels[i] != nullptr) count = static_cast<int>(i) + 1;
    return count;
}

TEST(Ports, CountsMatchTheCatalogue) {
    struct Case {
        TypeId type;
        int inputs, outputs, controls;
    };
    const Case cases[] = {
        {kTypeOsc, osc::kInputCount, osc::kOutputCount, osc::kControlCount},
        {kTypeObVcf, obvcf::kInputCount, obvcf::kOutputCount, obvcf::kControlCount},
        {kTypeMmf, mmf::kInputCount, mmf::kOutputCount, mmf::kControlCount},
        {kTypeVca, vca::kInputCount, vca::kOutputCount, vca::kControlCount},
        {kTypeXyz, xyz::kInputCount, xyz::kOutputCount, xyz::kControlCount},
        {kTypeEcf, ecf::kInputCount, ecf::kOutputCount, ecf::kControlCount},
        {kTypeEca, eca::kInputCount, eca::kOutputCount, eca::kControlCount},
        {kTypeMx3, mixer::inputCount(3), mixer::kOutputCount, mixer::controlCount(3)},
        {kTypeMx4, mixer::inputCount(4), mixer::kOutputCount, mixer::controlCount(4)},
        {kTypeMx8, mixer::inputCount(8), mixer::kOutputCount, mixer::controlCount(8)},
    };
    for (const Case& c : cases) {
        const ModuleType& t = moduleTypes[static_cast<std::size_t>(c.type)];
        SCOPED_TRACE(t.key);
        EXPECT_EQ(labelled(t.inputLabels), c.inputs);
        EXPECT_EQ(labelled(t.outputLabels), c.outputs);
        EXPECT_EQ(labelled(t.controlLabels), c.controls);
    }
}

TEST(Ports, TypeIdsNameTheCatalogueKeys) {
    const std::pair<TypeId, const char*> cases[] = {
        {kTypeEmpty, "---"}, {kTypeUnknown, "???"}, {kTypeSinBank, "SINBNK"}, {kTypeAd2, "AD2"},
        {kTypeLor, "LOR"},   {kTypeAnd, "AND"},     {kTypeSel1, "SEL1"},      {kTypeSampleHold, "S/H"},
        {kTypeGlide, "GLI"}, {kTypeSel16, "SEL16"}, {kTypeXyz, "XYZ"},        {kTypeConM2, "CONM2"},
        {kTypeEca, "ECA"},   {kTypeSamp, "SAMP"},
    };
    for (const auto& [type, key] : cases) EXPECT_EQ(findTypeByKey(key), type) << key;
}

}  // namespace
}  // namespace ww
