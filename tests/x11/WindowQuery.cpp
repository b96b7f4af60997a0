/*
 * Runs xwininfo and xprop on the session's display and parses their text output into window nodes,
 * attributes, state atoms, frame extents and the work area. Each query starts a fresh process
 * through XSession::Run, so it reports the server as it is at the moment of the call. Most
 * failures to read give empty or zero results rather than errors.
 */
#include "x11/WindowQuery.h"

#include <regex>
#include <sstream>

namespace x11 {
namespace {

// The numbers after the first "=" of an xprop line, as "a, b, c".
std::vector<int> Cardinals(const std::string& out) {
    std::vector<int> numbers;
    const std::size_t equals = out.find('=');
    if (equals == std::string::npos) return numbers;
    std::istringstream in(out.substr(equals + 1));
    std::string item;
    while (std::getline(in, item, ',')) {
        try {
            numbers.push_back(std::stoi(item));
        } catch (const std::exception&) {
            // Parsing stops at the first item that is not a number. std::stoi skips leading
            // blanks, so " 4, 4, 22, 4" gives four values.
            break;
        }
    }
    return numbers;
}

int Field(const std::string& out, const std::string& label) {
    const std::size_t at = out.find(label);
    // A missing label reads as 0. Otherwise std::stoi skips the blanks after the label, so "Width:
    // 525" gives 525.
    return at == std::string::npos ? 0 : std::stoi(out.substr(at + label.size()));
}

}  // namespace

std::vector<WindowNode> Tree(const XSession& x, const std::string& id) {
    std::vector<std::string> args = {"-tree", "-root"};
    // An empty id lists the whole tree from the root.
    if (!id.empty()) args = {"-tree", "-id", id};
    const e2e::Result r = x.Run("xwininfo", args);
    // "     0x60000e "Name": ("instance" "Class")  525x333+498+380  +498+380"
    static const std::regex line(
        R"re(^( +)(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \((?:"(.*)" "(.*)")?\)\s+)re"
        R"re((\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$)re");
    std::vector<WindowNode> nodes;
    std::istringstream in(r.out);
    std::string text;
    // The indent of the first matched line is depth 0, and xwininfo indents each level by three
    // more spaces. With a first line indented 5, a line indented 8 gets (8 - 5) / 3 = 1.
    std::size_t top = 0;
    while (std::getline(in, text)) {
        std::smatch m;
        // Lines other than window entries, such as the header and the child counts, don't match
        // and are skipped.
        if (!std::regex_match(text, m, line)) continue;
        if (nodes.empty()) top = m[1].length();
        WindowNode node;
        node.id = m[2];
        node.name = m[3];
        node.instance = m[4];
        node.cls = m[5];
        // Groups 8 and 9 are the absolute position written after the geometry, and 6 and 7 are the
        // size. So "525x333+498+380  +498+380" gives {498, 380, 525, 333}.
        node.at = {std::stoi(m[8]), std::stoi(m[9]), std::stoi(m[6]), std::stoi(m[7])};
        node.depth = static_cast<int>((static_cast<std::size_t>(m[1].length()) - top) / 3);
        nodes.push_back(node);
    }
    return nodes;
}

Attributes WindowAttributes(const XSession& x, const std::string& id) {
    const e2e::Result r = x.Run("xwininfo", {"-id", id});
    Attributes a;
    // A failed run, or output without a map state, leaves exists false and every field zero.
    if (r.exitCode != 0 || r.out.find("Map State:") == std::string::npos) return a;
    a.exists = true;
    a.viewable = r.out.find("Map State: IsViewable") != std::string::npos;
    a.at = {Field(r.out, "Absolute upper-left X:"), Field(r.out, "Absolute upper-left Y:"),
            Field(r.out, "Width:"), Field(r.out, "Height:")};
    return a;
}

std::string WmState(const XSession& x, const std::string& id) {
    const e2e::Result r = x.Run("xprop", {"-id", id, "WM_STATE"});
    static const std::regex state(R"(window state: (\w+))");
    std::smatch m;
    // Output without a "window state:" line, as for an unmanaged window, gives the empty string.
    return std::regex_search(r.out, m, state) ? m[1].str() : std::string();
}

std::vector<std::string> NetWmState(const XSession& x, const std::string& id) {
    const e2e::Result r = x.Run("xprop", {"-id", id, "_NET_WM_STATE"});
    std::vector<std::string> atoms;
    const std::size_t equals = r.out.find('=');
    if (equals == std::string::npos) return atoms;
    std::istringstream in(r.out.substr(equals + 1));
    std::string atom;
    while (std::getline(in, atom, ',')) {
        const std::size_t first = atom.find_first_not_of(" \n");
        const std::size_t last = atom.find_last_not_of(" \n");
        // Blanks and newlines around each atom are trimmed and empty items are dropped.
        // "_NET_WM_STATE_ABOVE, _NET_WM_STATE_HIDDEN" gives two atoms.
        if (first != std::string::npos) atoms.push_back(atom.substr(first, last - first + 1));
    }
    return atoms;
}

bool HasNetWmState(const XSession& x, const std::string& id, const std::string& atom) {
    for (const std::string& a : NetWmState(x, id)) {
        if (a == atom) return true;
    }
    return false;
}

Extents FrameExtents(const XSession& x, const std::string& id) {
    const std::vector<int> n = Cardinals(x.Run("xprop", {"-id", id, "_NET_FRAME_EXTENTS"}).out);
    // Anything other than exactly four numbers, including output where the property is absent,
    // gives zero extents.
    return n.size() == 4 ? Extents{n[0], n[1], n[2], n[3]} : Extents{};
}

Rect WorkArea(const XSession& x) {
    const std::vector<int> n = Cardinals(x.Run("xprop", {"-root", "_NET_WORKAREA"}).out);
    // With no _NET_WORKAREA, as when no window manager runs, the whole screen is returned. Numbers
    // after the first four are ignored.
    if (n.size() < 4) return {0, 0, XSession::kWidth, XSession::kHeight};
    return {n[0], n[1], n[2], n[3]};
}

}  // namespace x11
