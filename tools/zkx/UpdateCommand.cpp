// zkx update --host URL
//
// Runs one catalogue update of the current home's database (ZKX_HOME or the XDG folders) against
// the main API at URL ("https://api.example": scheme, host and port only; plain http only for a
// host of this machine, as a test server is): the request, answer and writes of the application's
// update on activation, without its activation throttles. Prints the request it sent and what the
// answer changed, and why a transaction was rolled back.

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/api/ZKXHTTPSession.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "ZKXDataProvider/update/ZKXCatalogueDownload.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/runloop/RunLoop.h"
#include "platform/storage/Paths.h"
#include "tools/zkx/Command.h"
#include "tools/zkx/ToolCodeName.h"

namespace {

nlohmann::json changes(const ZKXCatalogueDownload::Summary::Changes& changes) {
    return {{"inserted", changes.inserted}, {"deleted", changes.deleted}};
}

int runUpdate(zkx::Args args) {
    const std::string host = zkx::takeOption(args, "--host");
    if (host.empty() || !args.empty()) {
        std::cerr << "usage: zkx update --host URL\n";
        return 2;
    }
    // The token goes to no other address than a service's own, and never in clear.
    if (auto refused = ZKXHTTPSession::checkBaseAddress(host))
        return zkx::fail(refused->localizedDescription(), {{"host", host}});
    nlohmann::json settings =
        platform::DeploymentSettings::readFile((platform::Paths::resources() / "deployment.json").string());
    settings["web_service"]["api_host"] = host;
    platform::DeploymentSettings::ScopedReplacementForTesting deployment(settings);
    auto codeName = std::make_shared<zkx::ToolCodeName>();
    ZKXConstraintManager::sharedInstance().setDelegate(codeName);

    if (!ZKXDatabaseWrapper::sharedInstance().dataQueue())
        return zkx::fail("the working database does not open");

    std::optional<ZKXCatalogueDownload::Summary> result;
    const bool sent = ZKXCatalogueDownload::start(ZKXCatalogueDownload::Throttle::Ignore,
                                                  [&result](const ZKXCatalogueDownload::Summary& summary) {
                                                      result = summary;
                                                      platform::RunLoop::stop();
                                                  });
    if (!sent) return zkx::fail("an update is already running");
    platform::RunLoop::run();
    if (!result) return zkx::fail("the update did not end");
    const auto& summary = *result;
    zkx::emit({{"event", "update_request"}, {"full", summary.full}, {"locale", summary.locale}});
    if (!summary.answered)
        return zkx::fail("the request failed", {{"reason", summary.requestError.value_or("")}});
    if (!summary.accepted) return zkx::fail("the service refused the request (error_code is not 0)");

    const bool committed = summary.referenceCommitted && summary.stationsCommitted &&
                           summary.globalOpsCommitted && summary.radioListsCommitted;
    zkx::emit({{"event", "update_answer"},
               {"is_full", summary.isFull},
               {"timestamp", summary.timestamp ? nlohmann::json(*summary.timestamp) : nlohmann::json()},
               {"countries", changes(summary.countries)},
               {"states", changes(summary.states)},
               {"cities", changes(summary.cities)},
               {"genres", changes(summary.genres)},
               {"radios", changes(summary.radios)},
               {"global_ops_batches", summary.globalOpsBatches},
               {"radio_lists", summary.radioLists},
               {"radio_list_members", summary.radioListMembers},
               {"committed",
                {{"reference_data", summary.referenceCommitted},
                 {"stations", summary.stationsCommitted},
                 {"global_ops", summary.globalOpsCommitted},
                 {"radio_lists", summary.radioListsCommitted}}}});
    return committed ? 0
                     : zkx::fail("some changes were rolled back: " +
                                 summary.rollbackReason.value_or("the transaction did not commit"));
}

zkx::Registration updateRegistration("update", "zkx update --host URL", runUpdate);

}  // namespace
