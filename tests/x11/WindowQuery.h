// What the X server and the window manager say of windows, read with xwininfo and xprop as a
// person checking a desktop by hand would.
#pragma once

#include <string>
#include <vector>

#include "x11/XSession.h"

namespace x11 {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
};

// One line of xwininfo -tree, positions absolute.
struct WindowNode {
    std::string id;  // as xwininfo writes it: 0x60000e
    std::string name;
    std::string instance;  // WM_CLASS
    std::string cls;
    Rect at;
    int depth = 0;  // 0: a child of the window the tree was asked of
};

// Every window below id (the root when empty), depth first, in stacking order top first.
std::vector<WindowNode> Tree(const XSession& x, const std::string& id = "");

struct Attributes {
    bool exists = false;
    bool viewable = false;  // mapped, and its parents too
    Rect at;                // the client area, absolute
};
Attributes WindowAttributes(const XSession& x, const std::string& id);

// WM_STATE as the window manager keeps it: "Normal", "Iconic", "Withdrawn", or "" when the
// window has none (never managed, or given up).
std::string WmState(const XSession& x, const std::string& id);
// The atoms of _NET_WM_STATE, such as "_NET_WM_STATE_ABOVE".
std::vector<std::string> NetWmState(const XSession& x, const std::string& id);
bool HasNetWmState(const XSession& x, const std::string& id, const std::string& atom);

struct Extents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};
// The frame the window manager drew around the window (_NET_FRAME_EXTENTS).
Extents FrameExtents(const XSession& x, const std::string& id);

// The root's _NET_WORKAREA: the screen less the panels' struts.
Rect WorkArea(const XSession& x);

}  // namespace x11
