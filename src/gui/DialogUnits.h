// Dialog units to pixels through the dialog font's average character size, the way Windows lays
// out a dialog template, so that the window grows with its font instead of cutting its texts.
#pragma once

#include <QFont>
#include <QRect>

namespace gui {

class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font);

    int X(int units) const;  // a quarter of the average character width per unit
    int Y(int units) const;  // an eighth of the font's height per unit
    QRect Rect(const QRect& units) const;

    int averageWidth() const { return averageWidth_; }
    int height() const { return height_; }

  private:
    int averageWidth_ = 0;
    int height_ = 0;
};

}  // namespace gui
