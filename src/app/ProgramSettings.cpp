/*
 * Reads and writes the program's settings through an INI-format QSettings file. At start it
 * refuses a file that is not a readable regular file within the size bound. Before each write it
 * checks that the file, or the folder it would be created in, can be written. Each problem is
 * logged every time but shown through the notice callback only once per object. When the file
 * cannot be read, settings_ stays null and value() yields null variants, so every getter falls
 * back to its default. Lists are stored as string lists, and empty entries are dropped on reading.
 */
#include "app/ProgramSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include "editor/Geometry.h"
#include "file/Log.h"
#include "gui/RecentList.h"

namespace ww {

namespace {

constexpr const char* kSoundDeviceKey = "audio/device";
constexpr const char* kMidiInputsKey = "midi/inputs";
constexpr const char* kRecentPatchesKey = "RecentPatches/files";
constexpr const char* kRecentTypesKey = "QuickAdd/recentTypes";
constexpr const char* kZoomKey = "editor/zoom";
constexpr const char* kRecordRateKey = "recording/atDeviceRate";
constexpr const char* kWindowX = "MainWindow/x";
constexpr const char* kWindowY = "MainWindow/y";
constexpr const char* kWindowWidth = "MainWindow/width";
constexpr const char* kWindowHeight = "MainWindow/height";
constexpr const char* kUnsavedSessionsKey = "session/unsavedChanges";

constexpr const char* kKeepsNothing =
    "Wirewright uses its default settings and keeps none this time; the file is left as it is.";
constexpr const char* kKeepsNoChange = "Changes to the settings are not kept; the file is left as it is.";

std::string reasonOf(int error) { return std::string(" (") + std::strerror(error) + ")"; }

enum class Readable { Yes, Missing, No };

// Whether the file may be read: a regular file, through links, of at most the bound. It
// is opened without waiting (a named pipe swapped in meanwhile gives no writer to wait
// for) and looked at again through the descriptor. `why` says what is wrong with it.
Readable checkReadable(const std::string& file, std::string& why) {
    struct stat st {};
    // stat follows links. ENOENT together with a successful lstat means the path is a link whose
    // target is missing.
    if (::stat(file.c_str(), &st) != 0) {
        const int error = errno;
        struct stat link {};
        if (error == ENOENT && ::lstat(file.c_str(), &link) == 0) {
            why = "is a link to nothing";
            return Readable::No;
        }
        if (error == ENOENT) return Readable::Missing;
        why = "cannot be read" + reasonOf(error);
        return Readable::No;
    }
    // kind runs twice, first on the path and then on the opened descriptor. A file swapped between
    // the two checks is therefore judged by what was actually opened.
    const auto kind = [&](const struct stat& s) -> bool {
        if (S_ISDIR(s.st_mode)) why = "is a folder";
        else if (S_ISFIFO(s.st_mode)) why = "is not a regular file but a named pipe";
        else if (S_ISCHR(s.st_mode) || S_ISBLK(s.st_mode)) why = "is not a regular file but a device";
        else if (!S_ISREG(s.st_mode)) why = "is not a regular file";
        else if (s.st_size > ProgramSettings::kMaxFileBytes) why = "is larger than 1 MiB";
        else return true;
        return false;
    };
    if (!kind(st)) return Readable::No;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = "cannot be read" + reasonOf(errno);
        return Readable::No;
    }
    const bool ok = ::fstat(fd, &st) == 0 && kind(st);
    ::close(fd);
    return ok ? Readable::Yes : Readable::No;
}

// Whether this process may create and rename files in `folder`, or in the nearest folder
// above it that is there (the missing ones are made on the first write).
bool folderWritable(std::filesystem::path folder, std::string& why) {
    std::error_code ec;
    // The loop walks up to the first folder that exists. It stops at the root, whose parent is
    // itself.
    while (!folder.empty() && !std::filesystem::exists(folder, ec)) {
        if (folder == folder.parent_path()) break;
        folder = folder.parent_path();
    }
    // A relative name with no folder part refers to the current folder.
    if (folder.empty()) folder = ".";
    if (!std::filesystem::is_directory(folder, ec)) {
        why = "cannot be written (" + folder.string() + " is not a folder)";
        return false;
    }
    // W_OK and X_OK together are what creating and renaming entries need. AT_EACCESS checks them
    // against the effective ids.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        why = "cannot be written: its folder " + folder.string() + " is read-only" + reasonOf(errno);
        return false;
    }
    return true;
}

}  // namespace

std::string defaultConfigFile() {
    // XDG_CONFIG_HOME is used only when it is an absolute path; otherwise the path is built under
    // HOME. With neither, the result is empty, and the constructor then keeps no file at all.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::string(config) + "/wirewright/wirewright.conf";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/wirewright/wirewright.conf";
    return {};
}

ProgramSettings::ProgramSettings(std::string file, Log* log, Notice notice)
    : file_(std::move(file)), log_(log), notice_(std::move(notice)) {
    // An empty name means running without a file: there is no QSettings and no notice.
    if (file_.empty()) return;
    std::string why;
    switch (checkReadable(file_, why)) {
        // settings_ stays null, so nothing is read or written this run. A missing file still gets
        // a QSettings, so the first store creates it.
        case Readable::No: problem(why, kKeepsNothing); return;
        case Readable::Missing:
        case Readable::Yes: break;
    }
    settings_ = std::make_unique<QSettings>(QString::fromStdString(file_), QSettings::IniFormat);
    writable_ = writeCheck(why);
    if (!writable_) problem(why, kKeepsNoChange);
}

ProgramSettings::~ProgramSettings() = default;

bool ProgramSettings::writeCheck(std::string& why) const {
    struct stat link {};
    // lstat looks at the link itself. If nothing is there, the folder that would hold the new file
    // is checked instead.
    if (::lstat(file_.c_str(), &link) != 0) {
        if (errno != ENOENT) {
            why = "cannot be written" + reasonOf(errno);
            return false;
        }
        return folderWritable(std::filesystem::path(file_).parent_path(), why);
    }
    // Only a regular file is replaced, never what a link names otherwise (a device, a
    // pipe): the new file goes beside the file the link names, so the link stays.
    if (checkReadable(file_, why) != Readable::Yes) {
        // If the file vanished between lstat and checkReadable, the result is Missing with no
        // reason set, so a reason is filled in here.
        if (why.empty()) why = "is a link to nothing";
        return false;
    }
    if (::faccessat(AT_FDCWD, file_.c_str(), W_OK, AT_EACCESS) != 0) {
        why = "is read-only" + reasonOf(errno);
        return false;
    }
    std::error_code ec;
    // canonical resolves the link, so the writable folder checked is the one holding the file the
    // link names. If it fails, the file's own folder is checked instead.
    const std::filesystem::path target = std::filesystem::canonical(file_, ec);
    return folderWritable(ec ? std::filesystem::path(file_).parent_path() : target.parent_path(), why);
}

void ProgramSettings::problem(const std::string& why, const std::string& consequence) {
    if (log_ != nullptr) log_->write("Settings: " + file_ + " " + why + ". " + consequence + "\n");
    // told_ limits the user to one notice per object, while the log gets every occurrence.
    if (told_) return;
    told_ = true;
    if (notice_) notice_("The settings file\n" + file_ + "\n" + why + ".\n" + consequence);
}

QVariant ProgramSettings::value(const char* key) const {
    return settings_ ? settings_->value(QString::fromLatin1(key)) : QVariant();
}

std::vector<std::string> ProgramSettings::list(const char* key) const {
    std::vector<std::string> entries;
    for (const QString& entry : value(key).toStringList())
        if (!entry.isEmpty()) entries.push_back(entry.toStdString());
    return entries;
}

void ProgramSettings::store(const char* key, const QVariant& value) { store({{key, value}}); }

void ProgramSettings::store(std::initializer_list<std::pair<const char*, QVariant>> changes) {
    if (!keeps()) return;
    std::string why;
    // The write check runs again before every store because the file may have changed since start.
    // A failure clears writable_.
    if (!writeCheck(why)) {
        writable_ = false;
        problem(why, kKeepsNoChange);
        return;
    }
    // A null value takes the key away.
    for (const auto& [key, value] : changes) {
        if (value.isNull())
            settings_->remove(QString::fromLatin1(key));
        else
            settings_->setValue(QString::fromLatin1(key), value);
    }
    // sync writes the file now, so a failure can be reported at once through status().
    settings_->sync();
    if (settings_->status() != QSettings::NoError) {
        writable_ = false;
        problem("cannot be written", kKeepsNoChange);
    }
}

void ProgramSettings::storeList(const char* key, const std::vector<std::string>& list) {
    QStringList entries;
    for (const std::string& entry : list) entries.push_back(QString::fromStdString(entry));
    // A list of one reads back as a plain value, which toStringList() takes as well; an
    // empty one leaves no line behind.
    store(key, entries.isEmpty() ? QVariant() : QVariant(entries));
}

std::optional<DeviceChoice> ProgramSettings::soundDevice() const {
    return parseDeviceChoice(value(kSoundDeviceKey).toString().toStdString());
}

void ProgramSettings::setSoundDevice(DeviceChoice choice) {
    const std::string_view name = deviceChoiceName(choice);
    store(kSoundDeviceKey, QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

std::vector<std::string> ProgramSettings::midiInputs() const {
    return tidyRecent(list(kMidiInputsKey), std::numeric_limits<std::size_t>::max());
}

void ProgramSettings::setMidiInputs(const std::vector<std::string>& ports) { storeList(kMidiInputsKey, ports); }

std::vector<std::string> ProgramSettings::recentPatches() const { return list(kRecentPatchesKey); }

void ProgramSettings::setRecentPatches(const std::vector<std::string>& paths) {
    storeList(kRecentPatchesKey, paths);
}

std::vector<std::string> ProgramSettings::recentTypes() const { return list(kRecentTypesKey); }

void ProgramSettings::setRecentTypes(const std::vector<std::string>& keys) { storeList(kRecentTypesKey, keys); }

bool ProgramSettings::recordAtDeviceRate() const {
    // Only the exact text "true" counts as true; a missing or other value reads as false.
    return value(kRecordRateKey).toString() == QLatin1String("true");
}

void ProgramSettings::setRecordAtDeviceRate(bool atDeviceRate) {
    store(kRecordRateKey, QString::fromLatin1(atDeviceRate ? "true" : "false"));
}

int ProgramSettings::editorZoom() const {
    bool ok = false;
    const int zoom = value(kZoomKey).toInt(&ok);
    // A missing or non-integer value gives kZoomNormal. Any integer goes through clampZoom.
    return ok ? editor::clampZoom(zoom) : editor::kZoomNormal;
}

void ProgramSettings::setEditorZoom(int zoom) { store(kZoomKey, zoom); }

std::optional<QRect> ProgramSettings::mainWindowRect() const {
    int part[4] = {};
    const char* keys[4] = {kWindowX, kWindowY, kWindowWidth, kWindowHeight};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        part[i] = value(keys[i]).toInt(&ok);
        if (!ok) return std::nullopt;
    }
    // All four parts must parse and the size must be positive; otherwise no rectangle is returned.
    if (part[2] <= 0 || part[3] <= 0) return std::nullopt;
    return QRect(part[0], part[1], part[2], part[3]);
}

void ProgramSettings::setMainWindowRect(const QRect& rect) {
    // A single store for all four keys means one write check and one sync.
    store({{kWindowX, rect.x()}, {kWindowY, rect.y()}, {kWindowWidth, rect.width()}, {kWindowHeight, rect.height()}});
}

bool ProgramSettings::sessionModified(const std::string& folder) const {
    const std::vector<std::string> folders = list(kUnsavedSessionsKey);
    return std::find(folders.begin(), folders.end(), folder) != folders.end();
}

void ProgramSettings::setSessionModified(const std::string& folder, bool modified) {
    std::vector<std::string> folders = list(kUnsavedSessionsKey);
    // The list is compared with its earlier state so that nothing is written when nothing changed.
    // For example, marking a folder as unmodified when it is not listed leaves the file untouched.
    const std::vector<std::string> before = folders;
    std::erase(folders, folder);
    // The folder is erased first and then pushed back with kMaxSessionMarks as the bound, so it is
    // never listed twice.
    if (modified) pushRecent(folders, folder, kMaxSessionMarks);
    if (folders != before) storeList(kUnsavedSessionsKey, folders);
}

}  // namespace ww
