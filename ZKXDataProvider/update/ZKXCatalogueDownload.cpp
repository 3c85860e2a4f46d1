#include "ZKXDataProvider/update/ZKXCatalogueDownload.h"

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <exception>
#include <utility>

#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXSettingsKeys.h"
#include "ZKXDataProvider/api/ZKXAPIorbelinAPIManager.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "platform/Log.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/device/AppInfo.h"
#include "platform/device/DeviceFacts.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Queue.h"
#include "platform/text/Text.h"

namespace {

using Summary = ZKXCatalogueDownload::Summary;

// Set from the decision that sends a request until that update has ended.
std::atomic<bool> updateRunning{false};

struct Run {
    ZKXCatalogueDownload::Completion completion;
    Summary summary;
};

double wallSeconds() {
    return platform::Clock::current()->wallSecondsSince1970();
}

// The leading whole number of a stored text ("1577836800.250000" reads 1577836800); 0 for none.
std::int64_t leadingInteger(const std::optional<std::string>& text) {
    if (!text) return 0;
    std::size_t i = text->find_first_not_of(" \t");
    if (i == std::string::npos) return 0;
    bool negative = false;
    if ((*text)[i] == '+' || (*text)[i] == '-') negative = (*text)[i++] == '-';
    std::int64_t value = 0;
    for (; i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9'; ++i) {
        if (value > (INT64_MAX - 9) / 10) break;
        value = value * 10 + ((*text)[i] - '0');
    }
    return negative ? -value : value;
}

std::int64_t distance(std::int64_t a, std::int64_t b) {
    return a > b ? a - b : b - a;
}

// Called from a catch block: says why the update stopped.
void logStopped() {
    try {
        throw;
    } catch (const std::exception& e) {
        platform::log("DataBaseUpdate - stopped: %s", e.what());
    } catch (...) {
        platform::log("DataBaseUpdate - stopped");
    }
}

void finish(const std::shared_ptr<Run>& run) {
    updateRunning = false;
    if (run->completion) platform::Queue::main().async([run] { run->completion(run->summary); });
}

template <class Record>
Summary::Changes changesOf(const ZKXCatalogueUpdate::Changes<Record>& changes) {
    return {changes.inserts.size(), changes.deletes.size()};
}

// Keeps why the first transaction that did not commit was rolled back.
void noteRollback(Summary& summary, bool committed, const char* what, const std::string& failure) {
    if (!committed && !summary.rollbackReason) summary.rollbackReason = std::string(what) + ": " + failure;
}

// The rest of the answer, once the stored stations have been read.
void writeChangesAndLists(const std::shared_ptr<Run>& run,
                          const std::shared_ptr<const ZKXCatalogueUpdate>& update,
                          const std::shared_ptr<ZKXDatabaseQueue>& queue, const ZKXDatabaseRows& rows) {
    const auto stations = ENTRadio::createAllRadiosDicFromDB(rows, ENTRadio::Hidden::Keep);
    const auto batches = ZKXCatalogueDownload::globalOpsBatches(update->globalOps, stations);
    for (const auto& batch : batches) run->summary.globalOpsBatches.push_back(batch.size());
    std::string failure;
    run->summary.globalOpsCommitted = ZKXCatalogueUpdateWriter::writeGlobalOps(*queue, batches, &failure);
    noteRollback(run->summary, run->summary.globalOpsCommitted, "order and visibility changes", failure);
    run->summary.radioListsCommitted =
        ZKXCatalogueUpdateWriter::writeRadioLists(*queue, *update, run->summary.locale, &failure);
    noteRollback(run->summary, run->summary.radioListsCommitted, "radio lists", failure);
    if (run->summary.radioListsCommitted) {
        platform::Queue::main().async([] {
            platform::NotificationCenter::defaultCenter().post(ZKXCatalogueDownload::kNewDataNotification);
        });
    }
}

void handleAnswer(const std::shared_ptr<Run>& run, const nlohmann::json& answer) {
    char received[64];
    std::snprintf(received, sizeof received, "%f", wallSeconds());
    ZKXDataProvider::setSettingWithKey(ZKXSettingsKeys::kLastReceived, std::string(received));
    run->summary.answered = true;
    if (!ZKXCatalogueUpdate::isSuccess(answer)) return finish(run);
    run->summary.accepted = true;

    auto update = std::make_shared<const ZKXCatalogueUpdate>(ZKXCatalogueUpdate::fromAnswer(answer));
    Summary& summary = run->summary;
    summary.isFull = update->isFull;
    summary.timestamp = update->timestamp;
    summary.countries = changesOf(update->countries);
    summary.states = changesOf(update->states);
    summary.cities = changesOf(update->cities);
    summary.genres = changesOf(update->genres);
    summary.radios = changesOf(update->radios);
    summary.radioLists = update->radioAppLists.size();
    summary.radioListMembers = update->radioAppListDetails.size();

    auto queue = ZKXDatabaseWrapper::sharedInstance().dataQueue();
    if (!queue) {
        platform::log("DataBaseUpdate - no database to write to");
        return finish(run);
    }
    std::string failure;
    summary.referenceCommitted = ZKXCatalogueUpdateWriter::writeReferenceData(*queue, *update, &failure);
    noteRollback(summary, summary.referenceCommitted, "reference data", failure);
    summary.stationsCommitted = ZKXCatalogueUpdateWriter::writeStations(*queue, *update, &failure);
    noteRollback(summary, summary.stationsCommitted, "stations", failure);
    // The stored stations come back on the main queue; the writing goes on on a global queue.
    ZKXDatabaseWrapper::sharedInstance().executeQuery(
        "select * from radio", [run, update, queue](ZKXDatabaseRows rows) {
            platform::Queue::global().async([run, update, queue, rows = std::move(rows)] {
                try {
                    writeChangesAndLists(run, update, queue, rows);
                } catch (...) {
                    logStopped();
                }
                finish(run);
            });
        });
}

// The largest catalogue answer taken: the deployment setting
// "web_service.catalogue_answer_limit_bytes", else kMaximumAnswerBytes.
std::size_t maximumAnswerBytes() {
    const nlohmann::json service = platform::DeploymentSettings::value("web_service");
    const nlohmann::json limit = service.is_object()
                                     ? service.value("catalogue_answer_limit_bytes", nlohmann::json())
                                     : nlohmann::json();
    return platform::DeploymentSettings::positiveIntegerOr(limit, ZKXCatalogueDownload::kMaximumAnswerBytes);
}

void sendRequest(const std::shared_ptr<Run>& run, nlohmann::json parameters) {
    try {
        ZKXAPIorbelinAPIManager::sharedInstance()->engineWithPath(
            "radios", ZKXorbelinAPIManager::GetData{std::move(parameters)},
            [run](const std::optional<nlohmann::json>& answer) {
                platform::Queue::global().async([run, answer = answer.value_or(nullptr)] {
                    try {
                        handleAnswer(run, answer);
                    } catch (...) {
                        logStopped();
                        finish(run);
                    }
                });
            },
            // A failed request is not reported; the throttles decide when to try again.
            [run](const platform::Error& error) {
                run->summary.requestError = error.localizedDescription();
                finish(run);
            },
            maximumAnswerBytes());
    } catch (...) {
        logStopped();
        finish(run);
    }
}

}  // namespace

bool ZKXCatalogueDownload::isRunning() {
    return updateRunning;
}

std::string ZKXCatalogueDownload::deviceLocale() {
    const platform::DeviceFacts::Locale locale = platform::DeviceFacts::currentLocale();
    return locale.region ? locale.language + "_" + *locale.region : locale.language;
}

std::vector<ZKXCatalogueUpdateWriter::GlobalOpsBatch> ZKXCatalogueDownload::globalOpsBatches(
    const std::vector<std::shared_ptr<DBGlobalOps>>& globalOps,
    const std::map<std::string, std::shared_ptr<ENTRadio>>& stations) {
    std::vector<ZKXCatalogueUpdateWriter::GlobalOpsBatch> batches;
    ZKXCatalogueUpdateWriter::GlobalOpsBatch batch;
    for (const auto& op : globalOps) {
        if (!op) continue;
        auto found = stations.find(std::to_string(op->radioId));
        if (found == stations.end() || !found->second) continue;
        const ENTRadio& station = *found->second;
        if (station.hidden() == op->hidden && station.ord() == op->nOrd) continue;
        batch.push_back(op);
        if (batch.size() == kGlobalOpsBatchSize) batches.push_back(std::exchange(batch, {}));
    }
    batches.push_back(std::move(batch));
    return batches;
}

bool ZKXCatalogueDownload::start(Throttle throttle, Completion completion) {
    const std::int64_t now = static_cast<std::int64_t>(wallSeconds());
    const std::string locale = deviceLocale();
    const std::optional<std::string> catalogueLocale = ZKXDataProvider::databaseCurrentLocale();
    const bool sameLocale = catalogueLocale && platform::equalsIgnoringAsciiCase(*catalogueLocale, locale);
    if (throttle == Throttle::Apply) {
        const auto lastRequested =
            leadingInteger(ZKXDataProvider::settingWithKey(ZKXSettingsKeys::kLastRequested));
        const auto lastReceived =
            leadingInteger(ZKXDataProvider::settingWithKey(ZKXSettingsKeys::kLastReceived));
        if (distance(now, lastRequested) < kRequestIntervalSeconds) return false;
        if (sameLocale && distance(now, lastReceived) < kAnswerLifetimeSeconds) return false;
    }
    if (updateRunning.exchange(true)) return false;

    char requested[32];
    std::snprintf(requested, sizeof requested, "%" PRIu64, static_cast<std::uint64_t>(now < 0 ? 0 : now));
    ZKXDataProvider::setSettingWithKey(ZKXSettingsKeys::kLastRequested, std::string(requested));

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
    platform::Queue::global().async(
        [run, parameters = std::move(parameters)]() mutable { sendRequest(run, std::move(parameters)); });
    return true;
}
