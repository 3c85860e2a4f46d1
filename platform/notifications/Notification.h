#pragma once
// A notification as observers receive it: its name (e.g. "K_LOGIN_CHANGE_NOTIFICATION"), the
// optional user information the poster attached (null when none) and, for the few notifications
// that name their sender, the object that posted it (empty otherwise; a std::shared_ptr to the
// sender's class, read with std::any_cast). A plain value; nothing here throws.

#include <any>
#include <nlohmann/json.hpp>
#include <string>

namespace platform {

struct Notification {
    std::string name;
    nlohmann::json userInfo;
    std::any object;
};

}  // namespace platform
