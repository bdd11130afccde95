/*
 * Builds the Examples submenu from the example table and inserts it into the File menu of both the
 * menu bar and the popup menu. It also finds the folder that holds the example patch files. Each
 * item's triggered signal calls the given `open` with its Example.
 */
#include "app/ExamplesMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <filesystem>

#include "app/Menus.h"

namespace ww {
namespace {

// The File menu among a menu's submenus, and where "Examples" goes in it: after the
// recent patches.
void addTo(QMenu* file, const std::function<void(const Example&)>& open) {
    // Stays nullptr when there is no "Recent patches" submenu or it is the last item. insertMenu
    // then appends Examples at the end of File.
    QAction* before = nullptr;
    const QList<QAction*> items = file->actions();
    // Stopping at i + 1 < size keeps items[i + 1] in range; if several items match, the last one
    // wins.
    for (qsizetype i = 0; i + 1 < items.size(); ++i)
        if (items[i]->menu() != nullptr && items[i]->text() == QStringLiteral("Recent patches")) before = items[i + 1];
    file->insertMenu(before, makeExamplesMenu(file, open));
}

QMenu* fileMenuOf(const QList<QAction*>& actions) {
    for (QAction* a : actions)
        if (a->menu() != nullptr && a->text() == QStringLiteral("&File")) return a->menu();
    return nullptr;
}

}  // namespace

std::optional<std::string> examplesFolder(const QString& programFolder) {
    namespace fs = std::filesystem;
    // The installed layout, the program folder's ../share/wirewright/patches, is tried before the
    // source tree's patches folder.
    const fs::path installed = fs::path(programFolder.toStdString()) / ".." / "share" / "wirewright" / "patches";
    const fs::path candidates[] = {installed, fs::path(WW_SOURCE_PATCHES)};
    std::error_code ec;
    for (const fs::path& folder : candidates)
        if (!examples().empty() && fs::is_regular_file(folder / examplePath(examples().front()), ec))
            return fs::weakly_canonical(folder, ec).string();
    return std::nullopt;
}

QMenu* makeExamplesMenu(QMenu* parent, std::function<void(const Example&)> open) {
    auto* menu = new QMenu(QString::fromLatin1(kExamplesMenuText), parent);
    for (const ExampleGroup& group : exampleGroups()) {
        QMenu* sub = menu->addMenu(QString::fromUtf8(group.title));
        for (const Example* e : examplesOf(group.folder)) {
            QAction* item = sub->addAction(QString::fromUtf8(e->title));
            item->setStatusTip(QString::fromUtf8(e->line));
            QObject::connect(item, &QAction::triggered, menu, [open, e] { open(*e); });
        }
    }
    // The menu is created with `parent` as its Qt parent, so it is deleted along with that menu.
    return menu;
}

void addExamplesMenus(Menus& menus, const std::function<void(const Example&)>& open) {
    if (QMenu* file = fileMenuOf(menus.menuBar()->actions())) addTo(file, open);
    if (QMenu* file = fileMenuOf(menus.popup()->actions())) addTo(file, open);
}

}  // namespace ww
