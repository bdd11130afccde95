// The plugin in a small lilv host, offline: what it plays at 44100 (the command line's
// render, sample for sample) and at other rates (in tune), whatever the block sizes;
// patches through the patch property, saved and restored with the session, reloaded
// when their file changes; damaged files; two instances; nothing allocated in run().
#include "lv2_host.h"

#include <gtest/gtest.h>
#include <lv2/core/lv2.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/presets/presets.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <numeric>
#include <span>

#include "audio/wav_file.h"
#include "file/MidiFile.h"
#include "lv2/uris.h"
#include "help/Examples.h"

extern char** environ;

thread_local bool ww::test::AllocationWatch::active = false;
thread_local long ww::test::AllocationWatch::count = 0;

// Every allocation of the test program goes through here, the plugin's included. These
// replace the global ones, so their malloc and free pair up (GCC cannot see that).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (ww::test::AllocationWatch::active) ++ww::test::AllocationWatch::count;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (ww::test::AllocationWatch::active) ++ww::test::AllocationWatch::count;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace ww::test {
namespace {

using Events = std::vector<MidiEvent>;

void spit(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
std::string slurp(const std::string& path) {
    const auto b = readBytes(path);
    return {b.begin(), b.end()};
}

// A MIDI module plays an OSC sine at Freq. 0 on both sides.
const std::string kSinePatch =
    "FILETYPE WRP\nPROGRAM Wirewright\nVERSION 1.00\nNAME sine\n{{{PATCH\nOFFSET 0,0\n"
    "{{{MODULE 1,MIDI\nOFFSET 10,10\n}}}MODULE\n"
    "{{{MODULE 2,OSC\nOFFSET 250,10\nPOT 0,0\nPOT 4,16000\nINPUT 0,1,1\nMODE 0\n}}}MODULE\n"
    "{{{MODULE 3,ECA\nOFFSET 450,10\nPOT 0,8192\nPOT 6,16384\nINPUT 0,2,0\nINPUT 7,1,0\n}}}MODULE\n"
    "{{{MODULE 4,OUT\nOFFSET 650,10\nINPUT 0,3,0\nINPUT 6,1,0\n}}}MODULE\n}}}PATCH\n";
// The same read up to a bad line: the reader stops there.
const std::string kDamagedPatch =
    "FILETYPE WRP\nPROGRAM Wirewright\nVERSION 1.00\nNAME bad\n{{{PATCH\nOFFSET 0,0\n"
    "{{{MODULE 1,MIDI\nOFFSET 10,10\n}}}MODULE\n}}}MODULE\n}}}MODULE\n";

// The plugin's first frames, in blocks of the given sizes (repeated), with the events.
struct Played {
    std::vector<float> left, right;
};
Played play(Lv2Instance& p, const Events& events, std::int64_t frames, const std::vector<int>& sizes) {
    Played out;
    std::size_t next = 0;
    std::int64_t done = 0;
    for (std::size_t b = 0; done < frames; ++b) {
        const int n = static_cast<int>(std::min<std::int64_t>(sizes[b % sizes.size()], frames - done));
        for (; next < events.size() && events[next].frame < done + n; ++next)
            p.addMidi(events[next].frame - done, events[next].status, events[next].data1, events[next].data2);
        p.run(n, out.left, out.right);
        done += n;
    }
    return out;
}

// The fundamental frequency over [from, to): the autocorrelation's best lag near the
// expected period, refined between its neighbours.
double pitch(std::span<const float> x, double rate, double expected) {
    const int lo = static_cast<int>(rate / expected * 0.9), hi = static_cast<int>(rate / expected * 1.1) + 2;
    std::vector<double> r(static_cast<std::size_t>(hi + 2));
    const std::size_t n = x.size() - static_cast<std::size_t>(hi + 2);
    for (int lag = lo - 1; lag <= hi + 1; ++lag) {
        double s = 0;
        for (std::size_t i = 0; i < n; ++i) s += double{x[i]} * x[i + static_cast<std::size_t>(lag)];
        r[static_cast<std::size_t>(lag)] = s;
    }
    int best = lo;
    for (int lag = lo; lag <= hi; ++lag)
        if (r[static_cast<std::size_t>(lag)] > r[static_cast<std::size_t>(best)]) best = lag;
    const double a = r[static_cast<std::size_t>(best - 1)], b = r[static_cast<std::size_t>(best)],
                 c = r[static_cast<std::size_t>(best + 1)];
    const double shift = 0.5 * (a - c) / (a - 2 * b + c);
    return rate / (best + shift);
}

double peak(std::span<const float> x) {
    float m = 0;
    for (float v : x) m = std::max(m, std::abs(v));
    return m;
}

class Lv2HostTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(world.plugin(), nullptr) << "no plugin in " WW_LV2_BUNDLE; }
    std::string file(const std::string& name) const { return dir.file(name); }

    // Loads a patch file through the property in a block of one frame; it plays from the
    // next block's first frame.
    static void load(Lv2Instance& p, const std::string& path) {
        std::vector<float> l, r;
        p.addPatchPath(0, path);
        p.run(1, l, r);
        p.deliver();
    }

    Lv2World world;
    TempFolder dir;
};

const Events kNote69 = {{0, 0x90, 69, 100}, {44100, 0x80, 69, 0}};

TEST_F(Lv2HostTest, TheDefaultPatchIsInTuneAtEveryRate) {
    for (double rate : {44100.0, 48000.0, 22050.0, 96000.0, 192000.0}) {
        SCOPED_TRACE(rate);
        Lv2Instance p(world, rate);
        ASSERT_TRUE(p.ok());
        const auto f = [rate](double frames) { return static_cast<std::uint32_t>(frames * rate / 44100); };
        const Played out = play(p, {{f(0), 0x90, 69, 100}, {f(44100), 0x80, 69, 0}}, f(88200), {256});
        const std::size_t from = f(11025), to = f(33075);
        EXPECT_NEAR(pitch(std::span(out.left).subspan(from, to - from), rate, 440), 440.0, 0.44);
        // It sounds at a good level, without clipping, and stops after its release.
        EXPECT_GT(peak(std::span(out.left).subspan(from, to - from)), 0.05);
        EXPECT_LT(peak(out.left), 0.9);
        EXPECT_LT(peak(std::span(out.left).subspan(f(88200) - 1000)), 0.01);
        EXPECT_EQ(out.left, out.right);
        EXPECT_EQ(p.latency() > 0, rate != 44100);
        EXPECT_LT(p.latency(), 0.05 * rate);
        EXPECT_EQ(p.allocationsInRun, 0);
    }
}

// At 44100 the plugin is the offline render: each float is the render's 16-bit value /
// 32768, exactly, with MIDI events on the first and on the last frame of blocks of 1, 64
// and 1000 frames.
TEST_F(Lv2HostTest, At44100ItEqualsTheCommandLinesRenderSampleForSample) {
    // Notes at 120 beats a minute, 96 ticks a quarter note: ticks t land on frame
    // round(t x 22050 / 96). The chord's notes end on one tick, the sweep's pitch bends
    // go on meanwhile.
    const std::string track{
        "\x00\x90\x45\x64"  // note 69
        "\x30\x90\x3c\x50\x00\x90\x40\x50\x00\x90\x43\x50"
        "\x18\xe0\x00\x50\x18\xe0\x00\x30\x18\x80\x45\x00"
        "\x30\x80\x3c\x00\x00\x80\x40\x00\x00\x80\x43\x00\x00\xb0\x40\x7f\x00\x90\x48\x7f"
        "\x60\xb0\x40\x00\x00\xff\x2f\x00",
        56};
    const std::string mid =
        std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0", 21) + static_cast<char>(track.size()) + track;
    spit(file("a.mid"), mid);
    MidiFile midi;
    std::string error;
    const auto bytes = readBytes(file("a.mid"));
    ASSERT_TRUE(readMidiFile(bytes, midi, error)) << error;
    ASSERT_GE(midi.events.size(), 10u);

    for (const bool builtIn : {true, false}) {
        SCOPED_TRACE(builtIn ? "the built-in patch" : "a patch file");
        const std::string patch = file("p.wrp");
        spit(patch, builtIn ? slurp(WW_SOURCE_DIR "/src/lv2/default.wrp") : kSinePatch);
        const std::int64_t frames = midi.lastFrame + 2 * 44100;
        pid_t pid = 0;
        const std::string wav = file("a.wav");
        std::vector<std::string> args = {WW_CLI_PATH, "render",      patch,    wav,
                                         "--midi",    file("a.mid"), "--quiet"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&pid, WW_CLI_PATH, nullptr, nullptr, argv.data(), environ), 0);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const std::vector<std::int16_t> rendered = WavFile(wav).samples();
        ASSERT_EQ(rendered.size(), static_cast<std::size_t>(2 * frames));

        // Blocks cut so that the events fall alternately on a block's first and last
        // frame; between them blocks of 1, 64 and 1000 frames.
        std::vector<std::int64_t> cuts;
        for (std::size_t i = 0; i < midi.events.size(); ++i)
            cuts.push_back(midi.events[i].frame + (i % 2 == 0 ? 0 : 1));
        std::sort(cuts.begin(), cuts.end());
        const int sizes[] = {1, 64, 1000};
        std::vector<int> blocks;
        std::int64_t at = 0;
        for (std::size_t b = 0, c = 0; at < frames; ++b) {
            while (c < cuts.size() && cuts[c] <= at) ++c;
            std::int64_t n = std::min<std::int64_t>(sizes[b % 3], frames - at);
            if (c < cuts.size()) n = std::min(n, cuts[c] - at);
            blocks.push_back(static_cast<int>(n));
            at += n;
        }
        Lv2Instance p(world, 44100);
        ASSERT_TRUE(p.ok());
        if (!builtIn) load(p, patch);
        const Played out = play(p, midi.events, frames, blocks);
        ASSERT_EQ(out.left.size(), static_cast<std::size_t>(frames));
        std::int64_t differ = 0, first = -1;
        for (std::int64_t i = 0; i < frames; ++i)
            if (out.left[i] * 32768.0f != rendered[2 * i] || out.right[i] * 32768.0f != rendered[2 * i + 1]) {
                if (first < 0) first = i;
                ++differ;
            }
        EXPECT_EQ(differ, 0) << "first at frame " << first;
        EXPECT_GT(peak(out.left), 0.05);
        EXPECT_EQ(p.latency(), 0.0f);
        EXPECT_EQ(p.allocationsInRun, 0);
    }
}

// A patch file's sine through the property, at 48000: in tune after the converter.
TEST_F(Lv2HostTest, ALoadedPatchPlaysInTuneAt48000) {
    spit(file("sine.wrp"), kSinePatch);
    Lv2Instance p(world, 48000);
    ASSERT_TRUE(p.ok());
    load(p, file("sine.wrp"));
    EXPECT_NE(p.logText().find("loaded"), std::string::npos) << p.logText();
    // The host hears of the new file in the block that starts playing it, and when it asks.
    std::vector<float> l, r;
    p.run(16, l, r);
    EXPECT_EQ(p.notifiedPath(), file("sine.wrp"));
    p.run(16, l, r);
    EXPECT_EQ(p.notifiedPath(), "(none)");
    p.addPatchGet(3);
    p.run(16, l, r);
    EXPECT_EQ(p.notifiedPath(), file("sine.wrp"));
    const Played out = play(p, {{0, 0x90, 69, 100}}, 48000, {1, 64, 1000});
    const auto held = std::span(out.left).subspan(12000, 24000);
    EXPECT_NEAR(pitch(held, 48000, 440), 440.0, 0.22);
    // The right side is the Gate, through the converter: a step of 0.5 that settles.
    EXPECT_NEAR(out.right.back(), 0.5, 1e-3);
}

// Two instances in one host keep their own patches, notes and rates.
TEST_F(Lv2HostTest, InstancesAreIndependent) {
    spit(file("sine.wrp"), kSinePatch);
    auto alone = [&](bool sine) {
        Lv2Instance p(world, 44100);
        if (sine) load(p, file("sine.wrp"));
        return play(p, sine ? Events{{0, 0x90, 69, 100}} : Events{{0, 0x90, 60, 90}}, 20000, {64}).left;
    };
    const auto a = alone(true), b = alone(false);
    Lv2Instance pa(world, 44100), pb(world, 44100), pc(world, 96000);
    load(pa, file("sine.wrp"));
    // One host frame at a time apart, so that their blocks interleave.
    std::vector<float> la, ra, lb, rb, lc, rc;
    pa.addMidi(0, 0x90, 69, 100);
    pb.addMidi(0, 0x90, 60, 90);
    pc.addMidi(0, 0x90, 72, 90);
    for (int done = 0; done < 20000; done += 64) {
        const int n = std::min(64, 20000 - done);
        pa.run(n, la, ra);
        pc.run(2 * n, lc, rc);
        pb.run(n, lb, rb);
    }
    EXPECT_EQ(la, a);
    EXPECT_EQ(lb, b);
    EXPECT_NE(la, lb);
}

// The session keeps the patch text: restored into a fresh instance after the file is
// gone, it plays as the file did; the state survives lilv's text form too.
TEST_F(Lv2HostTest, StateCarriesThePatchTextItself) {
    spit(file("sine.wrp"), kSinePatch);
    Lv2Instance a(world, 44100);
    load(a, file("sine.wrp"));
    LilvState* saved = lilv_state_new_from_instance(world.plugin(), a.instance(), world.mapFeature(), nullptr,
                                                    nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(saved, nullptr);
    char* text = lilv_state_to_string(world.world(), world.mapFeature(), world.unmapFeature(), saved,
                                      "urn:ww:state", nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::string(text).find("MODULE 2,OSC"), std::string::npos) << text;
    std::filesystem::remove(file("sine.wrp"));

    LilvState* back = lilv_state_new_from_string(world.world(), world.mapFeature(), text);
    ASSERT_NE(back, nullptr);
    Lv2Instance b(world, 44100);
    std::vector<float> l, r;
    b.run(100, l, r);  // the built-in patch plays first
    lilv_state_restore(back, b.instance(), nullptr, nullptr, 0, nullptr);
    const Played restored = play(b, {{0, 0x90, 69, 100}}, 10000, {64});

    spit(file("sine.wrp"), kSinePatch);
    Lv2Instance c(world, 44100);
    load(c, file("sine.wrp"));
    EXPECT_EQ(restored.left, play(c, {{0, 0x90, 69, 100}}, 10000, {64}).left);

    // And the restored instance saves the same text again.
    LilvState* again = lilv_state_new_from_instance(world.plugin(), b.instance(), world.mapFeature(), nullptr,
                                                    nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    char* text2 = lilv_state_to_string(world.world(), world.mapFeature(), world.unmapFeature(), again,
                                       "urn:ww:state", nullptr);
    EXPECT_STREQ(text, text2);
    lilv_free(text);
    lilv_free(text2);
    lilv_state_free(saved);
    lilv_state_free(back);
    lilv_state_free(again);
}

// A damaged file, a missing one and a folder leave the playing patch alone, and the log
// says what the reader said.
TEST_F(Lv2HostTest, ADamagedFileLeavesThePlayingPatchAlone) {
    spit(file("sine.wrp"), kSinePatch);
    spit(file("bad.wrp"), kDamagedPatch);
    spit(file("none.wrp"), "hello\n");
    spit(file("cut.wrp"), kSinePatch.substr(0, kSinePatch.find("{{{MODULE 2,") + 16));
    Lv2Instance reference(world, 44100);
    load(reference, file("sine.wrp"));
    Lv2Instance p(world, 44100);
    load(p, file("sine.wrp"));
    const struct {
        std::string path, message;
    } rows[] = {
        {file("bad.wrp"), "Unexpected"},
        {file("none.wrp"), "unsupported format or is damaged"},
        {file("cut.wrp"), "The patch text is cut short: it ends before its patch does. 2 modules were read."},
        {file("missing.wrp"), "Error opening file. (No such file or directory)"},
        {dir.file(""), "Error opening file. (not a regular file)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        std::vector<float> l, r, lr, rr;
        p.addPatchPath(0, row.path);
        p.run(64, l, r);
        p.deliver();
        reference.run(64, lr, rr);
        const std::string log = p.logText();
        EXPECT_NE(log.find(row.path + ": "), std::string::npos) << log;
        EXPECT_NE(log.find(row.message), std::string::npos) << log;
        EXPECT_EQ(play(p, {{0, 0x90, 69, 100}}, 2000, {64}).left,
                  play(reference, {{0, 0x90, 69, 100}}, 2000, {64}).left);
    }
}

// A session whose patch text is cut short, or holds a NUL byte before its end, is
// refused with a line in the host's log: the playing patch stays.
TEST_F(Lv2HostTest, AStateWithACutOrNulTextKeepsThePlayingPatch) {
    spit(file("sine.wrp"), kSinePatch);
    std::string withNul = kSinePatch;
    withNul[withNul.find("{{{MODULE 3,")] = '\0';
    const struct {
        const char* what;
        std::string text;  // as the host keeps it, its terminator included
        const char* message;
    } rows[] = {
        {"cut", kSinePatch.substr(0, kSinePatch.find("{{{MODULE 3,")) + '\0', "2 modules were read"},
        {"a NUL byte", withNul + '\0', "holds a NUL byte (at byte "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Lv2Instance p(world, 44100), reference(world, 44100);
        load(p, file("sine.wrp"));
        load(reference, file("sine.wrp"));
        struct Stored {
            LV2_URID key, type;
            const std::string* text;
        } stored{world.map(WW_LV2__patchText), world.map(LV2_ATOM__String), &row.text};
        const auto retrieve = [](LV2_State_Handle h, std::uint32_t key, std::size_t* size,
                                 std::uint32_t* type, std::uint32_t* flags) -> const void* {
            const auto* s = static_cast<const Stored*>(h);
            if (key != s->key) return nullptr;
            *size = s->text->size();
            *type = s->type;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return s->text->data();
        };
        const auto* state = static_cast<const LV2_State_Interface*>(
            lilv_instance_get_extension_data(p.instance(), LV2_STATE__interface));
        ASSERT_NE(state, nullptr);
        const LV2_Feature* none[] = {nullptr};
        EXPECT_NE(state->restore(lilv_instance_get_handle(p.instance()), retrieve, &stored, 0, none),
                  LV2_STATE_SUCCESS);
        const std::string log = p.logText();
        EXPECT_NE(log.find(std::string("the session's patch: ")), std::string::npos) << log;
        EXPECT_NE(log.find(row.message), std::string::npos) << log;
        EXPECT_NE(log.find("the playing patch stays"), std::string::npos) << log;
        EXPECT_EQ(play(p, {{0, 0x90, 69, 100}}, 2000, {64}).left,
                  play(reference, {{0, 0x90, 69, 100}}, 2000, {64}).left);
    }
}

// A rate the plugin cannot play is refused with its value written as people write it.
TEST_F(Lv2HostTest, ARefusedRateIsNamedPlainly) {
    for (const auto& [rate, text] : {std::pair{8000.0, "8000"}, {44100.5, "44100.5"}, {300000.0, "300000"}}) {
        SCOPED_TRACE(text);
        Lv2Instance p(world, rate);
        EXPECT_FALSE(p.ok());
        EXPECT_NE(p.logText().find(std::string("the host's rate of ") + text +
                                   " frames a second is not one of 22050 to 192000"),
                  std::string::npos)
            << p.logText();
    }
}

// A save to the loaded file is heard within a second, at any block size; a damaged save
// is logged and changes nothing, and saving it whole again loads it.
TEST_F(Lv2HostTest, ASavedFileIsReloaded) {
    const std::string path = file("edit.wrp");
    spit(path, kSinePatch);
    Lv2Instance p(world, 48000);
    load(p, path);
    Played out = play(p, {{0, 0x90, 69, 100}}, 4800, {256});
    EXPECT_GT(peak(std::span(out.left).subspan(2400)), 0.1);

    // The same patch with the OSC's amplitude at 0: silence once reloaded.
    std::string quiet = kSinePatch;
    quiet.replace(quiet.find("POT 4,16000"), 11, "POT 4,0");
    spit(path, quiet);
    out = play(p, {}, 48000, {1000, 7, 4096});
    EXPECT_LT(peak(std::span(out.left).subspan(out.left.size() - 4800)), 1e-4);
    EXPECT_NE(p.logText().find("loaded " + path), std::string::npos);

    spit(path, kDamagedPatch);
    out = play(p, {{0, 0x90, 69, 100}}, 48000, {512});
    EXPECT_NE(p.logText().find("Unexpected"), std::string::npos) << p.logText();
    EXPECT_LT(peak(std::span(out.left).subspan(out.left.size() - 4800)), 1e-4);  // still the quiet one

    // A new patch starts with no notes held: the note comes after the reload.
    spit(path, kSinePatch);
    play(p, {}, 48000, {512});
    out = play(p, {{0, 0x90, 69, 100}}, 4800, {512});
    EXPECT_GT(peak(std::span(out.left).subspan(2400)), 0.1);
    EXPECT_EQ(p.allocationsInRun, 0);
}

// Blocks of every size from 1 to 8192, changing from call to call, with notes, while
// patches load on the worker's own thread: run() allocates nothing, and what it plays
// does not depend on the block sizes.
TEST_F(Lv2HostTest, RunAllocatesNothingWhateverTheBlockSizes) {
    spit(file("sine.wrp"), kSinePatch);
    for (double rate : {44100.0, 48000.0, 192000.0}) {
        SCOPED_TRACE(rate);
        Lv2Instance steady(world, rate);
        Lv2Instance varied(world, rate, Lv2Instance::Worker::Thread);
        std::vector<int> sizes;
        for (int i = 0; i < 40; ++i) sizes.push_back(1 + (i * 2654435761u) % 8192);
        sizes.push_back(8192);
        const std::int64_t frames = std::accumulate(sizes.begin(), sizes.end(), std::int64_t{0});
        Events notes;
        for (std::uint32_t f = 0; f + 20000 < frames; f += 20000) {
            notes.push_back({f, 0x90, static_cast<std::uint8_t>(48 + f % 24), 100});
            notes.push_back({f + 15000, 0x80, static_cast<std::uint8_t>(48 + f % 24), 0});
        }
        const Played a = play(steady, notes, frames, {256});
        const Played b = play(varied, notes, frames, sizes);
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(varied.allocationsInRun, 0);
        EXPECT_EQ(steady.allocationsInRun, 0);

        // Loads on the worker thread while blocks go on.
        std::vector<float> l, r;
        for (int i = 0; i < 20; ++i) {
            if (i % 5 == 0) varied.addPatchPath(0, file("sine.wrp"));
            varied.addMidi(0, 0x90, 69, 100);
            varied.run(sizes[static_cast<std::size_t>(i)], l, r);
        }
        varied.deliver();
        varied.run(64, l, r);
        EXPECT_EQ(varied.allocationsInRun, 0);
    }
}

// The level control scales the output; 0 dB leaves it exactly as it was.
TEST_F(Lv2HostTest, TheLevelControlScalesTheOutput) {
    Lv2Instance a(world, 44100), b(world, 44100);
    b.setLevel(-6.0f);
    const auto la = play(a, kNote69, 8000, {128}).left, lb = play(b, kNote69, 8000, {128}).left;
    for (std::size_t i = 0; i < la.size(); ++i) ASSERT_NEAR(lb[i], la[i] * 0.501187f, 1e-6f) << i;
}

}  // namespace
}  // namespace ww::test

namespace ww::test {
namespace {

// The latency port tells where a note-on is heard: the Gate's step through the converter
// crosses its half at the reported frame. Conversion adds at most 1.5 ms, and at most 72
// frames up to 96000.
TEST_F(Lv2HostTest, TheReportedLatencyIsWhereTheNoteIsHeard) {
    spit(file("sine.wrp"), kSinePatch);
    for (double rate : {22050.0, 48000.0, 88200.0, 96000.0, 192000.0}) {
        SCOPED_TRACE(rate);
        Lv2Instance p(world, rate);
        load(p, file("sine.wrp"));
        EXPECT_LE(p.latency(), 0.0015 * rate);
        if (rate <= 96000) {
            EXPECT_LE(p.latency(), 72.0f);
        }
        const Played out = play(p, {{1000, 0x90, 69, 100}}, 8000, {333});
        const auto half = std::find_if(out.right.begin(), out.right.end(), [](float v) { return v > 0.25f; });
        const double heard = static_cast<double>(half - out.right.begin()) - 1000;
        // The note lands on the engine frame its host frame falls in: up to one engine
        // frame early.
        EXPECT_NEAR(heard, p.latency(), rate / 44100 + 1.5);
    }
}

// The examples played from MIDI are the plugin's presets, as a host's preset menu lists
// them: exactly those, by their titles, and each plays as its patch file does.
TEST(Lv2Presets, TheMidiPlayedExamplesArePresetsThatPlayAsTheirFiles) {
    Lv2World world;
    ASSERT_NE(world.plugin(), nullptr);
    LilvNode* presetClass = lilv_new_uri(world.world(), LV2_PRESETS__Preset);
    LilvNode* label = lilv_new_uri(world.world(), LILV_NS_RDFS "label");
    LilvNodes* presets = lilv_plugin_get_related(world.plugin(), presetClass);
    std::map<std::string, const LilvNode*> byLabel;
    LILV_FOREACH (nodes, i, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        lilv_world_load_resource(world.world(), preset);
        LilvNodes* labels = lilv_world_find_nodes(world.world(), preset, label, nullptr);
        ASSERT_EQ(lilv_nodes_size(labels), 1u) << lilv_node_as_uri(preset);
        byLabel[lilv_node_as_string(lilv_nodes_get_first(labels))] = preset;
        lilv_nodes_free(labels);
    }
    std::map<std::string, std::string> expected;  // title -> file
    for (const Example& e : examples())
        if (e.midi) expected[e.title] = WW_SOURCE_DIR "/patches/" + examplePath(e);
    std::vector<std::string> labels, titles;
    for (const auto& [l, _] : byLabel) labels.push_back(l);
    for (const auto& [t, _] : expected) titles.push_back(t);
    EXPECT_EQ(labels, titles);

    for (const auto& [title, path] : expected) {
        SCOPED_TRACE(title);
        const auto found = byLabel.find(title);
        if (found == byLabel.end()) continue;
        LilvState* state = lilv_state_new_from_world(world.world(), world.mapFeature(), found->second);
        ASSERT_NE(state, nullptr);
        Lv2Instance preset(world, 44100);
        std::vector<float> l, r;
        preset.run(1, l, r);
        lilv_state_restore(state, preset.instance(), nullptr, nullptr, 0, nullptr);
        lilv_state_free(state);
        Lv2Instance file(world, 44100);
        file.addPatchPath(0, path);
        file.run(1, l, r);
        file.deliver();
        const Played a = play(preset, kNote69, 22050, {256});
        const Played b = play(file, kNote69, 22050, {256});
        EXPECT_EQ(a.left, b.left);
        EXPECT_GT(peak(a.left), 0.01);  // heard (the strings rise slowly)
    }
    lilv_nodes_free(presets);
    lilv_node_free(label);
    lilv_node_free(presetClass);
}

}  // namespace
}  // namespace ww::test

// --- Host parameters: "Parameter 1".."Parameter 16" turn the knobs a patch links to them.
namespace ww::test {
namespace {

// A free-running OSC sine into OUT, its Freq. at 5000 in the patch; `link` is the line
// that links Freq. (PARAM or MIDICC), or none.
std::string oscPatch(const std::string& link, int freq = 5000) {
    return "FILETYPE WRP\nPROGRAM Wirewright\nVERSION 1.00\nNAME osc\n{{{PATCH\nOFFSET 0,0\n"
           "{{{MODULE 1,OSC\nOFFSET 10,10\nPOT 0," +
           std::to_string(freq) + "\nPOT 4,16000\n" + link +
           "MODE 0\n}}}MODULE\n"
           "{{{MODULE 2,OUT\nOFFSET 250,10\nINPUT 0,1,0\nINPUT 6,1,0\n}}}MODULE\n}}}PATCH\n";
}

// The host's value sets the knob from the first block on, whatever the patch says: as if
// the patch had the knob there (0..1 over 0..32767, to the nearest, held at the ends).
TEST_F(Lv2HostTest, AParameterSetsItsKnobAsThePatchWouldFromTheFirstBlock) {
    spit(file("linked.wrp"), oscPatch("PARAM 0,1\n"));
    const struct {
        float value;
        int knob;
    } rows[] = {{0.0f, 0}, {0.25f, 8192}, {0.5f, 16384}, {1.0f, 32767}, {1.5f, 32767}, {-1.0f, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        spit(file("fixed.wrp"), oscPatch("", row.knob));
        Lv2Instance linked(world, 44100), fixed(world, 44100);
        linked.setParameter(1, row.value);
        linked.setParameter(2, 0.9f);  // another parameter turns nothing here
        load(linked, file("linked.wrp"));
        load(fixed, file("fixed.wrp"));
        const auto a = play(linked, {}, 4096, {256}).left;
        EXPECT_EQ(a, play(fixed, {}, 4096, {256}).left);
        if (row.knob > 0) {
            EXPECT_GT(peak(a), 0.1);
        }
    }
}

// A sweep of parameter 1 over 128 blocks, one value c / 127 a block, plays the same
// samples as the same sweep sent as controller values c on the first frame of each block
// to a knob learned to that controller; and it changes the pitch as the knob does.
TEST_F(Lv2HostTest, AParameterSweepPlaysAsTheSameSweepByMidiController) {
    spit(file("param.wrp"), oscPatch("PARAM 0,1\n"));
    spit(file("cc.wrp"), oscPatch("MIDICC 0,1,74\n"));
    Lv2Instance byParameter(world, 44100), byController(world, 44100), still(world, 44100);
    load(byParameter, file("param.wrp"));
    load(byController, file("cc.wrp"));
    load(still, file("param.wrp"));
    still.setParameter(1, 0.0f);
    std::vector<float> a, b, c, r;
    for (int value = 0; value < 128; ++value) {
        byParameter.setParameter(1, static_cast<float>(value) / 127.0f);
        byController.addMidi(0, 0xB0, 74, static_cast<std::uint8_t>(value));
        byParameter.run(100, a, r);
        byController.run(100, b, r);
        still.run(100, c, r);
    }
    std::size_t first = 0;
    while (first < a.size() && a[first] == b[first]) ++first;
    EXPECT_EQ(first, a.size()) << "first difference at frame " << first;
    EXPECT_NE(a, c);
    EXPECT_EQ(byParameter.allocationsInRun, 0);
}

// The session keeps the links (in the patch text) and the host keeps the parameters'
// values: restored into a fresh instance, the knobs sit where the host's values put them,
// and the parameter goes on turning them.
TEST_F(Lv2HostTest, StateRestoreKeepsTheLinksAndTheHostsValues) {
    spit(file("linked.wrp"), oscPatch("PARAM 0,1\n"));
    Lv2Instance a(world, 44100);
    load(a, file("linked.wrp"));
    a.setParameter(1, 0.8f);
    std::vector<float> l, r;
    a.run(64, l, r);
    LilvState* saved = a.saveState();
    ASSERT_NE(saved, nullptr);
    char* text = lilv_state_to_string(world.world(), world.mapFeature(), world.unmapFeature(), saved,
                                      "urn:ww:state", nullptr);
    EXPECT_NE(std::string(text).find("PARAM 0,1"), std::string::npos) << text;
    EXPECT_NE(std::string(text).find("param_1"), std::string::npos) << text;
    std::filesystem::remove(file("linked.wrp"));

    LilvState* back = lilv_state_new_from_string(world.world(), world.mapFeature(), text);
    Lv2Instance b(world, 44100);
    b.run(64, l, r);
    b.restoreState(back);
    EXPECT_FLOAT_EQ(b.parameter(1), 0.8f);

    spit(file("linked.wrp"), oscPatch("PARAM 0,1\n"));
    Lv2Instance c(world, 44100);
    load(c, file("linked.wrp"));
    c.setParameter(1, 0.8f);
    EXPECT_EQ(play(b, {}, 3000, {100}).left, play(c, {}, 3000, {100}).left);
    b.setParameter(1, 0.3f);
    c.setParameter(1, 0.3f);
    const auto turned = play(b, {}, 3000, {100}).left;
    EXPECT_EQ(turned, play(c, {}, 3000, {100}).left);
    lilv_free(text);
    lilv_state_free(saved);
    lilv_state_free(back);
}

}  // namespace
}  // namespace ww::test

// --- What hosts read from the bundle.
namespace ww::test {
namespace {

class Lv2Metadata : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(world.plugin(), nullptr); }
    LilvNode* uri(const char* u) { return keep(lilv_new_uri(world.world(), u)); }
    LilvNode* keep(LilvNode* n) {
        nodes_.emplace_back(n, &lilv_node_free);
        return n;
    }
    // The plugin's own value of the property (read from its data, which lilv loads on the
    // first such question), or null.
    const LilvNode* pluginValue(const char* property) {
        LilvNodes* values = lilv_plugin_get_value(world.plugin(), uri(property));
        const LilvNode* first = values != nullptr ? keep(lilv_node_duplicate(lilv_nodes_get_first(values))) : nullptr;
        lilv_nodes_free(values);
        return first;
    }
    const LilvPort* port(const char* symbol) {
        return lilv_plugin_get_port_by_symbol(world.plugin(), keep(lilv_new_string(world.world(), symbol)));
    }

    Lv2World world;

private:
    std::vector<std::unique_ptr<LilvNode, void (*)(LilvNode*)>> nodes_;
};

// Released builds carry an even minor version (hosts hide odd ones as development
// builds), and it follows the program's version: 2 x (100 x major + minor).
TEST_F(Lv2Metadata, TheVersionIsAReleaseVersionThatFollowsTheProgramsVersion) {
    const LilvNode* plugin = lilv_plugin_get_uri(world.plugin());
    const LilvNode* minor = pluginValue(LV2_CORE__minorVersion);
    ASSERT_NE(minor, nullptr);
    int major = 0, programMinor = 0;
    ASSERT_EQ(std::sscanf(WW_VERSION, "%d.%d", &major, &programMinor), 2);
    EXPECT_EQ(lilv_node_as_int(minor), 2 * (100 * major + programMinor));
    EXPECT_EQ(lilv_node_as_int(minor) % 2, 0);
    EXPECT_EQ(std::string(lilv_node_as_uri(plugin)).rfind("urn:wirewright:", 0), 0u);
}

TEST_F(Lv2Metadata, TheOutputsAreTheStereoMainOutputGroup) {
    const LilvNode* group = pluginValue(LV2_PORT_GROUPS__mainOutput);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(
        lilv_world_ask(world.world(), group, uri(LILV_NS_RDF "type"), uri(LV2_PORT_GROUPS__StereoGroup)));
    const struct {
        const char* symbol;
        const char* designation;
    } rows[] = {{"out_left", LV2_PORT_GROUPS__left}, {"out_right", LV2_PORT_GROUPS__right}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.symbol);
        const LilvPort* p = port(row.symbol);
        ASSERT_NE(p, nullptr);
        const LilvNode* in = keep(lilv_port_get(world.plugin(), p, uri(LV2_PORT_GROUPS__group)));
        const LilvNode* as = keep(lilv_port_get(world.plugin(), p, uri(LV2_CORE__designation)));
        ASSERT_TRUE(in != nullptr && as != nullptr);
        EXPECT_TRUE(lilv_node_equals(in, group));
        EXPECT_TRUE(lilv_node_equals(as, uri(row.designation)));
    }
}

// The notify port carries paths of up to 4 KiB; the MIDI input takes them from the host.
TEST_F(Lv2Metadata, TheAtomPortsAskForRoomForAWholePath) {
    for (const char* symbol : {"notify", "midi_in"}) {
        SCOPED_TRACE(symbol);
        const LilvNode* size =
            keep(lilv_port_get(world.plugin(), port(symbol), uri(LV2_RESIZE_PORT__minimumSize)));
        ASSERT_NE(size, nullptr);
        EXPECT_GE(lilv_node_as_int(size), 4096 + 256);
    }
}

TEST_F(Lv2Metadata, SixteenParametersFrom0To1) {
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        const LilvPort* p = port(("param_" + std::to_string(n)).c_str());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(lilv_port_get_index(world.plugin(), p),
                  static_cast<std::uint32_t>(lv2::kFirstParameter + n - 1));
        EXPECT_STREQ(lilv_node_as_string(keep(lilv_port_get_name(world.plugin(), p))),
                     ("Parameter " + std::to_string(n)).c_str());
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(world.plugin(), p, &def, &min, &max);
        keep(def);
        keep(min);
        keep(max);
        EXPECT_EQ(lilv_node_as_float(min), 0.0f);
        EXPECT_EQ(lilv_node_as_float(max), 1.0f);
        EXPECT_EQ(lilv_node_as_float(def), lv2::kParameterDefault);
        EXPECT_TRUE(lilv_port_is_a(world.plugin(), p, uri(LV2_CORE__InputPort)));
    }
}

}  // namespace
}  // namespace ww::test
