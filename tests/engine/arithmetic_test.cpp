// Arithmetic, logic and shapers: hand-derived values, the gates against their high/low
// rules, and the overflowing inputs that must wrap rather than trap.
#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

#include "wired.h"

namespace ww::test {
namespace {

// One table row, run through a freshly built module for a single frame; the name goes into the
// trace so a failing row can be found.
struct Case {
    const char* name;
    const char* key;
    // The number of entries also sets how many inputs are wired on construction, so a row wires
    // exactly the inputs it drives.
    std::vector<std::int32_t> inputs;                      // inputs 0, 1, ... in order
    // Each pair is a control index and its value, applied before any input is driven.
    std::vector<std::pair<int, std::int32_t>> controls;    // the rest keep their defaults
    // Only as many outputs as are listed are compared; any further outputs go unchecked.
    std::vector<std::int32_t> outputs;                     // outputs 0, 1, ... after one frame
};

// Each row's expected values are derived by hand from the rule in the comment above its group,
// e.g. CTR with control 0 at 0, control 2 at 7 and inputs {1000, 0, 5} gives ((0 + 0) * 1000 >>
// 14) + 5 + 7 = 12.
const std::vector<Case> kCases = {
    // MUL: (a*b) >> 15 of the wrapped 32-bit product.
    {"MUL full scale squared", "MUL", {32767, 32767}, {}, {32766}},
    {"MUL most negative squared", "MUL", {-32768, -32768}, {}, {32768}},
    {"MUL shift rounds down", "MUL", {-1, 1}, {}, {-1}},
    {"MUL product wraps to INT_MIN", "MUL", {65536, 32768}, {}, {-65536}},
    {"MUL product wraps to 0", "MUL", {65536, 65536}, {}, {0}},
    // SUB: "noninv" minus "inv".
    {"SUB noninv only", "SUB", {0, 1234}, {}, {1234}},
    {"SUB inv only", "SUB", {1234, 0}, {}, {-1234}},
    {"SUB both", "SUB", {300, 1000}, {}, {700}},
    {"SUB wraps", "SUB", {1, INT_MIN}, {}, {INT_MAX}},
    // SPLIT: pos, neg, abs.
    {"SPLIT negative", "SPLIT", {-5}, {}, {0, -5, 5}},
    {"SPLIT positive", "SPLIT", {7}, {}, {7, 0, 7}},
    {"SPLIT zero", "SPLIT", {0}, {}, {0, 0, 0}},
    {"SPLIT INT_MIN", "SPLIT", {INT_MIN}, {}, {0, INT_MIN, INT_MIN}},
    // NOT and XOR: high is greater than 0.
    {"NOT of 0", "NOT", {0}, {}, {32767}},
    {"NOT of 1", "NOT", {1}, {}, {0}},
    {"NOT of -1", "NOT", {-1}, {}, {32767}},
    {"XOR low low", "XOR", {0, -7}, {}, {0}},
    {"XOR high low", "XOR", {1, 0}, {}, {32767}},
    {"XOR low high", "XOR", {INT_MIN, 5}, {}, {32767}},
    {"XOR high high", "XOR", {1, INT_MAX}, {}, {0}},
    // CTR: (((Mod + Gain) * In) >> 14) + Offs + Offset.
    {"CTR gain 0 leaves the offsets", "CTR", {1000, 0, 5}, {{0, 0}, {2, 7}}, {12}},
    {"CTR 16384 is unity", "CTR", {-1234, 0, 0}, {{0, 16384}}, {-1234}},
    {"CTR negative gain inverts", "CTR", {1000, 0, 0}, {{0, -16384}}, {-1000}},
    {"CTR Mod adds to Gain", "CTR", {100, 8192, 0}, {{0, 8192}}, {100}},
    {"CTR shift rounds down", "CTR", {-1, 0, 0}, {{0, 1}}, {-1}},
    {"CTR product wraps", "CTR", {65536, 0, 0}, {{0, 65536}, {2, 3}}, {3}},
    {"CTR offsets wrap", "CTR", {0, 0, INT_MAX}, {{2, 1}}, {INT_MIN}},
    // BIT: one step of q further from zero than the truncated quotient.
    {"BIT 0 gives -q", "BIT", {0, 0}, {{0, 1000}}, {-1000}},
    {"BIT positive", "BIT", {1500, 0}, {{0, 1000}}, {2000}},
    {"BIT negative truncates toward zero", "BIT", {-1500, 0}, {{0, 1000}}, {-2000}},
    {"BIT exact multiple still steps", "BIT", {2000, 0}, {{0, 1000}}, {3000}},
    {"BIT exact negative multiple", "BIT", {-2000, 0}, {{0, 1000}}, {-3000}},
    {"BIT q from a negative bits input", "BIT", {1500, -1000}, {{0, 0}}, {2000}},
    {"BIT q is |bits + Bits|", "BIT", {1500, -1300}, {{0, 300}}, {2000}},
    {"BIT q 0 passes", "BIT", {-7, 0}, {{0, 0}}, {-7}},
    {"BIT q 0 from cancelling terms", "BIT", {1234, 500}, {{0, -500}}, {1234}},
    {"BIT product wraps", "BIT", {INT_MAX, 3}, {{0, 0}}, {-2147483647}},
    {"BIT quotient step wraps", "BIT", {INT_MIN, 1}, {{0, 0}}, {INT_MAX}},
    {"BIT q of INT_MIN", "BIT", {5, INT_MIN}, {{0, 0}}, {INT_MIN}},
    {"BIT INT_MIN by INT_MIN", "BIT", {INT_MIN, INT_MIN}, {{0, 0}}, {0}},
    // CLP: level, gate, drive, clip.
    {"CLP inside the gate", "CLP", {500, 0, 0, 0}, {{0, 16384}, {2, 1000}, {4, 0}}, {0}},
    {"CLP at the gate", "CLP", {-1000, 0, 0, 0}, {{0, 16384}, {2, 1000}, {4, 0}}, {0}},
    {"CLP just past the gate", "CLP", {1001, 0, 0, 0}, {{0, 16384}, {2, 1000}, {4, 0}}, {1}},
    {"CLP above the gate", "CLP", {3000, 0, 0, 0}, {{0, 16384}, {2, 1000}, {4, 0}}, {2000}},
    {"CLP below the gate", "CLP", {-3000, 0, 0, 0}, {{0, 16384}, {2, 1000}, {4, 0}}, {-2000}},
    {"CLP drive doubles", "CLP", {3000, 0, 0, 0}, {{0, 16384}, {2, 1000}, {4, 8192}}, {4000}},
    {"CLP drive doubles negative", "CLP", {-3000, 0, 0, 0}, {{0, 16384}, {2, 1000}, {4, 8192}}, {-4000}},
    {"CLP drive clips high", "CLP", {30000, 0, 0, 0}, {{0, 16384}, {2, 1000}, {4, 8192}}, {32767}},
    {"CLP drive clips low", "CLP", {-30000, 0, 0, 0}, {{0, 16384}, {2, 1000}, {4, 8192}}, {-32768}},
    {"CLP level clamps before the gate", "CLP", {30000, 0, 0, 0}, {{0, 32767}, {2, 1000}, {4, 0}}, {31767}},
    {"CLP lev input adds to Lev", "CLP", {3000, 16384, 0, 0}, {{0, 0}, {2, 0}, {4, 0}}, {3000}},
    {"CLP negative gate is none", "CLP", {300, 0, -800, 0}, {{0, 16384}, {2, 300}, {4, 0}}, {300}},
    {"CLP negative drive cancels", "CLP", {3000, 0, 0, -4096}, {{0, 16384}, {2, 0}, {4, -4096}}, {0}},
    {"CLP shifts round down", "CLP", {-1, 0, 0, 1}, {{0, 16384}, {2, 0}, {4, 0}}, {-2}},
    {"CLP level product wraps", "CLP", {65536, 65536, 0, 0}, {{0, 0}, {2, 0}, {4, 0}}, {0}},
    {"CLP drive product wraps", "CLP", {4096, 0, 0, 1 << 20}, {{0, 16384}, {2, 0}, {4, 0}}, {4096}},
    // SIN: the low 16 bits index an inverted sine period.
    {"SIN 0", "SIN", {0}, {}, {0}},
    {"SIN quarter", "SIN", {16384}, {}, {-32767}},
    {"SIN minus quarter", "SIN", {-16384}, {}, {32767}},
    {"SIN eighth", "SIN", {8192}, {}, {-23169}},
    {"SIN 1", "SIN", {1}, {}, {-3}},
    {"SIN -1", "SIN", {-1}, {}, {3}},
    {"SIN 32767", "SIN", {32767}, {}, {-3}},
    {"SIN -32768", "SIN", {-32768}, {}, {0}},
    {"SIN wraps above the range", "SIN", {65536 + 16384}, {}, {-32767}},
    {"SIN INT_MIN", "SIN", {INT_MIN}, {}, {0}},
    {"SIN INT_MAX", "SIN", {INT_MAX}, {}, {3}},
};

TEST(Arithmetic, NamedCases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new module per row, so no state from an earlier row can reach this one.
        Wired w(c.key, static_cast<int>(c.inputs.size()));
        for (auto [control, value] : c.controls) w.set(control, value);
        for (std::size_t k = 0; k < c.inputs.size(); ++k) w.drive(static_cast<int>(k), c.inputs[k]);
        // Exactly one frame, so each expected output must follow from that frame's inputs alone.
        w.step();
        for (std::size_t k = 0; k < c.outputs.size(); ++k) EXPECT_EQ(w.out(static_cast<int>(k)), c.outputs[k]) << "output " << k;
    }
}

// Every adder sums exactly its own inputs: inputs beyond its size are wired too and must
// not count, and eight full-scale inputs are not limited.
TEST(Arithmetic, AddersSumTheirOwnInputsUnlimited) {
    // Indexed by n - 2, so the entry for n inputs is the adder that owns n of them.
    const char* keys[] = {"AD2", "AD3", "AD4", "AD5", "AD6", "AD7", "AD8"};
    for (int n = 2; n <= 8; ++n) {
        SCOPED_TRACE(keys[n - 2]);
        // Nine inputs are wired, one more than the largest adder owns, so every adder has inputs
        // it must leave out.
        Wired w(keys[n - 2], 9);
        // Input k carries bit k, so the sum of the first n inputs is (1 << n) - 1 (AD3: 1 + 2 + 4
        // = 7), and any input beyond n that counted would set bit n or higher.
        for (int k = 0; k < 9; ++k) w.drive(k, 1 << k);
        w.step();
        EXPECT_EQ(w.out(0), (1 << n) - 1);

        // Only the owned inputs are re-driven; inputs n..8 still carry their bits from the
        // previous frame and must still not count. For n = 8 the sum is 262136, far above 16-bit
        // full scale.
        for (int k = 0; k < n; ++k) w.drive(k, 32767);
        w.step();
        EXPECT_EQ(w.out(0), 32767 * n);

        // INT_MAX + 1 with all other owned inputs 0 is the one sum that overflows, and it must
        // wrap to INT_MIN.
        for (int k = 0; k < n; ++k) w.drive(k, k == 0 ? INT_MAX : (k == 1 ? 1 : 0));
        w.step();
        EXPECT_EQ(w.out(0), INT_MIN);
    }
}

// The gates against their rules: true is an input greater than 0, the output for true is
// 32767, for false 0 except OR3, OR5 and OR7 (-32768). Each gate has one input more wired
// than it owns; that input must be ignored.
TEST(Arithmetic, GatesFollowTheirHighLowRules) {
    // One gate under test: its key, the number of inputs it owns, whether it needs all of them
    // high, and its output when the result is false.
    struct Gate {
        const char* key;
        int inputs;
        bool isAnd;
        std::int32_t falseValue;
    };
    const Gate gates[] = {
        {"LOR", 2, false, 0},      {"OR3", 3, false, -32768}, {"OR4", 4, false, 0},
        {"OR5", 5, false, -32768}, {"OR6", 6, false, 0},      {"OR7", 7, false, -32768},
        {"OR8", 8, false, 0},      {"AND", 2, true, 0},       {"AND3", 3, true, 0},
        {"AND4", 4, true, 0},      {"AND5", 5, true, 0},      {"AND6", 6, true, 0},
        {"AND7", 7, true, 0},      {"AND8", 8, true, 0},
    };
    // Every value here is greater than 0, from the smallest to the largest.
    const std::int32_t highs[] = {1, 32767, INT_MAX};
    // Every value here is 0 or less, so only the "greater than 0" rule separates them from the
    // highs.
    const std::int32_t lows[] = {0, -1, INT_MIN};

    for (const Gate& g : gates) {
        SCOPED_TRACE(g.key);
        const int n = g.inputs;
        // One input more than the gate owns is wired; it is index n in every frame below.
        Wired w(g.key, n + 1);
        // Drives all n + 1 wired inputs, runs one frame and returns output 0, so each check sees
        // only the pattern it names.
        auto frame = [&](auto valueOf) {
            for (int k = 0; k <= n; ++k) w.drive(k, valueOf(k));
            w.step();
            return w.out(0);
        };

        EXPECT_EQ(frame([](int) { return 0; }), g.falseValue) << "nothing high";
        // Cycles through 0, -1 and INT_MIN, so a rule that tested for non-zero would read -1 and
        // INT_MIN as high.
        EXPECT_EQ(frame([&](int k) { return lows[k % 3]; }), g.falseValue) << "all low";
        EXPECT_EQ(frame([&](int k) { return k == n ? 32767 : 0; }), g.falseValue) << "only the extra input";
        // The extra input is held at 0, so a gate that also counted it would not see every input
        // high.
        EXPECT_EQ(frame([&](int k) { return k == n ? 0 : highs[k % 3]; }), 32767) << "all own inputs high";
        for (int p = 0; p < n; ++p) {
            SCOPED_TRACE(p);
            // The extra input takes a low value here and a high one in allButP. An AND must then
            // be false in both frames, and an OR true in both.
            const std::int32_t onlyP = frame([&](int k) { return k == p ? highs[p % 3] : lows[k % 3]; });
            const std::int32_t allButP = frame([&](int k) { return k == p ? lows[p % 3] : highs[k % 3]; });
            if (g.isAnd) {
                EXPECT_EQ(onlyP, 0);
                EXPECT_EQ(allButP, 0);
            } else {
                EXPECT_EQ(onlyP, 32767);
                EXPECT_EQ(allButP, 32767);
            }
        }
    }
}

}  // namespace
}  // namespace ww::test
