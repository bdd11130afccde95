/*
 * Builds the editor's edits of the module table: hit testing, selection, deletion, cloning,
 * creation, and the '+'/'-' type steps between families of modules that differ only in their input
 * count. The functions read and write `ModuleTable` slots 1 to kNumSlots - 1 directly, leaving
 * slot 0 as "no module", and structural changes go through the table's own operations
 * (allocateModule, deleteModule, changeType, toggleConnection, the link setters). Type numbers
 * come from `findTypeByKey` on the types' keys, looked up once into static tables the first time
 * they are needed.
 */
#include "editor/PatchEdits.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "patch/ModuleTable.h"

namespace ww::editor {

namespace {

// Converts a slot, input or control number to a std::array/std::vector index; callers pass only
// non-negative numbers.
std::size_t index(int i) { return static_cast<std::size_t>(i); }

// A key the type list lacks yields 0, so a missing type never matches a real module in the tables
// built from these keys.
int typeOf(std::string_view key) {
    const int type = findTypeByKey(key);
    return type < 0 ? 0 : type;
}

// One '+'/'-' family: its types from the fewest inputs to the most.
struct Family {
    // Ordered by input count: resizedType moves to the neighbour at k + 1 or k - 1, so the order
    // of the keys is the order of the steps.
    std::vector<int> types;
};

const std::array<Family, 4>& families() {
    // Built on first use and kept for the program's lifetime.
    static const std::array<Family, 4> kFamilies = [] {
        const auto family = [](std::initializer_list<std::string_view> keys) {
            Family f;
            for (std::string_view key : keys) f.types.push_back(typeOf(key));
            return f;
        };
        return std::array<Family, 4>{
            family({"AD2", "AD3", "AD4", "AD5", "AD6", "AD7", "AD8"}),
            family({"LOR", "OR3", "OR4", "OR5", "OR6", "OR7", "OR8"}),
            family({"AND", "AND3", "AND4", "AND5", "AND6", "AND7", "AND8"}),
            family({"OUT", "OUTS"}),
        };
    }();
    return kFamilies;
}

// The highest present input of a type, plus one.
int inputCount(int type) {
    // Stays 0 for a type with no inputs; gaps count too, so inputs 0, 1 and 3 give 4.
    int count = 0;
    for (int i = 0; i < kNumInputs; ++i)
        if (hasInput(moduleTypes[index(type)], i)) count = i + 1;
    return count;
}

}  // namespace

int moduleAt(const ModuleTable& modules, Point64 p) {
    // Slots are searched from the highest down because paint draws slots in ascending order, so
    // the highest slot lies on top where modules overlap. The right and bottom edges are summed in
    // 64 bits so that a module near the int32 limit cannot overflow.
    for (int slot = kNumSlots - 1; slot >= 1; --slot) {
        const Module& m = modules[slot];
        if (m.type == kTypeEmpty) continue;
        if (p.x >= m.x && p.x <= std::int64_t{m.x} + m.width && p.y >= m.y &&
            p.y <= std::int64_t{m.y} + m.height)
            return slot;
    }
    return 0;
}

bool selectOnClick(ModuleTable& modules, int slot, bool ctrlHeld) {
    // With Ctrl held nothing is deselected, and clicking an already selected module leaves it
    // selected (no toggle).
    bool changed = false;
    if (!ctrlHeld) {
        for (int s = 1; s < kNumSlots; ++s) {
            // The clicked slot is skipped here so that it is not cleared and then set again, which
            // would report a change that did not happen.
            if (s == slot || !modules[s].selected) continue;
            modules[s].selected = false;
            changed = true;
        }
    }
    if (slot != 0 && !modules[slot].selected) {
        modules[slot].selected = true;
        changed = true;
    }
    return changed;
}

bool selectAll(ModuleTable& modules) {
    bool changed = false;
    for (int s = 1; s < kNumSlots; ++s) {
        Module& m = modules[s];
        // Empty slots are left alone, so a leftover flag on a free slot is neither set nor
        // counted.
        if (m.type == kTypeEmpty || m.selected) continue;
        m.selected = true;
        changed = true;
    }
    return changed;
}

bool anySelected(const ModuleTable& modules) {
    for (int s = 1; s < kNumSlots; ++s)
        if (modules[s].type != kTypeEmpty && modules[s].selected) return true;
    return false;
}

void deleteSelected(ModuleTable& modules) {
    for (int s = 1; s < kNumSlots; ++s)
        if (modules[s].type != kTypeEmpty && modules[s].selected) modules.deleteModule(s);
}

void cloneSelected(ModuleTable& modules) {
    // Maps an original's slot to its copy's slot, so that the second pass can reconnect cables
    // once every copy exists, including copies of sources in higher slots.
    std::array<int, kNumSlots> copyOf{};  // 0: no copy
    for (int s = 1; s < kNumSlots; ++s) {
        Module& original = modules[s];
        if (original.type == kTypeEmpty || !original.selected) continue;
        // The original is deselected even when no slot is free, so a full table leaves it
        // unselected with no copy.
        original.selected = false;
        const int n = modules.allocateModule(original.type);
        if (n == 0) continue;
        Module& copy = modules[n];
        setKind(copy, loadKind(original));  // an OSC keeps its waveform
        copy.x = original.x + 16;
        copy.y = original.y + 16;
        // Only the first kNumControls controls are copied; the copy's other state comes from
        // allocateModule for its type.
        for (int k = 0; k < kNumControls; ++k) setControl(copy, k, control(original, k));
        // Learned knobs stay learned in the copy, as they do through copy and paste.
        for (int k = 0; k < kNumControls; ++k)
            if (original.links[index(k)].learned()) modules.setControllerLink(n, k, original.links[index(k)]);
        for (int k = 0; k < kNumControls; ++k)
            if (original.parameters[index(k)] != 0)
                modules.setParameterLink(n, k, original.parameters[index(k)]);
        // Only drum types carry their pattern over, copied byte by byte up to the shorter of the
        // two buffers.
        if (drumTracks(original.type) > 0)
            for (std::size_t b = 0; b < copy.buffer.size() && b < original.buffer.size(); ++b)
                setBufferByte(copy, b, loadBufferByte(original, b));
        copyOf[index(s)] = n;
    }
    for (int s = 1; s < kNumSlots; ++s) {
        const int n = copyOf[index(s)];
        if (n == 0) continue;
        // The copies become the selection only here, after every copy has been made.
        modules[n].selected = true;
        const Module& original = modules[s];
        for (int i = 0; i < kNumInputs; ++i) {
            const int source = original.srcModule[index(i)];
            if (source == 0 || copyOf[index(source)] == 0) continue;  // cables from outside stay behind
            // Each cable keeps its source output and colour, but is drawn from the source's copy
            // rather than from the source.
            modules.toggleConnection(n, i, copyOf[index(source)], original.srcOutput[index(i)],
                                     original.cableColor[index(i)]);
        }
    }
}

int createModuleAt(ModuleTable& modules, int type, PatchPoint at) {
    // DEL is no module: its kind is that of a free slot, which the next creation would
    // take over while the editor still showed it.
    if (type <= kTypeDel || type >= kNumModuleTypes) return 0;
    // allocateModule returns 0 when no slot is free; nothing is placed then.
    const int slot = modules.allocateModule(type);
    if (slot != 0) {
        modules[slot].x = at.x;
        modules[slot].y = at.y;
    }
    return slot;
}

int resizedType(const ModuleTable& modules, int slot, int step) {
    const Module& m = modules[slot];
    for (const Family& family : families()) {
        for (std::size_t k = 0; k < family.types.size(); ++k) {
            if (family.types[k] != m.type) continue;
            // Any step that is not above 0 acts as '-'. Going up at the family's largest type, or
            // down at its smallest, returns the module's own type, and resizeSelected then skips
            // the module.
            if (step > 0) return k + 1 < family.types.size() ? family.types[k + 1] : m.type;
            if (k == 0) return m.type;
            // Every input the smaller type lacks must be unconnected (for the adders and
            // gates that is the last one; OUTS drops two).
            const int smaller = family.types[k - 1];
            // The range runs from the smaller type's input count up to the current type's, so each
            // input only the larger type has is checked for a cable.
            for (int i = inputCount(smaller); i < inputCount(m.type); ++i)
                if (m.srcModule[index(i)] != 0) return m.type;
            return smaller;
        }
    }
    // Types outside all families never change.
    return m.type;
}

bool resizeSelected(ModuleTable& modules, int step) {
    bool changed = false;
    for (int s = 1; s < kNumSlots; ++s) {
        if (modules[s].type == kTypeEmpty || !modules[s].selected) continue;
        const int type = resizedType(modules, s, step);
        if (type == modules[s].type) continue;
        // Types change one slot at a time in slot order; a module whose smaller type would drop a
        // connected input keeps its type while the others still change.
        modules.changeType(s, type);
        changed = true;
    }
    return changed;
}

int keyModuleType(char c) {
    static const std::array<int, 128> kTypes = [] {
        // Zero-initialised, so every character that is not listed creates nothing.
        std::array<int, 128> t{};
        const std::pair<char, std::string_view> keys[] = {
            {'a', "AD2"}, {'A', "AND"},  {'b', "BIN"}, {'c', "CTR"}, {'C', "CONM2"}, {'d', "DLY"},
            {'e', "ENV"}, {'E', "ECF"},  {'f', "MMF"}, {'F', "OBVCF"}, {'g', "GLI"}, {'h', "S/H"},
            {'m', "MX3"}, {'n', "NOT"},  {'o', "OSC"}, {'O', "MOS"}, {'p', "CNT"},   {'P', "FLA"},
            {'r', "RND"}, {'R', "LOR"},  {'s', "SQ8"}, {'S', "SEQ"}, {'t', "OUT"},   {'u', "SUB"},
            {'v', "VCA"}, {'V', "ECA"},  {'w', "SW1"}, {'W', "SW2"}, {'z', "FRM"},
        };
        for (const auto& [ch, key] : keys) t[static_cast<unsigned char>(ch)] = typeOf(key);
        return t;
    }();
    const auto code = static_cast<unsigned char>(c);
    // A negative char converts to 128 or above and is rejected here, as is any non-ASCII code.
    return code < kTypes.size() ? kTypes[code] : 0;
}

std::string objectTypeDump(const ModuleTable& modules) {
    std::string text = " Object type dump\n";
    char item[48];
    // Includes slot 0, so the dump runs over all kNumSlots slots with no type filter.
    for (int s = 0; s < kNumSlots; ++s) {
        // snprintf truncates an item that does not fit in the 48 bytes instead of overrunning it.
        std::snprintf(item, sizeof item, "%d:(%d,%d)  ", s, modules[s].type, loadKind(modules[s]));
        text += item;
    }
    text += "\n";
    return text;
}

}  // namespace ww::editor
