// A small patch built in code for engine tests: modules in slots, a hand-driven
// source, and a frame-by-frame run.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/Synth.h"

namespace ww::test {

struct StereoFrame {
    std::int16_t left;
    std::int16_t right;
    bool operator==(const StereoFrame&) const = default;
};

class Rig {
public:
    Synth synth;

    ModuleTable& table() { return synth.modules(); }
    Module& operator[](int slot) { return synth.modules()[slot]; }

    // Creates a module of the type; fails the test when the table is full.
    int add(int type) {
        const int slot = table().allocateModule(type);
        if (slot == 0) throw std::runtime_error("module table full");
        return slot;
    }
    // A module with every control at 0, whatever the catalogue's defaults, so each test
    // states the ones it needs.
    int addBare(int type) {
        const int slot = add(type);
        for (int k = 0; k < kNumControls; ++k) set(slot, k, 0);
        return slot;
    }
    // A source the test drives by hand: a "???" module has no algorithm, so whatever
    // the test writes into its outputs stays there. Outputs 0..7 are connectable.
    int source() { return add(kTypeUnknown); }
    void drive(int sourceSlot, int output, std::int32_t value) { (*this)[sourceSlot].outputs[output] = value; }

    void connect(int target, int input, int source, int output = 0) {
        table().toggleConnection(target, input, source, output, 0);
    }
    void set(int slot, int control, std::int32_t value) { setControl((*this)[slot], control, value); }

    // Computes one frame and returns it.
    StereoFrame step() {
        std::int16_t block[2];
        synth.renderBlock(block, 2);
        return {block[0], block[1]};
    }
    // Computes `frames` frames.
    std::vector<StereoFrame> run(int frames) {
        std::vector<std::int16_t> block(static_cast<std::size_t>(frames) * 2);
        synth.renderBlock(block.data(), static_cast<int>(block.size()));
        std::vector<StereoFrame> out;
        for (std::size_t i = 0; i < block.size(); i += 2) out.push_back({block[i], block[i + 1]});
        return out;
    }
    // Output `output` of `slot` after each of `frames` frames.
    std::vector<std::int32_t> trace(int slot, int output, int frames) {
        std::vector<std::int32_t> values;
        for (int i = 0; i < frames; ++i) {
            step();
            values.push_back((*this)[slot].outputs[output]);
        }
        return values;
    }
};

}  // namespace ww::test
