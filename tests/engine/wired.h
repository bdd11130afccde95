// One module under test with its first inputs wired to hand-driven sources in lower slots,
// so every driven value reaches it in the same frame; and timing sketches of its gates.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rig.h"

namespace ww::test {

inline int typeOf(std::string_view key) {
    const int type = findTypeByKey(key);
    if (type < 0) throw std::runtime_error("no such module type");
    return type;
}

// The control that carries `label` in the catalogue.
inline int controlLabelled(std::string_view key, std::string_view label) {
    const auto& labels = moduleTypes[static_cast<std::size_t>(typeOf(key))].controlLabels;
    for (int k = 0; k < kNumControls; ++k)
        if (labels[static_cast<std::size_t>(k)] != nullptr && label == labels[static_cast<std::size_t>(k)]) return k;
    throw std::runtime_error("no such control label");
}

// The one fixture for a module under test: its first inputs wired to hand-driven sources
// in lower slots (always at least one source, so the module sits in slot 2 or later).
class Wired {
public:
    enum class Controls { Catalogue, Zero };  // the catalogue's defaults, or every control at 0

    // Inputs 0..inputs-1 of a new module of `type` are wired to source outputs.
    Wired(int type, int inputs, Controls controls = Controls::Catalogue) {
        for (int k = 0; k < std::max(inputs, 1); k += kPerSource) sources_.push_back(rig.source());
        unit = controls == Controls::Zero ? rig.addBare(type) : rig.add(type);
        for (int k = 0; k < inputs; ++k) rig.connect(unit, k, sourceOf(k), k % kPerSource);
    }
    Wired(std::string_view key, int inputs, Controls controls = Controls::Catalogue)
        : Wired(typeOf(key), inputs, controls) {}

    void drive(int input, std::int32_t value) { rig.drive(sourceOf(input), input % kPerSource, value); }
    void set(int control, std::int32_t value) { rig.set(unit, control, value); }
    std::int32_t out(int output) { return rig[unit].outputs[static_cast<std::size_t>(output)]; }
    std::int32_t state(int word) { return rig[unit].state[static_cast<std::size_t>(word)]; }
    Module& module() { return rig[unit]; }
    void step() { rig.step(); }
    // Output `output` after each of `frames` frames.
    std::vector<std::int32_t> trace(int output, int frames) { return rig.trace(unit, output, frames); }
    // The source that drives input `input`.
    int sourceOf(int input) const { return sources_[static_cast<std::size_t>(input / kPerSource)]; }

    Rig rig;
    int unit = 0;

private:
    static constexpr int kPerSource = 8;  // a source has eight connectable outputs
    std::vector<int> sources_;
};

// One input of a timing sketch, one character a frame: '_' drives 0, '^' 32767, '1' the
// smallest high value, '-' the low value -1.
struct Lane {
    int input;
    std::string_view levels;
};

inline std::int32_t levelOf(char c) {
    switch (c) {
        case '_': return 0;
        case '^': return 32767;
        case '1': return 1;
        case '-': return -1;
        default: throw std::runtime_error("bad level in sketch");
    }
}

// Runs the lanes frame by frame and draws each of `outputs` after every frame: '^' for
// 32767, '_' for 0, '?' for anything else.
inline std::vector<std::string> sketch(Wired& w, std::initializer_list<Lane> lanes,
                                       std::initializer_list<int> outputs) {
    const std::size_t frames = lanes.begin()->levels.size();
    std::vector<std::string> drawn(outputs.size());
    for (std::size_t f = 0; f < frames; ++f) {
        for (const Lane& lane : lanes) w.drive(lane.input, levelOf(lane.levels.at(f)));
        w.step();
        std::size_t row = 0;
        for (int output : outputs) {
            const std::int32_t v = w.out(output);
            drawn[row++] += v == 32767 ? '^' : (v == 0 ? '_' : '?');
        }
    }
    return drawn;
}

using Lines = std::vector<std::string>;

}  // namespace ww::test
