// Patch editor speed: a full repaint of a full table (254 modules, 500 cables) in a
// 1920 x 1200 window in each cable mode at device pixel ratios 1 and 2 (and, for the dense
// layout, zoomed to 50 % and 200 %), the repaint of one
// module after a knob change, and how long the structural edits and undo steps run.
//
// Two layouts of the same table: "dense" heaps all 254 modules into the window, two or
// three deep, with cables between any two of them (the worst a window can show);
// "spread" lays them out side by side on a 16 x 16 grid, as a patch is built, with each
// cable between modules at most two places apart, and the window shows a part of it.
// Each of those holds the engine mutex for at most its own run (the undo steps take it
// once per table operation), so their times bound the audio thread's longest wait.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <random>

#include "editor/Geometry.h"
#include "editor/PatchPainter.h"
#include "editor/UndoHistory.h"
#include "engine/Synth.h"
#include "gui/DrawingKit.h"

namespace ww::bench {
namespace {

constexpr QSize kWindow{1920, 1200};

enum Layout { kDense = 0, kSpread = 1 };
constexpr int kGrid = 16;
constexpr int kColumnPitch = 440;
constexpr int kRowPitch = 340;
// The spread layout's window: columns 5 to 9, rows 5 to 8 and a bit.
constexpr PatchPoint kSpreadView{5 * kColumnPitch - 100, 5 * kRowPitch - 100};

// 254 modules of every type in turn, and 500 cables from random present outputs to
// random free present inputs.
void fillTable(Synth& synth, Layout layout = kDense) {
    ModuleTable& table = synth.modules();
    std::mt19937 random(12345);
    int type = 3;
    for (int n = 0; n < kLastModuleSlot; ++n) {
        const int slot = table.allocateModule(type);
        if (layout == kDense) {
            table[slot].x = static_cast<std::int32_t>(random() % 1700);
            table[slot].y = static_cast<std::int32_t>(random() % 1000);
        } else {
            table[slot].x = (n % kGrid) * kColumnPitch;
            table[slot].y = (n / kGrid) * kRowPitch;
        }
        type = type == kNumModuleTypes - 1 ? 3 : type + 1;
    }
    int cables = 0;
    while (cables < 500) {
        const int dst = 1 + static_cast<int>(random() % kLastModuleSlot);
        int src = 1 + static_cast<int>(random() % kLastModuleSlot);
        if (layout == kSpread) {
            const int column = (dst - 1) % kGrid + static_cast<int>(random() % 5) - 2;
            const int row = (dst - 1) / kGrid + static_cast<int>(random() % 5) - 2;
            src = 1 + row * kGrid + column;
            if (column < 0 || column >= kGrid || src < 1 || src > kLastModuleSlot) continue;
        }
        const ModuleType& dt = moduleTypes[static_cast<std::size_t>(table[dst].type)];
        const ModuleType& st = moduleTypes[static_cast<std::size_t>(table[src].type)];
        const int in = static_cast<int>(random() % kNumInputs);
        const int out = static_cast<int>(random() % kNumOutputs);
        if (!editor::hasInput(dt, in) || !editor::hasOutput(st, out) || table[dst].srcModule[in] != 0) continue;
        table.toggleConnection(dst, in, src, out, static_cast<int>(random() % 5));
        ++cables;
    }
}

struct Scene {
    Synth synth;
    DrawingKit kit;
    editor::PatchPainter painter{kit, synth.tables()};
    explicit Scene(Layout layout) { fillTable(synth, layout); }
};

Scene& scene(Layout layout = kDense) {
    static Scene dense(kDense);
    static Scene spread(kSpread);
    return layout == kDense ? dense : spread;
}

void BM_FullRepaint(benchmark::State& state) {
    const auto layout = static_cast<Layout>(state.range(0));
    Scene& s = scene(layout);
    const int mode = static_cast<int>(state.range(1));
    const qreal ratio = static_cast<qreal>(state.range(2));
    const int zoom = static_cast<int>(state.range(3));
    QImage image(kWindow * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    const editor::PaintView view{layout == kDense ? PatchPoint{} : kSpreadView, mode, 0, 0, false, zoom};
    for (auto _ : state) {
        QPainter p(&image);
        s.painter.paint(p, s.synth.modules(), view, QRect(QPoint(0, 0), kWindow));
    }
    state.SetLabel(std::string(layout == kDense ? "dense" : "spread") + ", mode " + std::to_string(mode) +
                   ", ratio " + std::to_string(static_cast<int>(ratio)) + ", zoom " + std::to_string(zoom) +
                   " %");
}
// At 50 % the whole dense heap takes a quarter of the window; at 200 % the window shows a
// quarter of it, twice the size.
BENCHMARK(BM_FullRepaint)
    ->ArgsProduct({{kDense, kSpread}, {0, 1, 2}, {1, 2}, {editor::kZoomNormal}})
    ->ArgsProduct({{kDense}, {0, 1, 2}, {1, 2}, {editor::kZoomMin, editor::kZoomMax}})
    ->Unit(benchmark::kMillisecond);

void BM_ScrollingRepaint(benchmark::State& state) {
    Scene& s = scene();
    QImage image(kWindow, QImage::Format_RGB32);
    const editor::PaintView view{{0, 0}, 2, 0, 0, true};
    for (auto _ : state) {
        QPainter p(&image);
        s.painter.paint(p, s.synth.modules(), view, QRect(QPoint(0, 0), kWindow));
    }
}
BENCHMARK(BM_ScrollingRepaint)->Unit(benchmark::kMillisecond);

// A knob turned: only the module's rectangle is painted (in mode 2, the slowest).
void BM_KnobModuleRepaint(benchmark::State& state) {
    Scene& s = scene();
    const qreal ratio = static_cast<qreal>(state.range(0));
    QImage image(kWindow * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    ModuleTable& table = s.synth.modules();
    int slot = 1;
    while (table[slot].type != kTypeOsc) ++slot;
    const Module& m = table[slot];
    const editor::PaintView view{{0, 0}, 2, 0, 0, false};
    {
        QPainter p(&image);
        s.painter.paint(p, table, view, QRect(QPoint(0, 0), kWindow));  // heights
    }
    const QRect rect(m.x, m.y, m.width, m.height);
    std::int32_t value = 0;
    for (auto _ : state) {
        setControl(table[slot], 0, value = (value + 16) & 0x7fff);
        QPainter p(&image);
        s.painter.paint(p, table, view, rect);
    }
}
BENCHMARK(BM_KnobModuleRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// --- Structural edits on a full table: each pass deletes and recreates the module in
// slot `slot` (a wired one) so the table stays full.

struct EditScene {
    Synth synth;
    EditScene() { fillTable(synth); }
};

int wiredSlot(const ModuleTable& table) {
    for (int s = 1; s <= kLastModuleSlot; ++s)
        for (int i = 0; i < kNumInputs; ++i)
            if (table[s].srcModule[static_cast<std::size_t>(i)] != 0) return s;
    return 1;
}

void BM_AllocateModule(benchmark::State& state) {
    EditScene e;
    ModuleTable& table = e.synth.modules();
    const int slot = 100;
    const int type = findTypeByKey(state.range(0) ? "SDY" : "OSC");  // SDY owns a 128 KB buffer
    for (auto _ : state) {
        state.PauseTiming();
        table.deleteModule(slot);
        state.ResumeTiming();
        benchmark::DoNotOptimize(table.allocateModule(type));
    }
    state.SetLabel(state.range(0) ? "SDY" : "OSC");
}
BENCHMARK(BM_AllocateModule)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DeleteModule(benchmark::State& state) {
    EditScene e;
    ModuleTable& table = e.synth.modules();
    const int slot = wiredSlot(table);
    editor::TableImage image;
    editor::captureTable(table, image);
    for (auto _ : state) {
        table.deleteModule(slot);
        state.PauseTiming();
        editor::restoreSlots(table, {{slot, image[static_cast<std::size_t>(slot)]}});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteModule)->Unit(benchmark::kMicrosecond);

void BM_ToggleConnection(benchmark::State& state) {
    EditScene e;
    ModuleTable& table = e.synth.modules();
    const int slot = wiredSlot(table);
    int input = 0;
    while (table[slot].srcModule[static_cast<std::size_t>(input)] == 0) ++input;
    const int src = table[slot].srcModule[static_cast<std::size_t>(input)];
    const int out = table[slot].srcOutput[static_cast<std::size_t>(input)];
    for (auto _ : state) table.toggleConnection(slot, input, src, out, 0);
}
BENCHMARK(BM_ToggleConnection)->Unit(benchmark::kMicrosecond);

void BM_ChangeType(benchmark::State& state) {
    EditScene e;
    ModuleTable& table = e.synth.modules();
    table.deleteModule(100);
    const int slot = table.allocateModule(findTypeByKey("AD3"));
    const int ad3 = findTypeByKey("AD3"), ad4 = findTypeByKey("AD4");
    bool bigger = false;
    for (auto _ : state) table.changeType(slot, (bigger = !bigger) ? ad4 : ad3);
}
BENCHMARK(BM_ChangeType)->Unit(benchmark::kMicrosecond);

// An undo step of the given edit, and its redo, alternately: the time of one of them.
void undoLoop(benchmark::State& state, const std::function<void(ModuleTable&)>& edit) {
    EditScene e;
    ModuleTable& table = e.synth.modules();
    editor::UndoHistory history;
    history.begin(table);
    edit(table);
    history.commit(table);
    bool undo = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(undo ? history.undo(table) : history.redo(table));
        undo = !undo;
    }
}

void BM_UndoDeleteWired(benchmark::State& state) {
    undoLoop(state, [](ModuleTable& table) { table.deleteModule(wiredSlot(table)); });
}
BENCHMARK(BM_UndoDeleteWired)->Unit(benchmark::kMicrosecond);

void BM_UndoConnect(benchmark::State& state) {
    undoLoop(state, [](ModuleTable& table) {
        const int slot = wiredSlot(table);
        int input = 0;
        while (table[slot].srcModule[static_cast<std::size_t>(input)] == 0) ++input;
        table.toggleConnection(slot, input, 0, 0, 0);
    });
}
BENCHMARK(BM_UndoConnect)->Unit(benchmark::kMicrosecond);

void BM_UndoKnobTurn(benchmark::State& state) {
    undoLoop(state, [](ModuleTable& table) { setControl(table[1], 0, control(table[1], 0) + 160); });
}
BENCHMARK(BM_UndoKnobTurn)->Unit(benchmark::kMicrosecond);

// Taking the table's image at the start of an edit (every edit pays it once).
void BM_CaptureTable(benchmark::State& state) {
    EditScene e;
    editor::TableImage image;
    for (auto _ : state) {
        editor::captureTable(e.synth.modules(), image);
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_CaptureTable)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ww::bench
