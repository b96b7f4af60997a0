// Fuzzes the INI text functions on arbitrary file bytes.
// Input: two selector bytes (section/key, then value/cut limit), then the file text.
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/IniText.h"

namespace {

using namespace std::string_view_literals;

// Spellings that name the same thing differ in case and outer spaces on purpose.
constexpr std::array<std::string_view, 8> kSections = {
    "Settings"sv,       "SETTINGS"sv,       " settings "sv, "DrvMsg"sv,
    "Printer Status"sv, "PRINTER status"sv, "Ver"sv,        "x"sv};
// Bits 3 to 5 of the first input byte index this table, and bits 0 to 2 index kSections.
constexpr std::array<std::string_view, 8> kKeys = {"Key"sv,         "KEY"sv,        " key "sv,
                                                   "StmReadData"sv, "Sleep Mode"sv, "sleep MODE "sv,
                                                   "A"sv,           "Name2"sv};
// Values hold no line break, as SetIniValue's callers guarantee.
constexpr std::array<std::string_view, 8> kValues = {""sv,           "1"sv,
                                                     "  spaced  "sv, "\"quoted\""sv,
                                                     "a=b;c"sv,      "\xB4\xF2\xD3\xA1\xBB\xFA"sv,
                                                     "[Settings]"sv, "x\0y"sv};

// Trapping ends the process at once, so libFuzzer records any failed Check as a crash with this
// input.
[[noreturn]] void Fail() {
    __builtin_trap();
}

void Check(bool ok) {
    if (!ok) Fail();
}

// Only ASCII letters fold, and bytes above 0x7F stay as they are, so code page 936 text compares
// byte for byte.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Two names match after trimming outer spaces and folding ASCII case. For example, " settings "
// and "SETTINGS" match, but "Printer Status" and "PrinterStatus" do not.
bool SameName(std::string_view a, std::string_view b) {
    a = platform::TrimSpaces(a);
    b = platform::TrimSpaces(b);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// True only when part points into whole's own bytes, which proves a result is a view of the input.
// An empty view passes wherever it points.
bool Within(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

// The cut must be a prefix of text at the same address and no longer than limit. For example, with
// a limit of 10 and a 20-byte text, the cut keeps 7 to 10 bytes.
void CheckCut(std::string_view text, std::size_t limit) {
    const std::string_view cut = platform::CutCp936(text, limit);
    Check(cut.size() <= limit && cut.data() == text.data());
    if (text.size() <= limit) {
        Check(cut.size() == text.size());
    } else if (limit >= 3) {
        // A character is at most four bytes, so a cut never leaves more room than three.
        Check(cut.size() >= limit - 3);
    }
}

void CheckValueReads(std::string_view raw, std::size_t limit) {
    const std::string_view clean = platform::CleanIniValue(raw);
    Check(Within(clean, raw) && clean.find('\0') == std::string_view::npos);
    CheckCut(clean, limit);
    // Nine digits are at most 999999999, which fits in int32, so from_chars cannot overflow here.
    const std::int32_t parsed = platform::ParseIniInt(clean);
    // Short plain decimals have one obvious reading.
    if (!clean.empty() && clean.size() <= 9 &&
        clean.find_first_not_of("0123456789") == std::string_view::npos) {
        std::int32_t expected = 0;
        std::from_chars(clean.data(), clean.data() + clean.size(), expected);
        Check(parsed == expected);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Fewer than two bytes leave no selectors, so the input is skipped.
    if (size < 2) return 0;
    // For example, a first byte of 0x19 picks section 1 ("SETTINGS") and key 3 ("StmReadData").
    // The top five bits of the second byte give a cut limit from 0 to 31.
    const std::string_view section = kSections[data[0] & 7u];
    const std::string_view key = kKeys[(data[0] >> 3) & 7u];
    const std::string_view value = kValues[data[1] & 7u];
    const std::size_t limit = data[1] >> 3;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    // This holds all 64 lookups in the unchanged text at index s * 8 + k, so each one can be
    // compared after the write.
    std::array<std::optional<std::string_view>, kSections.size() * kKeys.size()> before;
    for (std::size_t s = 0; s < kSections.size(); ++s) {
        for (std::size_t k = 0; k < kKeys.size(); ++k) {
            const auto found = platform::FindIniValue(text, kSections[s], kKeys[k]);
            if (found) {
                Check(Within(*found, text));
                CheckValueReads(*found, limit);
            }
            before[s * kKeys.size() + k] = found;
        }
    }
    // The whole file text also goes through the value rules as if it were one raw value.
    CheckValueReads(text, limit);
    CheckCut(text, limit);

    const std::string out = platform::SetIniValue(text, section, key, value);
    const std::optional<std::string_view> written = platform::FindIniValue(out, section, key);
    // Whatever the text held, a lookup under the same names must return exactly the value written.
    Check(written && *written == value);

    for (std::size_t s = 0; s < kSections.size(); ++s) {
        for (std::size_t k = 0; k < kKeys.size(); ++k) {
            const auto after = platform::FindIniValue(out, kSections[s], kKeys[k]);
            // Any spelling that names the written section and key sees the new value, and every
            // other pair keeps its earlier answer.
            if (SameName(kSections[s], section) && SameName(kKeys[k], key)) {
                Check(after && *after == value);
            } else {
                Check(after == before[s * kKeys.size() + k]);
            }
        }
    }

    // The change is one place: a new line (or section) inserted, or the key's own line replaced.
    std::size_t prefix = 0;
    while (prefix < text.size() && prefix < out.size() && text[prefix] == out[prefix]) ++prefix;
    // The suffix is bounded by what follows the prefix, so the two never overlap and removed stays
    // in range.
    std::size_t suffix = 0;
    while (suffix < text.size() - prefix && suffix < out.size() - prefix &&
           text[text.size() - 1 - suffix] == out[out.size() - 1 - suffix]) {
        ++suffix;
    }
    const std::string_view removed = text.substr(prefix, text.size() - prefix - suffix);
    // This uses the same index as the selectors. If the key was absent, the change may only insert
    // text; otherwise the replaced span may cross at most one line ending.
    if (!before[(data[0] & 7u) * kKeys.size() + ((data[0] >> 3) & 7u)]) {
        Check(removed.empty());
    } else {
        std::size_t crs = 0;
        std::size_t lfs = 0;
        for (const char c : removed) {
            crs += c == '\r';
            lfs += c == '\n';
        }
        Check(crs <= 1 && lfs <= 1);
    }

    // Writing the same value again changes nothing.
    Check(platform::SetIniValue(out, section, key, value) == out);
    // Returning 0 keeps the input eligible for libFuzzer's corpus.
    return 0;
}
