// The catalogue database over a generated catalogue of 50,000 stations (or
// ZKX_BENCH_STATIONS): the local search by name next to its one plain
// statement, a short text that no name holds, the nearest stations next to a
// full-scan baseline, and the version replacement next to a plain copy of the
// file.
//
// The catalogue is generated and built once (zkx-catalogue-gen and
// zkx-catalogue-build beside this program) into bench-data/ beside bin/.
// Goals: search p50 <= 1 ms, near-me <= 10 ms, replacement <= 2x the copy
// written to disk. ZKX_BENCH_QUICK=1 takes fewer samples.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXNearestStations.h"
#include "ZKXDataProvider/ZKXSearchStatements.h"
#include "ZKXDataProvider/database/ZKXDatabase.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "platform/storage/FileSync.h"

namespace fs = std::filesystem;

namespace {

// ZKX_BENCH_STATIONS sets another size.
const int kStations = [] {
    const char* value = std::getenv("ZKX_BENCH_STATIONS");
    return value && std::atoi(value) > 0 ? std::atoi(value) : 50000;
}();

// ZKX_BENCH_QUICK=1 (bench/run --quick) takes fewer samples of each
// benchmark: a p99 is still read from over 100 where the full run reads one.
const bool kQuick = [] {
    const char* value = std::getenv("ZKX_BENCH_QUICK");
    return value && std::string(value) == "1";
}();

int samples(int full, int quick) {
    return kQuick ? quick : full;
}

fs::path binDirectory() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// Runs a program from an argument list (no shell) and stops the benchmark when it fails.
void run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench: failed: %s\n", arguments[0].c_str());
        std::exit(1);
    }
}

// Builds (once, and again when the builder changed) the catalogue and answers its path.
fs::path catalogue() {
    const fs::path data = binDirectory().parent_path() / "bench-data";
    const fs::path database = data / ("catalogue-" + std::to_string(kStations) + ".sqlite");
    const fs::path bin = binDirectory();
    if (fs::exists(database) &&
        fs::last_write_time(database) > fs::last_write_time(bin / "zkx-catalogue-build"))
        return database;
    fs::remove(database);
    fs::create_directories(data);
    const fs::path seed = data / "catalogue.json";
    const std::string source = ZKX_SOURCE_DIR;
    run({(bin / "zkx-catalogue-gen").string(), "--stations", std::to_string(kStations), "--seed", "42",
         "--out", seed.string()});
    run({(bin / "zkx-catalogue-build").string(), "--schema", source + "/data/catalogue/schema.sql", "--seed",
         seed.string(), "--settings", source + "/data/catalogue/catalogue.json", "--deployment",
         source + "/data/resources/deployment.json", "--out", database.string()});
    fs::remove(seed);
    return database;
}

// A home and a resource folder of the benchmark's own, with the big catalogue
// as the packaged file.
struct Environment {
    fs::path root;
    Environment() {
        root = fs::temp_directory_path() / ("zkx-bench-" + std::to_string(getpid()));
        fs::create_directories(root / "resources");
        fs::copy_file(catalogue(), root / "resources" / "KestarOSX.sqlite",
                      fs::copy_options::overwrite_existing);
        setenv("ZKX_HOME", (root / "home").c_str(), 1);
        setenv("ZKX_RESOURCES_DIR", (root / "resources").c_str(), 1);
    }
    ~Environment() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Environment& environment() {
    static Environment env;
    return env;
}

ZKXDatabaseWrapper& wrapper() {
    environment();
    return ZKXDatabaseWrapper::sharedInstance();
}

// What people type: parts of names, common words, accented words, rare texts.
const std::vector<std::string> kSearchTexts = {
    "jazz", "Café", "radio",   "Kraków",     "fm 12", "Noël",    "lumière", "Soul Hits",
    "4711", "zzqx", "Coração", "deep house", "1234",  "sunrise", "Über 9",  "a"};

double processCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void reportPercentiles(benchmark::State& state, std::vector<double>& milliseconds) {
    if (milliseconds.empty()) return;
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["p50_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["p90_ms"] = milliseconds[milliseconds.size() * 9 / 10];
    state.counters["p99_ms"] = milliseconds[milliseconds.size() * 99 / 100];
    state.counters["max_ms"] = milliseconds.back();
}

template <class Work>
void timed(benchmark::State& state, Work work) {
    std::vector<double> milliseconds;
    std::size_t i = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        work(i++);
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    reportPercentiles(state, milliseconds);
}

void BM_LocalSearch(benchmark::State& state) {
    wrapper();
    timed(state, [&](std::size_t i) {
        benchmark::DoNotOptimize(ZKXDataProvider::SQLSearchByTerms(kSearchTexts[i % kSearchTexts.size()]));
    });
}
BENCHMARK(BM_LocalSearch)->Iterations(samples(1600, 400));

// The same search as the one plain statement, planned by SQLite as it likes
// (it walks the stations in ord order on the ord index and stops at 50 names).
void BM_LocalSearchPlainStatementBaseline(benchmark::State& state) {
    auto& db = wrapper();
    timed(state, [&](std::size_t i) {
        std::string text =
            ZKXDataProvider::removeAllAccents(kSearchTexts[i % kSearchTexts.size()]).value_or("");
        auto rows = db.executeQueryWithFormat(ZKXSearchStatements::kLocalSearch, {"%" + text + "%"});
        benchmark::DoNotOptimize(ENTRadio::createRadiosFromDB(rows));
    });
}
BENCHMARK(BM_LocalSearchPlainStatementBaseline)->Iterations(samples(800, 160));

// A text of two letters that no name holds: shorter than a trigram, so the
// search walks every station's folded name (bench/run's short_search_rows sets
// it beside the sqlite3 shell's plain LIKE statement over the same names).
void BM_ShortSearchMiss(benchmark::State& state) {
    // Timed once the working copy is made, not while it is being written.
    wrapper().preparation();
    // The process's CPU time too, which a busy machine stretches less than the wall time.
    std::vector<double> cpuMilliseconds;
    timed(state, [&](std::size_t) {
        const double before = processCpuMilliseconds();
        benchmark::DoNotOptimize(ZKXDataProvider::SQLSearchByTerms("qz"));
        cpuMilliseconds.push_back(processCpuMilliseconds() - before);
    });
    std::sort(cpuMilliseconds.begin(), cpuMilliseconds.end());
    if (!cpuMilliseconds.empty()) state.counters["cpu_p50_ms"] = cpuMilliseconds[cpuMilliseconds.size() / 2];
}
BENCHMARK(BM_ShortSearchMiss)->Iterations(samples(20, 10));

const std::vector<std::pair<double, double>> kPlaces = {
    {40.4168, -3.7038}, {51.5074, -0.1278}, {-33.87, 151.21}, {35.68, 139.69}, {0, 0}, {64.14, -21.94}};

// The nearest stations as the catalogue queries read them: the rows, the
// visible stations, each station once.
void nearMe(const ZKXDatabaseRows& rows) {
    auto radios = ENTRadio::createRadiosFromDB(rows);
    std::set<std::int64_t> seen;
    std::erase_if(radios,
                  [&](const auto& radio) { return !seen.insert(radio->objectID().value_or(0)).second; });
    benchmark::DoNotOptimize(radios);
}

void BM_NearMe(benchmark::State& state) {
    wrapper();
    timed(state, [&](std::size_t i) {
        const auto& [latitude, longitude] = kPlaces[i % kPlaces.size()];
        nearMe(ZKXNearestStations::rowsNear(latitude, longitude));
    });
}
BENCHMARK(BM_NearMe)->Iterations(samples(300, 200));

// The single statement: every station of every city is read, then sorted.
void BM_NearMeFullScanBaseline(benchmark::State& state) {
    auto& db = wrapper();
    timed(state, [&](std::size_t i) {
        const auto& [latitude, longitude] = kPlaces[i % kPlaces.size()];
        nearMe(db.executeQueryWithFormat(ZKXNearestStations::kStatement,
                                         {latitude, longitude, std::int64_t{100}}));
    });
}
// Its p99 is the slowest sample in both runs.
BENCHMARK(BM_NearMeFullScanBaseline)->Iterations(samples(30, 10));

// A working file of version "1" holding the catalogue and user rows, and the
// packaged file of version "2".
struct ReplacementFiles {
    fs::path oldVersion;
    ReplacementFiles() {
        auto& env = environment();
        oldVersion = env.root / "old-version.sqlite";
        fs::copy_file(catalogue(), oldVersion, fs::copy_options::overwrite_existing);
        auto db = ZKXDatabase::open(oldVersion, ZKXDatabase::OpenMode::ReadWrite);
        db->beginTransaction();
        for (std::int64_t i = 1; i <= 200; ++i) {
            db->executeUpdate(
                "INSERT INTO user_selected_entities(id, type, subtype, timestamp) VALUES(?, 0, ?, ?)",
                {i, i % 2, 1600000000 + i});
        }
        for (std::int64_t i = 1; i <= 2000; ++i) {
            db->executeUpdate("INSERT INTO app_playback_events(radio, start_date, success) VALUES(?, ?, 1)",
                              {i, std::string("2024-01-01T10:00:00+0000")});
        }
        db->commit();
        db->close();
        auto packaged =
            ZKXDatabase::open(env.root / "resources" / "KestarOSX.sqlite", ZKXDatabase::OpenMode::ReadWrite);
        packaged->executeUpdate("UPDATE settings SET value = '2' WHERE key = 'setting_key.database_version'");
        packaged->close();
    }
};

void BM_VersionReplacement(benchmark::State& state) {
    wrapper().close();
    static ReplacementFiles files;
    const fs::path working = ZKXDatabaseWrapper::databaseFilePath();
    std::vector<double> milliseconds;
    // The time up to each step, to show where a replacement spends it.
    using Step = ZKXDatabaseWrapper::ReplacementStep;
    const std::vector<std::pair<Step, const char*>> steps = {{Step::KeptRowsRead, "read_ms"},
                                                             {Step::PackagedFileCopied, "copied_ms"},
                                                             {Step::KeptRowsInserted, "inserted_ms"},
                                                             {Step::Renamed, "renamed_ms"}};
    std::map<Step, std::vector<double>> stepMilliseconds;
    std::chrono::steady_clock::time_point start, last;
    ZKXDatabaseWrapper::setReplacementHookForTesting([&](Step step) {
        const auto now = std::chrono::steady_clock::now();
        stepMilliseconds[step].push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    });
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(files.oldVersion, working, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        start = last = std::chrono::steady_clock::now();
        ZKXDatabaseWrapper::copyDBFromBundleIfLibraryDBVersionDiffers();
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    ZKXDatabaseWrapper::setReplacementHookForTesting(nullptr);
    reportPercentiles(state, milliseconds);
    for (const auto& [step, name] : steps) {
        auto& values = stepMilliseconds[step];
        if (values.empty()) continue;
        std::sort(values.begin(), values.end());
        state.counters[name] = values[values.size() / 2];
    }
}
BENCHMARK(BM_VersionReplacement)->Iterations(samples(10, 5))->Unit(benchmark::kMillisecond);

// The replacement writes its new file to disk before renaming it, so a copy
// that does the same is the fair comparison; the plain copy is shown too.
enum class CopySync { None, ToDisk };

void BM_PlainFileCopyBaseline(benchmark::State& state) {
    auto& env = environment();
    const fs::path target = env.root / "copy.sqlite";
    const auto sync = static_cast<CopySync>(state.range(0));
    std::vector<double> milliseconds;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        fs::copy_file(env.root / "resources" / "KestarOSX.sqlite", target,
                      fs::copy_options::overwrite_existing);
        if (sync == CopySync::ToDisk) platform::FileSync::syncFile(target);
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    reportPercentiles(state, milliseconds);
}
BENCHMARK(BM_PlainFileCopyBaseline)
    ->Arg(static_cast<int>(CopySync::None))
    ->Arg(static_cast<int>(CopySync::ToDisk))
    ->ArgName("synced")
    ->Iterations(samples(10, 5))
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
