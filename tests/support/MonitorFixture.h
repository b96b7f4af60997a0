// The window's rules in a temporary root: the printer context over a scripted channel, a
// fake window, a clock that says which day it is, and a trace to read back.
#pragma once

#include <string>

#include "monitor/CMonitorDlg.h"
#include "monitor/MonitorGlobals.h"
#include "platform/Clock.h"
#include "support/ContextFixture.h"
#include "support/FakeView.h"

namespace monitortest {

class FixedClock : public platform::Clock {
  public:
    platform::LocalDate today{2026, 12, 12};
    platform::LocalDate Today() const override { return today; }
};

class MonitorFixture : public testsupport::ContextFixture {
  public:
    explicit MonitorFixture(transport::Build build = transport::Build::Network)
        : ContextFixture(build),
          windowTrace(root / "trace.jsonl"),
          tracedProfile(&windowTrace),
          dialog({tracedProfile, clock, windowTrace, context, transport, globals, build}) {
        dialog.Attach(view);
    }

    // The status answer of the next exchanges, with the given codes in its result lines.
    void PrinterSays(std::initializer_list<int> codes) {
        std::string answer;
        for (const int code : codes) {
            char line[32];
            std::snprintf(line, sizeof line, "CODE=%05d\r\n", code);
            answer += line;
        }
        channel.answers.clear();
        for (int i = 0; i < 64; ++i) channel.answers.push_back(answer);
    }
    void Write(const std::string& file, const char* section, const char* key,
               const std::string& value) const {
        profile.WriteString(file, section, key, value);
    }
    void SetSmd(const char* section, const char* key, const std::string& value) const {
        Write(context.m_szSmdFile, section, key, value);
    }
    std::string Trace() const { return testsupport::ReadFile(root / "trace.jsonl"); }
    // What the printer was asked, counted.
    int Asked(const std::string& command) const {
        int n = 0;
        for (const std::string& w : channel.written) n += w == command ? 1 : 0;
        return n;
    }

    FixedClock clock;
    platform::Trace windowTrace;
    platform::ProfileStore tracedProfile;  // the window's own writes land in the trace
    monitor::MonitorGlobals globals;
    testsupport::FakeView view;
    monitor::CMonitorDlg dialog;
};

}  // namespace monitortest
