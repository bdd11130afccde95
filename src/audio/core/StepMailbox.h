// Where the sequencers and drum pattern generators stand, handed from the audio thread
// to the user interface block by block: the step of every SEQ, SQ8, BINSEQ, DRM4 and
// DRM8, by slot, and the step of the first drum module (the playback control's "pattern
// step").
//
// The picture must follow what is heard, and a block is heard only once the blocks queued
// before it have played: up to five buffers, almost a second at the largest buffer size.
// So the steps of the last eight blocks are kept, each under its block number, and the
// user interface reads those of the block the device plays now.
//
// Threads. The audio thread writes one block's steps with the engine mutex held, once per
// refill; each block's entry is a seqlock: its number is cleared while it is written and
// set last, and a reader that finds another number after its reads saw an entry that was
// being overwritten and says so. Every value is an atomic byte: nothing locks, nothing
// allocates. The list of slots to look at is the audio thread's own, rebuilt under the
// mutex when the table's structure changed.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "patch/ModuleTable.h"

namespace ww {

class StepMailbox {
public:
    static constexpr int kNone = -1;
    // More than the five wave buffers that can be queued or playing.
    static constexpr int kKeptBlocks = 8;

    using Steps = std::array<std::int8_t, kNumSlots>;

    StepMailbox();

    // Audio thread, engine mutex held, once per refill, `block` counting the refills from
    // 0 since the stream opened:
    // - after a computed block: every step module's step;
    void publish(const ModuleTable& table, std::uint64_t block) noexcept;
    // - when the modules are reset on Stop: no step is playing;
    void clear(std::uint64_t block) noexcept;
    // - for a silent block (paused, stopped): the steps stay what they were.
    void hold(std::uint64_t block) noexcept;
    // The same, numbered one after another from 0 (tests, benchmarks).
    void publish(const ModuleTable& table) noexcept { publish(table, count()); }
    void clear() noexcept { clear(count()); }

    // Any thread. The steps (0-based; kNone for no step module or nothing computed since
    // Stop) at the end of block `block`, and the pattern step: the step of the drum module
    // in the lowest slot, kNone without one. False when that block is no longer kept (or
    // was overwritten while being read): `steps` is then unusable.
    bool read(std::uint64_t block, Steps& steps, int& patternStep) const noexcept;
    // The latest block's step of one slot, and its pattern step.
    int step(int slot) const noexcept;
    int patternStep() const noexcept;
    // How many blocks were written: the latest is count() - 1.
    std::uint64_t count() const noexcept { return count_.load(std::memory_order_acquire); }

private:
    struct Entry {
        std::atomic<std::uint64_t> block{kWriting};
        std::array<std::atomic<std::int8_t>, kNumSlots> steps;
        std::atomic<std::int8_t> patternStep{kNone};
    };
    static constexpr std::uint64_t kWriting = ~std::uint64_t{0};

    void rebuild(const ModuleTable& table) noexcept;
    void write(std::uint64_t block) noexcept;  // current_ into the block's entry

    std::array<Entry, kKeptBlocks> entries_;
    std::atomic<std::uint64_t> count_{0};

    // Audio thread only: the slots that hold step modules, in slot order, as of the
    // table's structure version `version_`, and their latest steps.
    std::array<std::uint8_t, kNumSlots> slots_{};
    int numSlots_ = 0;
    int firstDrum_ = 0;  // slot of the first drum module, 0 without one
    std::uint64_t version_ = 0;
    bool built_ = false;
    Steps current_{};
};

}  // namespace ww
