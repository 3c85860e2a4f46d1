#pragma once
// A failed SQLite call: the result code, SQLite's message and the statement
// text it concerns (empty when the call ran no statement). A plain value type;
// thread-safe to copy and read.

#include <stdexcept>
#include <string>

namespace sqlite {

class Error : public std::runtime_error {
public:
    Error(int code, const std::string& message, std::string statement = {});

    int code() const { return code_; }
    // SQLite's message alone, without the statement.
    const std::string& message() const { return message_; }
    const std::string& statement() const { return statement_; }

private:
    int code_;
    std::string message_;
    std::string statement_;
};

}  // namespace sqlite
