/*
 * Turns one entry of an alert's "buttons" dictionary into a plain button value. Every field is
 * read leniently: a missing or mistyped one falls back or stays empty, and only settings that are
 * no dictionary yield no button.
 */
#include "CWCrossSelling2/CWCrossSelling2ActionSystemButton.h"

#include <climits>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/text/JsonInteger.h"

namespace {

// A value of another kind, such as a number or null, counts as absent; "id" relies on this to try
// whole numbers next.
std::optional<std::string> textOf(const nlohmann::json& settings, const char* key) {
    auto value = settings.find(key);
    if (value == settings.end()) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    return std::nullopt;
}

}  // namespace

std::optional<CWCrossSelling2ActionSystemButton> CWCrossSelling2ActionSystemButton::buttonWithKey(
    std::string key, const nlohmann::json& settings) {
    // Needed before value() below, which throws on JSON that is not an object.
    if (!settings.is_object()) return std::nullopt;
    CWCrossSelling2ActionSystemButton button;
    button.buttonKey = std::move(key);
    const auto type = platform::integerValue(settings.value("type", nlohmann::json(0))).value_or(kCancel);
    // A type beyond int is no type this library knows: a button that only reports.
    button.type = type >= INT_MIN && type <= INT_MAX ? static_cast<int>(type) : INT_MAX;
    button.identifier = textOf(settings, "id");
    if (!button.identifier) {
        if (auto number = platform::integerValue(settings.value("id", nlohmann::json())))
            button.identifier = std::to_string(*number);
    }
    button.text = textOf(settings, "txt");
    // Other types leave actionURL empty even when the settings carry an "action".
    if (button.type == kLink || button.type == kOtherLink) {
        if (auto action = textOf(settings, "action"))
            button.actionURL = action->find("://") == std::string::npos ? "http://" + *action : *action;
    }
    return button;
}
