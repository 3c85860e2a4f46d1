#pragma once
// A notification as observers receive it: its name (e.g. "K_LOGIN_CHANGE_NOTIFICATION") and the
// optional user information the poster attached (null when none). Notifications carry no sender
// object. A plain value; nothing here throws.

#include <nlohmann/json.hpp>
#include <string>

namespace platform {

struct Notification {
    std::string name;
    nlohmann::json userInfo;
};

}  // namespace platform
