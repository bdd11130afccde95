/*
 * Keeps the fixed slot table the engine walks, and changes it under the engine mutex. Each
 * structural operation runs inside an Edit, which holds the recursive mutex; when the outermost
 * Edit ends after structureVersion_ moved, it calls the structureChanged_ hook before the mutex is
 * released. A slot's kind is what the walk reads: install writes it last and deleteModule marks
 * the slot free first, so the engine never runs a half-built module. Deletion turns trailing free
 * slots back into end slots so the walk stops sooner, and the listener hears of each change from
 * inside these calls.
 */
#include "patch/ModuleTable.h"

#include <algorithm>
#include <new>

namespace ww {

namespace {

// Console types are the contiguous numbers 74..77; installing or deleting one tells the listener.
bool isConsoleType(int type) { return type >= kTypeConM2 && type <= kTypeRet; }

// Room the output labels take: 32 when some output other than 0 exists or output 0 has
// text, 8 for a lone unlabelled output 0, 0 without outputs.
std::int32_t outputLabelRoom(const ModuleType& t) {
    // Output 0 is handled after the loop, since only for it does empty text differ from absence.
    for (int i = 1; i < kNumOutputs; ++i)
        if (t.outputLabels[static_cast<std::size_t>(i)] != nullptr) return 32;
    const Label out0 = t.outputLabels[0];
    if (out0 == nullptr) return 0;
    return out0[0] != '\0' ? 32 : 8;
}

}  // namespace

std::int32_t moduleWidth(const ModuleType& t) {
    const std::int32_t room = outputLabelRoom(t);
    // DRM4 and DRM8 are recognised by address, so this holds only for references into moduleTypes.
    if (&t == &moduleTypes[kTypeDrm4] || &t == &moduleTypes[kTypeDrm8]) return 304 + room;
    std::int32_t width = 48;
    // The highest present control sets the width: k = 5 gives 88 + 40 * 2 = 168, plus 32 with
    // labelled outputs = 200; a type with no controls and a lone unlabelled output 0 gets 48 + 8 =
    // 56, raised to 64.
    for (int k = kNumControls - 1; k >= 0; --k) {
        if (t.controlLabels[static_cast<std::size_t>(k)] != nullptr) {
            width = 88 + 40 * (k / 2);  // controls stand in columns of two, 40 pixels apart
            break;
        }
    }
    return std::max<std::int32_t>(width + room, 64);
}

std::int32_t moduleHeight(const ModuleType& t) {
    int last = 0;
    for (std::size_t i = 0; i < kNumInputs; ++i)
        if (t.inputLabels[i] != nullptr || t.outputLabels[i] != nullptr) last = static_cast<int>(i);
    // A type whose only connector is input 0 but which has control 0 gets 52 + 14 * 2 = 80.
    if (t.controlLabels[0] != nullptr && last < 2) last = 2;
    return 52 + 14 * last;
}

// A structural change: the engine mutex for its whole run, and, when the outermost one
// changed the structure, the hook before the mutex is let go.
class ModuleTable::Edit {
public:
    // The version is read under the lock; nested Edits only raise the depth, which the recursive
    // mutex allows on the same thread.
    explicit Edit(ModuleTable& table) : table_(table), lock_(table.mutex_), version_(table.structureVersion_) {
        ++table_.editDepth_;
    }
    ~Edit() {
        // Runs before lock_ is destroyed, so the hook sees the mutex still held; in clearPatch it
        // fires once, not once per deleted slot.
        if (--table_.editDepth_ == 0 && table_.structureVersion_ != version_ && table_.structureChanged_)
            table_.structureChanged_();
    }
    Edit(const Edit&) = delete;
    Edit& operator=(const Edit&) = delete;

private:
    ModuleTable& table_;
    std::scoped_lock<std::recursive_mutex> lock_;
    std::uint64_t version_;
};

ModuleTable::ModuleTable() { clearModuleTable(); }

void ModuleTable::clearModuleTable() {
    Edit edit(*this);
    // Slot 0 is included: its zeroed outputs are the zero signal every input points at.
    for (Module& m : slots_) {
        m.type = kTypeEmpty;
        setKind(m, kKindEnd);
        m.inputs.fill(zeroSignal());
    }
    auxSends_.fill(nullptr);
    ++structureVersion_;
}

int ModuleTable::findFreeSlot() const {
    // Slot 255 is never handed out, so it stays an end slot.
    for (int slot = kFirstModuleSlot; slot <= kLastModuleSlot; ++slot) {
        const std::int32_t kind = slots_[static_cast<std::size_t>(slot)].kind;
        if (kind == kKindEnd || kind == kKindFree) return slot;
    }
    return 0;
}

int ModuleTable::allocateModule(int type) {
    Edit edit(*this);
    const int slot = findFreeSlot();
    // 0 reports failure because slot 0 never holds a module.
    if (slot == 0) return 0;
    return install(slot, type);
}

int ModuleTable::allocateModuleAt(int slot, int type) {
    Edit edit(*this);
    if (slot < kFirstModuleSlot || slot > kLastModuleSlot ||
        slots_[static_cast<std::size_t>(slot)].type != kTypeEmpty)
        return 0;
    if (install(slot, type) == 0) return 0;
    // The empty slots below it no longer end the walk: they become free slots it passes.
    for (int s = kFirstModuleSlot; s < slot; ++s)
        if (slots_[static_cast<std::size_t>(s)].kind == kKindEnd) setKind(slots_[static_cast<std::size_t>(s)], kKindFree);
    return slot;
}

int ModuleTable::install(int slot, int type) {
    const ModuleType& t = moduleTypes[static_cast<std::size_t>(type)];
    Module& m = slots_[static_cast<std::size_t>(slot)];

    // The buffer is allocated before the slot is touched, so on bad_alloc the slot keeps its old
    // kind and contents.
    std::vector<std::uint8_t> buffer;
    if (t.bufferBytes != 0) {
        try {
            buffer.assign(static_cast<std::size_t>(t.bufferBytes), 0);
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    m.buffer = std::move(buffer);
    m.x = 0;
    m.y = 0;
    m.selected = false;
    m.inputs.fill(zeroSignal());
    m.srcModule.fill(0);
    m.srcOutput.fill(0);
    m.outputs.fill(0);
    m.state.fill(0);
    m.links = {};
    m.parameters = {};
    m.width = moduleWidth(t);
    m.height = moduleHeight(t);
    for (int k = 0; k < kNumControls; ++k) setControl(m, k, t.controlDefaults[static_cast<std::size_t>(k)]);
    m.type = type;
    if (type == kTypeAux) {
        // The first empty send takes this module's state[0]; with all kNumAuxSends taken the
        // module gets none.
        auto free = std::find(auxSends_.begin(), auxSends_.end(), nullptr);
        if (free != auxSends_.end()) *free = &m.state[0];
    }
    if (isConsoleType(type) && listener_ != nullptr) listener_->consoleChanged();
    // The kind goes in last: until then the walk treats the slot as free or as the end.
    setKind(m, type == kTypeOsc ? kKindOscBase + kDefaultOscWaveform : type);
    ++structureVersion_;
    notifyModified();
    notifyRedraw(false);
    return slot;
}

void ModuleTable::disconnect(Module& m, int input) {
    m.srcModule[static_cast<std::size_t>(input)] = 0;
    m.inputs[static_cast<std::size_t>(input)] = zeroSignal();
}

void ModuleTable::deleteModule(int slot) {
    Edit edit(*this);
    Module& m = slots_[static_cast<std::size_t>(slot)];
    // No version bump here, so deleting an empty slot does not fire the hook.
    if (m.type == kTypeEmpty) {
        notifyRedraw(true);
        return;
    }
    setKind(m, kKindFree);  // from here on the engine skips the slot
    // With slots 3 and 4 free and 5 at end, deleting 4 turns 4 and then 3 into end slots, stopping
    // at the first slot that is not free.
    trimFreeSlots(slot);
    for (auto& send : auxSends_)
        if (send == &m.state[0]) send = nullptr;
    const int oldType = m.type;
    m.type = kTypeEmpty;
    if (isConsoleType(oldType) && listener_ != nullptr) listener_->consoleChanged();
    // Clears every cable from this module into any slot 1..255, and every cable into it.
    for (int b = 0; b < kNumInputs; ++b) {
        const auto bi = static_cast<std::size_t>(b);
        for (int i = 1; i < kNumSlots; ++i) {
            Module& other = slots_[static_cast<std::size_t>(i)];
            if (other.srcModule[bi] == slot) disconnect(other, b);
        }
        m.outputs[bi] = 0;
        m.srcModule[bi] = 0;
        m.srcOutput[bi] = 0;
        m.cableColor[bi] = 0;
        m.inputs[bi] = zeroSignal();
    }
    m.buffer = {};
    m.links = {};  // a deleted module's mappings go with it
    m.parameters = {};
    ++structureVersion_;
    if (listener_ != nullptr) listener_->moduleDeleted(slot);
    notifyModified();
    notifyRedraw(true);
}

void ModuleTable::trimFreeSlots(int slot) {
    for (; slot > 0; --slot) {
        Module& m = slots_[static_cast<std::size_t>(slot)];
        if (m.kind != kKindFree || slots_[static_cast<std::size_t>(slot + 1)].kind != kKindEnd) return;
        setKind(m, kKindEnd);
    }
}

void ModuleTable::clearPatch() {
    Edit edit(*this);
    for (int slot = 1; slot < kNumSlots; ++slot) deleteModule(slot);
    // Counted even when the patch was already empty.
    ++clearCount_;
}

void ModuleTable::toggleConnection(int target, int input, int source, int output, int colour) {
    Edit edit(*this);
    Module& m = slots_[static_cast<std::size_t>(target)];
    const auto in = static_cast<std::size_t>(input);
    // Bumped even when neither branch runs, so the hook still fires.
    ++structureVersion_;
    if (m.srcModule[in] != 0) {
        disconnect(m, input);  // srcOutput and cableColor keep their values
        notifyRedraw(true);
    } else if (target != 0 && source != 0) {
        m.srcModule[in] = source;
        m.srcOutput[in] = output;
        m.cableColor[in] = colour;
        // The pointer stays valid because slots_ is a fixed array that never moves.
        m.inputs[in] = &slots_[static_cast<std::size_t>(source)].outputs[static_cast<std::size_t>(output)];
        notifyRedraw(false);
    }
}

void ModuleTable::resetModules() {
    for (int slot = 1; slot < kNumSlots; ++slot) {
        Module& m = slots_[static_cast<std::size_t>(slot)];
        const std::int32_t kind = m.kind;
        // Free slots before the first end slot are reset too; FLA, DLY and SDY kinds equal their
        // type numbers.
        if (kind == kKindEnd) break;
        if (kind == kTypeFla || kind == kTypeDly || kind == kTypeSdy)
            std::fill(m.buffer.begin(), m.buffer.end(), std::uint8_t{0});
        m.outputs.fill(0);
        m.state.fill(0);
    }
}

void ModuleTable::setControllerLink(int slot, int k, ControllerLink link) {
    // Takes the mutex without an Edit: links change linkVersion_, not structureVersion_, and fire
    // no hook.
    std::scoped_lock lock(mutex_);
    Module& m = slots_[static_cast<std::size_t>(slot)];
    if (m.type == kTypeEmpty || k < 0 || k >= kNumControls) return;
    m.links[static_cast<std::size_t>(k)] = link;
    ++linkVersion_;
}

void ModuleTable::setParameterLink(int slot, int k, int parameter) {
    std::scoped_lock lock(mutex_);
    Module& m = slots_[static_cast<std::size_t>(slot)];
    // 0 is accepted and unlinks the control.
    if (m.type == kTypeEmpty || k < 0 || k >= kNumControls || parameter < 0 || parameter > kNumHostParameters)
        return;
    m.parameters[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(parameter);
    ++linkVersion_;
}

void ModuleTable::changeType(int slot, int newType) {
    Edit edit(*this);
    Module& m = slots_[static_cast<std::size_t>(slot)];
    // Buffer, size, controls and cables keep their values from the old type.
    m.type = newType;
    setKind(m, newType);
    ++structureVersion_;
}

void ModuleTable::notifyModified() {
    if (listener_ != nullptr) listener_->patchModified();
}

void ModuleTable::notifyRedraw(bool erase) {
    if (listener_ != nullptr) listener_->redrawRequested(erase);
}

}  // namespace ww
