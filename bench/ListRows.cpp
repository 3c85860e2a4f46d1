// The list screen over a country of 100 stations and one of 10,000, opened in turn: how long the
// screen takes from the open to its rows on screen and the snapshot the page draws them from, how many heap
// bytes it holds while it shows them and the most it held on the way. The list reads only the rows it shows,
// so both countries should cost about the same. Beside them, the renderer's snapshot after one label's
// text changed, on the list of 10,000 and on a screen that shows nothing but the label: the renderer
// looks only at what changed, so both should cost the same too.
//
//   bench_ListRows [--rounds N]
//
// Prints one JSON line per open: {"stations": N, "ms": ..., "heldBytes": ..., "peakBytes": ...,
// "snapshotUs": ...}, and one per round for the empty screen: {"screen": "empty", "snapshotUs": ...}.
// "snapshotUs" is the median time of kLabelChanges snapshots, each after a change of one label.
// The catalogue is the build's packaged one (ZKX_RESOURCES_DIR, else the resources beside bin/) with
// the two countries added, in a home of the benchmark's own. Heap bytes are those of C++ objects
// (operator new), the rows, maps and objects the list makes; SQLite's page cache is not among them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/database/ZKXDatabase.h"
#include "bench/CountedHeap.h"
#include "kit/KitScenes.h"
#include "platform/storage/Paths.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/NodeJson.h"
#include "platform/web/Snapshotter.h"
#include "screens/ScreenScenes.h"
#include "screens/lists/ZKIListViewController.h"
#include "screens/menu/radios/ZKIPopularRadiosMenuItem.h"
#include "tests/support/TempDir.h"
#include "tests/support/app/AppEnvironment.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSmall = 100;
constexpr int kLarge = 10'000;
constexpr int kLabelChanges = 51;

// A resource folder beside the build's, whose packaged catalogue holds two more countries: "xs"
// with kSmall stations and "xl" with kLarge, in the catalogue's order (no artwork, so that
// no image is fetched).
void makeResources(const fs::path& folder) {
    const fs::path build = platform::Paths::resources();
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(build)) {
        if (entry.path().filename() == "KestarOSX.sqlite") continue;
        fs::create_symlink(fs::absolute(entry.path()), folder / entry.path().filename());
    }
    fs::copy_file(build / "KestarOSX.sqlite", folder / "KestarOSX.sqlite");
    auto db = ZKXDatabase::open(folder / "KestarOSX.sqlite", ZKXDatabase::OpenMode::ReadWrite);
    if (!db) throw std::runtime_error("cannot open the copied catalogue");
    db->executeStatements("BEGIN");
    std::int64_t id = 90'000'000;
    for (const auto& [code, country, count] :
         {std::tuple{"xs", std::int64_t{9001}, kSmall}, std::tuple{"xl", std::int64_t{9002}, kLarge}}) {
        db->executeUpdate("INSERT INTO country(id, name, code) VALUES (?, ?, ?)",
                          {country, std::string("Country ") + code, std::string(code)});
        for (int i = 0; i < count; ++i, ++id) {
            db->executeUpdate("INSERT INTO radio(id, ord, country, name, hidden) VALUES (?, ?, ?, ?, 0)",
                              {id, std::int64_t{i + 1}, country, "Station " + std::to_string(i) + " FM"});
        }
    }
    if (!db->executeStatements("COMMIT")) throw std::runtime_error(db->lastErrorMessage());
}

struct Open {
    double ms;
    long long held;
    long long peak;
    double snapshotUs;
};

// The first label of `view`'s tree that shows a text.
std::shared_ptr<ui::Label> firstLabel(const std::shared_ptr<ui::View>& view) {
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && !label->text().empty())
        return label;
    for (const auto& subview : view->subviews()) {
        if (auto label = firstLabel(subview)) return label;
    }
    return nullptr;
}

// The median time of the renderer's snapshot after a change of `label`'s text, in microseconds, on
// what the window shows.
double snapshotAfterOneLabel(ui::Label& label) {
    web::ImageTable images;
    web::Snapshotter snapshotter(images);
    if (!snapshotter.next()) throw std::runtime_error("no first snapshot");
    const std::string text = label.text();
    std::vector<double> times;
    for (int i = 0; i < kLabelChanges; ++i) {
        label.setText(text + " " + std::to_string(i));
        const auto start = std::chrono::steady_clock::now();
        const auto snapshot = snapshotter.next();
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (!snapshot) throw std::runtime_error("a label's change made no snapshot");
    }
    label.setText(text);
    std::nth_element(times.begin(), times.begin() + kLabelChanges / 2, times.end());
    return times[kLabelChanges / 2];
}

// The snapshot's cost on a screen with nothing but one label.
double emptyScreenSnapshot(app::test::AppEnvironment& env) {
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 40, 200, 20});
    label->setText("Label");
    env.harness().window()->addSubview(label);
    env.harness().settle();
    const double us = snapshotAfterOneLabel(*label);
    label->removeFromSuperview();
    env.harness().settle();
    return us;
}

Open openCountry(app::test::AppEnvironment& env, const std::shared_ptr<ENTCountry>& country, int expected) {
    auto list = std::dynamic_pointer_cast<ZKIListViewController>(
        ui::Storyboard::named("Main_iPhone")->instantiate(ZKIListViewController::kSceneIdentifier));
    env.harness().window()->setRootViewController(list);
    env.harness().settle();
    const long long before = countedheap::heapBytes.load();
    countedheap::resetPeak();
    const auto start = std::chrono::steady_clock::now();
    list->openMenuItem(std::make_shared<ZKIPopularRadiosMenuItem>(country));
    env.harness().advance(ui::TableView::kRowAnimationDuration);
    while (list->tableView()->numberOfRows(0) < expected) env.harness().advance(0.01);
    env.harness().settle();
    const long long held = countedheap::heapBytes.load() - before;
    // What the page is sent to draw the rows.
    const std::string snapshot = ui::windowsJson().dump();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Open open{ms, held, countedheap::peakBytes.load() - before, 0};
    if (snapshot.find("Station 0 FM") == std::string::npos) throw std::runtime_error("no row was drawn");
    const auto row = firstLabel(list->tableView());
    if (!row) throw std::runtime_error("no row label");
    open.snapshotUs = snapshotAfterOneLabel(*row);
    env.harness().window()->setRootViewController(nullptr);
    env.harness().settle();
    return open;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    try {
        zkxtest::TempDir dir;
        makeResources(dir.path() / "resources");
        setenv("ZKX_RESOURCES_DIR", (dir.path() / "resources").c_str(), 1);
        app::test::AppEnvironment env(ui::Device::phone(375, 667));
        kit::registerKitScenes();
        screens::registerScreenScenes();
        const auto small = ZKXDataProvider::countryWithCountryCode("xs");
        const auto large = ZKXDataProvider::countryWithCountryCode("xl");
        if (!small || !large) throw std::runtime_error("the countries were not found");
        // The first open of each warms the caches up and is not counted.
        openCountry(env, small, kSmall);
        openCountry(env, large, kLarge);
        for (int round = 0; round < rounds; ++round) {
            for (const auto& [country, count] : {std::pair{small, kSmall}, std::pair{large, kLarge}}) {
                const Open open = openCountry(env, country, count);
                std::printf(
                    "{\"stations\": %d, \"ms\": %.3f, \"heldBytes\": %lld, \"peakBytes\": %lld, "
                    "\"snapshotUs\": %.1f}\n",
                    count, open.ms, open.held, open.peak, open.snapshotUs);
                std::fflush(stdout);
            }
            std::printf("{\"screen\": \"empty\", \"snapshotUs\": %.1f}\n", emptyScreenSnapshot(env));
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_ListRows: %s\n", e.what());
        return 1;
    }
    return 0;
}
