/*
 * Starts a trayer panel on the bottom right with a dock type and a partial strut, and waits up to
 * 15 seconds for its panel window to appear in the window tree, whose id it keeps. Icon then
 * searches only that panel's subtree, and Stop ends the process; Stop runs at most once, even when
 * called again by the destructor.
 */
#include "x11/TrayHost.h"

#include <signal.h>

#include <stdexcept>

#include "x11/Wait.h"

namespace x11 {
namespace {

bool IsPanel(const WindowNode& node) {
    return node.instance == "panel" && node.cls == "trayer";
}

}  // namespace

TrayHost::TrayHost(const XSession& x) : m_x(x) {
    m_process.emplace(x.Start(
        "trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "request", "--height",
                   std::to_string(kHeight), "--SetDockType", "true", "--SetPartialStrut", "true",
                   "--transparent", "false", "--tint", "0x404040"}));
    const auto panel = [&] {
        for (const WindowNode& node : Tree(m_x)) {
            // Every matching node overwrites the id, so the last one in tree order is kept.
            if (IsPanel(node)) m_panel = node.id;
        }
        return !m_panel.empty();
    };
    // The constructor throws, so a test without a panel stops here rather than waiting for an
    // icon.
    if (!WaitUntil(panel, 15)) throw std::runtime_error("trayer showed no panel");
}

TrayHost::~TrayHost() {
    Stop();
}

void TrayHost::Stop() {
    // After a first Stop the process is gone, so the destructor's call does nothing.
    if (!m_process) return;
    m_process->Signal(SIGTERM);
    m_process->Wait(5);
    m_process.reset();
}

std::optional<WindowNode> TrayHost::Icon(const std::string& cls) const {
    const std::vector<WindowNode> tree = Tree(m_x);
    for (std::size_t i = 0; i < tree.size(); ++i) {
        if (tree[i].id != m_panel) continue;
        // The panel's subtree: the lines after it that lie deeper.
        for (std::size_t j = i + 1; j < tree.size() && tree[j].depth > tree[i].depth; ++j) {
            // The first window of the class that is wider than one pixel is returned.
            if (tree[j].cls == cls && tree[j].at.width > 1) return tree[j];
        }
    }
    return std::nullopt;
}

}  // namespace x11
