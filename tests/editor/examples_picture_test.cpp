// Every example as the patch editor shows it: no module lies on another, so each knob and
// connector can be reached. With WW_EDITOR_SHOTS set to a folder, each is saved there as
// example-GROUP-NAME.png to look at (the README's pictures come from here).
#include <gtest/gtest.h>

#include <QDir>
#include <cstdlib>

#include "editor_rig.h"
#include "help/Examples.h"

namespace ww::editor {
namespace {

using ww::editortest::EditorRig;

TEST(ExamplePictures, NoModuleLiesOnAnother) {
    const char* folder = std::getenv("WW_EDITOR_SHOTS");
    for (const Example& e : examples()) {
        SCOPED_TRACE(examplePath(e));
        EditorRig rig;
        ASSERT_TRUE(rig.session.loadPatchFile(WW_SOURCE_DIR "/patches/" + examplePath(e), false, true).ok());
        // A view as large as the patch, so that every module is painted.
        QRect bounds;
        for (int s = 1; s < kNumSlots; ++s)
            if (rig.at(s).type != kTypeEmpty) bounds |= QRect(rig.at(s).x, rig.at(s).y, rig.at(s).width, 400);
        rig.editor->resize(bounds.right() + 20, bounds.bottom() + 20);
        const QImage image = rig.paint(1.0);  // sets each module's height
        if (folder)
            image.save(QDir(QString::fromLocal8Bit(folder))
                           .filePath(QString("example-%1-%2.png").arg(e.group, e.stem)));
        std::vector<std::pair<int, QRect>> placed;
        for (int s = 1; s < kNumSlots; ++s) {
            const Module& m = rig.at(s);
            if (m.type == kTypeEmpty) continue;
            const QRect r(m.x, m.y, m.width, m.height);
            for (const auto& [other, rect] : placed)
                EXPECT_FALSE(r.intersects(rect)) << moduleTypes[m.type].key << " " << s << " on "
                                                 << moduleTypes[rig.at(other).type].key << " " << other;
            placed.emplace_back(s, r);
        }
    }
}

}  // namespace
}  // namespace ww::editor
