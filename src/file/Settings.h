// The program settings that patch texts carry (the autoload file writes them, any text
// may set them): toolbar and menu bar, cable mode, buffer size, the current file and the
// places of three tool windows. The reader applies each keyword through `SettingsSink`
// as it meets it; the writer reads the values back from it. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ww {

enum class ToolWindow { Scope, Transport, Mixer };
inline constexpr int kNumToolWindows = 3;

// A tool window's restored rectangle (its place when neither minimised nor maximised).
struct WindowPlacement {
    bool visible = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;  // kept for the mixer console only; the others keep their size
    std::int32_t height = 0;
    bool operator==(const WindowPlacement&) const = default;
};

inline constexpr std::int32_t kDefaultBufferSize = 16384;

// True for the buffer sizes the program accepts: 256, 512, ..., 16384.
constexpr bool isValidBufferSize(std::int32_t n) {
    for (std::int32_t size = 256; size <= 16384; size *= 2)
        if (n == size) return true;
    return false;
}

struct SettingsValues {
    bool toolbarVisible = true;
    bool menuBarAttached = true;
    std::int32_t cableMode = 0;
    std::int32_t bufferSize = kDefaultBufferSize;
    std::string currentFilePath;   // full path of the current patch file
    std::string currentFileTitle;  // its file name part; empty = no current file
    std::array<WindowPlacement, kNumToolWindows> windows{};
    bool operator==(const SettingsValues&) const = default;

    WindowPlacement& window(ToolWindow w) { return windows[static_cast<std::size_t>(w)]; }
    const WindowPlacement& window(ToolWindow w) const { return windows[static_cast<std::size_t>(w)]; }
};

// Where the settings keywords go. The GUI derives from KeptSettings and also moves its
// windows and menus; the command line and tests use KeptSettings as it is.
class SettingsSink {
public:
    virtual ~SettingsSink() = default;
    virtual void setToolbarVisible(bool visible) = 0;
    virtual void setMenuBarAttached(bool attached) = 0;
    virtual void setCableMode(std::int32_t mode) = 0;
    // Only called with a valid size (isValidBufferSize).
    virtual void setBufferSize(std::int32_t size) = 0;
    // Scope and transport windows: visible, x and y; their size stays. Mixer: all five.
    virtual void placeWindow(ToolWindow window, const WindowPlacement& place) = 0;
    virtual void setCurrentFile(const std::string& path, const std::string& title) = 0;
    // The values as they stand now, for the writer.
    virtual SettingsValues values() const = 0;
};

// Keeps the values and does nothing else.
class KeptSettings : public SettingsSink {
public:
    KeptSettings() = default;
    explicit KeptSettings(SettingsValues v) : values_(std::move(v)) {}

    void setToolbarVisible(bool visible) override { values_.toolbarVisible = visible; }
    void setMenuBarAttached(bool attached) override { values_.menuBarAttached = attached; }
    void setCableMode(std::int32_t mode) override { values_.cableMode = mode; }
    void setBufferSize(std::int32_t size) override { values_.bufferSize = size; }
    void placeWindow(ToolWindow window, const WindowPlacement& place) override {
        WindowPlacement& kept = values_.window(window);
        kept.visible = place.visible;
        kept.x = place.x;
        kept.y = place.y;
        if (window == ToolWindow::Mixer) {
            kept.width = place.width;
            kept.height = place.height;
        }
    }
    void setCurrentFile(const std::string& path, const std::string& title) override {
        values_.currentFilePath = path;
        values_.currentFileTitle = title;
    }
    SettingsValues values() const override { return values_; }

private:
    SettingsValues values_;
};

}  // namespace ww
