/*
 * Runs one catalogue update from the decision to the final clean-up. start() checks the throttles
 * on the caller's thread, claims the process-wide updateRunning flag and moves to a global queue,
 * where sendRequest() starts the download. Its outcome goes through readAnswer() and
 * handleAnswer(), which writes the transactions in a fixed order, or straight to the end on
 * failure. Each closure holds the same Run, so the summary fills up step by step.
 * endWithAnswerRemoved() closes the sequence: it deletes the file, frees the flag and queues the
 * completion.
 */
#include "ZKXDataProvider/update/ZKXCatalogueDownload.h"

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <utility>

#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXSettingsKeys.h"
#include "ZKXDataProvider/api/ZKXAPIorbelinAPIManager.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "platform/Log.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/curl/CurlURLError.h"
#include "platform/device/AppInfo.h"
#include "platform/device/DeviceFacts.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Queue.h"
#include "platform/storage/Paths.h"
#include "platform/text/Text.h"

namespace {

using Summary = ZKXCatalogueDownload::Summary;

// Set from the decision that sends a request until that update has ended.
std::atomic<bool> updateRunning{false};

// The state of one update. The closures share ownership of it, so it outlives start() and lasts
// until the completion has run.
struct Run {
    ZKXCatalogueDownload::Completion completion;
    Summary summary;
};

// Wall time, not a steady clock, because it is compared with times stored by earlier runs of the
// program.
double wallSeconds() {
    return platform::Clock::current()->wallSecondsSince1970();
}

// The leading whole number of a stored text ("1577836800.250000" reads 1577836800); 0 for none.
std::int64_t leadingInteger(const std::optional<std::string>& text) {
    // A time never stored reads as 0, which lies so far from a normal clock that neither throttle
    // holds the update back.
    if (!text) return 0;
    std::size_t i = text->find_first_not_of(" \t");
    if (i == std::string::npos) return 0;
    bool negative = false;
    // The assignment tests the sign and steps past it at once: for "-12" it sets negative and
    // leaves i at 1.
    if ((*text)[i] == '+' || (*text)[i] == '-') negative = (*text)[i++] == '-';
    std::int64_t value = 0;
    for (; i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9'; ++i) {
        // Stops before value * 10 + 9 could pass INT64_MAX, that is above 922337203685477579; the
        // remaining digits are dropped, not wrapped round.
        if (value > (INT64_MAX - 9) / 10) break;
        value = value * 10 + ((*text)[i] - '0');
    }
    return negative ? -value : value;
}

// Taken without sign, so a stored time in the future, left by a clock since set back, blocks only
// while it is near: stored 1100 and now 1000 give 100.
std::int64_t distance(std::int64_t a, std::int64_t b) {
    return a > b ? a - b : b - a;
}

// Called from a catch block: says why the update stopped.
void logStopped() {
    try {
        // Rethrows the exception being handled to learn its type; with none in flight this would
        // terminate the program.
        throw;
    } catch (const std::exception& e) {
        platform::log("DataBaseUpdate - stopped: %s", e.what());
    } catch (...) {
        platform::log("DataBaseUpdate - stopped");
    }
}

void finish(const std::shared_ptr<Run>& run) {
    // Cleared before the completion is queued, so a completion may itself call start() and not be
    // refused for this update.
    updateRunning = false;
    if (run->completion) platform::Queue::main().async([run] { run->completion(run->summary); });
}

// Keeps why the first transaction that did not commit was rolled back.
void noteRollback(Summary& summary, bool committed, const char* what, const std::string& failure) {
    // A later failure does not replace an earlier one, so the order of the calls decides which
    // reason is kept.
    if (!committed && !summary.rollbackReason) summary.rollbackReason = std::string(what) + ": " + failure;
}

// The order-and-visibility changes that differ from the stored stations, read and compared a batch
// at a time, each batch written in its transaction.
void writeGlobalOps(Summary& summary, const ZKXCatalogueUpdate& update, ZKXDatabaseQueue& queue) {
    platform::logDebug("DataBaseUpdate - GlobalOps - Init");
    bool committed = true;
    std::string failure;
    // A failed batch does not stop the later ones, as each has its own transaction; the first
    // failure's text is kept and the whole step then counts as not committed.
    ZKXCatalogueDownload::GlobalOpsBatches batches([&](ZKXCatalogueUpdateWriter::GlobalOpsBatch batch) {
        summary.globalOpsBatches.push_back(batch.size());
        std::string batchFailure;
        if (ZKXCatalogueUpdateWriter::writeGlobalOpsBatch(queue, batch, &batchFailure)) return;
        if (committed) failure = batchFailure;
        committed = false;
    });
    std::vector<std::shared_ptr<DBGlobalOps>> read;
    // Looks up the stations of the changes read so far with one query. What differs may not fill a
    // batch and then waits in `batches`: 12000 changes are read as 5000, 5000 and 2000, and if
    // 3000, 3000 and 2000 of them differ, the batches written hold 5000 and 3000.
    const auto compare = [&] {
        std::vector<std::int64_t> identifiers;
        for (const auto& op : read) identifiers.push_back(op->radioId);
        const auto rows = ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(
            "select * from radio where id in (select value from json_each(?))",
            {ZKXCatalogueUpdateWriter::identifierList(identifiers)});
        // Hidden stations must be kept here: add() drops changes whose station it cannot find, so
        // a change that shows a hidden station again would be lost.
        batches.add(read, ENTRadio::createAllRadiosDicFromDB(rows, ENTRadio::Hidden::Keep));
        read.clear();
    };
    update.forEach<DBGlobalOps>([&](const std::shared_ptr<DBGlobalOps>& op, bool) {
        read.push_back(op);
        if (read.size() == ZKXCatalogueDownload::kGlobalOpsBatchSize) compare();
        return true;
    });
    // Handles the last changes, fewer than a full read; with none left the identifier list is "[]"
    // and the query finds no rows.
    compare();
    batches.finish();
    platform::logDebug("DataBaseUpdate - GlobalOps - finish");
    summary.globalOpsCommitted = committed;
    noteRollback(summary, committed, "order and visibility changes", failure);
}

// Records the receipt, then writes an accepted answer. A transaction that fails is noted in the
// summary and the next one is still tried.
void handleAnswer(const std::shared_ptr<Run>& run, const ZKXCatalogueAnswer& answer) {
    char received[64];
    // Written with decimals; leadingInteger() stops at the first character that is not a digit and
    // so reads the whole seconds back.
    std::snprintf(received, sizeof received, "%f", wallSeconds());
    // Stored before the success check, so a refused answer also starts the answer lifetime that
    // start() applies when the locale is unchanged.
    ZKXDataProvider::setSettingWithKey(ZKXSettingsKeys::kLastReceived, std::string(received));
    run->summary.answered = true;
    if (!ZKXCatalogueUpdate::isSuccess(answer)) return;
    run->summary.accepted = true;

    // This walks the answer once for the counts, and the writers below walk it again, so the
    // answer file must stay in place until they have finished.
    const auto update = ZKXCatalogueUpdate::fromAnswer(answer);
    Summary& summary = run->summary;
    summary.isFull = update.isFull;
    summary.timestamp = update.timestamp;
    summary.countries = update.countries;
    summary.states = update.states;
    summary.cities = update.cities;
    summary.genres = update.genres;
    summary.radios = update.radios;
    summary.radioLists = update.radioAppLists;
    summary.radioListMembers = update.radioAppListDetails;

    auto queue = ZKXDatabaseWrapper::sharedInstance().dataQueue();
    if (!queue) {
        // The summary then says accepted with all four committed flags false and no rollback
        // reason.
        platform::log("DataBaseUpdate - no database to write to");
        return;
    }
    std::string failure;
    summary.referenceCommitted = ZKXCatalogueUpdateWriter::writeReferenceData(*queue, update, &failure);
    noteRollback(summary, summary.referenceCommitted, "reference data", failure);
    summary.stationsCommitted = ZKXCatalogueUpdateWriter::writeStations(*queue, update, &failure);
    noteRollback(summary, summary.stationsCommitted, "stations", failure);
    // Comes after the stations because it compares with the stored rows: a change for a station
    // that this same answer adds would otherwise find no row and be left out.
    writeGlobalOps(summary, update, *queue);
    summary.radioListsCommitted =
        ZKXCatalogueUpdateWriter::writeRadioLists(*queue, update, summary.locale, &failure);
    noteRollback(summary, summary.radioListsCommitted, "radio lists", failure);
    if (summary.radioListsCommitted) {
        platform::Queue::main().async([] {
            platform::NotificationCenter::defaultCenter().post(ZKXCatalogueDownload::kNewDataNotification);
        });
    }
}

// The largest catalogue answer taken: the deployment setting
// "web_service.catalogue_answer_limit_bytes", else kMaximumAnswerBytes.
std::size_t maximumAnswerBytes() {
    const nlohmann::json service = platform::DeploymentSettings::value("web_service");
    // The type is checked first because json::value() throws on anything but an object.
    const nlohmann::json limit = service.is_object()
                                     ? service.value("catalogue_answer_limit_bytes", nlohmann::json())
                                     : nlohmann::json();
    return platform::DeploymentSettings::positiveIntegerOr(limit, ZKXCatalogueDownload::kMaximumAnswerBytes);
}

// Where the answer is written as it arrives; it is read from there as a stream and removed once
// the update has ended. One update runs at a time.
std::filesystem::path answerFile() {
    return platform::Paths::caches() / "catalogue-answer.json";
}

void endWithAnswerRemoved(const std::shared_ptr<Run>& run) {
    // The error code form does not throw, and a file that was never written is no error. The
    // removal comes before finish() frees the flag: afterwards a new update could already be
    // writing to the same path.
    std::error_code ignored;
    std::filesystem::remove(answerFile(), ignored);
    finish(run);
}

// Reads the downloaded answer; one that is not JSON (or nests too deep) fails the request, as an
// answer held whole would.
void readAnswer(const std::shared_ptr<Run>& run, bool hasBody) {
    // Without a body the answer is a JSON null, which has no "error_code": handleAnswer() notes
    // that it came and writes no catalogue data.
    std::optional<ZKXCatalogueAnswer> answer = ZKXCatalogueAnswer(nlohmann::json());
    if (hasBody) {
        std::string why;
        answer = ZKXCatalogueAnswer::inFile(answerFile(), &why);
        if (!answer) {
            run->summary.requestError = platform::URLError::make(platform::URLError::kCannotParseResponse,
                                                                 "The answer cannot be read: " + why)
                                            .localizedDescription();
            // Leaves before handleAnswer(), so the time of the last answer is not touched and
            // `answered` stays false.
            return endWithAnswerRemoved(run);
        }
    }
    handleAnswer(run, *answer);
    endWithAnswerRemoved(run);
}

void sendRequest(const std::shared_ptr<Run>& run, nlohmann::json parameters) {
    try {
        std::error_code ignored;
        std::filesystem::create_directories(answerFile().parent_path(), ignored);
        ZKXAPIorbelinAPIManager::sharedInstance()->downloadWithPath(
            "radios", ZKXorbelinAPIManager::GetData{std::move(parameters)}, answerFile(),
            [run](bool hasBody) {
                // Moves the parsing and the database writes off the queue that delivers the
                // outcome.
                platform::Queue::global().async([run, hasBody] {
                    // The block runs after sendRequest() has returned, beyond the reach of its
                    // outer try, so it must catch for itself or the update would never be ended.
                    try {
                        readAnswer(run, hasBody);
                    } catch (...) {
                        logStopped();
                        endWithAnswerRemoved(run);
                    }
                });
            },
            // A failed request is not reported; the throttles decide when to try again.
            [run](const platform::Error& error) {
                run->summary.requestError = error.localizedDescription();
                endWithAnswerRemoved(run);
            },
            maximumAnswerBytes());
    } catch (...) {
        logStopped();
        endWithAnswerRemoved(run);
    }
}

}  // namespace

// Only a snapshot: false does not reserve the next update, which start() claims with its own
// atomic exchange.
bool ZKXCatalogueDownload::isRunning() {
    return updateRunning;
}

std::string ZKXCatalogueDownload::deviceLocale() {
    const platform::DeviceFacts::Locale locale = platform::DeviceFacts::currentLocale();
    return locale.region ? locale.language + "_" + *locale.region : locale.language;
}

void ZKXCatalogueDownload::GlobalOpsBatches::add(const std::vector<std::shared_ptr<DBGlobalOps>>& globalOps,
                                                 const Stations& stations) {
    for (const auto& op : globalOps) {
        if (!op) continue;
        auto found = stations.find(std::to_string(op->radioId));
        if (found == stations.end() || !found->second) continue;
        const ENTRadio& station = *found->second;
        // Only a change that alters neither visibility nor order is dropped; one differing value
        // is enough to keep it.
        if (station.hidden() == op->hidden && station.ord() == op->nOrd) continue;
        batch_.push_back(op);
        // The exchange leaves batch_ empty for the next changes while the callback takes the full
        // one over.
        if (batch_.size() == kGlobalOpsBatchSize) full_(std::exchange(batch_, {}));
    }
}

void ZKXCatalogueDownload::GlobalOpsBatches::finish() {
    full_(std::exchange(batch_, {}));
}

// The result holds at least one batch, as finish() hands over the rest even when empty: exactly
// 5000 differing changes give batches of 5000 and 0.
std::vector<ZKXCatalogueUpdateWriter::GlobalOpsBatch> ZKXCatalogueDownload::globalOpsBatches(
    const std::vector<std::shared_ptr<DBGlobalOps>>& globalOps, const GlobalOpsBatches::Stations& stations) {
    std::vector<ZKXCatalogueUpdateWriter::GlobalOpsBatch> batches;
    GlobalOpsBatches cutter(
        [&batches](GlobalOpsBatches::Batch batch) { batches.push_back(std::move(batch)); });
    cutter.add(globalOps, stations);
    cutter.finish();
    return batches;
}

bool ZKXCatalogueDownload::start(Throttle throttle, Completion completion) {
    const std::int64_t now = static_cast<std::int64_t>(wallSeconds());
    const std::string locale = deviceLocale();
    const std::optional<std::string> catalogueLocale = ZKXDataProvider::databaseCurrentLocale();
    // With no stored locale this is false, so the request is a full one and the answer lifetime
    // does not apply.
    const bool sameLocale = catalogueLocale && platform::equalsIgnoringAsciiCase(*catalogueLocale, locale);
    if (throttle == Throttle::Apply) {
        const auto lastRequested =
            leadingInteger(ZKXDataProvider::settingWithKey(ZKXSettingsKeys::kLastRequested));
        const auto lastReceived =
            leadingInteger(ZKXDataProvider::settingWithKey(ZKXSettingsKeys::kLastReceived));
        // With the last request at 1000, a start at 1090 is refused and one at 1120 passes.
        if (distance(now, lastRequested) < kRequestIntervalSeconds) return false;
        if (sameLocale && distance(now, lastReceived) < kAnswerLifetimeSeconds) return false;
    }
    // Tests and claims in one step, so of two simultaneous callers only one goes on. It follows
    // the throttles so that their early returns cannot leave the flag set.
    if (updateRunning.exchange(true)) return false;

    char requested[32];
    std::snprintf(requested, sizeof requested, "%" PRIu64, static_cast<std::uint64_t>(now < 0 ? 0 : now));

    auto run = std::make_shared<Run>();
    run->completion = std::move(completion);
    run->summary.full = !sameLocale;
    run->summary.locale = locale;
    // The packaged catalogue carries a timestamp; without one the whole history is asked for.
    nlohmann::json parameters = {
        {"timestamp", ZKXDataProvider::currentTimestamp().value_or("0")},
        {"app_codename", ZKXConstraintManager::sharedInstance().appCodeName()},
        {"app_version", platform::AppInfo::shortVersion()},
        {"locale", locale},
        {"full", !sameLocale},
        {"language", platform::DeviceFacts::preferredLocalization()},
    };
    // The time of the request is written with it, off the caller's thread: on a first start a write
    // waits for the working copy of the catalogue.
    platform::Queue::global().async(
        [run, requested = std::string(requested), parameters = std::move(parameters)]() mutable {
            // Until this write lands, a further start() still sees the old request time;
            // updateRunning, already set, is what refuses it.
            ZKXDataProvider::setSettingWithKey(ZKXSettingsKeys::kLastRequested, requested);
            sendRequest(run, std::move(parameters));
        });
    // True means the update was queued; a request that then fails shows only in the summary.
    return true;
}
