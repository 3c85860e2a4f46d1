/*
 * Builds what() as "message (in: statement)"; the base class is initialised first, before the
 * statement text is moved away.
 */
#include "ZKXDataProvider/sqlite/SqliteError.h"

namespace sqlite {

Error::Error(int code, const std::string& message, std::string statement)
    : std::runtime_error(statement.empty() ? message : message + " (in: " + statement + ")"),
      code_(code),
      message_(message),
      statement_(std::move(statement)) {}

}  // namespace sqlite
