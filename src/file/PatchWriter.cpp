/*
 * Writes patch text into a TextOut, each line ended by CR LF. The text has the header lines, the
 * optional FILEPATHS, SETTINGS and WINDOWS sections, and then the PATCH section. That section
 * holds the view offset and one MODULE block per occupied slot from 1 up. TextOut always counts
 * and copies only when it has a buffer, so patchText runs writePatch twice: a counting pass sizes
 * a string, and a writing pass fills it.
 */
#include "file/PatchWriter.h"

#include <algorithm>
#include <cstring>

#include "engine/mixers.h"
#include "file/Settings.h"
#include "patch/ModuleTable.h"

namespace ww {

namespace {

// Every line ends in CR LF, on every platform.
constexpr std::string_view kEol = "\r\n";

// One line: the pieces, then CR LF.
class LineWriter {
public:
    explicit LineWriter(TextOut& out) : out_(out) {}

    void line(std::string_view text) {
        out_.write(text);
        out_.write(kEol);
    }
    // "KEYWORD a,b,c"
    template <typename... Numbers>
    void numbers(std::string_view keyword, Numbers... values) {
        out_.write(keyword);
        const char* separator = " ";
        ((out_.write(separator), out_.write(std::to_string(static_cast<long long>(values))), separator = ","),
         ...);
        out_.write(kEol);
    }
    TextOut& raw() { return out_; }

private:
    TextOut& out_;
};

bool isConsoleStrip(int type) { return type == kTypeConM2 || type == kTypeCons; }

// POT lines: every control the type has, and the console strips' volume and pan (the
// mixer console shows them, the catalogue does not) and the send levels of aux sends in
// use. Controls 10..15 of console strips are never written.
bool writesControl(const ModuleTable& table, const Module& m, int k) {
    const ModuleType& t = moduleTypes[static_cast<std::size_t>(m.type)];
    if (t.controlLabels[static_cast<std::size_t>(k)] != nullptr) return true;
    if ((isConsoleStrip(m.type) || m.type == kTypeRet) && (k == strip::kVolume || k == strip::kPan)) return true;
    // The send number counts from strip::kFirstSend; a send level is written only when that aux
    // send exists in the table.
    const int send = k - strip::kFirstSend;
    return isConsoleStrip(m.type) && send >= 0 && send < strip::kSendCount &&
           table.auxSends()[static_cast<std::size_t>(send)] != nullptr;
}

void writeDrumLine(LineWriter& w, const Module& m, int cells) {
    w.raw().write(cells == 64 ? "DRUM 64," : "DRUM 128,");
    // The pattern always has `cells` characters; cells past the end of the module's buffer stay
    // '0'.
    std::string pattern(static_cast<std::size_t>(cells), '0');
    for (std::size_t i = 0; i < pattern.size() && i < m.buffer.size(); ++i)
        if (loadBufferByte(m, i) != 0) pattern[i] = '1';
    w.line(pattern);
}

void writeModule(LineWriter& w, const ModuleTable& table, int slot, bool selectionOnly) {
    const Module& m = table[slot];
    // The block is headed by the slot number, which is also what the INPUT lines of other modules
    // use to name their source.
    w.line("{{{MODULE " + std::to_string(slot) + "," + moduleTypes[static_cast<std::size_t>(m.type)].key);
    w.numbers("OFFSET", m.x, m.y);
    for (int k = 0; k < kNumControls; ++k)
        if (writesControl(table, m, k)) w.numbers("POT", k, control(m, k));
    for (int k = 0; k < kNumControls; ++k)
        if (const ControllerLink link = m.links[static_cast<std::size_t>(k)]; !link.learned()) {
            continue;
        } else if (link.fullRange()) {
            w.numbers(kMidiLearnKeyword, k, int{link.channel}, int{link.controller});
        } else {
            w.numbers(kMidiLearnKeyword, k, int{link.channel}, int{link.controller}, int{link.low}, int{link.high});
        }
    for (int k = 0; k < kNumControls; ++k)
        if (const int parameter = m.parameters[static_cast<std::size_t>(k)]; parameter != 0)
            w.numbers(kParameterLinkKeyword, k, parameter);
    for (int i = 0; i < kNumInputs; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        const std::int32_t src = m.srcModule[ii];
        // A cable from outside the selection is left out: clipboard text never names a
        // module it does not hold.
        if (src == 0 || (selectionOnly && !table[src].selected)) continue;
        w.numbers("INPUT", i, src, m.srcOutput[ii]);
        if (m.cableColor[ii] != 0) w.numbers("CABLECOLOR", i, m.cableColor[ii]);
    }
    // MODE holds the kind relative to kKindOscBase.
    if (m.type == kTypeOsc) w.numbers("MODE", loadKind(m) - kKindOscBase);
    if (m.type == kTypeDrm4) writeDrumLine(w, m, 64);
    if (m.type == kTypeDrm8) writeDrumLine(w, m, 128);
    w.line("}}}MODULE");
}

// A value that a blank or comma would cut is coded (PatchText.h); others go in verbatim.
std::string nameValue(std::string_view name) {
    return needsValueCoding(name) ? encodeValue(name) : std::string(name);
}

void writeSettings(LineWriter& w, const SettingsValues& s) {
    w.line("{{{FILEPATHS");
    // Without a title there is no current-file line. If either value needs coding, both are coded
    // under the coded keyword, because only that keyword is decoded on reading.
    if (!s.currentFileTitle.empty()) {
        if (needsValueCoding(s.currentFilePath) || needsValueCoding(s.currentFileTitle)) {
            w.line(std::string(kCodedCurrentFileKeyword) + " " + encodeValue(s.currentFilePath) + "," +
                   encodeValue(s.currentFileTitle));
        } else {
            w.line("CURRENTFILE " + s.currentFilePath + "," + s.currentFileTitle);
        }
    }
    w.line("}}}FILEPATHS");
    w.line("{{{SETTINGS");
    w.numbers("TOOLBAR", s.toolbarVisible ? 1 : 0);
    w.numbers("MAINMENU", s.menuBarAttached ? 1 : 0);
    w.numbers("PATCHCABLES", s.cableMode);
    w.numbers("BUFFERSIZE", s.bufferSize);
    w.line("}}}SETTINGS");
    w.line("{{{WINDOWS");
    const WindowPlacement& scope = s.window(ToolWindow::Scope);
    const WindowPlacement& transport = s.window(ToolWindow::Transport);
    const WindowPlacement& mixer = s.window(ToolWindow::Mixer);
    w.numbers("SCOPEWINDOW", scope.visible ? 1 : 0, scope.x, scope.y);
    w.numbers("TRANSPORTWINDOW", transport.visible ? 1 : 0, transport.x, transport.y);
    w.numbers("MIXERWINDOW", mixer.visible ? 1 : 0, mixer.x, mixer.y, mixer.width, mixer.height);
    w.line("}}}WINDOWS");
}

}  // namespace

TextOut::TextOut(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {
    if (buffer_ != nullptr && capacity_ > 0) buffer_[0] = '\0';
}

void TextOut::write(std::string_view piece) {
    // The check leaves room for the NUL. With capacity 5, count 2 and the piece "abcd", 2 bytes
    // are copied, the NUL lands at index 4, and the count still becomes 6. The count keeps growing
    // past the buffer, so the total is known even when the buffer is too small.
    if (buffer_ != nullptr && count_ + 1 < capacity_) {
        const std::size_t n = std::min(piece.size(), capacity_ - 1 - count_);
        std::memcpy(buffer_ + count_, piece.data(), n);
        buffer_[count_ + n] = '\0';
    }
    count_ += piece.size();
}

std::size_t writePatch(const WriteSource& source, const WriteOptions& options, TextOut& out) {
    LineWriter w(out);
    w.line("FILETYPE WRP");
    w.line("PROGRAM Wirewright");
    w.line("VERSION 1.00");
    w.line("NAME " + nameValue(options.name));
    if (options.withSettings)
        writeSettings(w, source.settings != nullptr ? source.settings->values() : SettingsValues{});
    w.line("{{{PATCH");
    w.numbers("OFFSET", source.viewOffset.x, source.viewOffset.y);
    // Slot 0 is never written; the loop starts at 1.
    for (int slot = 1; slot < kNumSlots; ++slot) {
        const Module& m = source.modules[slot];
        if (m.type == kTypeEmpty || (options.selectionOnly && !m.selected)) continue;
        writeModule(w, source.modules, slot, options.selectionOnly);
    }
    w.line("}}}PATCH");
    // The +1 is the room for the terminating NUL, which is what patchText sizes its buffer by.
    return out.count() + 1;
}

std::string patchText(const WriteSource& source, const WriteOptions& options) {
    TextOut counter;
    const std::size_t size = writePatch(source, options, counter);
    // The string holds exactly size bytes. The writing pass puts size - 1 characters and the NUL
    // into it, provided both passes count the same. resize then drops the NUL.
    std::string text(size, '\0');
    TextOut out(text.data(), text.size());
    writePatch(source, options, out);
    text.resize(size - 1);
    return text;
}

}  // namespace ww
