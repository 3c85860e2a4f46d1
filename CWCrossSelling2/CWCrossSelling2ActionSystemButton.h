#pragma once
// One button of an alert message (CWCrossSelling2ActionSystem.h), from one entry of its "buttons":
//
//   "type"    0 cancel; 1 and 3 link (opens "action"); 2 remind later; any other only reports
//             (0 when absent)
//   "id"      the identifier reported when it is pressed (a text, or a whole number as its digits)
//   "txt"     its title
//   "action"  the address a link button opens; "http://" is put before an address without "://"
//
// A plain value; any thread. Throws std::bad_alloc.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

class CWCrossSelling2ActionSystemButton {
public:
    enum Type : int { kCancel = 0, kLink = 1, kRemindLater = 2, kOtherLink = 3 };

    // None when `settings` is not a dictionary.
    static std::optional<CWCrossSelling2ActionSystemButton> buttonWithKey(std::string key,
                                                                          const nlohmann::json& settings);

    std::string buttonKey;
    int type = kCancel;
    std::optional<std::string> identifier;
    std::optional<std::string> text;
    // Only for the link types.
    std::optional<std::string> actionURL;
};
