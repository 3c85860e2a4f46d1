#pragma once
// The application's own facts, in place of the phone's main-bundle information: the executable's
// name and the short version text, both fixed when the project is built (the project's name and
// version). Thread-safe; nothing here throws except std::bad_alloc.

#include <string>

namespace platform {

class AppInfo {
public:
    // "Kestar".
    static std::string executableName();
    // "0.1.0".
    static std::string shortVersion();
    // The build's own version text. The project numbers no builds apart from its versions, so it is
    // the short version.
    static std::string buildVersion();
};

}  // namespace platform
