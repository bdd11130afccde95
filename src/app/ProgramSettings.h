// wirewright.conf: the desktop program's own settings, the ones no patch text carries:
// the sound device, the MIDI input ports, the rate of recordings, the recent patches,
// quick add's recent types, the editor's zoom, the main window's place, and the folders
// whose last session ended with unsaved changes. One object owns the file for the whole run. It is read once,
// when made; each change is written at once. Nothing else opens the file. UI thread only.
//
// The user's file is never damaged. It is read only when it is a regular file (through a
// link is fine) of at most kMaxFileBytes, and without waiting on it: a named pipe is
// refused, not waited for. It is written only when it is such a file, or not there yet,
// and then through a temporary file renamed over it. A file that cannot be read so is
// left as it is and this run keeps nothing; a file or folder that cannot be written
// keeps what it holds. Either is said once: a log line and one notice.
#pragma once

#include <QRect>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/device/Devices.h"

class QSettings;

namespace ww {

class Log;

// $XDG_CONFIG_HOME/wirewright/wirewright.conf, or ~/.config/wirewright/wirewright.conf;
// "" when neither is known.
std::string defaultConfigFile();

class ProgramSettings {
public:
    // A settings file larger than this is no file the program wrote.
    static constexpr std::int64_t kMaxFileBytes = std::int64_t{1} << 20;
    // How many folders' "ended with unsaved changes" marks are kept, newest first.
    static constexpr std::size_t kMaxSessionMarks = 100;

    // Shows a notice to the user (not modal).
    using Notice = std::function<void(const std::string&)>;

    // Reads `file`; "" keeps nothing: every value is its default and nothing is written.
    // A file that cannot be read or written is logged and told through `notice`, once.
    explicit ProgramSettings(std::string file, Log* log = nullptr, Notice notice = {});
    ~ProgramSettings();
    ProgramSettings(const ProgramSettings&) = delete;
    ProgramSettings& operator=(const ProgramSettings&) = delete;

    const std::string& file() const { return file_; }
    // Changes reach the file (there is one, it was read, and it can be written).
    bool keeps() const { return settings_ != nullptr && writable_; }

    // Config > "Sound device"; none when not kept or not a known value.
    std::optional<DeviceChoice> soundDevice() const;
    void setSoundDevice(DeviceChoice choice);

    // Config > "MIDI input": the checked ports, in the order they were checked.
    std::vector<std::string> midiInputs() const;
    void setMidiInputs(const std::vector<std::string>& ports);

    // Config > "Record at the device's rate"; off when not kept or not a truth value.
    bool recordAtDeviceRate() const;
    void setRecordAtDeviceRate(bool atDeviceRate);

    // File > "Recent patches" (full paths, newest first).
    std::vector<std::string> recentPatches() const;
    void setRecentPatches(const std::vector<std::string>& paths);

    // Quick add's recent module types, by key, newest first.
    std::vector<std::string> recentTypes() const;
    void setRecentTypes(const std::vector<std::string>& keys);

    // The patch editor's zoom in percent, clamped to 50..200; 100 when none or a broken one.
    int editorZoom() const;
    void setEditorZoom(int zoom);

    // The main window's rectangle without its frame; none when not kept or broken.
    std::optional<QRect> mainWindowRect() const;
    void setMainWindowRect(const QRect& rect);

    // Whether the session last saved as `folder`'s autoload.wrp had unsaved changes
    // (the patch text itself never says so). `folder` is an absolute path.
    bool sessionModified(const std::string& folder) const;
    void setSessionModified(const std::string& folder, bool modified);

private:
    QVariant value(const char* key) const;
    std::vector<std::string> list(const char* key) const;
    // Writes the change, or nothing when the file is not kept; says so once on failure.
    void store(const char* key, const QVariant& value);
    void store(std::initializer_list<std::pair<const char*, QVariant>> changes);
    void storeList(const char* key, const std::vector<std::string>& list);
    bool writeCheck(std::string& why) const;
    void problem(const std::string& why, const std::string& consequence);

    std::string file_;
    Log* log_;
    Notice notice_;
    std::unique_ptr<QSettings> settings_;  // none: nothing is read or written
    bool writable_ = false;
    bool told_ = false;
};

}  // namespace ww
