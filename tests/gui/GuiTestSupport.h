// Helpers of the face's tests: showing a window on the offscreen platform and reading grabs.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <QtTest/QTest>

#include "monitor/MonitorView.h"

namespace guitest {

// Runs the GUI thread's events until the condition holds (true) or time is up (false). QTRY_*
// would report to QTest's log, not to gtest.
template <typename Condition>
bool WaitUntil(Condition condition, int milliseconds = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds) return false;
        QTest::qWait(5);
    }
    return true;
}

// Shown and active, so that keys and shortcuts reach it as they would on a desktop.
inline bool ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// A grab, read in the widget's own (device independent) pixels.
class Grab {
  public:
    explicit Grab(QWidget& widget) : image_(widget.grab().toImage()) {
        ratio_ = image_.devicePixelRatio();
    }
    QColor At(QPoint logical) const {
        return image_.pixelColor(static_cast<int>(logical.x() * ratio_),
                                 static_cast<int>(logical.y() * ratio_));
    }
    // Device pixels of a logical rectangle.
    QImage Copy(const QRect& logical) const { return image_.copy(Scale(logical, ratio_)); }
    static QRect Scale(const QRect& logical, qreal ratio) {
        return {static_cast<int>(logical.x() * ratio), static_cast<int>(logical.y() * ratio),
                static_cast<int>(logical.width() * ratio),
                static_cast<int>(logical.height() * ratio)};
    }
    qreal ratio() const { return ratio_; }
    const QImage& image() const { return image_; }

  private:
    QImage image_;
    qreal ratio_ = 1.0;
};

// The background of each status picture: a printer on cyan, on red, on yellow.
inline QColor Background(monitor::Picture picture) {
    switch (picture) {
        case monitor::Picture::Error:
            return QColor(255, 124, 124);
        case monitor::Picture::Warning:
            return QColor(255, 255, 118);
        case monitor::Picture::Normal:
            break;
    }
    return QColor(117, 255, 255);
}

}  // namespace guitest
