// Write, read, write: the same bytes, the same settings and the same sound.
#include <gtest/gtest.h>

#include <mutex>

#include "engine/Synth.h"
#include "file_test_util.h"

namespace ww::test {
namespace {

// A fresh program state that renders.
struct Player {
    // Each Player owns a separate Synth, so the two players in a test share no module table, and
    // read, write and render all work on that one synth's modules.
    std::unique_ptr<Synth> synth = std::make_unique<Synth>();
    KeptSettings settings;
    MemoryLog log;

    ReadResult read(std::string_view text) {
        // Reads as a file load into this player's modules with a zero view offset, so the settings
        // sections fill settings and the reader's messages go to log.
        return readPatch(text, PatchSource::File, {synth->modules(), {0, 0}, &settings, &log});
    }
    std::string write(bool withSettings, std::string_view name = "roundtrip.wrp") {
        // The name given becomes the NAME line, which is why byte-for-byte comparisons must pass
        // the name the fixture was saved under.
        return patchText({synth->modules(), {0, 0}, &settings}, {name, false, withSettings});
    }
    std::vector<std::int16_t> render(int frames) {
        // Two interleaved samples per frame, so the vector holds 2 * frames values.
        std::vector<std::int16_t> samples(static_cast<std::size_t>(2 * frames));
        for (int done = 0; done < frames; done += 1024) {
            // n counts samples, not frames: for 66150 frames there are 64 full blocks of 1024
            // frames (n = 2048) and a last block of 614 frames (n = 1228).
            const int n = 2 * std::min(1024, frames - done);
            // The module table's mutex is held only for one block at a time, as each renderBlock
            // call needs it.
            std::scoped_lock lock(synth->modules().mutex());
            synth->renderBlock(samples.data() + 2 * done, n);
        }
        return samples;
    }
};

// Our own autoload text comes back byte for byte, settings included.
TEST(RoundTrip, OurAutoloadTextIsWrittenBackByteForByte) {
    const std::string text = fixture("autoload-full.wrp");
    Player a;
    ASSERT_TRUE(a.read(text).ok());
    // The fixture's NAME line reads autoload.wrp, so only that name gives back the same bytes.
    EXPECT_EQ(a.write(true, "autoload.wrp"), text);
    Player b;
    ASSERT_TRUE(b.read(a.write(true)).ok());
    // A second reader proves the settings survive a write made with the default name as well.
    EXPECT_EQ(b.settings.values(), a.settings.values());
}

TEST(RoundTrip, WriteReadWriteGivesTheSameBytesAndTheSameSamples) {
    for (const char* name : {"autoload-full.wrp", "older-product.wrp", "foreign.wrp"}) {
        SCOPED_TRACE(name);
        Player original;
        ASSERT_TRUE(original.read(fixture(name)).ok());
        // Settings are left out, so that only the patch is compared, whatever sections a fixture
        // carries.
        const std::string first = original.write(false);
        Player reread;
        ASSERT_TRUE(reread.read(first).ok());
        EXPECT_EQ(reread.write(false), first);
        // 66150 frames, which is 65 render blocks with a short last one, so the split into blocks
        // is exercised too.
        const int frames = 3 * 44100 / 2;
        // The whole sample vectors are compared, so one differing sample in either channel fails
        // the test.
        EXPECT_TRUE(original.render(frames) == reread.render(frames)) << "the re-read patch sounds different";
    }
}

}  // namespace
}  // namespace ww::test
