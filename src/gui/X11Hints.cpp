#include "gui/X11Hints.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace gui {
namespace {

// WM_HINTS: flags, input, initial_state, icon pixmap, icon window, icon x, icon y, icon mask,
// window group.
constexpr std::uint32_t kHintFields = 9;
constexpr std::uint32_t kStateHint = 1u << 1;
constexpr std::uint32_t kNormalState = 1;

}  // namespace

void AskToMapNormal(const QWidget& window) {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // The offscreen platform may answer as X11 too, without a connection.
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window.isWindow() || !window.testAttribute(Qt::WA_WState_Created)) return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    std::array<std::uint32_t, kHintFields> hints{};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kHintFields),
        nullptr);
    if (reply) {
        if (reply->format == 32) {
            const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            const auto count = std::min<std::uint32_t>(reply->value_len, kHintFields);
            std::copy(values, values + count, hints.begin());
        }
        std::free(reply);
    }
    if ((hints[0] & kStateHint) && hints[2] == kNormalState) return;
    hints[0] |= kStateHint;
    hints[2] = kNormalState;
    // On Qt's own connection: the map request that follows comes after it.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS,
                        32, kHintFields, hints.data());
    xcb_flush(connection);
}

}  // namespace gui
