/*
 * Opens its own XCB connection to the session's display, reads the window's WM_HINTS, sets the
 * state flag and the iconic initial state while keeping every other field, and writes the
 * nine-word property back. A closing round trip means the change has reached the server before the
 * function returns.
 */
#include "x11/WindowHints.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace x11 {

void SetIconicHint(const XSession& x, const std::string& id) {
    // flags, input, initial_state, icon pixmap, icon window, icon x, icon y, icon mask, group
    constexpr std::uint32_t kFields = 9;
    // These are the ICCCM StateHint bit of the flags word and the IconicState value for the
    // initial_state field.
    constexpr std::uint32_t kStateHint = 1u << 1;
    constexpr std::uint32_t kIconicState = 3;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(x.Display().c_str(), nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get())) {
        throw std::runtime_error("no connection to " + x.Display());
    }
    // Base 0 lets stoul take ids with a 0x prefix, as xwininfo prints them (0x60000e); an id that
    // is not a number throws std::invalid_argument.
    const auto window = static_cast<xcb_window_t>(std::stoul(id, nullptr, 0));
    std::array<std::uint32_t, kFields> hints{};
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection.get(),
                               xcb_get_property(connection.get(), 0, window, XCB_ATOM_WM_HINTS,
                                                XCB_ATOM_WM_HINTS, 0, kFields),
                               nullptr);
    if (reply) {
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // A window without WM_HINTS comes back with format 0, so nothing is copied and the hints
        // start as zeros. A longer property is cut to nine words.
        const auto count =
            reply->format == 32 ? std::min<std::uint32_t>(reply->value_len, kFields) : 0;
        std::copy(values, values + count, hints.begin());
        std::free(reply);
    }
    // Setting bit 1 of the flags marks initial_state as valid. The other bits and fields read
    // above stay as they were.
    hints[0] |= kStateHint;
    hints[2] = kIconicState;
    xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS,
                        XCB_ATOM_WM_HINTS, 32, kFields, hints.data());
    // A round trip: the property is set when this returns.
    std::free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()),
                                        nullptr));
}

}  // namespace x11
