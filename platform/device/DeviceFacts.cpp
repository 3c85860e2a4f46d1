/*
 * Answers questions about the machine and its user from environment variables, system files and
 * system calls, with a fallback where a source is missing or unusable. Languages flow from the
 * environment through the locale parser into a list of tags, which is then matched against the
 * app's own string tables. The vendor identifier is the one fact that is stored: it is made from
 * random bytes once and read back from the settings afterwards. Facts are read anew on each call;
 * no cache is kept here.
 */
#include "platform/device/DeviceFacts.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>

#include "platform/storage/Paths.h"
#include "platform/storage/SettingsStore.h"
#include "platform/text/Text.h"

namespace platform {
namespace {

// Tests ASCII letters by range, so the C locale in force has no effect on parsing.
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Unset and empty look the same to the caller. The view points into the environment itself, so it
// must not be kept across a change to that variable.
std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// "en_GB.UTF-8@euro" to en, GB; none for "C", "POSIX" and what is not a locale name.
std::optional<DeviceFacts::Locale> parseLocale(std::string_view name) {
    // Drops the encoding and modifier: "en_GB.UTF-8@euro" becomes "en_GB". With neither present,
    // find_first_of gives npos and the whole name stays.
    name = name.substr(0, name.find_first_of(".@"));
    auto separator = name.find_first_of("_-");
    std::string_view language = name.substr(0, separator);
    // The length test turns away "C" and "POSIX", as well as an empty name.
    if (language.size() < 2 || language.size() > 3) return std::nullopt;
    DeviceFacts::Locale locale;
    for (char c : language) {
        if (!isLetter(c)) return std::nullopt;
        locale.language += asciiLower(c);
    }
    locale.identifier = locale.language;
    if (separator == std::string_view::npos) return locale;
    std::string_view region = name.substr(separator + 1);
    // Just the part after the first separator is looked at: "zh_Hans_CN" gives "Hans", which is no
    // region, so the result is plain "zh" with no region.
    region = region.substr(0, region.find_first_of("_-"));
    bool letters = region.size() == 2 && isLetter(region[0]) && isLetter(region[1]);
    bool digits =
        region.size() == 3 && isAsciiDigit(region[0]) && isAsciiDigit(region[1]) && isAsciiDigit(region[2]);
    // Two letters, as in "GB", or three digits, as in "es_419". Anything else is dropped while the
    // language is kept.
    if (letters || digits) {
        std::string code;
        for (char c : region) code += asciiUpper(c);
        locale.identifier += "_" + code;
        locale.region = std::move(code);
    }
    return locale;
}

std::optional<std::string> firstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    // An unreadable or empty file gives none, but a blank first line gives an empty string, so
    // callers test for both.
    if (!in || !std::getline(in, line)) return std::nullopt;
    return std::string(trimmed(line));
}

// The zone name in a path such as "/usr/share/zoneinfo/Europe/Paris".
std::optional<std::string> zoneInPath(std::string_view path) {
    constexpr std::string_view kMarker = "zoneinfo/";
    auto at = path.find(kMarker);
    // A path that ends right after the marker names no zone.
    if (at == std::string_view::npos || at + kMarker.size() == path.size()) return std::nullopt;
    return std::string(path.substr(at + kMarker.size()));
}

std::optional<std::string> osReleaseVersion(const char* path) {
    std::ifstream in(path);
    std::string line;
    constexpr std::string_view kKey = "VERSION_ID=";
    while (std::getline(in, line)) {
        std::string_view text = trimmed(line);
        if (text.substr(0, kKey.size()) != kKey) continue;
        text.remove_prefix(kKey.size());
        // VERSION_ID="22.04" yields 22.04. The size test keeps a lone quote from being taken as
        // both the opening and the closing one.
        if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
            text.back() == text.front()) {
            text = text.substr(1, text.size() - 2);
        }
        // An empty value does not end the search; a later line with the same key may still supply
        // one.
        if (!text.empty()) return std::string(text);
    }
    return std::nullopt;
}

// Fills the whole buffer or throws; a caller never gets a partly random one. Both sources may
// return fewer bytes than asked, so each loop goes on from the count already done.
void fillRandom(std::uint8_t* bytes, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        ssize_t got = ::getrandom(bytes + done, count - done, 0);
        if (got < 0) {
            // A signal interrupted the call before any byte came; ask again. Other errors leave
            // the rest to the device below.
            if (errno == EINTR) continue;
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    if (done == count) return;
    // Kernels before getrandom(2) have the device.
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    while (fd >= 0 && done < count) {
        ssize_t got = ::read(fd, bytes + done, count - done);
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    // Saved before close, which may overwrite errno.
    int error = errno;
    if (fd >= 0) ::close(fd);
    if (done < count) throw std::system_error(error, std::generic_category(), "no random source");
}

// Checks the 8-4-4-4-12 layout with hex digits in either case; the version and variant digits are
// not checked.
bool isUuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        bool hex = isAsciiDigit(c) || (asciiLower(c) >= 'a' && asciiLower(c) <= 'f');
        if (dash ? c != '-' : !hex) return false;
    }
    return true;
}

// The type test must come first, since get_ref throws when the value is not a string.
bool isUuidValue(const std::optional<nlohmann::json>& value) {
    return value && value->is_string() && isUuid(value->get_ref<const std::string&>());
}

}  // namespace

DeviceFacts::Locale DeviceFacts::currentLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string_view value = environment(name);
        if (value.empty()) continue;
        if (auto locale = parseLocale(value)) return *locale;
        // The first variable that is not empty decides, even when it is no locale name: LC_ALL=C
        // gives en_US although LANG may be fr_FR.UTF-8.
        break;
    }
    return Locale{"en_US", "en", "US"};
}

std::vector<std::string> DeviceFacts::preferredLanguages() {
    auto tag = [](const std::string& identifier) {
        std::string text = identifier;
        for (char& c : text) {
            if (c == '_') c = '-';
        }
        return text;
    };
    std::vector<std::string> languages;
    std::string_view list = environment("LANGUAGE");
    while (!list.empty()) {
        // "fr_CA::de" gives "fr-CA" and "de": the empty entry between the colons is refused by
        // parseLocale and skipped.
        auto end = list.find(':');
        if (auto locale = parseLocale(list.substr(0, end))) languages.push_back(tag(locale->identifier));
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    }
    // Guarantees at least one language, since currentLocale has a default of its own.
    if (languages.empty()) languages.push_back(tag(currentLocale().identifier));
    return languages;
}

std::vector<std::string> DeviceFacts::appLocalizations() {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code given, a folder that cannot be opened yields no entries instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(Paths::resources() / "l10n", error)) {
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    }
    // Directory order is unspecified; sorting makes the last fallback of preferredLocalization,
    // the first name, the same on each run.
    std::sort(names.begin(), names.end());
    return names;
}

std::string DeviceFacts::preferredLocalization() {
    const std::vector<std::string> available = appLocalizations();
    auto has = [&](const std::string& name) {
        return std::find(available.begin(), available.end(), name) != available.end();
    };
    for (const std::string& tag : preferredLanguages()) {
        // Table names are matched in lower case with underscores: "pt-BR" looks for "pt_br", then
        // for "pt". A table file named "pt_BR.json" would not be found.
        std::string name = asciiLowercased(tag);
        std::replace(name.begin(), name.end(), '-', '_');
        if (has(name)) return name;
        // The bare language is tried before the user's next choice, so for "fr-CA" then "de" a
        // table "fr" wins over "de".
        if (std::string language = name.substr(0, name.find('_')); has(language)) return language;
    }
    // None of the user's languages: the development language, else any table there is.
    if (has(kDevelopmentLocalization)) return kDevelopmentLocalization;
    return available.empty() ? std::string() : available.front();
}

std::string DeviceFacts::timeZoneName() {
    // Read directly instead of through environment(), because here a TZ that is set but empty
    // means UTC, while an unset one leads to the system files.
    if (const char* tz = std::getenv("TZ")) {
        std::string_view name = tz;
        if (!name.empty() && name.front() == ':') name.remove_prefix(1);
        if (name.empty()) return "UTC";
        // A full path is cut down to its zone: "/usr/share/zoneinfo/Europe/Paris" gives
        // "Europe/Paris". Other text is returned as it stands.
        if (auto zone = zoneInPath(name)) return *zone;
        return std::string(name);
    }
    std::error_code error;
    // Fails when the file is a plain copy and not a link; the zone's name is then sought in
    // /etc/timezone.
    auto target = std::filesystem::read_symlink("/etc/localtime", error);
    if (!error) {
        if (auto zone = zoneInPath(target.string())) return *zone;
    }
    if (auto line = firstLine("/etc/timezone"); line && !line->empty()) return *line;
    return "UTC";
}

long DeviceFacts::secondsFromGMT(std::chrono::system_clock::time_point when) {
    // localtime_r reads TZ only once per process unless told again.
    ::tzset();
    // The offset is the one in force at that instant, summer time included: for Paris 3600 in
    // winter and 7200 in summer. A time that cannot be converted gives 0.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    if (!::localtime_r(&seconds, &local)) return 0;
    return local.tm_gmtoff;
}

std::string DeviceFacts::osVersion() {
    // The file under /etc comes first; the kernel's release is the answer when neither file has a
    // version.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        if (auto version = osReleaseVersion(path)) return *version;
    }
    struct utsname names {};
    if (::uname(&names) == 0) return names.release;
    return "unknown";
}

std::string DeviceFacts::model() {
    // Machines without DMI data lack this file; the processor architecture, such as "x86_64", then
    // stands in for the model.
    if (auto name = firstLine("/sys/class/dmi/id/product_name"); name && !name->empty()) return *name;
    struct utsname names {};
    if (::uname(&names) == 0) return names.machine;
    return "unknown";
}

DeviceFacts::Screen DeviceFacts::screen() {
    Screen screen;
    std::string_view size = environment("ZKX_SCREEN_SIZE");
    auto cross = size.find_first_of("xX");
    if (cross == std::string_view::npos) return screen;
    auto number = [](std::string_view text, double& out) {
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
        // The number must use up its whole text, so "1080px" is refused, as are infinity, NaN,
        // zero and negative values.
        return error == std::errc() && end == text.data() + text.size() && std::isfinite(out) && out > 0;
    };
    double width = 0;
    double height = 0;
    // Both numbers must be good, or the defaults of Screen stay for both; a size is never half
    // replaced.
    if (number(size.substr(0, cross), width) && number(size.substr(cross + 1), height)) {
        screen.width = width;
        screen.height = height;
    }
    return screen;
}

std::string DeviceFacts::vendorIdentifier() {
    return vendorIdentifier(SettingsStore::standard());
}

std::string DeviceFacts::vendorIdentifier(SettingsStore& store) {
    if (auto kept = store.objectForKey(kVendorIdentifierKey); isUuidValue(kept))
        return kept->get<std::string>();
    // Another thread or process may be making one too: the first to store it wins.
    std::string fresh = randomUuid();
    // The stored value is looked at again inside the update, as it may have changed since the read
    // above. Anything that is not a UUID is replaced by the fresh one.
    auto kept = store.updateObject(kVendorIdentifierKey, [&](const std::optional<nlohmann::json>& stored) {
        return isUuidValue(stored) ? *stored : nlohmann::json(fresh);
    });
    // Returns what the store now holds, which may differ from the identifier made here.
    return kept.get<std::string>();
}

std::string DeviceFacts::randomUuid() {
    std::array<std::uint8_t, 16> bytes{};
    fillRandom(bytes.data(), bytes.size());
    // The low four bits stay random: 0xAB becomes 0x4B, so the third group starts with 4.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
    // The low six bits stay random: 0xFF becomes 0xBF, so the fourth group starts with 8, 9, A or
    // B.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give 32 digits and 4 dashes, the 36 characters that
        // isUuid asks for.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace platform
