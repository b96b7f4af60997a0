// What the window targets share: a failed check that libFuzzer reports as a crash, a UTF-8
// test, and the status window's rules over a scripted printer in a temporary root.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

#include "monitor/CMonitorDlg.h"
#include "monitor/MonitorGlobals.h"
#include "support/ContextFixture.h"
#include "support/FakeView.h"
#include "support/MonitorFixture.h"

namespace fuzzsupport {

[[noreturn]] inline void Fail() {
    __builtin_trap();
}

inline void Check(bool ok) {
    if (!ok) Fail();
}

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
inline bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t width = 1;
        unsigned min = 0;
        unsigned cp = c;
        if (c >= 0xF0 && c <= 0xF4) {
            width = 4;
            min = 0x10000;
            cp = c & 0x07u;
        } else if (c >= 0xE0 && c <= 0xEF) {
            width = 3;
            min = 0x800;
            cp = c & 0x0Fu;
        } else if (c >= 0xC2 && c <= 0xDF) {
            width = 2;
            min = 0x80;
            cp = c & 0x1Fu;
        } else if (c >= 0x80) {
            return false;
        }
        if (i + width > text.size()) return false;
        for (std::size_t k = 1; k < width; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0u) != 0x80u) return false;
            cp = (cp << 6) | (t & 0x3Fu);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += width;
    }
    return true;
}

// The roots' files are rewritten for every input: in memory they cost no disk writes, which
// ext4 forces when a file is truncated or replaced. A TMPDIR that is set wins.
inline void PreferMemoryTemp() {
    if (!std::getenv("TMPDIR") && ::access("/dev/shm", W_OK | X_OK) == 0) {
        ::setenv("TMPDIR", "/dev/shm", 0);
    }
}

// The printer context over a scripted channel in a temporary root, a fixed day and no
// trace: what a window's rules need, made once per process.
class WindowPlatform : public testsupport::ContextFixture {
  public:
    explicit WindowPlatform(transport::Build build) : ContextFixture(build), build(build) {}

    monitor::MonitorDlgPlatform For(monitor::MonitorGlobals& globals) {
        return {profile, clock, trace, context, transport, globals, build};
    }

    monitortest::FixedClock clock;
    transport::Build build;
};

// A fake face that also counts the presentations: each one sets the buttons once.
class CountingView : public testsupport::FakeView {
  public:
    int presentations = 0;
    void SetButtons(const monitor::Buttons& value) override {
        ++presentations;
        FakeView::SetButtons(value);
    }
};

// One window as a fresh process has it: its own process-wide values and face.
struct Window {
    explicit Window(WindowPlatform& platform) : dialog(platform.For(globals)) {
        dialog.Attach(view);
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    monitor::MonitorGlobals globals;
    CountingView view;
    monitor::CMonitorDlg dialog;
};

}  // namespace fuzzsupport
