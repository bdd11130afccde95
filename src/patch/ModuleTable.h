// The fixed table of module slots and the operations that change it.
//
// Threads: the UI thread calls every operation here except resetModules, which the
// audio thread calls. Structural changes (allocate, delete, connect, clear, type change)
// take the engine mutex for their whole run; the audio thread holds it for every block.
// Controls, the OSC waveform (kind), positions, selection flags and drum pattern cells
// are single words written without the lock: write them with setControl/setKind and read
// them in the engine with control()/loadKind() so both sides use atomic accesses.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "patch/ModuleType.h"

namespace ww {

inline constexpr int kNumSlots = 256;
inline constexpr int kFirstModuleSlot = 1;
inline constexpr int kLastModuleSlot = 254;  // slot 255 always ends the engine's walk
inline constexpr int kNumAuxSends = 8;

// A knob learned to a MIDI controller: that controller (0..127) on that channel (1..16)
// turns it, from `low` at the controller's 0 to `high` at its 127 (-32768..32767 each;
// `high` below `low` turns it the other way). Channel 0: not learned.
struct ControllerLink {
    static constexpr std::int16_t kFullLow = 0;
    static constexpr std::int16_t kFullHigh = 32767;
    std::uint8_t channel = 0;
    std::uint8_t controller = 0;
    std::int16_t low = kFullLow;
    std::int16_t high = kFullHigh;
    bool learned() const { return channel != 0; }
    // The range every knob shows, which a link has until it is given its own.
    bool fullRange() const { return low == kFullLow && high == kFullHigh; }
    bool operator==(const ControllerLink&) const = default;
};

// The plugin's host parameters, "Parameter 1" to "Parameter 16": a knob linked to one
// follows it in the plugin (0..1 over the knob's 0..32767). Only the plugin reads these
// links; everywhere else they are kept and written back, nothing more.
inline constexpr int kNumHostParameters = 16;

// The fields the engine touches every sample come first, so that a module's working set
// (kind, state, its first outputs and controls, its first inputs) spans four cache lines
// from the start of the record; what only the editor and the files use follows.
struct alignas(64) Module {
    std::int32_t type = kTypeEmpty;
    std::int32_t kind = kKindEnd;
    std::array<std::int32_t, kNumStateWords> state{};
    std::array<std::int32_t, kNumOutputs> outputs{};
    std::array<std::int32_t, kNumControls> controls{};
    // Input i reads *inputs[i]: zeroSignal, or outputs[srcOutput[i]] of slot srcModule[i].
    std::array<const std::int32_t*, kNumInputs> inputs{};
    std::vector<std::uint8_t> buffer;  // delay lines, drum patterns; empty = none
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;  // moduleHeight of the type, which hit tests use
    bool selected = false;
    std::array<std::int32_t, kNumInputs> srcModule{};
    std::array<std::int32_t, kNumInputs> srcOutput{};
    std::array<std::int32_t, kNumInputs> cableColor{};
    // Per control; written through setControllerLink only (engine mutex held).
    std::array<ControllerLink, kNumControls> links{};
    // Per control: the host parameter (1..kNumHostParameters) linked to it, 0 for none;
    // written through setParameterLink only.
    std::array<std::uint8_t, kNumControls> parameters{};
};

// Lock-free single-word accesses to the fields the UI writes while the engine runs.
inline std::int32_t control(const Module& m, int k) {
    return std::atomic_ref<std::int32_t>(const_cast<std::int32_t&>(m.controls[static_cast<std::size_t>(k)]))
        .load(std::memory_order_relaxed);
}
inline void setControl(Module& m, int k, std::int32_t value) {
    std::atomic_ref<std::int32_t>(m.controls[static_cast<std::size_t>(k)])
        .store(value, std::memory_order_relaxed);
}
inline std::int32_t loadKind(const Module& m) {
    return std::atomic_ref<std::int32_t>(const_cast<std::int32_t&>(m.kind)).load(std::memory_order_relaxed);
}
inline void setKind(Module& m, std::int32_t kind) {
    std::atomic_ref<std::int32_t>(m.kind).store(kind, std::memory_order_relaxed);
}
inline std::uint8_t loadBufferByte(const Module& m, std::size_t i) {
    return std::atomic_ref<std::uint8_t>(const_cast<std::uint8_t&>(m.buffer[i]))
        .load(std::memory_order_relaxed);
}
inline void setBufferByte(Module& m, std::size_t i, std::uint8_t value) {
    std::atomic_ref<std::uint8_t>(m.buffer[i]).store(value, std::memory_order_relaxed);
}

// What the table tells the user interface. Every call comes on the UI thread from inside
// an operation, with the engine mutex held: keep the handlers short and lock-free.
class PatchListener {
public:
    virtual ~PatchListener() = default;
    virtual void patchModified() {}                  // markPatchModified
    virtual void redrawRequested(bool /*erase*/) {}  // redrawPending / eraseRedrawPending
    virtual void consoleChanged() {}                 // a console strip came or went
    virtual void moduleDeleted(int /*slot*/) {}      // e.g. clear cableSourceModule
};

class ModuleTable {
public:
    ModuleTable();  // every slot is an end slot (clearModuleTable)
    ModuleTable(const ModuleTable&) = delete;
    ModuleTable& operator=(const ModuleTable&) = delete;

    Module& operator[](int slot) { return slots_[static_cast<std::size_t>(slot)]; }
    const Module& operator[](int slot) const { return slots_[static_cast<std::size_t>(slot)]; }

    // The always-zero value every unconnected input reads (slot 0's first output).
    const std::int32_t* zeroSignal() const { return &slots_[0].outputs[0]; }

    // The engine mutex. Recursive, so that a loader holding it across many operations
    // can still call them. Held by the audio thread for each block.
    std::recursive_mutex& mutex() { return mutex_; }

    void setListener(PatchListener* listener) { listener_ = listener; }
    // Called at the end of every outermost structural change (add, delete, connect, type,
    // clear), with the engine mutex still held, on the thread that made it: a program
    // that computes on a real-time thread prepares the engine's walk plan here, so that
    // its next period does not have to. Set and cleared with the engine mutex held.
    void setStructureChanged(std::function<void()> hook) { structureChanged_ = std::move(hook); }

    // Start-up only: type 0 and kind 0 in all slots, aux sends empty.
    void clearModuleTable();
    // First slot among 1..254 whose kind is end or free; 0 when none.
    int findFreeSlot() const;
    // Creates a module; returns its slot or 0 (no free slot, buffer allocation failed).
    int allocateModule(int type);
    // Creates a module in the given slot if it is empty (undo puts a module back where it
    // was); returns the slot or 0.
    int allocateModuleAt(int slot, int type);
    // Removes the module with every cable from and to it; an empty slot stays unchanged.
    void deleteModule(int slot);
    // deleteModule on slots 1..255 in order.
    void clearPatch();
    // Disconnects a connected input; otherwise connects it when target and source are set.
    void toggleConnection(int target, int input, int source, int output, int colour);
    // Audio thread, engine mutex held: clears outputs, state and delay buffers.
    void resetModules();
    // Changes a module's type in place to a neighbouring size of its family (the editor's
    // resize of adders, ORs, ANDs, OUT/OUTS); nothing else in the slot changes.
    void changeType(int slot, int newType);

    // Learns control k of the module in `slot` to a controller, or forgets it (a link
    // with channel 0). Takes the engine mutex; the engine sees it from the next block.
    void setControllerLink(int slot, int k, ControllerLink link);
    // Links control k of the module in `slot` to host parameter 1..kNumHostParameters, or
    // unlinks it (0; other numbers do nothing). Takes the engine mutex.
    void setParameterLink(int slot, int k, int parameter);
    // Counts the changes of controller and parameter links; read it with the engine mutex
    // held.
    std::uint64_t linkVersion() const { return linkVersion_; }

    // Counts the changes of modules and cables (not of controls, kinds or values). Read it
    // with the engine mutex held: what the engine derived from the table at one count
    // stays valid while the count and every slot's kind are unchanged.
    std::uint64_t structureVersion() const { return structureVersion_; }
    // Counts the clearPatch calls (a new patch replaces the old); read it as structureVersion.
    std::uint64_t clearCount() const { return clearCount_; }

    // Aux bus words: each entry is empty (nullptr) or state[0] of one AUX module.
    std::array<std::int32_t*, kNumAuxSends>& auxSends() { return auxSends_; }
    const std::array<std::int32_t*, kNumAuxSends>& auxSends() const { return auxSends_; }

private:
    class Edit;  // the engine mutex held, and the hook called when the outermost change ends
    int install(int slot, int type);  // engine mutex held
    void trimFreeSlots(int slot);
    void disconnect(Module& m, int input);
    void notifyModified();
    void notifyRedraw(bool erase);

    std::array<Module, kNumSlots> slots_;
    std::array<std::int32_t*, kNumAuxSends> auxSends_{};
    std::recursive_mutex mutex_;
    PatchListener* listener_ = nullptr;
    std::uint64_t structureVersion_ = 0;
    int editDepth_ = 0;  // engine mutex held
    std::function<void()> structureChanged_;
    std::uint64_t linkVersion_ = 0;
    std::uint64_t clearCount_ = 0;
};

}  // namespace ww
