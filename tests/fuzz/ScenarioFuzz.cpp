// Fuzzes the simulator's scenario reader and its byte escapes. A ScenarioError (or the
// escapes' invalid_argument) is the expected answer to bad text; anything else that escapes
// is a fault and ends the run.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "printer-sim/Escapes.h"
#include "printer-sim/ScenarioError.h"
#include "printer-sim/ScenarioParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        printersim::ScenarioParser::Parse(text);
    } catch (const printersim::ScenarioError&) {
    }

    try {
        printersim::DecodeEscapes(text);
    } catch (const std::invalid_argument&) {
    }

    // The command log's escapes must read back as the bytes that were logged.
    if (printersim::DecodeEscapes(printersim::EscapeForLog(text)) != text) __builtin_trap();
    return 0;
}
