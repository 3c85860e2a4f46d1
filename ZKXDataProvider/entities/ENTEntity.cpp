/*
 * Turns database rows into ENTEntity values and prints their kind. createEntitiesFromDB passes the
 * one-row reader to ENTReaders::readAll, so both entry points share one column mapping.
 */
#include "ZKXDataProvider/entities/ENTEntity.h"

#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/entities/ENTReaders.h"

std::string ENTEntity::description() const {
    // The identifier and timestamp are not printed. With type 0 and no subtype the text is
    // "<ENTEntity type = 0, subtype=(null)>".
    return "<" + className() + " type = " + ENTFormat::orNull(type) +
           ", subtype=" + ENTFormat::orNull(subtype) + ">";
}

std::shared_ptr<ENTEntity> ENTEntity::createEntityFromDB(const ZKXDatabaseRow* row) {
    if (!row) return nullptr;
    auto entity = std::make_shared<ENTEntity>();
    entity->objectID = ZKXRowValue::integer(*row, "id");
    entity->type = ZKXRowValue::integer(*row, "type");
    entity->subtype = ZKXRowValue::integer(*row, "subtype");
    entity->timestamp = ZKXRowValue::integer(*row, "timestamp");
    return entity;
}

std::vector<std::shared_ptr<ENTEntity>> ENTEntity::createEntitiesFromDB(const ZKXDatabaseRows& rows) {
    return ENTReaders::readAll(rows, &ENTEntity::createEntityFromDB);
}
