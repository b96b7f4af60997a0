// Fuzzes the monitors' reading of their command line: the arguments joined as the Windows
// command line, --help and --version, the mode code and the run mode it selects.
// Input: the arguments, program path first, separated by NUL bytes.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/RunMode.h"
#include "platform/CommandLine.h"
#include "platform/ProgramInfo.h"

namespace {

[[noreturn]] void Fail() {
    __builtin_trap();
}

void Check(bool ok) {
    if (!ok) Fail();
}

constexpr std::array<std::string_view, 5> kCodes = {"INI", "CMD", "ALE", "JBG", "DRV"};

bool Known(app::RunMode mode) {
    switch (mode) {
        case app::kModeStm:
        case app::kModeCmd:
        case app::kModeIni:
        case app::kModeAle:
        case app::kModeJbg:
        case app::kModeDrv:
            return true;
    }
    return false;
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

char FlipCase(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
    return c;
}

app::RunMode ModeOf(std::string_view line) {
    return app::ModeFromCode(app::ModeCode(line));
}

// The documented rule, written out on its own: the first three characters of the text after
// the last blank, in upper case, compared with the five codes; anything else is STM.
app::RunMode ExpectedMode(std::string_view line, std::string& code) {
    const std::size_t blank = line.rfind(' ');
    const std::string_view word = blank == std::string_view::npos ? line : line.substr(blank + 1);
    code.clear();
    for (const char c : word.substr(0, 3)) code += Upper(c);
    static constexpr std::array<app::RunMode, 5> kModes = {
        app::kModeIni, app::kModeCmd, app::kModeAle, app::kModeJbg, app::kModeDrv};
    for (std::size_t i = 0; i < kCodes.size(); ++i) {
        if (code == kCodes[i]) return kModes[i];
    }
    return app::kModeStm;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // --help and --version print their answers; libFuzzer speaks on standard error only.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    for (std::size_t start = 0; start <= input.size() && !input.empty();) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        args.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());

    // The arguments are one command line: how they were split into words does not matter.
    const std::string line = platform::JoinCommandLine(argc, argv.data());
    std::string joined;
    for (std::size_t i = 0; i < args.size(); ++i) joined += (i ? " " : "") + args[i];
    Check(line == joined);

    // Only a whole --help, -h or --version after the program path is an option; any other
    // word is left for the mode code.
    bool option = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        option = option || args[i] == "--help" || args[i] == "-h" || args[i] == "--version";
    }
    Check(platform::AnswerInfoOptions(argc, argv.data(), "KMX4410RS_PSM", "usage\n") == option);

    const std::string code = app::ModeCode(line);
    const app::RunMode mode = app::ModeFromCode(code);
    Check(Known(mode));
    std::string expectedCode;
    Check(mode == ExpectedMode(line, expectedCode));
    Check(code == expectedCode);
    // Non-ASCII bytes (a code page 936 or UTF-8 path) pass through the upper-casing as they are.
    Check(code.size() <= 3 && code.find(' ') == std::string::npos);
    Check(std::none_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; }));

    // Case does not matter.
    std::string flipped = line;
    std::transform(flipped.begin(), flipped.end(), flipped.begin(), FlipCase);
    Check(ModeOf(flipped) == mode);
    // Only the last word counts: what goes before it, and what follows its third character.
    const std::size_t blank = line.rfind(' ');
    const std::string_view word = blank == std::string::npos
                                      ? std::string_view(line)
                                      : std::string_view(line).substr(blank + 1);
    Check(ModeOf(word) == mode);
    Check(ModeOf("KMX4410RS_PSM.EXE " + std::string(word)) == mode);
    if (word.size() >= 3) Check(ModeOf(line + "x\t") == mode);
    // A line ending in a blank has an empty code: the status window.
    Check(app::ModeCode(line + " ").empty() && ModeOf(line + " ") == app::kModeStm);
    // A mode other than the status window comes from its own code only.
    if (mode != app::kModeStm) {
        Check(std::find(kCodes.begin(), kCodes.end(), code) != kCodes.end());
        Check(ModeOf("prog " + code) == mode);
    }
    return 0;
}
