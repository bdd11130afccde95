#include "file/PatchReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/fixed.h"
#include "file/Log.h"
#include "file/Settings.h"
#include "patch/ModuleTable.h"

namespace ww {

namespace {

// Longest words kept; characters beyond are consumed and dropped.
constexpr std::size_t kKeywordLength = 31;  // keywords, numbers, the PROGRAM value
constexpr std::size_t kValueLength = 255;   // second word, VERSION, NAME, module keys
constexpr std::size_t kPathLength = 1023;
constexpr std::size_t kTitleLength = 511;

constexpr bool kCommas = true;     // the argument is comma-separated
constexpr bool kNoCommas = false;  // a comma belongs to the word

// The words of a text, read front to back. End of data is the end of the view.
class WordReader {
public:
    explicit WordReader(std::string_view text) : text_(text) {}

    // Skips separators, copies the word (up to maxLength characters, dropping the rest),
    // then consumes the one separator that ended it. Empty only at end of data.
    std::string word(std::size_t maxLength, bool commaSeparates) {
        while (pos_ < text_.size() && isWordSeparator(text_[pos_], commaSeparates)) ++pos_;
        std::string out;
        while (pos_ < text_.size() && !isWordSeparator(text_[pos_], commaSeparates)) {
            if (out.size() < maxLength) out += text_[pos_];
            ++pos_;
        }
        endedByComma_ = pos_ < text_.size() && text_[pos_] == ',';
        if (pos_ < text_.size()) ++pos_;
        return out;
    }

    // Whether the last word ended at a comma with more of the argument right after it:
    // "74,0" goes on after 74, "74," at a line's end does not (the next line is no part
    // of it).
    bool continues() const {
        return endedByComma_ && pos_ < text_.size() && !isWordSeparator(text_[pos_], kCommas);
    }

    // A word of at most 31 characters as a decimal number; 0 when there is none.
    std::int32_t number(bool commaSeparates) { return toNumber(word(kKeywordLength, commaSeparates)); }

    // One raw character, nothing skipped; -1 at end of data.
    int rawChar() {
        if (pos_ >= text_.size()) return -1;
        return static_cast<unsigned char>(text_[pos_++]);
    }

    // An optional sign, then digits up to the first other character; no digits give 0.
    // Values beyond the 32-bit range stop at its ends.
    static std::int32_t toNumber(std::string_view w) {
        std::size_t i = 0;
        bool negative = false;
        if (i < w.size() && (w[i] == '+' || w[i] == '-')) negative = w[i++] == '-';
        std::int64_t value = 0;
        constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
        for (; i < w.size() && w[i] >= '0' && w[i] <= '9'; ++i)
            value = std::min<std::int64_t>(value * 10 + (w[i] - '0'), kLimit);
        if (negative) value = -value;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(
            value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    bool endedByComma_ = false;
};

enum class Section { Outside, InPatch, InModule };

constexpr int kObVcfType = 8;  // what the older key "VCF" names
constexpr int kSeqType = 51;

// The older product's texts: modules are named by their grid place, and two keywords
// carry values in its own way. Everything that differs from our texts lives here.
namespace older {

std::int32_t moduleNumber(std::int32_t column, std::int32_t row) {
    return wrapAdd(wrapAdd(column, wrapMul(100, row)), 1);
}

PatchPoint modulePosition(std::int32_t column, std::int32_t row) {
    return {wrapMul(35, column), wrapMul(35, row)};
}

// "CONTROLLERS a,b,c,d,e,f".
void applyControllers(Module& m, const std::array<std::int32_t, 6>& v) {
    if (m.type == kTypeOsc) {
        setControl(m, 0, v[0]);
        setControl(m, 1, v[4]);
        setControl(m, 2, v[3]);
    } else if (m.type != kSeqType) {
        for (int k = 0; k < 6; ++k) setControl(m, k, v[static_cast<std::size_t>(k)]);
    }
}

// The waveform a MODE value selects, or -1 to keep the current one: 0..5 and 256..261.
int oscWaveform(std::int32_t mode) {
    if (mode >= 0 && mode <= 5) return mode;
    if (mode >= 256 && mode <= 261) return mode - 256;
    return -1;
}

}  // namespace older

// A SINBNK module from a text where no SINBNK module set control 1 comes from an older
// control order: new control k takes old control kSinBankOrder[k] (-1: becomes 0).
// Control 7 and controls 10..15 stay.
constexpr std::array<int, 10> kSinBankOrder = {2, 0, 4, 6, 8, 3, 5, 7, 9, -1};

void rearrangeSinBank(Module& m) {
    std::array<std::int32_t, kNumControls> old{};
    for (int k = 0; k < kNumControls; ++k) old[static_cast<std::size_t>(k)] = control(m, k);
    for (int k = 0; k < static_cast<int>(kSinBankOrder.size()); ++k) {
        const int from = kSinBankOrder[static_cast<std::size_t>(k)];
        setControl(m, k, from < 0 ? 0 : old[static_cast<std::size_t>(from)]);
    }
}

// The type a module key names. Types 1 ("DEL", whose kind is that of a free slot) and 0
// are not modules a text can create: like any key the catalogue lacks, they give the
// "???" placeholder, which keeps the block's number and connections.
int typeForKey(std::string_view key) {
    if (key == "VCF") return kObVcfType;
    const int type = findTypeByKey(key);
    return type > kTypeDel ? type : kTypeUnknown;
}

bool validIndex(std::int32_t i, int count) { return i >= 0 && i < count; }

// One call of readPatch; nothing survives it.
class Reader {
public:
    Reader(std::string_view text, const ReadTarget& target) : words_(text), t_(target) {}

    ReadResult run(PatchSource source);

private:
    struct Pending {
        std::int32_t module = 0;  // the source's number in the text; 0 = none
        std::int32_t output = 0;
    };

    void log(std::string_view text) {
        if (t_.log != nullptr) t_.log->write(text);
    }
    void fail(ReadError e) {
        result_.error = e;
        goingOn_ = false;
    }
    Module& current() { return t_.modules[currentSlot_]; }
    bool inModule() const { return section_ == Section::InModule; }

    void keyword(const std::string& w);
    void moduleStart();
    void offset();
    void pot();
    void input();
    void cableColor();
    void mode();
    void midiLearn();
    void parameterLink();
    void drum();
    void controllers();
    void windowLine(ToolWindow window, bool withSize);
    void resolve();

    WordReader words_;
    const ReadTarget& t_;
    ReadResult result_;
    Section section_ = Section::Outside;
    bool goingOn_ = true;
    bool older_ = false;
    int currentSlot_ = 0;
    PatchPoint origin_;
    std::array<std::int32_t, kNumSlots> numberMap_{};  // slot -> number the text gave it
    std::array<std::array<Pending, kNumInputs>, kNumSlots> pending_{};
    bool sinBankOrder_ = true;
};

ReadResult Reader::run(PatchSource source) {
    log("\nWirewright .WRP format reader version 1.00:\n");
    log(std::string(43, '=') + "\n");
    log(source == PatchSource::File ? "Reading data stream from input file.\n"
                                    : "Reading data stream from character buffer (clipboard).\n");
    const std::string first = words_.word(kKeywordLength, kNoCommas);
    const std::string second = words_.word(kValueLength, kNoCommas);
    if (first != "FILETYPE" || second != "WRP") {
        result_.error = ReadError::NotPatchText;
        return result_;
    }
    while (goingOn_) {
        const std::string w = words_.word(kKeywordLength, kNoCommas);
        if (w.empty()) break;  // end of data: a missing "}}}MODULE" or "}}}PATCH" is fine
        keyword(w);
    }
    resolve();
    if (goingOn_) log("Success.\n\n");
    return result_;
}

void Reader::keyword(const std::string& w) {
    SettingsSink* settings = t_.settings;
    if (w == "PROGRAM") {
        if (words_.word(kKeywordLength, kNoCommas) == "ZINTORAK") older_ = result_.olderProduct = true;
    } else if (w == "VERSION") {
        if (words_.word(kValueLength, kNoCommas) != "1.00" && !older_) fail(ReadError::WrongVersion);
    } else if (w == "NAME") {
        words_.word(kValueLength, kNoCommas);
    } else if (w == "CURRENTFILE" || w == kCodedCurrentFileKeyword) {
        const bool coded = w != "CURRENTFILE";
        // A coded byte takes three characters.
        std::string path = words_.word(coded ? 3 * kPathLength : kPathLength, kCommas);
        std::string title = words_.word(coded ? 3 * kTitleLength : kTitleLength, kCommas);
        if (coded) {
            path = decodeValue(path).substr(0, kPathLength);
            title = decodeValue(title).substr(0, kTitleLength);
        }
        if (settings != nullptr) settings->setCurrentFile(path, title);
    } else if (w == "TOOLBAR") {
        const std::int32_t n = words_.number(kNoCommas);
        if (settings != nullptr) settings->setToolbarVisible(n != 0);
    } else if (w == "MAINMENU") {
        const std::int32_t n = words_.number(kNoCommas);
        if (settings != nullptr) settings->setMenuBarAttached(n != 0);
    } else if (w == "PATCHCABLES") {
        const std::int32_t n = words_.number(kNoCommas);
        if (settings != nullptr) settings->setCableMode(n);
    } else if (w == "BUFFERSIZE") {
        const std::int32_t n = words_.number(kNoCommas);
        if (settings != nullptr && isValidBufferSize(n)) settings->setBufferSize(n);
    } else if (w == "SCOPEWINDOW") {
        windowLine(ToolWindow::Scope, false);
    } else if (w == "TRANSPORTWINDOW") {
        windowLine(ToolWindow::Transport, false);
    } else if (w == "MIXERWINDOW") {
        windowLine(ToolWindow::Mixer, true);
    } else if (w == "{{{PATCH") {
        if (section_ != Section::Outside) return fail(ReadError::UnexpectedPatchStart);
        section_ = Section::InPatch;
    } else if (w == "}}}PATCH") {
        if (section_ != Section::InPatch) return fail(ReadError::UnexpectedPatchEnd);
        section_ = Section::Outside;
        result_.patchEnded = true;
    } else if (w == "{{{MODULE") {
        moduleStart();
    } else if (w == "}}}MODULE") {
        if (!inModule()) return fail(ReadError::UnexpectedModuleEnd);
        section_ = Section::InPatch;
        currentSlot_ = 0;
    } else if (w == "OFFSET") {
        offset();
    } else if (w == "POT") {
        pot();
    } else if (w == "INPUT") {
        input();
    } else if (w == "CABLECOLOR") {
        cableColor();
    } else if (w == "MODE") {
        mode();
    } else if (w == "DRUM" || w == "BIN") {
        drum();
    } else if (w == "CONTROLLERS") {
        controllers();
    } else if (w == kMidiLearnKeyword) {
        midiLearn();
    } else if (w == kParameterLinkKeyword) {
        parameterLink();
    }
    // Any other word is skipped without a message.
}

void Reader::windowLine(ToolWindow window, bool withSize) {
    WindowPlacement place;
    place.visible = words_.number(kCommas) != 0;
    place.x = words_.number(kCommas);
    place.y = words_.number(kCommas);
    if (withSize) {
        place.width = words_.number(kCommas);
        place.height = words_.number(kCommas);
    }
    if (t_.settings != nullptr) t_.settings->placeWindow(window, place);
}

void Reader::moduleStart() {
    if (section_ != Section::InPatch) return fail(ReadError::UnexpectedModuleStart);
    std::int32_t number = 0;
    PatchPoint olderPlace;
    if (older_) {
        const std::int32_t column = words_.number(kCommas);
        const std::int32_t row = words_.number(kCommas);
        number = older::moduleNumber(column, row);
        olderPlace = older::modulePosition(column, row);
    } else {
        number = words_.number(kCommas);
    }
    const std::string key = words_.word(kValueLength, kCommas);
    if (number == 0) {
        result_.requestedKey = key;
        return fail(ReadError::BadModuleNumber);
    }
    const int slot = t_.modules.allocateModule(typeForKey(key));
    if (slot == 0) return fail(ReadError::TooManyModules);
    section_ = Section::InModule;
    currentSlot_ = slot;
    numberMap_[static_cast<std::size_t>(slot)] = number;
    ++result_.modulesCreated;
    if (older_) {
        current().x = olderPlace.x;
        current().y = olderPlace.y;
    }
}

void Reader::offset() {
    const std::int32_t a = words_.number(kCommas);
    const std::int32_t b = words_.number(kCommas);
    if (section_ == Section::InPatch) {
        origin_ = {a, b};
    } else if (inModule()) {
        current().x = wrapAdd(t_.viewOffset.x, wrapSub(a, origin_.x));
        current().y = wrapAdd(t_.viewOffset.y, wrapSub(b, origin_.y));
    } else {
        fail(ReadError::UnexpectedOffset);
    }
}

void Reader::pot() {
    const std::int32_t index = words_.number(kCommas);
    const std::int32_t value = words_.number(kCommas);
    if (!inModule() || !validIndex(index, kNumControls)) return fail(ReadError::BadPot);
    setControl(current(), index, value);
    if (index == 1 && current().type == kTypeSinBank) sinBankOrder_ = false;
}

void Reader::input() {
    const std::int32_t in = words_.number(kCommas);
    std::int32_t source = 0;
    if (older_) {
        const std::int32_t column = words_.number(kCommas);
        const std::int32_t row = words_.number(kCommas);
        source = older::moduleNumber(column, row);
    } else {
        source = words_.number(kCommas);
    }
    const std::int32_t output = words_.number(kCommas);
    // The output is checked too: a connection to an output outside 0..19 would read
    // outside the source module.
    if (!inModule() || !validIndex(in, kNumInputs) || !validIndex(output, kNumOutputs))
        return fail(ReadError::BadInput);
    pending_[static_cast<std::size_t>(currentSlot_)][static_cast<std::size_t>(in)] = {source, output};
    current().cableColor[static_cast<std::size_t>(in)] = 0;
}

void Reader::cableColor() {
    const std::int32_t in = words_.number(kCommas);
    const std::int32_t colour = words_.number(kCommas);
    if (!inModule() || !validIndex(in, kNumInputs)) return fail(ReadError::BadCableColor);
    if (colour > 0) current().cableColor[static_cast<std::size_t>(in)] = colour;
}

void Reader::mode() {
    const std::int32_t n = words_.number(kNoCommas);
    // Outside an OSC module, or with a number that names no waveform, the line does nothing.
    if (!inModule() || current().type != kTypeOsc) return;
    const int waveform = older_ ? older::oscWaveform(n) : (n >= 0 && n <= 5 ? n : -1);
    if (waveform >= 0) setKind(current(), kKindOscBase + waveform);
}

// A learned knob, with its range when it has one of its own: "k,channel,controller" or
// "k,channel,controller,low,high". Outside a module, or with a number out of range, the
// line does nothing: it is an addition of ours, and a hand-edited one must not cost the
// rest of the patch.
void Reader::midiLearn() {
    const std::int32_t k = words_.number(kCommas);
    const std::int32_t channel = words_.number(kCommas);
    const std::int32_t controller = words_.number(kCommas);
    ControllerLink link{static_cast<std::uint8_t>(channel), static_cast<std::uint8_t>(controller)};
    bool rangeValid = true;
    if (words_.continues()) {
        const std::int32_t low = words_.number(kCommas);
        // Half a range is none: the line does nothing, and the next line stays whole.
        rangeValid = words_.continues();
        const std::int32_t high = rangeValid ? words_.number(kCommas) : 0;
        const auto inRange = [](std::int32_t v) { return v >= -32768 && v <= 32767; };
        rangeValid = rangeValid && inRange(low) && inRange(high);
        link.low = static_cast<std::int16_t>(low);
        link.high = static_cast<std::int16_t>(high);
    }
    if (!inModule() || !validIndex(k, kNumControls) || channel < 1 || channel > 16 || controller < 0 ||
        controller > 127 || !rangeValid)
        return;
    t_.modules.setControllerLink(currentSlot_, k, link);
}

// A knob linked to a host parameter: out of range or outside a module, ignored as MIDICC is.
void Reader::parameterLink() {
    const std::int32_t k = words_.number(kCommas);
    const std::int32_t parameter = words_.number(kCommas);
    if (!inModule() || !validIndex(k, kNumControls) || parameter < 1 || parameter > kNumHostParameters)
        return;
    t_.modules.setParameterLink(currentSlot_, k, parameter);
}

void Reader::drum() {
    const std::int32_t count = words_.number(kCommas);
    if (!inModule()) return fail(ReadError::BadDrum);
    const std::int32_t type = current().type;
    if (!((type == kTypeDrm4 && count == 64) || (type == kTypeDrm8 && count == 128)))
        return fail(ReadError::BadDrum);
    Module& m = current();
    // Raw characters: the separator after the count was consumed with it, so a blank
    // there is the first step. Steps missing at the end of data are rests.
    bool atEnd = false;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count) && i < m.buffer.size(); ++i) {
        const int c = atEnd ? -1 : words_.rawChar();
        atEnd = c < 0;
        setBufferByte(m, i, c == '1' ? 1 : 0);
    }
}

void Reader::controllers() {
    std::array<std::int32_t, 6> values{};
    for (auto& v : values) v = words_.number(kCommas);
    if (!inModule() || !older_) return fail(ReadError::BadControllers);
    older::applyControllers(current(), values);
}

// Makes the recorded connections through the number map, among the modules this read
// created only: a merged text never wires into the patch that was there before.
void Reader::resolve() {
    for (int s = 1; s < kNumSlots; ++s) {
        if (numberMap_[static_cast<std::size_t>(s)] == 0) continue;
        Module& m = t_.modules[s];
        if (m.type == kTypeSinBank && sinBankOrder_) rearrangeSinBank(m);
        for (int i = 0; i < kNumInputs; ++i) {
            const Pending& p = pending_[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)];
            if (p.module == 0) continue;
            // Duplicate numbers resolve to the lowest slot; unknown ones stay unconnected.
            for (int j = 1; j < kNumSlots; ++j) {
                if (numberMap_[static_cast<std::size_t>(j)] != p.module) continue;
                if (m.srcModule[static_cast<std::size_t>(i)] == 0)
                    t_.modules.toggleConnection(s, i, j, p.output, m.cableColor[static_cast<std::size_t>(i)]);
                break;
            }
        }
    }
}

}  // namespace

ReadResult readPatch(std::string_view text, PatchSource source, const ReadTarget& target) {
    auto reader = std::make_unique<Reader>(text, target);  // the pending table is large
    return reader->run(source);
}

std::string readErrorMessage(const ReadResult& result) {
    switch (result.error) {
        case ReadError::None:
        case ReadError::NotPatchText: return {};
        case ReadError::WrongVersion: return "Wrong file version.";
        case ReadError::UnexpectedPatchStart: return "Unexpected command '{{{PATCH'.";
        case ReadError::UnexpectedPatchEnd: return "Unexpected command '}}}PATCH'.";
        case ReadError::UnexpectedModuleStart: return "Unexpected command '{{{MODULE'.";
        case ReadError::UnexpectedModuleEnd: return "Unexpected command '}}}MODULE'.";
        case ReadError::UnexpectedOffset: return "Unexpected command 'OFFSET'.";
        case ReadError::BadPot: return "Unexpected command 'POT' or it has wrong arguments.";
        case ReadError::BadInput: return "Unexpected command 'INPUT' or it has wrong arguments.";
        case ReadError::BadCableColor: return "Unexpected command 'CABLECOLOR' or it has wrong arguments.";
        case ReadError::BadDrum: return "Unexpected command 'DRUM' or it has wrong arguments.";
        case ReadError::BadControllers: return "Unexpected command 'CONTROLLERS' or it has wrong arguments.";
        case ReadError::BadModuleNumber:
            return "Error reading module type information. Type requested is '" + result.requestedKey + "'.";
        case ReadError::TooManyModules: return "Maximum number of objects reached.";
    }
    return {};
}

std::string cutShortMessage(const ReadResult& result) {
    const int n = result.modulesCreated;
    return "The patch text is cut short: it ends before its patch does. " +
           (n == 0 ? std::string("No module was read.")
                   : std::to_string(n) + (n == 1 ? " module was read." : " modules were read."));
}

}  // namespace ww
