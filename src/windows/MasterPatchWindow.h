// The master patch page: a fixed column of eight numbered rows. It sits beside the patch
// editor in the main window and stays hidden (no command shows it). UI thread only.
#pragma once

#include <QWidget>

namespace ww {

class Log;

class MasterPatchWindow : public QWidget {
public:
    // Writes "Activated: masterPatchWindow".
    MasterPatchWindow(Log& log, QWidget* parent);
    // Writes "Deactivated: masterPatchWindow".
    ~MasterPatchWindow() override;

private:
    Log& log_;
};

}  // namespace ww
