#pragma once
// The catalogue update from the web service: decides whether an update is due, asks the main API
// for the changes since the catalogue's server timestamp ("radios"), and writes the answer with
// ZKXCatalogueUpdateWriter, then tells the screens through "zkx.data_provider_notif.new_data_from_server"
// (posted without an object, on the main queue, once the radio lists have committed).
//
// Decision (start(), on the caller's thread, normally the main thread):
//   - nothing when the last request ("setting_key.network_requests.last_requested") lies less than
//     120 seconds from now, either way;
//   - the device locale ("en_GB") is compared, ignoring case, with the catalogue's
//     ("setting_key.current_locale"): when equal, nothing when the last answer
//     ("setting_key.network_requests.last_received") lies less than 25920 seconds from now, else a
//     partial request ("full" 0); when different, a full request ("full" 1) whatever the age;
//   - nothing while an earlier update is still running (two updates never interleave);
//   - otherwise "last_requested" is written and the request leaves from a global queue.
// Answer: written to "<caches>/catalogue-answer.json" as it arrives (within the size cap) and read
// from there as a stream, an entry at a time, on a global queue (ZKXCatalogueAnswer.h): an answer
// that is not one JSON document within the depth bound fails the request. "last_received" is
// written first; an answer whose "error_code" is not 0 ends there. Then the reference data, the
// stations, the order-and-visibility changes (compared with the stored stations, hidden ones
// included, a batch at a time, so an unchanged station costs no statement, and written in
// transactions of at most 5000) and the radio lists with the new timestamp and locale, each in a
// transaction of its own. The file is removed when the update ends. A failed request, a refused
// answer or a failed transaction is never reported to anyone: the next activation tries again when
// the throttles allow.
//
// The main queue must be run (platform::RunLoop) for an update to finish: the request's outcome
// comes back through it.
//
// Threads: start() on any thread other than the database queue's; the rest runs on global queues
// and the main queue. Nothing here throws apart from allocation failure.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/update/DBGlobalOps.h"
#include "ZKXDataProvider/update/ZKXCatalogueUpdate.h"
#include "ZKXDataProvider/update/ZKXCatalogueUpdateWriter.h"

class ZKXCatalogueDownload {
public:
    static constexpr const char* kNewDataNotification = "zkx.data_provider_notif.new_data_from_server";
    static constexpr std::int64_t kRequestIntervalSeconds = 120;
    static constexpr std::int64_t kAnswerLifetimeSeconds = 25920;
    static constexpr std::size_t kGlobalOpsBatchSize = 5000;
    // The largest answer taken, compressed and decoded, unless the deployment setting
    // "web_service.catalogue_answer_limit_bytes" says otherwise: a full catalogue of 50,000
    // stations, more than any real one, is about 29 MB (3.5 MB compressed); a larger answer fails
    // the request.
    static constexpr std::size_t kMaximumAnswerBytes = 128 * 1024 * 1024;

    // What one update did, for whoever asked to be told (the developer tool).
    struct Summary {
        using Changes = ZKXCatalogueUpdate::Changes;
        bool full = false;                        // the request asked for the whole catalogue
        std::string locale;                       // the device locale the request carried
        bool answered = false;                    // an answer came (a failed request gives none)
        std::optional<std::string> requestError;  // why the request failed
        bool accepted = false;                    // its "error_code" was 0
        bool isFull = false;                      // its "is_full"
        std::optional<std::string> timestamp;
        Changes countries, states, cities, genres, radios;
        // Order-and-visibility changes that differed from the stored stations, per batch.
        std::vector<std::size_t> globalOpsBatches;
        std::size_t radioLists = 0;
        std::size_t radioListMembers = 0;
        bool referenceCommitted = false;
        bool stationsCommitted = false;
        bool globalOpsCommitted = false;
        bool radioListsCommitted = false;  // and the notification was posted
        // Why the first transaction that did not commit was rolled back: "<what>: <error>".
        std::optional<std::string> rollbackReason;
    };
    using Completion = std::function<void(const Summary& summary)>;

    enum class Throttle {
        Apply,   // the activation rules above
        Ignore,  // ask now (a developer's explicit update); the locale still decides "full"
    };

    // Decides and, when an update is due, sends "radios"; `completion` (may be empty) runs on the
    // main queue when that update has ended, however it ended. Answers whether a request was sent.
    static bool start(Throttle throttle, Completion completion = nullptr);

    // Whether an update sent by start() has not ended yet (its completion may still be queued).
    static bool isRunning();

    // The locale text the request carries: language, "_" and region ("en_GB"); the language alone
    // when the device names no region.
    static std::string deviceLocale();

    // The order-and-visibility changes that differ from their stored stations, in order, cut into
    // batches of kGlobalOpsBatchSize as they come: `full` gets each batch once it is full and, at
    // finish(), the last one, even when empty. Changes of stations not stored are left out.
    class GlobalOpsBatches {
    public:
        using Batch = ZKXCatalogueUpdateWriter::GlobalOpsBatch;
        // Stations by decimal identifier text.
        using Stations = std::map<std::string, std::shared_ptr<ENTRadio>>;

        explicit GlobalOpsBatches(std::function<void(Batch batch)> full) : full_(std::move(full)) {}
        // The next changes, with (at least) their stored stations.
        void add(const std::vector<std::shared_ptr<DBGlobalOps>>& globalOps, const Stations& stations);
        void finish();

    private:
        std::function<void(Batch batch)> full_;
        Batch batch_;
    };
    // The batches of `globalOps` all at once.
    static std::vector<ZKXCatalogueUpdateWriter::GlobalOpsBatch> globalOpsBatches(
        const std::vector<std::shared_ptr<DBGlobalOps>>& globalOps,
        const GlobalOpsBatches::Stations& stations);
};
