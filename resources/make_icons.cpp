// Writes the program's icon as PNG files at the sizes desktops look for:
// make_icons DIR writes DIR/NxN/apps/wirewright.png for each size.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "gui/AppIcon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons DIR\n");
        return 2;
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QString("%1/%2x%2/apps").arg(argv[1]).arg(size);
        QDir().mkpath(folder);
        if (!ww::appIconImage(size).save(folder + "/wirewright.png")) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
