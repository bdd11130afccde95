// The tool windows' costs: what the scope and level feeds add to the audio thread per
// block, next to the block's own computation, and what a repaint of a large mixer console
// costs on the user interface thread.
//
//   windows_bench                       (offscreen platform unless QT_QPA_PLATFORM says)
//
// Audio thread, at the smallest buffer size (256 values, 128 frames a block):
//   BM_DemoBlock        renderBlock of patches/demo.wrp playing (and of
//                       filter-envelope.wrp for scale)
//   BM_FeedsPerBlock    ScopeFeed::feed (storing: rearmed when full) + levelPeaks +
//                       LevelMailbox::levelMessage of the same block
// The feeds' share is BM_FeedsPerBlock / BM_DemoBlock.
//   BM_StepsAndLoadPerBlock  the step mailbox published and the block's work counted
//
// UI thread: paintConsole of 64 strips with 8 aux buses, in a 500 x 520 window (the
// strips in view) and in a window wide enough to show all 64, at pixel ratios 1 and 2;
// the background erase is not counted.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <atomic>
#include <fstream>
#include <sstream>
#include <vector>

#include "audio/core/Feeds.h"
#include "audio/core/StepMailbox.h"
#include "engine/Synth.h"
#include "file/PatchReader.h"
#include "gui/DrawingKit.h"
#include "windows/ConsoleDrawing.h"
#include "windows/ConsoleLayout.h"

namespace ww::bench {
namespace {

constexpr int kBlockValues = 256;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool loadPatch(Synth& synth, const char* name) {
    const std::string text = readFile(std::string(WW_SOURCE_DIR) + "/patches/" + name);
    return !text.empty() &&
           readPatch(text, PatchSource::File, {synth.modules(), {0, 0}, nullptr, nullptr}).ok();
}

bool loadDemo(Synth& synth) { return loadPatch(synth, "demo.wrp"); }

void renderPatchBlocks(benchmark::State& state, const char* name) {
    Synth synth;
    if (!loadPatch(synth, name)) {
        state.SkipWithError("the patch did not load");
        return;
    }
    std::vector<std::int16_t> block(kBlockValues);
    for (auto _ : state) {
        synth.renderBlock(block.data(), kBlockValues);
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["frames/block"] = kBlockValues / 2;
}
void BM_DemoBlock(benchmark::State& state) { renderPatchBlocks(state, "demo.wrp"); }
BENCHMARK(BM_DemoBlock);
// A second patch for scale: the feeds cost the same whatever the patch computes.
void BM_FilterEnvelopeBlock(benchmark::State& state) { renderPatchBlocks(state, "filter-envelope.wrp"); }
BENCHMARK(BM_FilterEnvelopeBlock);

void BM_FeedsPerBlock(benchmark::State& state) {
    Synth synth;
    loadDemo(synth);
    std::vector<std::int16_t> block(kBlockValues);
    // A block of sound, not of silence: the peaks' branches see real data.
    for (int i = 0; i < 64; ++i) synth.renderBlock(block.data(), kBlockValues);
    ScopeFeed scope;
    LevelMailbox mailbox;
    LevelListener& listener = mailbox;
    for (auto _ : state) {
        scope.feed(block.data(), kBlockValues);
        listener.levelMessage(levelPeaks(block.data(), kBlockValues));
        // The window's side, kept out of the block's cost as far as it can be: rearm so
        // that every block stores its points (the dearest case of the feed).
        if (scope.fill() == kScopePoints) scope.rearm();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FeedsPerBlock);

// What the step display and the load line add to each block on the audio thread: the
// steps of the demo's sequencer and drum module published and the refill's work counted
// (the refill reads the clock at its start and end already). Its share is
// BM_StepsAndLoadPerBlock / BM_DemoBlock.
void BM_StepsAndLoadPerBlock(benchmark::State& state) {
    Synth synth;
    loadDemo(synth);
    std::vector<std::int16_t> block(kBlockValues);
    for (int i = 0; i < 64; ++i) synth.renderBlock(block.data(), kBlockValues);
    StepMailbox steps;
    std::atomic<std::int64_t> nanoseconds{0};
    std::atomic<std::uint64_t> frames{0};
    std::int64_t took = 1000;
    for (auto _ : state) {
        steps.publish(synth.modules());
        benchmark::DoNotOptimize(took);
        nanoseconds.fetch_add(took, std::memory_order_release);
        frames.fetch_add(kBlockValues / 2, std::memory_order_release);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StepsAndLoadPerBlock);

// The three parts of the feeds on their own.
std::vector<std::int16_t> soundBlock() {
    Synth synth;
    loadDemo(synth);
    std::vector<std::int16_t> block(kBlockValues);
    for (int i = 0; i < 64; ++i) synth.renderBlock(block.data(), kBlockValues);
    return block;
}

void BM_ScopeFeedOnly(benchmark::State& state) {
    const std::vector<std::int16_t> block = soundBlock();
    ScopeFeed scope;
    for (auto _ : state) {
        scope.feed(block.data(), kBlockValues);
        if (scope.fill() == kScopePoints) scope.rearm();
    }
}
BENCHMARK(BM_ScopeFeedOnly);

void BM_LevelPeaksOnly(benchmark::State& state) {
    const std::vector<std::int16_t> block = soundBlock();
    for (auto _ : state) benchmark::DoNotOptimize(levelPeaks(block.data(), kBlockValues));
}
BENCHMARK(BM_LevelPeaksOnly);

void BM_MailboxOnly(benchmark::State& state) {
    LevelMailbox mailbox;
    LevelListener& listener = mailbox;
    int i = 0;
    for (auto _ : state) listener.levelMessage({i++ & 0x7fff, 100});
}
BENCHMARK(BM_MailboxOnly);

void BM_ConsoleRepaint64(benchmark::State& state) {
    const int clientWidth = static_cast<int>(state.range(0));
    const qreal dpr = static_cast<qreal>(state.range(1));
    Synth synth;
    ModuleTable& t = synth.modules();
    for (int i = 0; i < 8; ++i) t.allocateModule(kTypeAux);
    for (int i = 0; i < 64; ++i) {
        const int slot = t.allocateModule(i % 3 == 0 ? kTypeCons : i % 3 == 1 ? kTypeConM2 : kTypeRet);
        for (int k = 0; k < 10; ++k) setControl(t[slot], k, (i * 977 + k * 3301) % 32768);
    }
    const DrawingKit kit;
    ConsolePictures pictures;
    const int clientHeight = 520;  // room for eight send rows, pan and a fader
    QImage image(static_cast<int>(clientWidth * dpr), static_cast<int>(clientHeight * dpr),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    for (auto _ : state) {
        // The erase is the backing store's, the same for any window of this size.
        state.PauseTiming();
        image.fill(kStockLightGrey);
        state.ResumeTiming();
        QPainter painter(&image);
        paintConsole(painter, pictures, kit, synth.tables(), t, consoleLayout(t), 0, clientWidth,
                     clientHeight);
    }
}
BENCHMARK(BM_ConsoleRepaint64)
    ->Args({500, 1})
    ->Args({500, 2})
    ->Args({8 + 64 * 36 + 48, 1})
    ->Args({8 + 64 * 36 + 48, 2})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ww::bench
