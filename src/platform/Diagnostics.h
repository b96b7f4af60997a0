// One-line reasons on standard error, for the person who starts a program by hand or reads the
// session's log: "PROGRAM: reason". Each distinct reason is said once per run, so a file that
// refuses every write does not fill the log. Never a dialog; the driver sees only what the
// programs write to the exchange files.
#pragma once

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace platform {

class Diagnostics {
  public:
    // out: where the lines go; null says nothing (tests, programs that must stay silent).
    explicit Diagnostics(std::string program, std::FILE* out = stderr)
        : m_program(std::move(program)), m_out(out) {}

    void Report(std::string_view reason) const;

  private:
    std::string m_program;
    std::FILE* m_out;
    mutable std::mutex m_mutex;
    mutable std::set<std::string, std::less<>> m_said;
};

// The system's text for an error number.
std::string ErrorText(int error);

}  // namespace platform
