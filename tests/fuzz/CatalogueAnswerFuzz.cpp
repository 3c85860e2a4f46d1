// The catalogue update answer, read as the network update reads it and written
// into a fresh catalogue made from the schema: any body is either refused or
// gives records whose transactions commit or roll back, and the database stays
// whole either way.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "ZKXDataProvider/database/ZKXDatabaseQueue.h"
#include "ZKXDataProvider/update/ZKXCatalogueUpdate.h"
#include "ZKXDataProvider/update/ZKXCatalogueUpdateWriter.h"
#include "platform/Log.h"
#include "platform/text/BoundedJson.h"

namespace {

std::string& schema() {
    static std::string text;
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::setLogSinkForTesting([](const std::string&) {});
    std::ifstream in(ZKX_SOURCE_DIR "/data/catalogue/schema.sql");
    std::ostringstream text;
    text << in.rdbuf();
    schema() = text.str();
    if (schema().empty()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto answer = platform::parseBoundedJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!answer || !ZKXCatalogueUpdate::isSuccess(*answer)) return 0;
    const ZKXCatalogueUpdate update = ZKXCatalogueUpdate::fromAnswer(*answer);

    auto queue = ZKXDatabaseQueue::databaseQueueWithPath(":memory:");
    if (!queue) std::abort();
    bool whole = false;
    queue->inDatabase([&](ZKXDatabase& db) {
        if (!db.executeStatements(schema())) std::abort();
    });
    ZKXCatalogueUpdateWriter::writeAnswer(*queue, update, "en_GB");
    queue->inDatabase([&](ZKXDatabase& db) {
        auto rows = db.executeQuery("PRAGMA integrity_check");
        whole = rows && rows->next() && rows->stringForColumn("integrity_check") == "ok";
    });
    if (!whole) std::abort();
    queue->close();
    return 0;
}
