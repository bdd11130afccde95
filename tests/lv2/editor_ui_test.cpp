// "Edit in Wirewright" in a small UI host of our own, on a virtual X server: the host
// shows the plugin's external UI, which starts the desktop program on the plugin's patch
// (the built-in patch first goes into a file); Ctrl+A, Delete and Ctrl+S in the program
// empty the patch and save it, and the plugin falls silent; closing the program's window
// is reported to the host as the UI closing.
//
// Skipped without an X display (run it through scripts/with-xvfb.sh) or xdotool.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/ui/ui.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "audio/wav_file.h"
#include "lv2/external_ui.h"
#include "lv2_host.h"
#include "support/child_process.h"

// Last: Xlib's macros (None, Status, Bool) would break the headers above.
#include <X11/Xlib.h>
#undef Bool
#undef Status

thread_local bool ww::test::AllocationWatch::active = false;
thread_local long ww::test::AllocationWatch::count = 0;

namespace ww::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The output of a short command, or empty.
std::string output(const std::vector<std::string>& args, const std::string& log) {
    Child c(args, log);
    if (!c.started() || !c.wait(10s)) return {};
    std::string text = slurp(log);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

using lv2::ExternalUiHost;
using lv2::ExternalUiWidget;

// Loads the plugin's external UI through lilv as hosts do and connects it to one
// instance: what the UI writes goes into the next block's control input, what the plugin
// notifies goes to the UI, and each step ends with the widget's run (the host's idle).
class UiHost {
public:
    UiHost(Lv2World& w, Lv2Instance& plugin) : w_(w), plugin_(plugin) {
        LilvNode* widgetClass =
            lilv_new_uri(w.world(), "http://kxstudio.sf.net/ns/lv2ext/external-ui#Widget");
        LilvUIs* uis = lilv_plugin_get_uis(w.plugin());
        LILV_FOREACH(uis, i, uis) {
            const LilvUI* ui = lilv_uis_get(uis, i);
            if (!lilv_ui_is_a(ui, widgetClass)) continue;
            uri_ = lilv_node_as_uri(lilv_ui_get_uri(ui));
            char* binary = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
            char* bundle = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(ui)), nullptr);
            binary_ = binary;
            bundle_ = bundle;
            lilv_free(binary);
            lilv_free(bundle);
        }
        lilv_uis_free(uis);
        lilv_node_free(widgetClass);
        if (binary_.empty()) return;
        lib_ = ::dlopen(binary_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (lib_ == nullptr) return;
        const auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(::dlsym(lib_, "lv2ui_descriptor"));
        descriptor_ = entry != nullptr ? entry(0) : nullptr;
        if (descriptor_ == nullptr || uri_ != descriptor_->URI) return;
        host_.uiClosed = [](LV2UI_Controller c) { static_cast<UiHost*>(c)->closed = true; };
        host_.pluginHumanId = "Wirewright (test)";
        const LV2_Feature map{LV2_URID__map, w.mapFeature()};
        const LV2_Feature kx{lv2::kExternalUiHost, &host_};
        const LV2_Feature* features[] = {&map, &kx, nullptr};
        LV2UI_Widget widget = nullptr;
        handle_ = descriptor_->instantiate(descriptor_, WW_LV2_URI, bundle_.c_str(), &UiHost::write, this,
                                           &widget, features);
        widget_ = static_cast<ExternalUiWidget*>(widget);
    }
    ~UiHost() {
        if (handle_ != nullptr) descriptor_->cleanup(handle_);
        if (lib_ != nullptr) ::dlclose(lib_);
    }

    bool ok() const { return handle_ != nullptr && widget_ != nullptr; }
    const std::string& uri() const { return uri_; }
    void show() { widget_->show(widget_); }

    // One block of the plugin, its notifications to the UI, the UI's idle call.
    void step(int frames, std::vector<float>& left) {
        for (const auto& atom : toPlugin_) plugin_.addAtom(0, reinterpret_cast<const LV2_Atom*>(atom.data()));
        toPlugin_.clear();
        std::vector<float> right;
        plugin_.run(frames, left, right);
        for (const auto& atom : plugin_.notifyEvents()) {
            const auto* a = reinterpret_cast<const LV2_Atom*>(atom.data());
            if (a->type == w_.map(LV2_ATOM__Object)) {
                const auto* object = reinterpret_cast<const LV2_Atom_Object*>(a);
                const LV2_Atom* value = nullptr;
                lv2_atom_object_get(object, w_.map(LV2_PATCH__value), &value, 0);
                if (object->body.otype == w_.map(LV2_PATCH__Set) && value != nullptr)
                    toldPath = static_cast<const char*>(LV2_ATOM_BODY_CONST(value));
            }
            descriptor_->port_event(handle_, lv2::kNotify, static_cast<std::uint32_t>(atom.size()),
                                    w_.map(LV2_ATOM__eventTransfer), atom.data());
        }
        widget_->run(widget_);
    }

    bool closed = false;
    std::string toldPath;  // the patch file the plugin last told of

private:
    static void write(LV2UI_Controller c, std::uint32_t port, std::uint32_t size, std::uint32_t protocol,
                      const void* buffer) {
        auto* self = static_cast<UiHost*>(c);
        if (port != lv2::kMidiIn || protocol != self->w_.map(LV2_ATOM__eventTransfer)) return;
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        self->toPlugin_.emplace_back(bytes, bytes + size);
    }

    Lv2World& w_;
    Lv2Instance& plugin_;
    std::string uri_, binary_, bundle_;
    void* lib_ = nullptr;
    const LV2UI_Descriptor* descriptor_ = nullptr;
    LV2UI_Handle handle_ = nullptr;
    ExternalUiWidget* widget_ = nullptr;
    ExternalUiHost host_{};
    std::vector<std::vector<std::uint8_t>> toPlugin_;
};

// Asks a top-level window to close, as a window manager's close button does.
void closeWindow(unsigned long window) {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &e);
    XCloseDisplay(d);
}

double peak(const std::vector<float>& x, std::size_t from) {
    float m = 0;
    for (std::size_t i = from; i < x.size(); ++i) m = std::max(m, std::abs(x[i]));
    return m;
}

TEST(EditInWirewright, TheDesktopProgramEditsThePluginsPatchAndItsClosingIsReported) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    TempFolder dir;
    if (output({"xdotool", "version"}, dir.file("x.log")).empty()) GTEST_SKIP() << "xdotool cannot be run";
    const std::string data = dir.file("data"), config = dir.file("config");
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_STATE_HOME", dir.file("state").c_str(), 1);
    std::filesystem::create_directories(config + "/wirewright");
    std::ofstream(config + "/wirewright/wirewright.conf") << "[audio]\ndevice=null\n";

    Lv2World world;
    ASSERT_NE(world.plugin(), nullptr);
    Lv2Instance plugin(world, 44100);
    UiHost ui(world, plugin);
    ASSERT_TRUE(ui.ok()) << "no external UI in " WW_LV2_BUNDLE;
    EXPECT_EQ(ui.uri(), WW_LV2_UI_URI);

    // The built-in patch plays note 69.
    std::vector<float> heard;
    plugin.addMidi(0, 0x90, 69, 100);
    ui.step(8192, heard);
    EXPECT_GT(peak(heard, 4096), 0.05);

    // Shown: the patch goes into a file of its own, the plugin plays that file, and the
    // desktop program opens it.
    ui.show();
    std::string window;
    const auto until = [&](auto done, std::chrono::seconds limit) {
        for (const auto end = Clock::now() + limit; Clock::now() < end;) {
            ui.step(256, heard);
            if (done()) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    };
    ASSERT_TRUE(until([&] { return ui.toldPath.rfind(data + "/wirewright/from-host-", 0) == 0; }, 20s))
        << plugin.logText();
    const std::string path = ui.toldPath;
    EXPECT_EQ(slurp(path), slurp(WW_SOURCE_DIR "/src/lv2/default.wrp"));
    const std::string name = std::filesystem::path(path).filename().string();
    ASSERT_TRUE(until(
        [&] {
            window = output({"xdotool", "search", "--onlyvisible", "--name", "^Wirewright .* - " + name},
                            dir.file("search.log"));
            return !window.empty();
        },
        30s))
        << "the desktop program did not show " << name;
    window = window.substr(0, window.find('\n'));

    // Emptied and saved there: the plugin reloads the file and plays nothing.
    std::this_thread::sleep_for(500ms);
    output({"xdotool", "windowfocus", "--sync", window, "key", "ctrl+a", "Delete", "ctrl+s"},
           dir.file("keys.log"));
    ASSERT_TRUE(until([&] { return slurp(path).find("{{{MODULE") == std::string::npos; }, 10s))
        << "the file was not saved";
    ASSERT_TRUE(until(
        [&] { return plugin.logText().rfind("loaded " + path) > plugin.logText().find("loaded " + path); },
        10s))
        << plugin.logText();
    heard.clear();
    plugin.addMidi(0, 0x90, 69, 100);
    ui.step(8192, heard);
    EXPECT_EQ(peak(heard, 0), 0.0);

    // Closing the program's window closes the UI.
    EXPECT_FALSE(ui.closed);
    closeWindow(std::stoul(window));
    EXPECT_TRUE(until([&] { return ui.closed; }, 20s)) << "the host was not told";
}

}  // namespace
}  // namespace ww::test
