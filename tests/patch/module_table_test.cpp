/*
 * Exercises the module table's slot bookkeeping, cables, structure hook, aux sends and reset, plus
 * the catalogue's key lookup. Most tests take the table of a fresh `Synth`, change it through
 * `allocateModule`, `allocateModuleAt`, `deleteModule`, `toggleConnection` or `clearPatch`, and
 * then run `expectInvariants` over every slot. The hook test builds a bare `ModuleTable`, so the
 * hook sees only the table's own changes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sstream>

#include "engine/Synth.h"
#include "patch/ModuleTable.h"

namespace ww {
namespace {

constexpr int kMx8 = kTypeMx8;
constexpr int kOut = kTypeOut;
constexpr int kVca = kTypeVca;

// Checks the four invariants of the table.
void expectInvariants(const ModuleTable& t) {
    // Slot 0 is skipped. The ASSERT requires an end slot somewhere from slot 1 on, and on failure
    // it leaves only this function.
    int firstEnd = 0;
    for (int s = 1; s < kNumSlots; ++s)
        if (t[s].kind == kKindEnd) {
            firstEnd = s;
            break;
        }
    ASSERT_GT(firstEnd, 0);
    // The highest slot that holds a module, used by the free-slot check at the end.
    int lastUsed = 0;
    for (int s = 1; s < kNumSlots; ++s) {
        const Module& m = t[s];
        // End slots form an unbroken tail: none may come after the first end slot but another end
        // slot.
        if (s > firstEnd) {
            EXPECT_EQ(m.kind, kKindEnd) << "slot " << s;
        }
        if (m.type == kTypeEmpty) {
            EXPECT_TRUE(m.kind == kKindEnd || m.kind == kKindFree) << "slot " << s;
        } else {
            lastUsed = s;
        }
        if (m.type == kTypeOsc) {
            EXPECT_TRUE(m.kind >= 84 && m.kind <= 89);
        }
        // Source module 0 means unconnected, and then the input must read the table's shared zero
        // signal. Otherwise it must point into the source's outputs, and the source must still
        // hold a module.
        for (int i = 0; i < kNumInputs; ++i) {
            if (m.srcModule[i] == 0) {
                EXPECT_EQ(m.inputs[i], t.zeroSignal()) << "slot " << s << " input " << i;
            } else {
                const Module& src = t[m.srcModule[i]];
                EXPECT_NE(src.type, kTypeEmpty);
                EXPECT_EQ(m.inputs[i], &src.outputs[m.srcOutput[i]]);
            }
        }
    }
    // A free slot above the last used one would mean deletion failed to trim it into the end tail.
    for (int s = 1; s < kNumSlots; ++s)
        if (t[s].kind == kKindFree) {
            EXPECT_LT(s, lastUsed) << "free slot after the last used one";
        }
}

TEST(ModuleTable, FullTableNeverUsesSlot255) {
    Synth synth;
    ModuleTable& t = synth.modules();
    // On a fresh table each VCA takes the next slot, 1 up to `kLastModuleSlot`. One more returns
    // 0, and slot 255 stays an end slot.
    for (int i = 1; i <= kLastModuleSlot; ++i) ASSERT_EQ(t.allocateModule(kVca), i);
    EXPECT_EQ(t.allocateModule(kVca), 0);
    EXPECT_EQ(t[255].kind, kKindEnd);
    expectInvariants(t);
    t.clearPatch();
    EXPECT_EQ(t[1].kind, kKindEnd);
    expectInvariants(t);
}

TEST(ModuleTable, DeletingTrimsTrailingFreeSlotsAndReusesHoles) {
    Synth synth;
    ModuleTable& t = synth.modules();
    // These land in slots 1 to 5. Deleting 2 and 4 leaves holes marked free, because slot 5 above
    // them is still used.
    for (int i = 0; i < 5; ++i) t.allocateModule(kVca);
    t.deleteModule(2);
    t.deleteModule(4);
    EXPECT_EQ(t[2].kind, kKindFree);
    EXPECT_EQ(t[4].kind, kKindFree);
    expectInvariants(t);
    t.deleteModule(5);  // the highest: 5 and the free 4 below it become end slots
    EXPECT_EQ(t[5].kind, kKindEnd);
    EXPECT_EQ(t[4].kind, kKindEnd);
    EXPECT_EQ(t[2].kind, kKindFree);
    expectInvariants(t);
    // A stale flag on a free slot, to show that allocation resets it.
    t[2].selected = true;
    EXPECT_EQ(t.allocateModule(kOut), 2);
    EXPECT_FALSE(t[2].selected);
    // Slot 3 is still used, so after hole 2 the next lowest slot is 4, though it is now an end
    // slot.
    EXPECT_EQ(t.allocateModule(kOut), 4);
    expectInvariants(t);
    t.deleteModule(7);  // empty: nothing changes
    expectInvariants(t);
}

// The structure hook comes once per change the user makes, with the mutex still held
// (no block can see the table between the change and the hook), and not for the steps
// inside it: clearing a patch of three modules is one change, not four.
TEST(ModuleTable, TheStructureHookComesOncePerOutermostChange) {
    ModuleTable t;
    int calls = 0;
    bool held = false;
    t.setStructureChanged([&] {
        ++calls;
        // Another thread cannot have the mutex now.
        held = !std::async(std::launch::async, [&] {
                    const bool got = t.mutex().try_lock();
                    if (got) t.mutex().unlock();
                    return got;
                }).get();
    });
    const int a = t.allocateModule(kVca);
    const int b = t.allocateModule(kOut);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(held);
    t.toggleConnection(b, 0, a, 0, 1);
    EXPECT_EQ(calls, 3);
    // A third module, and `calls` is reset, so that the count below is the clear alone.
    t.allocateModule(kVca);
    calls = 0;
    t.clearPatch();
    EXPECT_EQ(calls, 1);
}

TEST(ModuleTable, ToggleConnection) {
    Synth synth;
    ModuleTable& t = synth.modules();
    const int a = t.allocateModule(kVca);
    const int b = t.allocateModule(kVca);
    const int c = t.allocateModule(kOut);
    // Arguments, as the checks show: input module, input, source module, source output, cable
    // colour.
    t.toggleConnection(c, 0, a, 0, 3);
    EXPECT_EQ(t[c].srcModule[0], a);
    EXPECT_EQ(t[c].cableColor[0], 3);
    expectInvariants(t);
    // A connected input is disconnected whatever the new source.
    t.toggleConnection(c, 0, b, 0, 5);
    EXPECT_EQ(t[c].srcModule[0], 0);
    // Disconnecting keeps the old colour 3 and resets the source output to 0.
    EXPECT_EQ(t[c].cableColor[0], 3);
    EXPECT_EQ(t[c].srcOutput[0], 0);
    t.toggleConnection(c, 0, b, 0, 5);
    EXPECT_EQ(t[c].srcModule[0], b);
    // Source 0 on an unconnected input does nothing.
    t.toggleConnection(c, 1, 0, 0, 1);
    EXPECT_EQ(t[c].srcModule[1], 0);
    expectInvariants(t);
}

TEST(ModuleTable, DeletingASourceDisconnectsItsListeners) {
    Synth synth;
    ModuleTable& t = synth.modules();
    const int a = t.allocateModule(kVca);
    const int b = t.allocateModule(kVca);
    t.toggleConnection(b, 0, a, 0, 1);
    t.toggleConnection(b, 1, a, 0, 1);
    t.toggleConnection(a, 0, a, 0, 1);  // connected to itself
    // A nonzero output, so that the checks below show deletion zeroed it and that b's inputs now
    // read 0.
    t[a].outputs[0] = 99;
    t.deleteModule(a);
    EXPECT_EQ(t[b].srcModule[0], 0);
    EXPECT_EQ(t[b].srcModule[1], 0);
    EXPECT_EQ(*t[b].inputs[0], 0);
    EXPECT_EQ(t[a].outputs[0], 0);
    expectInvariants(t);
}

TEST(ModuleTable, AuxSendEntries) {
    Synth synth;
    ModuleTable& t = synth.modules();
    int aux[9];
    // Nine aux modules but eight send entries: the ninth never gets one, even after entry 3 frees.
    for (int i = 0; i < 9; ++i) aux[i] = t.allocateModule(kTypeAux);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(t.auxSends()[i], &t[aux[i]].state[0]);
    t.deleteModule(aux[3]);
    EXPECT_EQ(t.auxSends()[3], nullptr);
    const int next = t.allocateModule(kTypeAux);
    EXPECT_EQ(t.auxSends()[3], &t[next].state[0]);
    EXPECT_EQ(t.auxSends()[4], &t[aux[4]].state[0]);
    for (const auto* send : t.auxSends()) EXPECT_NE(send, &t[aux[8]].state[0]);
}

TEST(ModuleTable, ResetClearsDelayLinesButKeepsPatterns) {
    Synth synth;
    ModuleTable& t = synth.modules();
    const int dly = t.allocateModule(kTypeDly);
    const int drm = t.allocateModule(kTypeDrm4);
    const int vca = t.allocateModule(kVca);
    // A delay line of 65536 samples and a 64-entry drum pattern. Reset must zero the first and
    // keep the second, and keep controls while zeroing state and outputs.
    ASSERT_EQ(t[dly].buffer.size(), 65536u);
    ASSERT_EQ(t[drm].buffer.size(), 64u);
    t[dly].buffer[100] = 7;
    t[drm].buffer[5] = 9;
    t[vca].state[3] = 4;
    t[vca].outputs[0] = 5;
    setControl(t[vca], 0, 1234);
    t.resetModules();
    EXPECT_EQ(t[dly].buffer[100], 0);
    EXPECT_EQ(t[drm].buffer[5], 9);
    EXPECT_EQ(t[vca].state[3], 0);
    EXPECT_EQ(t[vca].outputs[0], 0);
    EXPECT_EQ(t[vca].controls[0], 1234);
}

TEST(ModuleTable, NewModuleTakesCatalogueDefaults) {
    Synth synth;
    ModuleTable& t = synth.modules();
    const int osc = t.allocateModule(kTypeOsc);
    EXPECT_EQ(t[osc].kind, 86);
    for (int k = 0; k < kNumControls; ++k) EXPECT_EQ(t[osc].controls[k], moduleTypes[kTypeOsc].controlDefaults[k]);
    EXPECT_EQ(t[osc].width, 176);
    const int mx8 = t.allocateModule(kMx8);
    EXPECT_EQ(t[mx8].kind, kMx8);
    EXPECT_TRUE(t[mx8].buffer.empty());
}

TEST(ModuleTable, AllocatesInTheSlotAskedFor) {
    Synth synth;
    ModuleTable& t = synth.modules();
    // Asking for slot 5 on a fresh table makes slots 1 to 4 free and slot 6 the end.
    EXPECT_EQ(t.allocateModuleAt(5, kTypeOsc), 5);
    for (int s = 1; s < 5; ++s) EXPECT_EQ(loadKind(t[s]), kKindFree) << s;  // passed by the walk
    EXPECT_EQ(loadKind(t[5]), kKindOscBase + kDefaultOscWaveform);
    EXPECT_EQ(loadKind(t[6]), kKindEnd);
    EXPECT_EQ(t.allocateModuleAt(5, kTypeOsc), 0);    // taken
    EXPECT_EQ(t.allocateModuleAt(255, kTypeOsc), 0);  // never a module
    EXPECT_EQ(t.allocateModuleAt(0, kTypeOsc), 0);
    EXPECT_EQ(t.allocateModule(kTypeOsc), 1);  // the lowest free slot as ever
    // Deleting it again trims the free slots below back to the end.
    t.deleteModule(1);
    t.deleteModule(5);
    EXPECT_EQ(loadKind(t[1]), kKindEnd);
}

TEST(Catalogue, KeysAreUniqueAndFound) {
    // Each key must lead back to its own index, so any key found at two indices fails here.
    for (int type = 0; type < kNumModuleTypes; ++type) EXPECT_EQ(findTypeByKey(moduleTypes[type].key), type);
    EXPECT_EQ(findTypeByKey("VCF"), -1);
    EXPECT_EQ(findTypeByKey("OS"), -1);
    EXPECT_EQ(findTypeByKey("S/H"), 48);
}

}  // namespace
}  // namespace ww
