// The window's arithmetic: where it goes on the screen, and where the status picture goes in
// its button.
#pragma once

#include "monitor/MonitorView.h"

namespace monitor {

// The gap between the window's bottom edge and the panel below it.
inline constexpr int kGapAboveTaskbar = 30;

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// The frame's top-left corner that puts the whole window at the bottom-right corner of the
// work area, 30 pixels above the panel: the original's formula used the client size and so
// pushed the frame past the screen's edge.
Point WindowPosition(const ScreenGeometry& geometry);

// Where a bitmap of width x height goes in the picture button's rectangle: at its own size
// and centred when the button is larger, squeezed on each axis on its own when it is smaller.
Rect PictureTarget(const Rect& item, int width, int height);

}  // namespace monitor
