#include "app/RecentSettings.h"

#include <QSettings>
#include <QStringList>

namespace ww {

std::vector<std::string> readRecentList(const std::string& file, const char* key) {
    std::vector<std::string> list;
    if (file.empty()) return list;
    const QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
    for (const QString& entry : settings.value(QString::fromLatin1(key)).toStringList())
        if (!entry.isEmpty()) list.push_back(entry.toStdString());
    return list;
}

void writeRecentList(const std::string& file, const char* key, const std::vector<std::string>& list) {
    if (file.empty()) return;
    QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
    QStringList entries;
    for (const std::string& entry : list) entries.push_back(QString::fromStdString(entry));
    // A list of one would read back as a plain value, which toStringList() takes as well;
    // an empty one leaves no line behind.
    if (entries.isEmpty())
        settings.remove(QString::fromLatin1(key));
    else
        settings.setValue(QString::fromLatin1(key), entries);
    settings.sync();
}

}  // namespace ww
