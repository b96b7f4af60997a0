#include "gui/PictureButton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "gui/Resources.h"
#include "monitor/Layout.h"

namespace gui {
namespace {

QRect Target(const QSize& button, const QSize& picture) {
    const monitor::Rect target = monitor::PictureTarget({0, 0, button.width(), button.height()},
                                                        picture.width(), picture.height());
    return QRect(target.left, target.top, target.right - target.left, target.bottom - target.top);
}

}  // namespace

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
    // The picture is no place for a focus mark: Enter belongs to the default button.
    setFocusPolicy(Qt::NoFocus);
}

void PictureButton::SetPicture(monitor::Picture picture) {
    if (picture == picture_) return;
    picture_ = picture;
    update();
}

QSize PictureButton::sizeHint() const {
    return Resources::Picture(picture_, 1.0).size();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPixmap pixmap = Resources::Picture(picture_, devicePixelRatioF());
    if (pixmap.isNull()) return;
    const QRect target = Target(size(), pixmap.deviceIndependentSize().toSize());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, pixmap);
    // The frame hugs the picture: the button reaches under the texts beside it, and a frame on
    // its edge would run through them.
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = target.adjusted(-2, -2, 2, 2) & rect();
    option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_FrameButtonBevel, &option, &painter, this);
}

}  // namespace gui
