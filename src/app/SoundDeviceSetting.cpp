#include "app/SoundDeviceSetting.h"

#include <QSettings>
#include <QStandardPaths>

#include "gui/Commands.h"

namespace ww {

namespace {
constexpr DeviceChoice kMenuOrder[] = {DeviceChoice::kAuto, DeviceChoice::kJack, DeviceChoice::kPulse,
                                       DeviceChoice::kAlsa, DeviceChoice::kNull};
constexpr const char* kKey = "audio/device";
}  // namespace

DeviceChoice soundDeviceOfCommand(int id) {
    const int i = id - cmd::kSoundDeviceFirst;
    return i >= 0 && i < static_cast<int>(std::size(kMenuOrder)) ? kMenuOrder[i] : DeviceChoice::kAuto;
}

int soundDeviceCommand(DeviceChoice choice) {
    for (int i = 0; i < static_cast<int>(std::size(kMenuOrder)); ++i)
        if (kMenuOrder[i] == choice) return cmd::kSoundDeviceFirst + i;
    return cmd::kSoundDeviceFirst;
}

std::string configFilePath() {
    // $XDG_CONFIG_HOME, else ~/.config.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString() +
           "/wirewright/wirewright.conf";
}

std::optional<DeviceChoice> loadSoundDevice(const std::string& file) {
    const QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
    return parseDeviceChoice(settings.value(kKey).toString().toStdString());
}

void saveSoundDevice(DeviceChoice choice, const std::string& file) {
    QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
    settings.setValue(kKey, QString::fromLatin1(deviceChoiceName(choice).data(),
                                                static_cast<qsizetype>(deviceChoiceName(choice).size())));
    settings.sync();
}

}  // namespace ww
