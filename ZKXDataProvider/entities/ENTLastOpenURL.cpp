/*
 * Builds ENTLastOpenURL values from rows and prints them, with the one-row reader passed to
 * ENTReaders::readAll for lists. The numbers always print as numbers; only the address can print
 * as "(null)".
 */
#include "ZKXDataProvider/entities/ENTLastOpenURL.h"

#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/entities/ENTReaders.h"

std::string ENTLastOpenURL::description() const {
    return "<" + className() + " identifier=" + std::to_string(identifier) +
           ", radioID=" + std::to_string(radioID) + ", streamID=" + std::to_string(streamID) +
           ", streamUrl=" + ENTFormat::orNull(streamUrl) + ">";
}

std::shared_ptr<ENTLastOpenURL> ENTLastOpenURL::createLastOpenURLFromDB(const ZKXDatabaseRow* row) {
    if (!row) return nullptr;
    auto last = std::make_shared<ENTLastOpenURL>();
    // Assigned only when the column gives a number, because radioID is not optional; otherwise it
    // keeps its default 0.
    if (auto v = ZKXRowValue::integer(*row, "radio")) last->radioID = *v;
    if (auto v = ZKXRowValue::integer(*row, "stream")) last->streamID = *v;
    last->streamUrl = ZKXRowValue::text(*row, "stream_url");
    return last;
}

std::vector<std::shared_ptr<ENTLastOpenURL>> ENTLastOpenURL::createLastOpenURLsFromDB(
    const ZKXDatabaseRows& rows) {
    return ENTReaders::readAll(rows, &ENTLastOpenURL::createLastOpenURLFromDB);
}
