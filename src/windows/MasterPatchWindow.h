// The master patch page: a fixed column of eight numbered rows. It sits beside the patch
// editor in the main window and stays hidden (no command shows it). UI thread only.
#pragma once

#include <QWidget>

class QPainter;
class QScrollBar;

namespace ww {

class Log;

// The column: rows i = 0..7 at top = 16 + 48i, each a raised box from x 16 to 80 and a
// second one from x 112 to 144, 32 high, the second carrying i + 1 as "%02d". The same
// whatever the page's size.
void paintMasterPatch(QPainter& painter, const QFont& font);

class MasterPatchWindow : public QWidget {
public:
    // Writes "Activated: masterPatchWindow".
    MasterPatchWindow(Log& log, QWidget* parent);
    // Writes "Deactivated: masterPatchWindow".
    ~MasterPatchWindow() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Log& log_;
    QScrollBar* scrollBar_;  // present, with nothing to scroll
};

}  // namespace ww
