/*
 * Checks what the dialog draws. From a grab it counts pixels by colour to see that the
 * instructions are drawn in blue and the title is not. It also checks that CR LF in the texts
 * becomes line breaks, and that the font has a glyph for each Chinese character the dialog uses.
 */
#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QTextLayout>

#include "GuiTestSupport.h"
#include "RecordingEvents.h"
#include "gui/MonitorDialog.h"

namespace {

// Counts of pixels in three overlapping colour classes; one pixel can count in more than one.
struct Ink {
    int blue = 0;  // pure blue strokes
    int dark = 0;  // dark strokes of any hue
    int bluish = 0;
};

Ink InkIn(const guitest::Grab& grab, const QRect& area) {
    Ink ink;
    const QImage part = grab.Copy(area);
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            const QColor c = part.pixelColor(x, y);
            // A pixel of (30, 30, 220) counts as blue and as bluish (220 − 30 > 80) but not as
            // dark; (40, 40, 40) counts only as dark.
            if (c.red() < 60 && c.green() < 60 && c.blue() > 200) ++ink.blue;
            if (c.red() < 100 && c.green() < 100 && c.blue() < 100) ++ink.dark;
            if (c.blue() - std::max(c.red(), c.green()) > 80) ++ink.bluish;
        }
    }
    return ink;
}

TEST(Look, InstructionsBlueTitleNot) {
    guitest::RecordingEvents events;
    gui::MonitorDialog dialog(transport::Build::Usb, events);
    dialog.SetTexts({"卡纸 Paper Jam", "取出卡纸\r\nRemove the paper", "隔离器", "认证"});
    const guitest::Grab grab(dialog);

    const Ink title = InkIn(grab, dialog.Control(1402)->geometry());
    EXPECT_GT(title.dark, 20);
    EXPECT_EQ(title.bluish, 0);
    const Ink detail = InkIn(grab, dialog.Control(1403)->geometry());
    EXPECT_GT(detail.blue, 20);
    // Not one dark pixel in the instructions: all their ink is blue.
    EXPECT_EQ(detail.dark, 0);
}

TEST(Look, TextLinesBreakAtCrLf) {
    guitest::RecordingEvents events;
    gui::MonitorDialog dialog(transport::Build::Network, events);
    dialog.SetTexts({"A", "one\r\n  two\r\nthree", "B", ""});
    // Each CR LF becomes one newline, and the spaces after it are kept.
    EXPECT_EQ(static_cast<QLabel*>(dialog.Control(1403))->text(), "one\n  two\nthree");
}

// Fails where no simplified-Chinese font is installed: the texts would be empty boxes.
TEST(Look, ChineseGlyphsArePresent) {
    guitest::RecordingEvents events;
    gui::MonitorDialog dialog(transport::Build::Usb, events);
    const QString text = QStringLiteral("打印机状态监视继续取消关闭");
    QTextLayout layout(text, dialog.Control(1402)->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // Glyph index 0 is a font's missing glyph, so every character must map to a nonzero index, and
    // there must be exactly one glyph per character.
    qsizetype glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 index : run.glyphIndexes()) {
            EXPECT_NE(index, 0u) << "missing glyph in " << run.rawFont().familyName().toStdString();
            ++glyphs;
        }
    }
    EXPECT_EQ(glyphs, text.size());
}

}  // namespace
