// Profile calls on a 300-line exchange file beside the bare file operations they rest on.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/IniText.h"
#include "platform/ProfileStore.h"

namespace {

// Builds the exchange file once, in memory and on disk: ten sections of 29 keys each, every line
// ending in CRLF, so that every benchmark reads, parses or rewrites the same text.
struct Fixture {
    Fixture() {
        char pattern[] = "/tmp/kmx-bench-XXXXXX";
        dir = ::mkdtemp(pattern);
        file = dir + "/KMX4410RS_SMD.DAT";
        for (int s = 0; s < 10; ++s) {
            content += "[SECTION" + std::to_string(s) + "]\r\n";
            for (int k = 0; k < 29; ++k) {
                content +=
                    "Key" + std::to_string(k) + "=value of key " + std::to_string(k) + "\r\n";
            }
        }
        content += "; end\r\n";  // 300 lines
        Reset();
    }
    ~Fixture() {
        std::remove(file.c_str());
        // BM_WriteFloor leaves its temporary file here, so it must go before the folder can be
        // removed.
        std::remove((dir + "/.tmp").c_str());
        ::rmdir(dir.c_str());
    }
    // Puts the original text back after a write benchmark, so that the benchmarks after it find
    // the same file.
    void Reset() const {
        FILE* f = std::fopen(file.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    std::string dir;
    std::string file;
    std::string content;
};

// One fixture for the whole run, made on the first call and removed at exit.
const Fixture& Data() {
    static const Fixture fixture;
    return fixture;
}

void BM_ReadKey(benchmark::State& state) {
    const platform::ProfileStore store;
    for (auto _ : state) {
        // Key20 of SECTION7 lies deep in the file, so the lookup scans most of it; 260 is the size
        // of the value buffer.
        benchmark::DoNotOptimize(store.ReadString(Data().file, "SECTION7", "Key20", "", 260));
    }
}

void BM_ReadFloor(benchmark::State& state) {
    // The file is some 7 KB, so one read takes all of it.
    char buf[16384];
    for (auto _ : state) {
        const int fd = ::open(Data().file.c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(::read(fd, buf, sizeof buf));
        ::close(fd);
    }
}

void BM_WriteKey(benchmark::State& state) {
    const platform::ProfileStore store;
    int i = 0;
    for (auto _ : state) {
        // Alternates the value so that each write really changes the file.
        store.WriteString(Data().file, "SECTION7", "Key20", (++i & 1) ? "one" : "two");
    }
    Data().Reset();
}

void BM_WriteFloor(benchmark::State& state) {
    const std::string temp = Data().dir + "/.tmp";
    for (auto _ : state) {
        // Writes the whole text anew and renames it over the file, the least a write that never
        // leaves a half-written file can do.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        benchmark::DoNotOptimize(::write(fd, Data().content.data(), Data().content.size()));
        ::close(fd);
        ::rename(temp.c_str(), Data().file.c_str());
    }
    Data().Reset();
}

// The lookup on the text already in memory: the parse alone, with no file operation.
void BM_ParseOnly(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::FindIniValue(Data().content, "SECTION7", "Key20"));
    }
}

BENCHMARK(BM_ParseOnly);
BENCHMARK(BM_ReadKey);
BENCHMARK(BM_ReadFloor);
BENCHMARK(BM_WriteKey);
BENCHMARK(BM_WriteFloor);

}  // namespace

BENCHMARK_MAIN();
