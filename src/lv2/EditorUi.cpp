// "Edit in Wirewright": the plugin's UI as an external window, the desktop program
// itself. Shown, it opens the plugin's current patch file in the desktop program, which
// runs as a child process; a save there is heard in the host because the plugin reloads
// a saved file. A patch that has no file of its own (the built-in one, or a session's
// text whose file is not on this machine) is first fetched from the plugin in parts,
// written under $XDG_DATA_HOME/wirewright/ and handed to the plugin as its file. When the
// desktop program ends, the host is told that the UI closed.
//
// Everything here runs on the host's UI thread: instantiate, port_event, the widget's
// run (the host's idle call), show, hide and cleanup. No Qt, no core: the window is the
// other process's.
#include <fcntl.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/log/log.h>
#include <lv2/log/logger.h>
#include <lv2/patch/patch.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lv2/external_ui.h"
#include "lv2/uris.h"

extern char** environ;

namespace ww::lv2 {
namespace {

using Clock = std::chrono::steady_clock;
// How long an unanswered question to the plugin waits before it is asked again.
constexpr auto kAskAgain = std::chrono::seconds(1);

// The folder the UI writes patches into: $XDG_DATA_HOME/wirewright, else
// ~/.local/share/wirewright.
std::string dataFolder() {
    if (const char* d = std::getenv("XDG_DATA_HOME"); d != nullptr && d[0] == '/')
        return std::string(d) + "/wirewright";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/share/wirewright";
}

bool isRegularFile(const std::string& path) {
    struct stat s {};
    return !path.empty() && ::stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

bool isProgram(const std::string& path) { return isRegularFile(path) && ::access(path.c_str(), X_OK) == 0; }

// Writes the text to a new file in the folder, named after the time; its path, or empty.
std::string writeNewPatch(const std::string& folder, const std::string& text, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int n = 1; n < 100; ++n) {
        const std::string path =
            folder + "/from-host-" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".wrp";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
            if (w <= 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += static_cast<std::size_t>(w);
        }
        const bool ok = ::close(fd) == 0 && done == text.size();
        if (ok) return path;
        ::unlink(path.c_str());
        break;
    }
    error = folder + ": " + std::strerror(errno);
    return {};
}

class EditorUi {
public:
    EditorUi(const char* bundlePath, LV2UI_Write_Function write, LV2UI_Controller controller,
             LV2_URID_Map* map, LV2_Log_Log* log, const ExternalUiHost* host)
        : bundle_(bundlePath != nullptr ? bundlePath : ""),
          write_(write),
          controller_(controller),
          host_(host) {
        widget_.ui = this;
        widget_.base = {&EditorUi::runFn, &EditorUi::showFn, &EditorUi::hideFn};
        lv2_log_logger_init(&logger_, map, log);
        lv2_atom_forge_init(&forge_, map);
        const auto m = [map](const char* uri) { return map->map(map->handle, uri); };
        eventTransfer_ = m(LV2_ATOM__eventTransfer);
        atomObject_ = m(LV2_ATOM__Object);
        atomPath_ = m(LV2_ATOM__Path);
        atomString_ = m(LV2_ATOM__String);
        atomInt_ = m(LV2_ATOM__Int);
        atomUrid_ = m(LV2_ATOM__URID);
        patchGet_ = m(LV2_PATCH__Get);
        patchSet_ = m(LV2_PATCH__Set);
        patchProperty_ = m(LV2_PATCH__property);
        patchValue_ = m(LV2_PATCH__value);
        patch_ = m(WW_LV2__patch);
        patchText_ = m(WW_LV2__patchText);
        textPart_ = m(WW_LV2__TextPart);
        offset_ = m(WW_LV2__offset);
        total_ = m(WW_LV2__total);
        serial_ = m(WW_LV2__serial);
        askForPath();  // the answer is kept for show
    }
    ~EditorUi() { endChild(); }

    LV2UI_Widget widget() { return &widget_.base; }

    void portEvent(std::uint32_t port, std::uint32_t format, const void* buffer) {
        if (port != kNotify || format != eventTransfer_) return;
        const auto* atom = static_cast<const LV2_Atom*>(buffer);
        if (atom->type != atomObject_) return;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(atom);
        if (object->body.otype == patchSet_) {
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get(object, patchProperty_, &property, patchValue_, &value, 0);
            if (property == nullptr || property->type != atomUrid_ ||
                reinterpret_cast<const LV2_Atom_URID*>(property)->body != patch_ || value == nullptr ||
                value->type != atomPath_)
                return;
            const char* path = static_cast<const char*>(LV2_ATOM_BODY_CONST(value));
            path_.assign(path, strnlen(path, value->size));
            pathKnown_ = true;
        } else if (object->body.otype == textPart_) {
            takeTextPart(object);
        }
    }

    // The host's idle call: moves the opening along and watches the desktop program.
    void run() {
        switch (step_) {
            case Step::Idle: break;
            case Step::AskingPath:
                if (pathKnown_) {
                    if (isRegularFile(path_)) return openEditor(path_);
                    // No file of its own: the text, then a file for it.
                    text_.clear();
                    textSerial_ = -1;
                    step_ = Step::FetchingText;
                    askForText();
                } else if (Clock::now() - asked_ > kAskAgain) {
                    askForPath();
                }
                break;
            case Step::FetchingText:
                if (Clock::now() - asked_ > kAskAgain) askForText();
                break;
            case Step::Editing:
                if (!childRunning()) {
                    step_ = Step::Idle;
                    if (host_ != nullptr && host_->uiClosed != nullptr) host_->uiClosed(controller_);
                }
                break;
            case Step::Closing:
                if (!childRunning()) step_ = Step::Idle;
                break;
        }
    }

    void show() {
        if (step_ != Step::Idle) return;  // already open, or on its way
        step_ = Step::AskingPath;
        pathKnown_ = false;
        askForPath();
    }

    // The host closes the UI: the desktop program is asked to quit (it keeps its session
    // as at any quit signal), and the host is not told again. Until it has gone, showing
    // again does nothing.
    void hide() {
        if (step_ != Step::Editing) {
            step_ = Step::Idle;
            return;
        }
        ::kill(child_, SIGTERM);
        step_ = Step::Closing;
    }

private:
    enum class Step { Idle, AskingPath, FetchingText, Editing, Closing };

    struct Widget {
        ExternalUiWidget base;  // first: the host holds a pointer to it
        EditorUi* ui;
    };
    static EditorUi* self(ExternalUiWidget* w) { return reinterpret_cast<Widget*>(w)->ui; }
    static void runFn(ExternalUiWidget* w) { self(w)->run(); }
    static void showFn(ExternalUiWidget* w) { self(w)->show(); }
    static void hideFn(ExternalUiWidget* w) { self(w)->hide(); }

    // Sends one object to the plugin's control input.
    template <class Body>
    void send(LV2_URID otype, Body body) {
        std::uint8_t buffer[256];
        lv2_atom_forge_set_buffer(&forge_, buffer, sizeof buffer);
        LV2_Atom_Forge_Frame frame;
        auto* atom = reinterpret_cast<LV2_Atom*>(lv2_atom_forge_object(&forge_, &frame, 0, otype));
        body();
        lv2_atom_forge_pop(&forge_, &frame);
        write_(controller_, kMidiIn, lv2_atom_total_size(atom), eventTransfer_, atom);
        asked_ = Clock::now();
    }
    void askForPath() {
        send(patchGet_, [] {});
    }
    void askForText() {
        send(patchGet_, [this] {
            lv2_atom_forge_key(&forge_, patchProperty_);
            lv2_atom_forge_urid(&forge_, patchText_);
            lv2_atom_forge_key(&forge_, offset_);
            lv2_atom_forge_int(&forge_, static_cast<std::int32_t>(text_.size()));
        });
    }
    void pointPluginAt(const std::string& path) {
        std::vector<std::uint8_t> buffer(path.size() + 256);
        lv2_atom_forge_set_buffer(&forge_, buffer.data(), buffer.size());
        LV2_Atom_Forge_Frame frame;
        auto* atom = reinterpret_cast<LV2_Atom*>(lv2_atom_forge_object(&forge_, &frame, 0, patchSet_));
        lv2_atom_forge_key(&forge_, patchProperty_);
        lv2_atom_forge_urid(&forge_, patch_);
        lv2_atom_forge_key(&forge_, patchValue_);
        lv2_atom_forge_path(&forge_, path.c_str(), static_cast<std::uint32_t>(path.size()));
        lv2_atom_forge_pop(&forge_, &frame);
        write_(controller_, kMidiIn, lv2_atom_total_size(atom), eventTransfer_, atom);
    }

    void takeTextPart(const LV2_Atom_Object* object) {
        if (step_ != Step::FetchingText) return;
        const LV2_Atom *offset = nullptr, *total = nullptr, *serial = nullptr, *value = nullptr;
        lv2_atom_object_get(object, offset_, &offset, total_, &total, serial_, &serial, patchValue_, &value,
                            0);
        if (offset == nullptr || total == nullptr || serial == nullptr || value == nullptr ||
            offset->type != atomInt_ || total->type != atomInt_ || serial->type != atomInt_ ||
            value->type != atomString_)
            return;
        const auto at = static_cast<std::size_t>(reinterpret_cast<const LV2_Atom_Int*>(offset)->body);
        const auto whole = static_cast<std::size_t>(reinterpret_cast<const LV2_Atom_Int*>(total)->body);
        const std::int32_t from = reinterpret_cast<const LV2_Atom_Int*>(serial)->body;
        // Another patch came meanwhile: start again with its text.
        if (from != textSerial_) {
            textSerial_ = from;
            text_.clear();
            if (at != 0) return askForText();
        }
        if (at != text_.size()) return;  // an answer to an older question
        const char* chars = static_cast<const char*>(LV2_ATOM_BODY_CONST(value));
        text_.append(chars, strnlen(chars, value->size));
        if (text_.size() < whole) return askForText();
        std::string error;
        const std::string path = writeNewPatch(dataFolder(), text_, error);
        if (path.empty()) {
            lv2_log_error(&logger_, "Wirewright: the patch cannot be written for editing: %s\n",
                          error.c_str());
            return giveUp();
        }
        pointPluginAt(path);
        openEditor(path);
    }

    // Where the desktop program is: beside the installed bundle (PREFIX/lib/lv2/
    // wirewright.lv2 and PREFIX/bin), else the one built beside this bundle.
    std::string desktopProgram() const {
        const std::string installed = bundle_ + "/" WW_LV2_PROGRAM_FROM_BUNDLE "/wirewright";
        if (isProgram(installed)) return installed;
#ifdef WW_LV2_BUILT_PROGRAM
        if (isProgram(WW_LV2_BUILT_PROGRAM)) return WW_LV2_BUILT_PROGRAM;
#endif
        return installed;
    }

    void openEditor(const std::string& path) {
        const std::string program = desktopProgram();
        std::vector<std::string> args = {program, "--desktop", path};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int failed = posix_spawn(&child_, program.c_str(), nullptr, nullptr, argv.data(), environ);
        if (failed != 0) {
            child_ = -1;
            lv2_log_error(&logger_, "Wirewright: %s cannot be started: %s\n", program.c_str(),
                          std::strerror(failed));
            return giveUp();
        }
        childDone_ = false;
        pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, child_, 0));
        lv2_log_note(&logger_, "Wirewright: editing %s\n", path.c_str());
        step_ = Step::Editing;
    }

    // The UI cannot open: the host hears that it closed.
    void giveUp() {
        step_ = Step::Idle;
        if (host_ != nullptr && host_->uiClosed != nullptr) host_->uiClosed(controller_);
    }

    // Whether the desktop program still runs; reaps it once it has ended. A host that
    // reaps every child itself (or ignores SIGCHLD) leaves waitpid nothing: the pidfd,
    // or failing that the pid, still tells.
    bool childRunning() {
        if (child_ <= 0 || childDone_) return false;
        int status = 0;
        const pid_t r = ::waitpid(child_, &status, WNOHANG);
        bool ended = r == child_;
        if (r < 0 && pidfd_ >= 0) {
            pollfd p{pidfd_, POLLIN, 0};
            ended = ::poll(&p, 1, 0) > 0;
        } else if (r < 0) {
            ended = ::kill(child_, 0) != 0 && errno == ESRCH;
        }
        if (ended) forgetChild();
        return !ended;
    }
    void forgetChild() {
        childDone_ = true;
        child_ = -1;
        if (pidfd_ >= 0) ::close(pidfd_);
        pidfd_ = -1;
    }
    // Asks a running desktop program to quit and waits a little for it.
    void endChild() {
        if (!childRunning()) return;
        ::kill(child_, SIGTERM);
        for (int i = 0; i < 50 && childRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (child_ > 0) forgetChild();  // it goes on by itself
    }

    Widget widget_{};
    std::string bundle_;
    LV2UI_Write_Function write_;
    LV2UI_Controller controller_;
    const ExternalUiHost* host_;
    LV2_Log_Logger logger_{};
    LV2_Atom_Forge forge_{};
    LV2_URID eventTransfer_, atomObject_, atomPath_, atomString_, atomInt_, atomUrid_, patchGet_, patchSet_,
        patchProperty_, patchValue_, patch_, patchText_, textPart_, offset_, total_, serial_;

    Step step_ = Step::Idle;
    Clock::time_point asked_{};
    bool pathKnown_ = false;
    std::string path_;  // the plugin's patch file, as it last said; empty: none
    std::string text_;  // fetched so far
    std::int32_t textSerial_ = -1;
    pid_t child_ = -1;
    int pidfd_ = -1;
    bool childDone_ = true;
};

template <class T>
const T* findFeature(const LV2_Feature* const* features, const char* uri) {
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i)
        if (std::strcmp(features[i]->URI, uri) == 0) return static_cast<const T*>(features[i]->data);
    return nullptr;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                         LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) {
    if (pluginUri == nullptr || std::strcmp(pluginUri, WW_LV2_URI) != 0) return nullptr;
    auto* map = const_cast<LV2_URID_Map*>(findFeature<LV2_URID_Map>(features, LV2_URID__map));
    if (map == nullptr) return nullptr;
    auto* log = const_cast<LV2_Log_Log*>(findFeature<LV2_Log_Log>(features, LV2_LOG__log));
    const auto* host = findFeature<ExternalUiHost>(features, kExternalUiHost);
    if (host == nullptr) host = findFeature<ExternalUiHost>(features, kExternalUiHostOld);
    auto ui = std::make_unique<EditorUi>(bundlePath, write, controller, map, log, host);
    *widget = ui->widget();
    return ui.release();
}

void cleanup(LV2UI_Handle h) { delete static_cast<EditorUi*>(h); }

void portEvent(LV2UI_Handle h, std::uint32_t port, std::uint32_t, std::uint32_t format, const void* buffer) {
    static_cast<EditorUi*>(h)->portEvent(port, format, buffer);
}

const LV2UI_Descriptor descriptor = {WW_LV2_UI_URI, instantiate, cleanup, portEvent, nullptr};

}  // namespace
}  // namespace ww::lv2

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(std::uint32_t index) {
    return index == 0 ? &ww::lv2::descriptor : nullptr;
}
