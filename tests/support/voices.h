// The benchmark patches, built in code (for the benchmarks and the engine's tests), and
// the plain hand-written model of the voice chain that serves as the speed floor (and, in
// the tests, as an independent check of the engine's numbers).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/Synth.h"
#include "engine/filters.h"
#include "engine/fixed.h"
#include "engine/mixers.h"
#include "engine/oscillators.h"

namespace ww::bench {

inline constexpr std::int32_t kPulseKind = kKindOscBase + 4;

// The smallest pitch value whose increment reaches `hz`.
inline std::int32_t pitchForHz(const EngineTables& t, double hz) {
    const double target = hz * 4294967296.0 / 44100.0;
    for (std::int32_t i = 0; i < EngineTables::kPitchSize; ++i)
        if (t.pitch[static_cast<std::size_t>(i)] >= target) return i;
    return 32767;
}

// Controls of one voice, spread over the voices so that no two are alike.
struct VoiceSettings {
    std::int32_t pitch;
    std::int32_t ecf[ecf::kControlCount];  // Lev 1, A, Lev 2, D, Lev 3, S, EnvMod, R, Cutoff, Reso
    std::int32_t eca[eca::kControlCount];  // Lev 1, A, Lev 2, D, Lev 3, S, Volume, R
};

inline VoiceSettings voiceSettings(const EngineTables& t, int v, int voices) {
    const double hz = 55.0 * std::pow(16.0, voices > 1 ? double(v) / (voices - 1) : 0.0);  // 55..880 Hz
    VoiceSettings s{};
    s.pitch = pitchForHz(t, hz);
    const std::int32_t ecf[ecf::kControlCount] = {28000, 3000 + 100 * v, 0,    9000 + 50 * v, 0,
                                                  12000, 24000,          8000, 3000 + 40 * v, 14000};
    const std::int32_t eca[eca::kControlCount] = {28000, 1000 + 20 * v, 0,    7000 + 30 * v,
                                                  0,     20000,         8192, 6000};
    std::copy(std::begin(ecf), std::end(ecf), s.ecf);
    std::copy(std::begin(eca), std::end(eca), s.eca);
    return s;
}

inline constexpr std::int32_t kMixLevel = 20000;

// Patch (b): a 4 Hz square clock, V voices of OSC (saw) -> ECF -> ECA, MX8 mixers of
// eight voices each, and one OUT module for every two mixers (left and right).
inline void buildVoices(Synth& synth, int voices) {
    ModuleTable& t = synth.modules();
    const int clock = t.allocateModule(kTypeOsc);
    setKind(t[clock], kPulseKind);
    setControl(t[clock], osc::kFreq, pitchForHz(synth.tables(), 4.0));
    std::vector<int> ecas;
    for (int v = 0; v < voices; ++v) {
        const VoiceSettings s = voiceSettings(synth.tables(), v, voices);
        const int osc = t.allocateModule(kTypeOsc);
        const int ecf = t.allocateModule(kTypeEcf);
        const int eca = t.allocateModule(kTypeEca);
        setControl(t[osc], osc::kFreq, s.pitch);
        for (int k = 0; k < ecf::kControlCount; ++k) setControl(t[ecf], k, s.ecf[k]);
        for (int k = 0; k < eca::kControlCount; ++k) setControl(t[eca], k, s.eca[k]);
        t.toggleConnection(ecf, ecf::kIn1, osc, osc::kOut, 0);
        t.toggleConnection(ecf, ecf::kGate, clock, osc::kOut, 0);
        t.toggleConnection(eca, eca::kIn1, ecf, ecf::kLp, 0);
        t.toggleConnection(eca, eca::kGate, clock, osc::kOut, 0);
        ecas.push_back(eca);
    }
    std::vector<int> mixers;
    for (std::size_t first = 0; first < ecas.size(); first += 8) {
        const int mx = t.allocateModule(kTypeMx8);
        for (std::size_t k = 0; k < 8 && first + k < ecas.size(); ++k) {
            setControl(t[mx], mixer::kLevels[k], kMixLevel);
            t.toggleConnection(mx, static_cast<int>(k), ecas[first + k], eca::kOut, 0);
        }
        mixers.push_back(mx);
    }
    for (std::size_t i = 0; i < mixers.size(); i += 2) {
        const int out = t.allocateModule(kTypeOut);
        t.toggleConnection(out, outs::kLeft1, mixers[i], mixer::kOut, 0);
        if (i + 1 < mixers.size()) t.toggleConnection(out, outs::kRight1, mixers[i + 1], mixer::kOut, 0);
    }
}

// The same patch as a plain loop: no table, no dispatch, the same integer formulas.
class VoiceFloor {
public:
    VoiceFloor(const EngineTables& tables, int voices) : t_(tables), voices_(static_cast<std::size_t>(voices)) {
        clockInc_ = t_.pitchLookup(pitchForHz(t_, 4.0));
        for (int v = 0; v < voices; ++v) {
            Voice& x = voices_[static_cast<std::size_t>(v)];
            x.s = voiceSettings(t_, v, voices);
            x.inc = t_.pitchLookup(x.s.pitch);
        }
    }

    void render(std::int16_t* block, int n) {
        for (int i = 0; i < n; i += 2) {
            // Clock: OSC pulse, amplitude 32767, threshold 0.
            const std::uint32_t oldClock = clockPhase_;
            clockPhase_ += clockInc_;
            const std::int32_t cx = ramp(oldClock) > 0 ? 32767 : -32767;
            const std::int32_t cy = ramp(clockPhase_) > 0 ? 32767 : -32767;
            const std::int32_t gate = (cx + cy) / 2;

            std::int32_t left = 0, right = 0, mix = 0;
            for (std::size_t v = 0; v < voices_.size(); ++v) {
                Voice& x = voices_[v];
                // OSC saw, amplitude 32767.
                const std::uint32_t old = x.phase;
                x.phase += x.inc;
                const std::int32_t osc = (((ramp(old) + ramp(x.phase)) / 2) * 32767) >> 15;
                // ECF.
                adsr(x.ecfLevel, x.ecfTop, gate, x.s.ecf[ecf::kA], x.s.ecf[ecf::kD], x.s.ecf[ecf::kS],
                     x.s.ecf[ecf::kR]);
                const std::int32_t mIn = std::clamp((osc * x.s.ecf[ecf::kLev1]) >> 13, -32768, 32767);
                const std::int32_t amount = std::clamp(x.s.ecf[ecf::kEnvMod], -32768, 32767);
                const std::int32_t f =
                    std::clamp((((x.ecfLevel >> 16) * amount) >> 15) + x.s.ecf[ecf::kCutoff], 0, 21000);
                const std::int32_t q = std::clamp(x.s.ecf[ecf::kReso], 0, 21000);
                const std::int32_t u = std::clamp(mIn + ((x.bp * q) >> 13) - 4 * x.lp, -32768, 32767);
                x.bp += ((u - x.bp) * f) >> 15;
                x.lp += ((x.bp - x.lp) * f) >> 15;
                // ECA.
                adsr(x.ecaLevel, x.ecaTop, gate, x.s.eca[eca::kA], x.s.eca[eca::kD], x.s.eca[eca::kS],
                     x.s.eca[eca::kR]);
                const std::int32_t mA = std::clamp((x.lp * x.s.eca[eca::kLev1]) >> 13, -32768, 32767);
                const std::int32_t vol = std::clamp(x.s.eca[eca::kVolume], -32768, 32767);
                const std::int32_t out = std::clamp(((((x.ecaLevel >> 16) * vol) >> 15) * mA) >> 12, -32768, 32767);
                // MX8 and OUT: mixers alternate between the left and the right of an OUT.
                mix += (out * gain_) >> 14;
                if (v % 8 == 7 || v + 1 == voices_.size()) {
                    if ((v / 8) % 2 == 0) left += mix >> 1;
                    else right += mix >> 1;
                    mix = 0;
                }
            }
            block[i] = static_cast<std::int16_t>(saturate16(left));
            block[i + 1] = static_cast<std::int16_t>(saturate16(right));
        }
    }

private:
    struct Voice {
        VoiceSettings s;
        std::uint32_t inc = 0, phase = 0;
        std::int32_t ecfLevel = 0, ecfTop = 0, bp = 0, lp = 0;
        std::int32_t ecaLevel = 0, ecaTop = 0;
    };

    static std::int32_t ramp(std::uint32_t p) { return static_cast<std::int16_t>(p >> 16); }

    void adsr(std::int32_t& level, std::int32_t& top, std::int32_t gate, std::int32_t a, std::int32_t d,
              std::int32_t s, std::int32_t r) const {
        constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
        if (gate <= 0) {
            level -= ((level >> 16) * t_.gainLookup(32767 - r)) >> 4;
            top = 0;
        } else if (gate > top) {
            const std::int64_t sum = std::int64_t{level} + t_.pitchLookup(32767 - a);
            if (sum > kMax) level = top = kMax;
            else level = static_cast<std::int32_t>(sum);
        } else {
            level -= (((level >> 16) - std::clamp(s, 0, 32767)) * t_.gainLookup(32767 - d)) >> 4;
        }
    }

    const EngineTables& t_;
    std::vector<Voice> voices_;
    std::uint32_t clockInc_ = 0, clockPhase_ = 0;
    std::int32_t gain_ = t_.gainLookup(kMixLevel);
};

// Patch (c): all 254 slots, every family, each module fed from earlier modules (so every
// cable carries this frame's value), with OUT modules spread through the table so that
// everything is heard.
inline void buildFullTable(Synth& synth) {
    ModuleTable& t = synth.modules();
    static constexpr int kTypes[] = {
        kTypeOsc, kTypeMos,    kTypeRnd,  kTypeFrm,   kTypeSinBank,    kTypeObVcf, kTypeMmf,  kTypeVca,
        kTypeAd2, kTypeAd5,    kTypeAd8,  kTypeMul,   kTypeSub,        kTypeSplit, kTypeLor,  kTypeOr8,
        kTypeAnd, kTypeAnd8,   kTypeNot,  kTypeXor,   kTypeCnt,        kTypeBin,   kTypeSel1, kTypeSel4,
        kTypeFf1, kTypeFf2,    kTypeCtr,  kTypeEnv,   kTypeSampleHold, kTypeGlide, kTypeTrig, kTypeSeq,
        kTypeSq8, kTypeBinSeq, kTypeSel8, kTypeSel16, kTypeSw1,        kTypeSw4,   kTypeFla,  kTypeDly,
        kTypeSdy, kTypeBit,    kTypeClp,  kTypeSin,   kTypeXyz,        kTypePan,   kTypeMx3,  kTypeMx4,
        kTypeMx8, kTypeMxo,    kTypeOuts, kTypeConM2, kTypeCons,       kTypeAux,   kTypeRet,  kTypeEcf,
        kTypeEca, kTypeDrm4,   kTypeDrm8};
    std::uint32_t rnd = 12345;
    auto next = [&rnd](std::uint32_t n) {
        rnd = rnd * 1103515245u + 12345u;
        return (rnd >> 8) % n;
    };
    int slot = 0;
    for (int i = 0; i < kLastModuleSlot; ++i) {
        const int type = (i % 8 == 7) ? kTypeOut : kTypes[static_cast<std::size_t>(i) % std::size(kTypes)];
        slot = t.allocateModule(type);
        if (slot == 0) break;
        if (type == kTypeOsc) setKind(t[slot], kKindOscBase + static_cast<std::int32_t>(next(6)));
        const ModuleType& mt = moduleTypes[static_cast<std::size_t>(type)];
        for (int in = 0; in < kNumInputs; ++in) {
            if (mt.inputLabels[static_cast<std::size_t>(in)] == nullptr || slot == 1) continue;
            // Mostly from any lower slot; one in eight from one of the eight slots just below.
            const int source = (next(8) == 0 && slot > 8) ? slot - 1 - static_cast<int>(next(8))
                                                          : 1 + static_cast<int>(next(static_cast<std::uint32_t>(slot - 1)));
            const ModuleType& st = moduleTypes[static_cast<std::size_t>(t[source].type)];
            for (int out = 0; out < kNumOutputs; ++out)
                if (st.outputLabels[static_cast<std::size_t>(out)] != nullptr) {
                    t.toggleConnection(slot, in, source, out, 0);
                    break;
                }
        }
    }
}

}  // namespace ww::bench
