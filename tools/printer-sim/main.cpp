// kmx4410rs-printer-sim: a KMX4410RS printer for tests, over UDP and as a USB device folder.
#include <csignal>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>

#include "platform/ProgramInfo.h"
#include "printer-sim/Options.h"
#include "printer-sim/ReadyFile.h"
#include "printer-sim/ScenarioError.h"
#include "printer-sim/ScenarioParser.h"
#include "printer-sim/Simulator.h"

namespace {

constexpr const char* kName = "kmx4410rs-printer-sim";
// Exit codes: 2 for bad options or an unreadable or invalid scenario, 1 for a failure while
// serving, 0 for a stop by signal, help or version.
constexpr int kBadInput = 2;
constexpr int kFailure = 1;

std::optional<printersim::Scenario> LoadScenario(const printersim::Options& options) {
    if (!options.scenarioFile) return printersim::ScenarioParser::Default();
    const std::string& path = *options.scenarioFile;
    // Binary mode hands the parser the bytes unchanged, line endings included.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << kName << ": cannot read scenario " << path << "\n";
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    try {
        return printersim::ScenarioParser::Parse(text);
    } catch (const printersim::ScenarioError& error) {
        std::cerr << kName << ": " << path << ": " << error.what() << "\n";
        return std::nullopt;
    }
}

int Serve(const printersim::Options& options, printersim::Scenario scenario) {
    try {
        std::optional<printersim::ReadyFile> ready;
        if (options.readyFile) ready.emplace(*options.readyFile);
        printersim::Simulator simulator(options, std::move(scenario));
        // Created only after the simulator's constructor has opened every transport and written
        // the job's first periods, so whoever waits on it can begin at once.
        if (ready) ready->Create();
        simulator.Run();
        return 0;
    } catch (const std::exception& error) {
        std::cerr << kName << ": " << error.what() << "\n";
        return kFailure;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The monitor may vanish mid-answer; that must not kill the printer.
    std::signal(SIGPIPE, SIG_IGN);
    printersim::Options options;
    try {
        // argv[0] is skipped, so the options see only the arguments.
        options = printersim::ParseOptions(
            std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
    } catch (const std::invalid_argument& error) {
        std::cerr << kName << ": " << error.what() << "\n" << printersim::UsageText();
        return kBadInput;
    }
    // Help is checked first, so it wins when both flags are given.
    if (options.help) {
        std::cout << printersim::UsageText();
        return 0;
    }
    if (options.version) {
        std::cout << kName << " " << platform::Version() << "\n";
        return 0;
    }
    std::optional<printersim::Scenario> scenario = LoadScenario(options);
    if (!scenario) return kBadInput;
    return Serve(options, std::move(*scenario));
}
