// The windows' fonts lay texts out in every script a language file or a user may bring: a
// joining script such as Arabic must come out in its joined forms, not letter by letter.

#include "gui/parts/Style.h"
#include "dali/DaliGrids.h"
#include "gui/dali/GridModel.h"
#include "gui/dali/GridView.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The glyphs a one-line layout of `text` in `font` draws.
QList<quint32> laidOutGlyphs(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        glyphs += run.glyphIndexes();
    }
    return glyphs;
}

TEST(WindowFonts, JoiningScriptsAreShaped) {
    const QString arabic =
        QString::fromUtf8("\u0633\u0644\u0627\u0645 \u0639\u0644\u064a\u0643\u0645");
    dali::Grid grid = dali::makeDeviceGrid();
    dali::GridModel model(grid, nullptr);
    dali::GridView table(nullptr, QStringLiteral("table"), model);
    QFont bold = ui::baseFont();
    bold.setBold(true);
    for (const QFont& font : {ui::baseFont(), bold, table.font()}) {
        SCOPED_TRACE(font.toString().toStdString());
        // The letters' own glyphs, and those laid out (in either order: the script runs right
        // to left).
        QList<quint32> isolated = QRawFont::fromFont(font).glyphIndexesForString(arabic);
        if (isolated.contains(0u)) {
            GTEST_SKIP() << "the font has no Arabic letters";
        }
        QList<quint32> shaped = laidOutGlyphs(font, arabic);
        ASSERT_FALSE(shaped.isEmpty());
        std::sort(isolated.begin(), isolated.end());
        std::sort(shaped.begin(), shaped.end());
        EXPECT_NE(shaped, isolated) << "drawn letter by letter, unjoined";
    }
}

} // namespace
