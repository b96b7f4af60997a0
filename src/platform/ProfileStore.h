// The private-profile and win.ini calls over INI files: read a string, read an integer, write
// a string. Every call reads the file afresh; a write runs under an advisory lock on the
// file's folder, so writers of this suite never lose each other's keys, and is never based
// on a torn read of a file the driver rewrites meanwhile (SharedFile).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/SharedFile.h"

namespace platform {

class Diagnostics;
class Trace;

class ProfileStore {
  public:
    // No limit for callers that cut the value themselves after decoding it.
    static constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

    // A failed write is traced and, with diagnostics, said once on standard error.
    explicit ProfileStore(const Trace* trace = nullptr, SharingSettings sharing = {},
                          const Diagnostics* diagnostics = nullptr)
        : m_trace(trace), m_diagnostics(diagnostics), m_file(sharing) {}

    // The value of (section, key), or the default when the file, section or key is missing;
    // cut to bufferSize - 1 bytes as a buffer of that many characters would hold it.
    // A null default reads as the empty text.
    std::string ReadString(const std::string& file, std::string_view section, std::string_view key,
                           const char* defaultValue, std::size_t bufferSize) const;

    // The integer value, or the default when the file, section or key is missing or empty.
    std::int32_t ReadInt(const std::string& file, std::string_view section, std::string_view key,
                         std::int32_t defaultValue) const;

    // Writes (section, key) = value. False when the folder is missing, the file is read-only,
    // a name or the value holds a line break, or the replacement could not be written.
    bool WriteString(const std::string& file, std::string_view section, std::string_view key,
                     std::string_view value) const;

  private:
    // The file as the profile calls see it: a UTF-16 file converted to code page 936.
    std::optional<std::string_view> LoadText(const std::string& file) const;
    bool Write(const std::string& file, std::string_view section, std::string_view key,
               std::string_view value, std::string& failure) const;

    const Trace* m_trace = nullptr;
    const Diagnostics* m_diagnostics = nullptr;
    SharedFile m_file;
};

}  // namespace platform
