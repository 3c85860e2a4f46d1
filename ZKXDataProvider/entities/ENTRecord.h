#pragma once
// A recording of a stream.
//
// Threads: as every entity (ENTBase.h). Nothing throws apart from allocation
// failure.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/database/ZKXDatabaseRow.h"
#include "ZKXDataProvider/entities/ENTScrubbableObject.h"

namespace ENTNative {
struct Record;
}

class ENTRecord : public ENTScrubbableObject {
public:
    // From a record of the native layer (ENTNativeRecords.h); nothing in the system calls it.
    static std::shared_ptr<ENTRecord> createFromRecord(const ENTNative::Record& record);

    ENTRecord() = default;

    std::string className() const override { return "ENTRecord"; }
    // "<ENTRecord name=..., fileName=..., imageUrl=..., identifier=N>"
    std::string description() const override;
    std::optional<std::string> classDescription() const override { return "Record"; }
    bool isRegisterable() const override { return true; }

    const std::optional<std::string>& fileName() const { return fileName_; }
    void setFileName(std::optional<std::string> value) { fileName_ = std::move(value); }
    // When it was recorded.
    const std::optional<std::string>& recordDate() const { return recordDate_; }
    void setRecordDate(std::optional<std::string> value) { recordDate_ = std::move(value); }
    // The chart song the recording is tied to.
    const std::optional<std::int64_t>& musicID() const { return musicID_; }
    void setMusicID(std::optional<std::int64_t> value) { musicID_ = value; }

    // Columns "id", "name", "file_name", "image_url", "record_date", "top_id";
    // the stream address is not read. None for no row.
    static std::shared_ptr<ENTRecord> createRecordFromDB(const ZKXDatabaseRow* row);
    static std::vector<std::shared_ptr<ENTRecord>> createRecordsFromDB(const ZKXDatabaseRows& rows);

private:
    std::optional<std::string> fileName_;
    std::optional<std::string> recordDate_;
    std::optional<std::int64_t> musicID_;
};
