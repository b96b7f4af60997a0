// Button 1401, drawn by its owner: the status picture, then the button's frame.
#pragma once

#include <QAbstractButton>

#include "monitor/MonitorView.h"

namespace gui {

class PictureButton : public QAbstractButton {
    Q_OBJECT

  public:
    explicit PictureButton(QWidget* parent = nullptr);

    void SetPicture(monitor::Picture picture);
    monitor::Picture picture() const { return picture_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    monitor::Picture picture_ = monitor::Picture::Normal;
};

}  // namespace gui
