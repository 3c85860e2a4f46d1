/*
 * Turns the home tab list, as JSON, into tab models. modelsFromTabsInfo walks the array and hands
 * each entry to modelFromInfo, which picks the class by the entry's key.
 */
#include "screens/ZKIGridTabModel.h"

namespace {

std::optional<std::string> textOf(const nlohmann::json& info, const char* name) {
    const auto found = info.find(name);
    if (found == info.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

}  // namespace

std::shared_ptr<ZKIGridTabModel> ZKIGridTabModel::modelFromInfo(const nlohmann::json& info) {
    if (!info.is_object()) return nullptr;
    auto key = textOf(info, "key");
    auto title = textOf(info, "name").value_or("");
    // An absent key equals none of the constants and falls through to the custom model. The key is
    // moved from just in a branch that returns, so later comparisons still see it whole.
    if (key == kRecentsKey) return std::make_shared<ZKIRecentsTabModel>(std::move(title), std::move(key));
    if (key == kFavoritesKey) return std::make_shared<ZKIFavoritesTabModel>(std::move(title), std::move(key));
    if (key == kNearMeKey) return std::make_shared<ZKINearMeTabModel>(std::move(title), std::move(key));
    if (key == kCountryTopKey)
        return std::make_shared<ZKICountryTopTabModel>(std::move(title), std::move(key));
    // Without a "list" the model holds a JSON null.
    return std::make_shared<ZKICustomTabModel>(std::move(title), std::move(key),
                                               info.value("list", nlohmann::json()));
}

std::vector<std::shared_ptr<ZKIGridTabModel>> ZKIGridTabModel::modelsFromTabsInfo(
    const nlohmann::json& tabsInfo) {
    std::vector<std::shared_ptr<ZKIGridTabModel>> models;
    if (!tabsInfo.is_array()) return models;
    for (const auto& info : tabsInfo)
        if (auto model = modelFromInfo(info)) models.push_back(std::move(model));
    return models;
}
