// The atomic write of a small state file (platform::AtomicFile) into a folder that holds 0, 10,000 or
// 50,000 other files, as the image cache does, next to the same steps written plainly: a temporary
// written and synchronised, renamed over the file, the folder synchronised. The first write into a
// folder looks for what crashed writes left there (one listing); the writes after it do not.
// Goal: a write costs the plain steps, whatever the folder holds. ZKX_BENCH_QUICK=1 takes fewer
// samples.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/FileSync.h"

namespace {

namespace fs = std::filesystem;

const bool kQuick = [] {
    const char* value = std::getenv("ZKX_BENCH_QUICK");
    return value && std::string(value) == "1";
}();

const std::string kBytes(300, 's');

// A folder of its own holding `files` small files, removed at the end.
class FullFolder {
public:
    explicit FullFolder(int files) {
        path_ = fs::temp_directory_path() / ("zkx-bench-folder-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(files) + "-" + std::to_string(next_++));
        fs::create_directories(path_);
        for (int i = 0; i < files; ++i) std::ofstream(path_ / ("image-" + std::to_string(i))) << "x";
    }
    ~FullFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    static inline int next_ = 0;
    fs::path path_;
};

template <class Write>
void timeWrites(benchmark::State& state, const Write& write) {
    const FullFolder folder(static_cast<int>(state.range(0)));
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!write(folder.path() / "state.json")) {
            state.SkipWithError("the write failed");
            return;
        }
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (milliseconds.empty()) return;
    state.counters["first_ms"] = milliseconds.front();
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["p50_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["p90_ms"] = milliseconds[milliseconds.size() * 9 / 10];
}

void BM_AtomicFileWrite(benchmark::State& state) {
    timeWrites(state, [](const fs::path& file) { return !platform::AtomicFile::write(file, kBytes); });
}

void BM_PlainReplaceBaseline(benchmark::State& state) {
    timeWrites(state, [](const fs::path& file) {
        auto temporary = file;
        temporary += ".new";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const bool written =
            ::write(fd, kBytes.data(), kBytes.size()) == static_cast<ssize_t>(kBytes.size()) &&
            ::fsync(fd) == 0;
        ::close(fd);
        return written && ::rename(temporary.c_str(), file.c_str()) == 0 &&
               platform::FileSync::syncDirectory(file.parent_path());
    });
}

const int kIterations = kQuick ? 40 : 200;

BENCHMARK(BM_AtomicFileWrite)->Arg(0)->Arg(10000)->Arg(50000)->ArgName("files")->Iterations(kIterations);
BENCHMARK(BM_PlainReplaceBaseline)->Arg(0)->Arg(10000)->Arg(50000)->ArgName("files")->Iterations(kIterations);

}  // namespace

BENCHMARK_MAIN();
