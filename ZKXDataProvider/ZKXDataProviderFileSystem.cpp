/*
 * Exposes the database wrapper's paths and file operations through the data provider, plus a
 * helper that builds errors. The forwarding methods add no checks of their own and return the
 * wrapper's results unchanged.
 */
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "platform/Utils.h"

std::filesystem::path ZKXDataProvider::workingDirectory() {
    return ZKXDatabaseWrapper::workingDirectory();
}

std::filesystem::path ZKXDataProvider::databaseFilePath() {
    return ZKXDatabaseWrapper::databaseFilePath();
}

std::optional<std::filesystem::path> ZKXDataProvider::bundleDatabaseFilePath() {
    return ZKXDatabaseWrapper::bundleDatabaseFilePath();
}

bool ZKXDataProvider::databaseFileExist() {
    return ZKXDatabaseWrapper::databaseFileExist();
}

bool ZKXDataProvider::removeDatabaseFile() {
    return ZKXDatabaseWrapper::removeDatabaseFile();
}

bool ZKXDataProvider::copyDatabaseFromMainBundle() {
    return ZKXDatabaseWrapper::copyDatabaseFromMainBundle();
}

// The error pointer is passed straight through, so what it may hold is decided by the wrapper's
// function of the same name.
bool ZKXDataProvider::makeWorkingDirectoryIfNecessary(platform::Error* error) {
    return ZKXDatabaseWrapper::makeWorkingDirectoryIfNecessary(error);
}

// Domain and code are the same for each error built here, so callers can tell them apart only by
// the description.
platform::Error ZKXDataProvider::errorWithDescription(const std::optional<std::string>& description) {
    return Utils::errorWithDomain("ZKXDataProvider", 0, description.value_or(""));
}

void ZKXDataProvider::reloadDatabase() {}

void ZKXDataProvider::performingWritingTests() {
    addAppEventsWithSessionId("123", "123", "123");
}
