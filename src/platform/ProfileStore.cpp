/*
 * Implements the profile read and write calls on top of the INI text functions and SharedFile. A
 * read loads the file through m_file, converts a UTF-16 file to code page 936, then finds, cleans
 * and cuts the value. A write first refuses names and values that would break the line format. It
 * then follows a symbolic link, locks the target's folder with flock and has m_file rewrite the
 * file from its current bytes, tracing the outcome.
 */
#include "platform/ProfileStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/CodePage.h"
#include "platform/Diagnostics.h"
#include "platform/IniText.h"
#include "platform/Trace.h"
#include "platform/UniqueFd.h"
#include "platform/Utf16IniText.h"

namespace platform {
namespace {

// Names and values that would inject lines or change which key a line names are refused.
bool Writable(std::string_view section, std::string_view key, std::string_view value) {
    using namespace std::string_view_literals;
    // The NUL belongs to the set only because of the sv literal; a plain character string would
    // end before it.
    constexpr auto kBreaks = "\r\n\0"sv;
    // A ']' in a section would end the header early and an '=' in a key would split the name, so
    // both are refused; the value may hold either.
    return section.find_first_of(kBreaks) == std::string_view::npos &&
           section.find(']') == std::string_view::npos &&
           key.find_first_of(kBreaks) == std::string_view::npos &&
           key.find('=') == std::string_view::npos &&
           value.find_first_of(kBreaks) == std::string_view::npos;
}

std::string DirName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // A bare file name lives in the current folder, and "/f" lives in "/".
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file a write replaces: the target of a symbolic link, else the path itself.
std::string ResolveTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Only a link is resolved, so the rewrite lands on the file it points to and the link
        // stays in place; if realpath fails, the path is used as given.
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved)) return resolved;
    }
    return path;
}

// The file's new bytes with (section, key) = value; a UTF-16 file stays UTF-16.
std::optional<std::string> EditedText(std::string_view bytes, std::string_view section,
                                      std::string_view key, std::string_view value) {
    // A UTF-16 file is edited in its converted form and encoded back by the same object, so it
    // stays UTF-16.
    if (!Utf16IniText::Is(bytes)) return SetIniValue(bytes, section, key, value);
    const Utf16IniText text(bytes);
    return text.Encode(SetIniValue(text.Text(), section, key, value));
}

}  // namespace

std::optional<std::string_view> ProfileStore::LoadText(const std::string& file) const {
    const std::optional<std::string_view> bytes = m_file.Read(file);
    if (!bytes || !Utf16IniText::Is(*bytes)) return bytes;
    // The converted text lives in a thread_local string, so the returned view stays valid only
    // until this thread's next UTF-16 load.
    thread_local std::string converted;
    converted = Utf16LeToCp936(bytes->substr(2));
    return std::string_view(converted);
}

std::string ProfileStore::ReadString(const std::string& file, std::string_view section,
                                     std::string_view key, const char* defaultValue,
                                     std::size_t bufferSize) const {
    // A bufferSize of 0 gives an empty result; 10 gives at most 9 bytes, leaving room for a
    // terminator.
    const std::size_t limit = bufferSize == 0 ? 0 : bufferSize - 1;
    if (const auto text = LoadText(file)) {
        if (const auto raw = FindIniValue(*text, section, key)) {
            return std::string(CutCp936(CleanIniValue(*raw), limit));
        }
    }
    // Only trailing spaces are trimmed from the default, and it is cut to the same limit as a
    // found value.
    std::string_view def = defaultValue ? defaultValue : "";
    while (!def.empty() && def.back() == ' ') def.remove_suffix(1);
    return std::string(CutCp936(def, limit));
}

std::int32_t ProfileStore::ReadInt(const std::string& file, std::string_view section,
                                   std::string_view key, std::int32_t defaultValue) const {
    const auto text = LoadText(file);
    if (!text) return defaultValue;
    const auto raw = FindIniValue(*text, section, key);
    if (!raw) return defaultValue;
    const std::string_view cleaned = CleanIniValue(*raw);
    // A value present but empty, such as "k=" or "k=\"\"", falls back to the default rather than
    // giving 0.
    return cleaned.empty() ? defaultValue : ParseIniInt(cleaned);
}

bool ProfileStore::WriteString(const std::string& file, std::string_view section,
                               std::string_view key, std::string_view value) const {
    if (file.empty()) return false;  // an unresolved path: the root's problem is said elsewhere
    std::string failure;
    const bool ok = Write(file, section, key, value, failure);
    // Success is traced with the names trimmed, as they are matched in the file.
    if (ok && m_trace && m_trace->Enabled()) {
        m_trace->Event("write", {{"file", file},
                                 {"section", TrimSpaces(section)},
                                 {"key", TrimSpaces(key)},
                                 {"value", value}});
    }
    if (!ok) {
        if (m_trace && m_trace->Enabled()) {
            m_trace->Event("write-failed", {{"file", file},
                                            {"section", TrimSpaces(section)},
                                            {"key", TrimSpaces(key)},
                                            {"error", failure}});
        }
        if (m_diagnostics) m_diagnostics->Report("cannot write " + file + ": " + failure);
    }
    return ok;
}

bool ProfileStore::Write(const std::string& file, std::string_view section, std::string_view key,
                         std::string_view value, std::string& failure) const {
    // Checked before any file or folder is opened, so a refused write touches nothing.
    if (!Writable(section, key, value)) {
        failure = "a name or value holds a line break or a character that ends a name";
        return false;
    }
    const std::string target = ResolveTarget(file);
    // The lock sits on the target's folder, so every writer of this suite to a file in that folder
    // takes its turn.
    UniqueFd folder(::open(DirName(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {  // a missing folder fails, as on Windows
        failure = errno == ENOENT ? "its folder does not exist" : ErrorText(errno);
        return false;
    }
    // flock is retried when a signal interrupts the wait; any other error fails the write.
    while (::flock(folder.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            failure = ErrorText(errno);
            return false;
        }
    }
    // Closing the folder descriptor releases the lock.
    return m_file.Rewrite(
        target, [&](std::string_view bytes) { return EditedText(bytes, section, key, value); },
        &failure);
}

}  // namespace platform
