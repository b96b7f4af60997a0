// kmx4410rs-driver-sim: plays the printer driver's writes to an exchange file, for tests and
// measurements of the suite beside it. Like the Windows profile functions it reads the whole
// file, changes its own key and rewrites the file in place: truncate, then write (optionally
// pausing in the middle of the write). With --suite it writes through the suite's own
// profile calls instead, so that both kinds of writer can be measured the same way.
//
// Every round it checks what it can see: its own key still holds what it wrote last (else
// own_lost), the watched sections, which nobody changes, hold their first text (else
// watched_altered) and every key in them reads (else default_reads). A write the suite's
// profile call refused counts as failed_writes, not as a loss. On SIGTERM or SIGINT,
// or after --count rounds, it prints one line of counts and exits 0.
//
// --set-file names a file of lines SECTION/KEY=VALUE that a test rewrites as it goes (by a
// rename): every round of the plain driver puts those keys into its rewrite too, as a driver
// that changes its job message (msgCode, msgSending) while it keeps rewriting the file.
//
// --log writes one line per round: when its read-modify-write began and ended (monotonic
// nanoseconds) and the number (from 1) of the round whose write it found lost, or 0, so that
// each loss can be laid beside the other writer's rounds (bench/driver-race.sh).
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/IniText.h"
#include "platform/ProfileStore.h"
#include "platform/ProgramInfo.h"
#include "platform/SharedFile.h"

namespace {

constexpr const char* kUsage =
    "usage: kmx4410rs-driver-sim --file PATH --key SECTION/KEY [--watch SECTION]...\n"
    "         [--interval-us N] [--think-us N] [--pause-us N] [--count N] [--suite]\n"
    "         [--stats PATH] [--set-file PATH]\n"
    "         [--log PATH]\n";

volatile std::sig_atomic_t g_stop = 0;

struct Options {
    std::string file;
    std::string section;
    std::string key;
    std::vector<std::string> watch;
    long intervalMicroseconds = 2000;
    long thinkMicroseconds = 0;  // between its read and its write
    long pauseMicroseconds = 0;  // in the middle of its write
    long count = 0;
    bool suite = false;
    std::string stats;
    std::string log;
    std::string setFile;
};

struct Counts {
    long writes = 0;
    long ownLost = 0;
    long watchedAltered = 0;
    long defaultReads = 0;
    long failedWrites = 0;
};

struct Watched {
    std::string section;
    std::string text;               // the section's lines, header included
    std::vector<std::string> keys;  // the keys in it
};

std::optional<Options> Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--suite") {
            o.suite = true;
        } else if (arg == "--file" && hasValue) {
            o.file = argv[++i];
        } else if (arg == "--key" && hasValue) {
            const std::string value = argv[++i];
            const std::size_t slash = value.find('/');
            if (slash == std::string::npos) return std::nullopt;
            o.section = value.substr(0, slash);
            o.key = value.substr(slash + 1);
        } else if (arg == "--watch" && hasValue) {
            o.watch.emplace_back(argv[++i]);
        } else if (arg == "--interval-us" && hasValue) {
            o.intervalMicroseconds = std::atol(argv[++i]);
        } else if (arg == "--think-us" && hasValue) {
            o.thinkMicroseconds = std::atol(argv[++i]);
        } else if (arg == "--pause-us" && hasValue) {
            o.pauseMicroseconds = std::atol(argv[++i]);
        } else if (arg == "--count" && hasValue) {
            o.count = std::atol(argv[++i]);
        } else if (arg == "--stats" && hasValue) {
            o.stats = argv[++i];
        } else if (arg == "--log" && hasValue) {
            o.log = argv[++i];
        } else if (arg == "--set-file" && hasValue) {
            o.setFile = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    if (o.file.empty() || o.key.empty()) return std::nullopt;
    return o;
}

// A plain read, as the profile functions do it: open, read it all, close.
std::string ReadPlain(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

// Truncate, then write, pausing in the middle when asked.
void RewriteInPlace(const std::string& path, std::string_view text, long pauseMicroseconds) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;
    const std::size_t half = text.size() / 2;
    (void)!::write(fd, text.data(), half);
    if (pauseMicroseconds > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(pauseMicroseconds));
    (void)!::write(fd, text.data() + half, text.size() - half);
    ::close(fd);
}

// The lines of a section, its header included, up to the next header.
std::string SectionText(std::string_view text, const std::string& section) {
    const std::string header = "[" + section + "]";
    std::size_t at = text.find(header);
    if (at == std::string_view::npos) return {};
    std::size_t end = at + header.size();
    while ((end = text.find('\n', end)) != std::string_view::npos) {
        ++end;
        if (end < text.size() && text[end] == '[') break;
    }
    return std::string(text.substr(at, end == std::string_view::npos ? text.npos : end - at));
}

// text with the keys of the lines SECTION/KEY=VALUE in `sets` put into it.
std::string WithKeys(std::string text, std::string_view sets) {
    while (!sets.empty()) {
        const std::size_t end = sets.find('\n');
        const std::string_view line = sets.substr(0, end);
        sets.remove_prefix(end == std::string_view::npos ? sets.size() : end + 1);
        const std::size_t slash = line.find('/');
        const std::size_t equals = line.find('=');
        if (slash == std::string_view::npos || equals == std::string_view::npos || equals < slash)
            continue;
        text = platform::SetIniValue(text, line.substr(0, slash),
                                     line.substr(slash + 1, equals - slash - 1),
                                     line.substr(equals + 1));
    }
    return text;
}

std::vector<std::string> KeysOf(std::string_view sectionText) {
    std::vector<std::string> keys;
    std::size_t begin = sectionText.find('\n');
    while (begin != std::string_view::npos && ++begin < sectionText.size()) {
        const std::size_t end = sectionText.find('\n', begin);
        const std::string_view line = sectionText.substr(begin, end - begin);
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos) keys.emplace_back(line.substr(0, equals));
        begin = end;
    }
    return keys;
}

class Writer {
  public:
    explicit Writer(const Options& o) : m_o(o) {
        const std::string text = Whole();
        for (const std::string& section : o.watch) {
            Watched w{section, SectionText(text, section), {}};
            w.keys = KeysOf(w.text);
            m_watched.push_back(std::move(w));
        }
    }

    // The number of the round whose write this round found lost, or 0.
    long Round() {
        m_lostRound = 0;
        const std::string text = Whole();
        for (const Watched& w : m_watched) {
            if (SectionText(text, w.section) != w.text) ++m_counts.watchedAltered;
            for (const std::string& key : w.keys) {
                if (!Reads(text, w.section, key)) ++m_counts.defaultReads;
            }
        }
        if (m_suite) {
            SuiteWrite();
        } else {
            if (m_last && platform::FindIniValue(text, m_o.section, m_o.key) != *m_last) {
                Lost(m_lastRound);
            }
            m_last = std::to_string(m_counts.writes + 1);
            m_lastRound = m_counts.writes + 1;
            if (m_o.thinkMicroseconds > 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(m_o.thinkMicroseconds));
            }
            std::string next = platform::SetIniValue(text, m_o.section, m_o.key, *m_last);
            if (!m_o.setFile.empty()) next = WithKeys(std::move(next), ReadPlain(m_o.setFile));
            RewriteInPlace(m_o.file, next, m_o.pauseMicroseconds);
        }
        ++m_counts.writes;
        return m_lostRound;
    }

    const Counts& counts() const { return m_counts; }

  private:
    std::string Whole() const {
        if (!m_suite) return ReadPlain(m_o.file);
        const auto text = m_shared.Read(m_o.file);
        return text ? std::string(*text) : std::string();
    }

    bool Reads(std::string_view text, const std::string& section, const std::string& key) const {
        if (!m_suite) return platform::FindIniValue(text, section, key).has_value();
        return m_store.ReadString(m_o.file, section, key, "\x01", 260) != "\x01";
    }

    // As the monitor writes: a one-byte flag in every other round, a counter in the rest.
    void SuiteWrite() {
        const bool flag = m_counts.writes % 2 == 0;
        const std::string key = flag ? m_o.key + "Flag" : m_o.key;
        std::optional<std::string>& last = flag ? m_lastFlag : m_last;
        long& round = flag ? m_lastFlagRound : m_lastRound;
        if (last && m_store.ReadString(m_o.file, m_o.section, key, "", 260) != *last) {
            Lost(round);
        }
        round = m_counts.writes + 1;
        last = flag ? std::string(m_counts.writes % 4 == 0 ? "1" : "0")
                    : std::to_string(m_counts.writes + 1);
        if (!m_store.WriteString(m_o.file, m_o.section, key, *last)) {
            ++m_counts.failedWrites;
            last.reset();  // nothing to miss next time
        }
    }

    void Lost(long round) {
        ++m_counts.ownLost;
        m_lostRound = round;
    }

    const Options& m_o;
    const bool m_suite = m_o.suite;
    platform::ProfileStore m_store;
    platform::SharedFile m_shared;
    std::vector<Watched> m_watched;
    std::optional<std::string> m_last;
    std::optional<std::string> m_lastFlag;
    long m_lastRound = 0;
    long m_lastFlagRound = 0;
    long m_lostRound = 0;
    Counts m_counts;
};

}  // namespace

int main(int argc, char** argv) {
    if (platform::AnswerInfoOptions(argc, argv, "kmx4410rs-driver-sim", kUsage)) return 0;
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::cerr << kUsage;
        return 2;
    }
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    std::signal(SIGINT, [](int) { g_stop = 1; });
    Writer writer(*options);
    FILE* log = options->log.empty() ? nullptr : std::fopen(options->log.c_str(), "w");
    const auto now = [] {
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
    };
    for (long round = 0; !g_stop && (options->count == 0 || round < options->count); ++round) {
        const long long begin = now();
        const long lost = writer.Round();
        if (log) std::fprintf(log, "%lld %lld %ld\n", begin, now(), lost);
        std::this_thread::sleep_for(std::chrono::microseconds(options->intervalMicroseconds));
    }
    if (log) std::fclose(log);
    const Counts& c = writer.counts();
    char line[200];
    std::snprintf(
        line, sizeof line,
        "writes=%ld own_lost=%ld watched_altered=%ld default_reads=%ld failed_writes=%ld\n",
        c.writes, c.ownLost, c.watchedAltered, c.defaultReads, c.failedWrites);
    if (options->stats.empty()) {
        std::fputs(line, stdout);
    } else if (FILE* f = std::fopen(options->stats.c_str(), "w")) {
        std::fputs(line, f);
        std::fclose(f);
    }
    return 0;
}
