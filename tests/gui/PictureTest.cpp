/*
 * Checks the status picture button. For each status, the dialog must show that status's background
 * where the picture should be. PictureButton must centre the 75 by 60 picture in a larger button
 * and squeeze it into a smaller one. At a pixel ratio of 2 it must draw the double-size drawing
 * rather than scale the small one. A click on the button must post command 1401. Reference images
 * are read from res/ and compared with grabs by their mean difference per channel.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

#include "GuiTestSupport.h"
#include "RecordingEvents.h"
#include "gui/MonitorDialog.h"
#include "gui/PictureButton.h"

namespace {

using monitor::Picture;

// The drawing from res/ for the grab's pixel ratio.
QImage Source(Picture picture, qreal ratio) {
    // Picks the file by status and, when the ratio is above 1, its @2x variant; converting to
    // RGB32 drops alpha so that only colour is compared.
    const char* name = picture == Picture::Error     ? "status-error"
                       : picture == Picture::Warning ? "status-warning"
                                                     : "status-normal";
    return QImage(QString(KMX_RES_DIR "/%1%2.png").arg(name, ratio > 1 ? "@2x" : ""))
        .convertToFormat(QImage::Format_RGB32);
}

// The mean difference of two images of one size, per channel.
double MeanDifference(const QImage& a, const QImage& b) {
    // A size mismatch or a null image fails the expectation and returns 255, the largest possible
    // mean, so any bound placed on the result also fails.
    EXPECT_EQ(a.size(), b.size());
    if (a.size() != b.size() || a.isNull()) return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                   std::abs(p.blue() - q.blue());
        }
    }
    // The sum runs over three channels of every pixel and is divided by that count: two 2 by 2
    // images that differ by 12 in one red value give 12 / 12 = 1.
    return sum / (3.0 * a.width() * a.height());
}

struct ColourCase {
    const char* name;
    Picture picture;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureColour : public testing::TestWithParam<ColourCase> {};

TEST_P(PictureColour, BackgroundInThePictureArea) {
    guitest::RecordingEvents events;
    gui::MonitorDialog dialog(transport::Build::Usb, events);
    dialog.SetPicture(GetParam().picture);
    const QRect button = dialog.Control(1401)->geometry();
    // 75 x 60 pixels, centred in the larger button.
    const QRect picture(button.x() + (button.width() - 75) / 2,
                        button.y() + (button.height() - 60) / 2, 75, 60);
    const guitest::Grab grab(dialog);
    const QColor expected = guitest::Background(GetParam().picture);
    // Three corners, two pixels inside to skip the frame, must have the status colour; comparing
    // by name ignores alpha.
    for (const QPoint corner :
         {picture.topLeft() + QPoint(2, 2), picture.topRight() + QPoint(-2, 2),
          picture.bottomLeft() + QPoint(2, -2)}) {
        EXPECT_EQ(grab.At(corner).name(), expected.name()) << corner.x() << "," << corner.y();
    }
    // Three pixels outside the top-left corner lies beyond the picture, so that pixel must not
    // have its colour.
    EXPECT_NE(grab.At(picture.topLeft() - QPoint(3, 3)).name(), expected.name());
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureColour,
                         testing::Values(ColourCase{"Normal", Picture::Normal},
                                         ColourCase{"Error", Picture::Error},
                                         ColourCase{"Warning", Picture::Warning}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PlaceCase {
    const char* name;
    QSize button;
    QRect target;  // where the 75 x 60 picture goes
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class PicturePlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(PicturePlace, CentredOrSqueezed) {
    gui::PictureButton button;
    button.SetPicture(Picture::Warning);
    button.resize(GetParam().button);
    const guitest::Grab grab(button);
    const QRect target = GetParam().target;
    // The expected image is the source scaled to the target's size in device pixels, ignoring the
    // aspect ratio.
    const QImage expected =
        Source(Picture::Warning, grab.ratio())
            .scaled(grab.Copy(target).size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Inside the frame (two pixels) the grab is the picture, scaled into the target.
    const QRect inner(2, 2, target.width() - 4, target.height() - 4);
    // Both images are cut to the inner rectangle, which lies two logical pixels inside each edge
    // of the target and is scaled to device pixels.
    const QImage drawn = grab.Copy(target).copy(guitest::Grab::Scale(inner, grab.ratio()));
    const QImage wanted = expected.copy(guitest::Grab::Scale(inner, grab.ratio()));
    // Only a target of the picture's own size is drawn unscaled, so only then must it match
    // exactly.
    const bool ownSize = target.size() == QSize(75, 60);
    // Scaled: smoothing differs a little from QImage's (a cut-off picture differs by 30 and more).
    EXPECT_LE(MeanDifference(drawn, wanted), ownSize ? 0.0 : 4.0);
    // Outside the target and its frame the button shows no picture.
    const QColor yellow = guitest::Background(Picture::Warning);
    // Checked only where there is room outside the frame, not where the target touches the
    // button's left or top edge.
    if (target.left() > 2) {
        EXPECT_NE(grab.At({target.left() - 3, target.center().y()}), yellow);
    }
    if (target.top() > 2) {
        EXPECT_NE(grab.At({target.center().x(), target.top() - 3}), yellow);
    }
}

// Larger centres the picture at ((120 − 75) / 2, (100 − 60) / 2) = (22, 20). A side shorter than
// the picture takes the button's full length from 0, as with Narrow's width of 60 and Flat's
// height of 40. Flat's x is (100 − 75) / 2 = 12 in integer division, and Small is squeezed on both
// sides.
INSTANTIATE_TEST_SUITE_P(Sizes, PicturePlace,
                         testing::Values(PlaceCase{"Larger", {120, 100}, {22, 20, 75, 60}},
                                         PlaceCase{"Exact", {75, 60}, {0, 0, 75, 60}},
                                         PlaceCase{"Narrow", {60, 100}, {0, 20, 60, 60}},
                                         PlaceCase{"Flat", {100, 40}, {12, 0, 75, 40}},
                                         PlaceCase{"Small", {50, 30}, {0, 0, 50, 30}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Registered to run with QT_SCALE_FACTOR=2 (the "ratio2." tests).
TEST(Picture, SharpAtRatioTwo) {
    // Skipped rather than failed when the ratio is below 2.
    if (qApp->devicePixelRatio() < 2) GTEST_SKIP() << "needs QT_SCALE_FACTOR=2";
    gui::PictureButton button;
    button.SetPicture(Picture::Normal);
    button.resize(75, 60);
    const guitest::Grab grab(button);
    ASSERT_EQ(grab.ratio(), 2);
    const QRect inner(2, 2, 71, 56);
    const QImage drawn = grab.Copy(inner);
    // Sharp is the @2x drawing cut to the inner area. Blurred is the 1x drawing smoothly scaled to
    // 150 by 120, the button's size in device pixels at ratio 2. The drawn pixels must equal sharp
    // and differ from blurred.
    const QImage sharp = Source(Picture::Normal, 2).copy(guitest::Grab::Scale(inner, 2));
    const QImage blurred = Source(Picture::Normal, 1)
                               .scaled(150, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .copy(guitest::Grab::Scale(inner, 2));
    EXPECT_EQ(MeanDifference(drawn, sharp), 0.0);
    EXPECT_GT(MeanDifference(drawn, blurred), 1.0);
}

TEST(Picture, ClickPostsCommand1401) {
    guitest::RecordingEvents events;
    gui::MonitorDialog dialog(transport::Build::Network, events);
    // Take follows the click without any wait, so the event must already be posted when mouseClick
    // returns.
    ASSERT_TRUE(guitest::ShowActive(dialog));
    QTest::mouseClick(dialog.Control(1401), Qt::LeftButton);
    const auto posted = events.Take();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, monitor::Event::Kind::Command);
    EXPECT_EQ(posted[0].id, 1401);
}

}  // namespace
