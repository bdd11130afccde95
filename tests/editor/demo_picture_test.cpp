// The demo patch painted in each cable mode at ratios 1 and 2. With WW_EDITOR_SHOTS set
// to a folder, the pictures are saved there as PNG files to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <cstdlib>

#include "editor_rig.h"

namespace ww::editor {
namespace {

using ww::editortest::EditorRig;

TEST(DemoPicture, EveryModeAtEitherRatio) {
    EditorRig rig;
    rig.editor->resize(1400, 800);
    const LoadResult loaded = rig.session.loadPatchFile(WW_SOURCE_DIR "/patches/demo.wrp", false, true);
    ASSERT_TRUE(loaded.ok());
    const char* folder = std::getenv("WW_EDITOR_SHOTS");
    for (int mode : {0, 1, 2}) {
        rig.editor->command(27 + mode);
        for (qreal ratio : {1.0, 2.0}) {
            const QImage image = rig.paint(ratio);
            EXPECT_EQ(image.size(), QSize(1400, 800) * ratio);
            if (folder)
                image.save(QDir(QString::fromLocal8Bit(folder))
                               .filePath(QString("editor-mode%1-x%2.png").arg(mode).arg(ratio)));
        }
    }
    for (int s = 1; s < kNumSlots; ++s) {
        if (rig.at(s).type != kTypeEmpty) {
            EXPECT_GE(rig.at(s).height, 52) << s;
        }
    }
}

}  // namespace
}  // namespace ww::editor
