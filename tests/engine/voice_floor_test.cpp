// The voice patch of the benchmark against its plain hand-written model: two independent
// codings of the same formulas (OSC saw and pulse, ECF, ECA, MX8, OUT) must agree on
// every sample.
#include <gtest/gtest.h>

#include <vector>

#include "support/voices.h"

namespace ww {
namespace {

TEST(VoiceChain, EngineMatchesThePlainModelSampleForSample) {
    for (int voices : {1, 9, 16}) {
        SCOPED_TRACE(voices);
        Synth synth;
        bench::buildVoices(synth, voices);
        bench::VoiceFloor model(synth.tables(), voices);
        std::vector<std::int16_t> a(512), b(512);
        bool audible = false;
        for (int block = 0; block < 2 * 44100 / 256; ++block) {  // two seconds: eight gates
            synth.renderBlock(a.data(), 512);
            model.render(b.data(), 512);
            for (std::size_t i = 0; i < a.size(); ++i) {
                ASSERT_EQ(a[i], b[i]) << "block " << block << " value " << i;
                audible = audible || a[i] != 0;
            }
        }
        EXPECT_TRUE(audible);
    }
}

}  // namespace
}  // namespace ww
