// The factory library, example by example: each loads without a reader message and plays
// ten seconds as the command line renders them (the MIDI-played ones play phrase.mid,
// which holds note 69 alone for its first two seconds). Each is heard, peaks between -18
// and -0.5 dBFS without a run of clamped frames, and the MIDI-played ones are in tune.
// The render's checksum is kept in renders.txt, so that a change that alters an example
// shows here and is judged; the test prints the new line when one differs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audio/core/MidiSource.h"
#include "engine/Synth.h"
#include "file/Log.h"
#include "file/Messages.h"
#include "file/MidiFile.h"
#include "file/PatchSession.h"
#include "file/Settings.h"
#include "help/Examples.h"
#include "patch/ModuleType.h"

namespace ww::test {
namespace {

namespace fs = std::filesystem;

const std::string kPatches = WW_SOURCE_DIR "/patches/";
constexpr int kRate = 44100;
constexpr int kSeconds = 10;
constexpr int kBlockValues = 2048;  // the command line's block

class ListedMessages final : public MessageSink {
public:
    void showMessage(MessageIcon, std::string_view caption, std::string_view text) override {
        shown += std::string(caption) + ": " + std::string(text) + "\n";
    }
    std::string shown;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const MidiFile& phrase() {
    static const MidiFile file = [] {
        const std::string bytes = slurp(WW_TEST_DATA_DIR "/examples/phrase.mid");
        MidiFile f;
        std::string error;
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        EXPECT_TRUE(readMidiFile({data, bytes.size()}, f, error)) << error;
        return f;
    }();
    return file;
}

// One example read into a fresh program state, as the command line reads it.
struct Loaded {
    explicit Loaded(const std::string& path) : session(synth->modules(), settings, messages, log) {
        result = session.loadPatchFile(path, true, true);
    }
    std::unique_ptr<Synth> synth = std::make_unique<Synth>();
    KeptSettings settings;
    NullLog log;
    ListedMessages messages;
    PatchSession session;
    LoadResult result;
};

std::vector<std::int16_t> render(Synth& synth, const MidiFile* midi) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(2 * kRate * kSeconds));
    // A player uses its file up: each render plays a copy of the phrase.
    std::optional<MidiFile> events;
    std::optional<MidiFilePlayer> player;
    if (midi != nullptr) player.emplace(events.emplace(*midi));
    for (std::size_t at = 0; at < out.size(); at += kBlockValues) {
        const int values = static_cast<int>(std::min<std::size_t>(kBlockValues, out.size() - at));
        std::scoped_lock lock(synth.modules().mutex());
        if (player)
            synth.renderBlock(out.data() + at, values, player->take(values / 2));
        else
            synth.renderBlock(out.data() + at, values);
    }
    return out;
}

std::uint64_t checksum(const std::vector<std::int16_t>& samples) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a over the little-endian bytes
    for (const std::int16_t s : samples) {
        const auto u = static_cast<std::uint16_t>(s);
        for (const std::uint8_t b : {static_cast<std::uint8_t>(u & 0xFF), static_cast<std::uint8_t>(u >> 8)}) {
            h ^= b;
            h *= 1099511628211ull;
        }
    }
    return h;
}

double dbfs(double magnitude) { return 20.0 * std::log10(magnitude / 32768.0); }

// The longest run of frames in which a channel sits at the 16-bit limit.
int longestClampedRun(const std::vector<std::int16_t>& samples) {
    int longest = 0;
    for (int channel = 0; channel < 2; ++channel) {
        int run = 0;
        for (std::size_t i = static_cast<std::size_t>(channel); i < samples.size(); i += 2) {
            run = (samples[i] == 32767 || samples[i] == -32768) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// The strongest frequency between `low` and `high` Hz in the mono sum of frames
// [from, to), Hann-windowed: a coarse scan, then a fine one around its peak.
double strongestFrequency(const std::vector<std::int16_t>& samples, int from, int to, double low, double high) {
    std::vector<double> x;
    const int n = to - from;
    for (int i = 0; i < n; ++i) {
        const std::size_t f = static_cast<std::size_t>(from + i);
        const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1));
        x.push_back(hann * (samples[2 * f] + samples[2 * f + 1]));
    }
    auto power = [&x](double hz) {
        const double w = 2 * std::numbers::pi * hz / kRate, c = 2 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (const double v : x) {
            const double s = v + c * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        return s1 * s1 + s2 * s2 - c * s1 * s2;
    };
    auto scan = [&power](double from, double to, double step) {
        double best = from, bestPower = -1;
        for (double hz = from; hz <= to; hz += step)
            if (const double p = power(hz); p > bestPower) {
                bestPower = p;
                best = hz;
            }
        return best;
    };
    const double coarse = scan(low, high, 0.5);
    return scan(coarse - 0.5, coarse + 0.5, 0.01);
}

// renders.txt: "group/stem.wrp checksum" a line.
std::map<std::string, std::string> recordedChecksums() {
    std::map<std::string, std::string> kept;
    std::istringstream in(slurp(WW_TEST_DATA_DIR "/examples/renders.txt"));
    std::string path, sum;
    while (in >> path >> sum) kept[path] = sum;
    return kept;
}

std::string hex(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

class ExampleTest : public ::testing::TestWithParam<std::size_t> {
protected:
    const Example& example() const { return examples()[GetParam()]; }
};

TEST_P(ExampleTest, LoadsPlaysAtItsLevelAndInTune) {
    const Example& e = example();
    Loaded loaded(kPatches + examplePath(e));
    ASSERT_TRUE(loaded.result.ok()) << loaded.messages.shown;
    EXPECT_EQ(loaded.messages.shown, "");

    const std::vector<std::int16_t> samples = render(*loaded.synth, e.midi ? &phrase() : nullptr);
    int peak = 0;
    double energy = 0;
    for (const std::int16_t s : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
        energy += static_cast<double>(s) * s;
    }
    const double rms = std::sqrt(energy / static_cast<double>(samples.size()));
    SCOPED_TRACE("peak " + std::to_string(dbfs(peak)) + " dBFS, rms " + std::to_string(dbfs(rms)) + " dBFS");
    EXPECT_GT(dbfs(rms), -40.0) << "hardly heard";
    EXPECT_GE(dbfs(peak), -18.0);
    EXPECT_LE(dbfs(peak), -0.5);
    EXPECT_LE(longestClampedRun(samples), 4);

    if (e.midi) {
        // Note 69 is held alone from the start to 2 s.
        const double hz = strongestFrequency(samples, kRate / 4, 2 * kRate - kRate / 10, 400.0, 480.0);
        EXPECT_NEAR(hz, 440.0, 440.0 * 0.002) << "note 69";
    }

    const std::string sum = hex(checksum(samples));
    const auto kept = recordedChecksums();
    const auto found = kept.find(examplePath(e));
    EXPECT_TRUE(found != kept.end() && found->second == sum)
        << "the render changed; if the change is meant, renders.txt takes:\n"
        << examplePath(e) << " " << sum;
}

INSTANTIATE_TEST_SUITE_P(Library, ExampleTest, ::testing::Range<std::size_t>(0, examples().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name = examples()[info.param].stem;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The table the menu, the help and the presets are built from says what the files hold:
// every example's file is there and uses exactly the modules its row names, and every
// patch in a group's folder has a row.
TEST(ExampleTable, MatchesThePatchFiles) {
    std::set<std::string> rows, groups;
    for (const ExampleGroup& g : exampleGroups()) groups.insert(g.folder);
    for (const Example& e : examples()) {
        SCOPED_TRACE(examplePath(e));
        EXPECT_TRUE(groups.contains(e.group));
        EXPECT_TRUE(rows.insert(examplePath(e)).second) << "listed twice";
        Loaded loaded(kPatches + examplePath(e));
        ASSERT_TRUE(loaded.result.ok());
        std::set<std::string> used;
        const ModuleTable& table = loaded.synth->modules();
        for (int slot = 1; slot < kNumSlots; ++slot)
            if (table[slot].type != 0) used.insert(moduleTypes[static_cast<std::size_t>(table[slot].type)].key);
        std::string keys;
        for (const std::string& k : used) keys += (keys.empty() ? "" : " ") + k;
        EXPECT_EQ(keys, e.keys);
    }
    for (const std::string& group : groups)
        for (const auto& entry : fs::directory_iterator(kPatches + group))
            EXPECT_TRUE(rows.contains(group + "/" + entry.path().filename().string())) << entry.path();
}

// Together the examples show every family of modules that make or change a sound.
TEST(ExampleTable, CoversEveryModuleFamily) {
    const std::vector<std::vector<std::string_view>> families = {
        {"OSC", "MOS", "RND", "FRM", "SINBNK"},
        {"MX3", "MX4", "MX8", "MXO", "OUT", "OUTS", "CONM2", "CONS", "AUX", "RET"},
        {"OBVCF", "MMF", "VCA", "XYZ", "ECF", "ECA"},
        {"ENV", "S/H", "GLI", "TRIG"},
        {"AD2", "MUL", "SUB", "SPLIT", "LOR", "AND", "NOT", "XOR", "CTR", "BIT", "CLP", "SIN"},
        {"CNT", "BIN", "SEL2", "FF1", "FF2", "SEQ", "SQ8", "BINSEQ", "SEL8", "SW1"},
        {"FLA", "DLY", "SDY", "PAN"},
        {"DRM4", "DRM8"},
        {"MIDI"}};
    for (const auto& family : families) {
        int shown = 0;
        for (const std::string_view key : family)
            for (const Example& e : examples()) shown += exampleUses(e, key) ? 1 : 0;
        EXPECT_GT(shown, 0) << family.front();
    }
    int midi = 0, fourVoices = 0;
    for (const Example& e : examples()) {
        if (!e.midi) continue;
        ++midi;
        Loaded loaded(kPatches + examplePath(e));
        int voices = 0;
        const ModuleTable& table = loaded.synth->modules();
        for (int slot = 1; slot < kNumSlots; ++slot)
            if (table[slot].type != 0 && std::string_view(moduleTypes[static_cast<std::size_t>(table[slot].type)].key) == "MIDI")
                ++voices;
        if (voices >= 4) ++fourVoices;
    }
    EXPECT_GE(examples().size(), 24u);
    EXPECT_GE(midi, 4);
    EXPECT_GE(fourVoices, 1);
}

}  // namespace
}  // namespace ww::test
