// Reading a screenshot of the status window: which status picture it shows, and whether its
// texts were drawn in their colours.
#pragma once

#include <QImage>
#include <QRect>
#include <string>

namespace x11 {

// A status picture of res/ ("status-normal", "status-warning", "status-error") as drawn at a
// pixel ratio of 1.
QImage StatusPicture(const std::string& name);

// The picture's own background colour: its top-left pixel, which is background in all three.
QRgb Background(const QImage& picture);

struct FoundPicture {
    bool found = false;
    QRect at;           // where its background colour's bounding box lies
    int differing = 0;  // pixels there that differ from the picture
};
// Looks for picture in area of shot: the bounding box of its background colour must have the
// picture's size, and the pixels in it are compared one by one.
FoundPicture FindPicture(const QImage& shot, const QRect& area, const QImage& picture);

int CountColour(const QImage& shot, const QRect& area, QRgb colour);

// Pixels of text in area: near black, and clearly blue (the instructions' colour).
struct Ink {
    int black = 0;
    int blue = 0;
};
Ink TextInk(const QImage& shot, const QRect& area);

}  // namespace x11
