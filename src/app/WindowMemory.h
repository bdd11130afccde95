// The program's own settings file, beside the patch files' settings: the main window's
// place and size and the patch editor's zoom between runs. UI thread only.
#pragma once

#include <QRect>
#include <optional>
#include <string>
#include <vector>

namespace ww {

// $XDG_CONFIG_HOME/wirewright/wirewright.conf, or ~/.config/wirewright/wirewright.conf;
// "" when neither is known.
std::string defaultConfigFile();

// The main window's rectangle (without its frame) as kept in the file, or nothing when the
// file keeps none or a broken one.
std::optional<QRect> readMainWindowRect(const std::string& file);
// Keeps the rectangle; a file that cannot be written keeps nothing, silently: the next
// start simply uses the first-start size.
void writeMainWindowRect(const std::string& file, const QRect& rect);

// The patch editor's zoom in percent as kept in the file, clamped to 50..200; 100 when the
// file keeps none or a broken one. Written as the window's place is.
int readEditorZoom(const std::string& file);
void writeEditorZoom(const std::string& file, int zoom);

// The kept rectangle moved and shrunk as little as needed onto one of the screens, no
// smaller than 200 x 150.
QRect fitMainWindowRect(const QRect& kept, const std::vector<QRect>& screens);

}  // namespace ww
