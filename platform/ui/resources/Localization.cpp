/*
 * Translates keys through a chain of JSON tables read once in the constructor, from the most
 * specific language down to English. text() returns the first table's match, so a regional table
 * needs only the entries that differ from its base language. L() is the short form, using the
 * shared instance whose language comes from the environment.
 */
#include "platform/ui/resources/Localization.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/text/Text.h"
#include "platform/ui/resources/Bundle.h"

namespace ui {
namespace {

constexpr const char* kTablesFolder = "l10n";

std::map<std::string, std::string, std::less<>> readTable(const std::filesystem::path& file) {
    std::map<std::string, std::string, std::less<>> table;
    auto text = platform::AtomicFile::read(file);
    // An unreadable file gives an empty table, so lookups simply fall through to the next one.
    if (!text) return table;  // no table for this language
    auto parsed = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, malformed JSON yields a discarded value, which is not an object and so
    // ends up here too.
    if (!parsed.is_object()) {
        platform::log("Localization: %s does not hold a JSON object", file.c_str());
        return table;
    }
    for (const auto& [key, value] : parsed.items()) {
        if (value.is_string()) table.emplace(key, value.get<std::string>());
    }
    return table;
}

}  // namespace

Localization::Localization(const std::filesystem::path& folder, std::string_view language)
    : language_(language) {
    // The order of names is the order of lookup: "pt_br" gives pt_br, pt, en. For "en_us" the base
    // is already en, so it is not added twice.
    std::vector<std::string> names{std::string(language)};
    if (auto underscore = language.find('_'); underscore != std::string_view::npos) {
        names.emplace_back(language.substr(0, underscore));
    }
    if (names.back() != "en") names.emplace_back("en");
    for (const auto& name : names) {
        // The language comes from the environment: only plain names form a path.
        if (Bundle::isResourceName(name)) tables_.push_back(readTable(folder / (name + ".json")));
    }
}

std::shared_ptr<Localization> Localization::shared() {
    return platform::SharedInstance<Localization>::get([] {
        return std::make_shared<Localization>(Bundle::resourcesDir() / kTablesFolder,
                                              languageFromEnvironment());
    });
}

std::string Localization::languageFromEnvironment() {
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to an empty value counts as unset, and the next one is tried.
        if (value && *value) {
            locale = value;
            break;
        }
    }
    // "pt_BR.UTF-8@euro" -> "pt_br"
    locale = platform::asciiLowercased(locale.substr(0, locale.find_first_of(".@")));
    // "C" and "POSIX" name the default locale without a language, so they mean English. The name
    // is lower-case by now, so a regional table's file must be too, as in "pt_br.json".
    if (locale.empty() || locale == "c" || locale == "posix" || !Bundle::isResourceName(locale)) return "en";
    return locale;
}

std::string Localization::text(std::string_view key, std::string_view fallback) const {
    for (const auto& table : tables_) {
        // An entry with an empty text still counts as found and hides those in later tables.
        if (auto found = table.find(key); found != table.end()) return found->second;
    }
    return std::string(fallback);
}

std::string L(std::string_view key) {
    return Localization::shared()->text(key);
}

std::string L(std::string_view key, std::initializer_list<FormatArgument> arguments) {
    // The looked-up text serves as the format, so a translation can reorder its arguments with
    // positions such as "%2$@".
    return format(L(key), arguments);
}

}  // namespace ui
