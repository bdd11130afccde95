#include "app/WindowMemory.h"

#include <QSettings>
#include <cstdlib>

#include "app/Placement.h"
#include "editor/Geometry.h"

namespace ww {

std::string defaultConfigFile() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::string(config) + "/wirewright/wirewright.conf";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/wirewright/wirewright.conf";
    return {};
}

std::optional<QRect> readMainWindowRect(const std::string& file) {
    if (file.empty()) return std::nullopt;
    QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
    settings.beginGroup("MainWindow");
    bool ok[4] = {};
    const int x = settings.value("x").toInt(&ok[0]);
    const int y = settings.value("y").toInt(&ok[1]);
    const int width = settings.value("width").toInt(&ok[2]);
    const int height = settings.value("height").toInt(&ok[3]);
    if (!(ok[0] && ok[1] && ok[2] && ok[3]) || width <= 0 || height <= 0) return std::nullopt;
    return QRect(x, y, width, height);
}

void writeMainWindowRect(const std::string& file, const QRect& rect) {
    if (file.empty()) return;
    QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
    settings.beginGroup("MainWindow");
    settings.setValue("x", rect.x());
    settings.setValue("y", rect.y());
    settings.setValue("width", rect.width());
    settings.setValue("height", rect.height());
    settings.endGroup();
    settings.sync();
}

int readEditorZoom(const std::string& file) {
    if (file.empty()) return editor::kZoomNormal;
    const QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
    bool ok = false;
    const int zoom = settings.value("editor/zoom").toInt(&ok);
    return ok ? editor::clampZoom(zoom) : editor::kZoomNormal;
}

void writeEditorZoom(const std::string& file, int zoom) {
    if (file.empty()) return;
    QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
    settings.setValue("editor/zoom", zoom);
    settings.sync();
}

QRect fitMainWindowRect(const QRect& kept, const std::vector<QRect>& screens) {
    return fitOnScreens(kept.x(), kept.y(), kept.width(), kept.height(), QSize(200, 150), screens);
}

}  // namespace ww
