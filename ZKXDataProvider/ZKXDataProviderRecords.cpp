/*
 * Stores recordings in the records table, deletes them by file name and lists them in two groups.
 * The groups split on top_id: addRecordWithName() writes 0 when no song identifier is given, and
 * the two list queries test for exactly that value, so default and queries must change together.
 */
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"

namespace {

constexpr const char* kAddRecord =
    "INSERT INTO records(name, file_name, image_url, record_date, top_id) VALUES(?,?,?,?,?)";
constexpr const char* kRemoveRecord = "DELETE FROM records WHERE file_name = ?";
constexpr const char* kRecordsRadios = "SELECT * FROM records WHERE top_id = 0";
// A NULL top_id would satisfy neither this test nor the one above, which is why the insert has to
// write 0 for a missing identifier.
constexpr const char* kRecordsMusics = "SELECT * FROM records WHERE top_id != 0";

}  // namespace

void ZKXDataProvider::addRecordWithName(const std::optional<std::string>& name,
                                        const std::optional<std::string>& withFileName,
                                        const std::optional<std::string>& withImage,
                                        const std::optional<ZKXDate>& withDate,
                                        const std::optional<std::int64_t>& musicID) {
    // Removal goes by file name, so a recording without one is not stored. The other absent values
    // become empty text or 0.
    if (!withFileName) return;
    const std::string date = withDate ? ZKXDateFormatter::sharedInstance().stringFromDate(*withDate) : "";
    ZKXDatabaseWrapper::sharedInstance().executeUpdate(
        kAddRecord, {name.value_or(""), *withFileName, withImage.value_or(""), date, musicID.value_or(0)});
}

void ZKXDataProvider::removeRecordWithFileName(const std::optional<std::string>& fileName) {
    if (!fileName) return;
    ZKXDatabaseWrapper::sharedInstance().executeUpdate(kRemoveRecord, {*fileName});
}

ENTList<ENTRecord> ZKXDataProvider::allRecordsRadios() {
    return ENTRecord::createRecordsFromDB(ZKXDatabaseWrapper::sharedInstance().executeQuery(kRecordsRadios));
}

ENTList<ENTRecord> ZKXDataProvider::allRecordsMusics() {
    return ENTRecord::createRecordsFromDB(ZKXDatabaseWrapper::sharedInstance().executeQuery(kRecordsMusics));
}
