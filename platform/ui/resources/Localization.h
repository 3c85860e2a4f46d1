#pragma once
// Localised texts. The English text is the key; the tables are JSON objects of key -> text in
// "l10n/<language>.json" of the resource folder. A key is looked up in the table of the language
// with its region ("pt_br"), then of the language alone ("pt"), then in the English table ("en",
// which also gives texts to keys that are identifiers rather than English); a key found nowhere is
// its own text.
//
// The shared instance reads the language from the environment (LC_ALL, LC_MESSAGES, LANG, as the
// C library does; "C", "POSIX" or none is English). A table that cannot be read is reported once and
// counts as empty.
//
// Tables are read when the instance is made and never change: any thread may look up. Nothing
// throws but std::bad_alloc.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SharedInstance.h"
#include "platform/ui/resources/Format.h"

namespace ui {

class Localization {
public:
    // The tables of `language` ("fr", "pt_br", "en") from `folder`.
    Localization(const std::filesystem::path& folder, std::string_view language);

    static std::shared_ptr<Localization> shared();
    using ScopedSharedForTesting = platform::SharedInstance<Localization>::ScopedReplacement;

    // "pt_br" for LANG=pt_BR.UTF-8, "en" for none, "C" or "POSIX".
    static std::string languageFromEnvironment();

    const std::string& language() const { return language_; }
    std::string text(std::string_view key) const { return text(key, key); }
    // The text of `key`, or `fallback` when no table has it.
    std::string text(std::string_view key, std::string_view fallback) const;

private:
    std::string language_;
    // Most specific first.
    std::vector<std::map<std::string, std::string, std::less<>>> tables_;
};

// The localised text of `key` from the shared instance.
std::string L(std::string_view key);

// The localised text of `key` filled with `arguments` (Format.h).
std::string L(std::string_view key, std::initializer_list<FormatArgument> arguments);

}  // namespace ui
