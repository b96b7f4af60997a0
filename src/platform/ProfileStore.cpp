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
#include "platform/IniText.h"
#include "platform/Trace.h"

namespace platform {
namespace {

constexpr std::string_view kUtf16Bom = "\xFF\xFE";

class Fd {
  public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

  private:
    int m_fd;
};

// A growable byte buffer that, unlike std::string, does not zero what read() will fill.
class ReadBuffer {
  public:
    // Reads the whole file. A short read is taken as its end, which it is for the regular
    // files the profile calls work on; it saves the extra read that would return 0.
    bool Fill(int fd) {
        if (m_capacity > kKeep) Reset(0);  // give back what an unusually big file took
        if (m_capacity == 0) Reset(kInitial);
        m_size = 0;
        for (;;) {
            const ssize_t n = ::read(fd, m_data.get() + m_size, m_capacity - m_size);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            m_size += static_cast<std::size_t>(n);
            if (m_size < m_capacity) return true;
            Grow();
        }
    }
    std::string_view View() const { return {m_data.get(), m_size}; }

  private:
    static constexpr std::size_t kInitial = 65536;
    static constexpr std::size_t kKeep = 1 << 20;

    void Reset(std::size_t capacity) {
        m_data = capacity ? std::make_unique_for_overwrite<char[]>(capacity) : nullptr;
        m_capacity = capacity;
        m_size = 0;
    }
    void Grow() {
        auto bigger = std::make_unique_for_overwrite<char[]>(m_capacity * 2);
        std::memcpy(bigger.get(), m_data.get(), m_size);
        m_data = std::move(bigger);
        m_capacity *= 2;
    }

    std::unique_ptr<char[]> m_data;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
};

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The text of a file as the profile calls see it: bytes, or a UTF-16LE file converted to
// code page 936. Nothing when the file cannot be read.
// The view stays valid until the thread's next load.
std::optional<std::string_view> LoadText(const std::string& file) {
    if (file.empty()) return std::nullopt;
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::nullopt;
    // Reused between calls: a read then costs no allocation.
    thread_local ReadBuffer buffer;
    thread_local std::string converted;
    if (!buffer.Fill(fd.get())) return std::nullopt;
    const std::string_view bytes = buffer.View();
    if (bytes.starts_with(kUtf16Bom)) {
        if (auto text = Utf16LeToCp936(std::string_view(bytes).substr(2))) {
            converted = std::move(*text);
            return std::string_view(converted);
        }
    }
    return bytes;
}

// Names and values that would inject lines or change which key a line names are refused.
bool Writable(std::string_view section, std::string_view key, std::string_view value) {
    using namespace std::string_view_literals;
    constexpr auto kBreaks = "\r\n\0"sv;
    return section.find_first_of(kBreaks) == std::string_view::npos &&
           section.find(']') == std::string_view::npos &&
           key.find_first_of(kBreaks) == std::string_view::npos &&
           key.find('=') == std::string_view::npos &&
           value.find_first_of(kBreaks) == std::string_view::npos;
}

std::string DirName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file a write replaces: the target of a symbolic link, else the path itself.
std::string ResolveTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved)) return resolved;
    }
    return path;
}

// Read-modify-write of one key while the caller holds the folder lock.
bool ReplaceLocked(const std::string& target, std::string_view section, std::string_view key,
                   std::string_view value) {
    struct stat st {};
    std::string_view bytes;
    mode_t mode = 0666;
    // Opened for writing too: a file this user may not write fails here, as on Windows,
    // instead of being replaced through the folder's permission.
    Fd file(::open(target.c_str(), O_RDWR | O_CLOEXEC));
    const bool exists = file.get() >= 0;
    thread_local ReadBuffer buffer;
    if (exists) {
        if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
        if ((st.st_mode & S_IWUSR) == 0) return false;  // read-only, as on Windows
        if (!buffer.Fill(file.get())) return false;
        bytes = buffer.View();
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }

    std::string content;
    if (bytes.starts_with(kUtf16Bom)) {
        const auto text = Utf16LeToCp936(std::string_view(bytes).substr(2));
        if (!text) return false;  // rewriting it as bytes would corrupt it
        const auto wide = Cp936ToUtf16Le(SetIniValue(*text, section, key, value));
        if (!wide) return false;
        content.assign(kUtf16Bom).append(*wide);
    } else {
        content = SetIniValue(bytes, section, key, value);
    }
    // The key already holds this value: rewriting the file would change nothing but its time.
    if (exists && content == bytes) return true;
    // A flag turning between "0" and "1" changes one byte; writing that byte in place is as
    // indivisible as a rename (a reader or a kill sees the old byte or the new one) and far
    // lighter for a file rewritten around every exchange with the printer.
    if (exists && content.size() == bytes.size()) {
        const auto diff = std::mismatch(content.begin(), content.end(), bytes.begin());
        const auto offset = static_cast<std::size_t>(diff.first - content.begin());
        if (std::equal(diff.first + 1, content.end(), diff.second + 1) &&
            ::pwrite(file.get(), content.data() + offset, 1, static_cast<off_t>(offset)) == 1) {
            return true;
        }
    }

    // One fixed temporary name per file: the folder lock makes it ours alone, and a writer
    // killed before its rename leaves at most this one file, reused by the next write.
    const std::size_t slash = target.rfind('/');
    const std::string temp =
        target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".kmx-tmp";
    Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (out.get() < 0) return false;
    bool ok = WriteAll(out.get(), content);
    if (ok && exists) {
        ok = ::fchmod(out.get(), mode) == 0;
        if (ok && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
            const int ignored = ::fchown(out.get(), st.st_uid, st.st_gid);  // best effort
            (void)ignored;
        }
    }
    ok = (::close(out.release()) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

std::string ProfileStore::ReadString(const std::string& file, std::string_view section,
                                     std::string_view key, const char* defaultValue,
                                     std::size_t bufferSize) const {
    const std::size_t limit = bufferSize == 0 ? 0 : bufferSize - 1;
    if (const auto text = LoadText(file)) {
        if (const auto raw = FindIniValue(*text, section, key)) {
            return std::string(CutCp936(CleanIniValue(*raw), limit));
        }
    }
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
    return cleaned.empty() ? defaultValue : ParseIniInt(cleaned);
}

bool ProfileStore::WriteString(const std::string& file, std::string_view section,
                               std::string_view key, std::string_view value) const {
    if (file.empty() || !Writable(section, key, value)) return false;
    const std::string target = ResolveTarget(file);
    Fd folder(::open(DirName(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return false;  // a missing folder fails, as on Windows
    while (::flock(folder.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    const bool ok = ReplaceLocked(target, section, key, value);
    // Closing the folder descriptor releases the lock.
    if (ok && m_trace && m_trace->Enabled()) {
        m_trace->Event("write", {{"file", file},
                                 {"section", TrimSpaces(section)},
                                 {"key", TrimSpaces(key)},
                                 {"value", value}});
    }
    return ok;
}

}  // namespace platform
