/*
 * Turns the text of an ads script into a map from network name to answer, and hands such a map to
 * the recording networks. Both ways in check the size and then share one line parser, differing in
 * the prefix put before the line number of an error. A line loses its comment, is split into words
 * that are views of the caller's text, and must name a known network not yet given a line before
 * its answer is read. The first bad line ends the parse with an exception, so a caller gets the
 * scripts of the whole text or none.
 */
#include "platform/sdk/AdScriptFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/storage/AtomicFile.h"

namespace sdk {
namespace {

constexpr std::array<std::string_view, 6> kNetworks = {"admob", "admob_2",  "admob_3",
                                                       "mopub", "facebook", "amazon"};
// 'via' is missing here because lineScript handles it before the lookup; the error text there adds
// it to these names by hand.
constexpr std::array<std::pair<std::string_view, AdAnswer>, 5> kAnswers = {{
    {"fill", AdAnswer::Fill},
    {"nofill", AdAnswer::NoFill},
    {"fail-at-show", AdAnswer::FailAtShow},
    {"expire", AdAnswer::Expire},
    {"dismiss", AdAnswer::UserDismiss},
}};
constexpr double kMaxDelay = 86400;

// A word of the script as a message quotes it: at most 40 bytes, so a line of junk stays readable.
std::string quoted(std::string_view word) {
    constexpr std::size_t kShown = 40;
    return "'" + std::string(word.substr(0, kShown)) + (word.size() > kShown ? "...'" : "'");
}

// The words point into `line`, so they are valid only while the script's text lives. Counting \r
// as a blank lets a file with \r\n line ends parse like any other.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> found;
    constexpr std::string_view kBlanks = " \t\r";
    for (std::size_t at = line.find_first_not_of(kBlanks); at != std::string_view::npos;
         at = line.find_first_not_of(kBlanks, at)) {
        // The last word has no blank after it: find_first_of then gives npos, which min turns into
        // the line's length.
        const auto end = std::min(line.find_first_of(kBlanks, at), line.size());
        found.push_back(line.substr(at, end - at));
        at = end;
    }
    return found;
}

// The number must take up the whole word, so "5s" is refused. from_chars also reads "inf" and
// "nan", and a NaN would pass both range comparisons, hence the isfinite test. Both ends of the
// range, 0 and 86400, are accepted.
std::optional<double> seconds(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0 ||
        value > kMaxDelay)
        return std::nullopt;
    return value;
}

std::string namesOf(auto const& table) {
    std::string names;
    for (const auto& entry : table) {
        // Serves both tables: an entry with a `first` is a pair listed by its key, and anything
        // else is the name itself.
        if constexpr (requires { entry.first; }) {
            names += (names.empty() ? "" : ", ") + std::string(entry.first);
        } else {
            names += (names.empty() ? "" : ", ") + std::string(entry);
        }
    }
    return names;
}

// The script of one line's words (network first), or what is wrong with it.
AdScript lineScript(const std::vector<std::string_view>& line) {
    // Needs at least one word; parseLines skips empty lines before it calls this.
    const auto network = line[0];
    if (line.size() < 2) throw AdScriptFile::Error("no answer for " + quoted(network));
    if (line[1] == "via") {
        if (!network.starts_with("admob"))
            throw AdScriptFile::Error("only AdMob units are served through custom events, not " +
                                      quoted(network));
        if (line.size() < 3 || line.size() > 4)
            throw AdScriptFile::Error("'via' takes a custom-event class and an optional parameter");
        // The words are copied into strings because the script outlives the text. Answer and delay
        // keep their defaults.
        return {.customEvent = std::string(line[2]),
                .customEventParameter = line.size() == 4 ? std::string(line[3]) : std::string()};
    }
    AdScript script;
    const auto answer = std::find_if(kAnswers.begin(), kAnswers.end(),
                                     [&](const auto& entry) { return entry.first == line[1]; });
    if (answer == kAnswers.end())
        throw AdScriptFile::Error("unknown answer " + quoted(line[1]) + " (" + namesOf(kAnswers) + ", via)");
    script.answer = answer->second;
    if (line.size() == 2) return script;
    // Only exactly four words with "after" third reach the number: "admob fill after 2.5" gives
    // 2.5, while "admob fill after" and "admob fill 2.5" end in the error below.
    const auto delay = line.size() == 4 && line[2] == "after" ? seconds(line[3]) : std::nullopt;
    if (!delay) throw AdScriptFile::Error("an answer is followed only by 'after SECONDS' (0 to 86400)");
    script.delay = *delay;
    return script;
}

// The scripts of `text`, whose bad line is named as `where` followed by its number.
AdScriptFile::Scripts parseLines(std::string_view text, const std::string& where) {
    AdScriptFile::Scripts scripts;
    std::map<std::string, int> lineOf;
    int number = 0;
    // The last line sets start to size + 1, which ends the loop. An empty text still makes one
    // pass, over an empty line that is skipped.
    for (std::size_t start = 0; start <= text.size();) {
        const auto end = std::min(text.find('\n', start), text.size());
        const auto line = text.substr(start, end - start);
        // The first # cuts the line wherever it stands, so a class name or parameter cannot
        // contain one. Without a #, find gives npos and the whole line is kept.
        const auto found = words(line.substr(0, line.find('#')));
        start = end + 1;
        ++number;
        if (found.empty()) continue;
        try {
            // The * line is kept under the empty name, so a second * is caught by the same
            // duplicate check as a repeated network.
            const std::string network = found[0] == "*" ? "" : std::string(found[0]);
            if (found[0] != "*" && std::find(kNetworks.begin(), kNetworks.end(), found[0]) == kNetworks.end())
                throw AdScriptFile::Error("unknown network " + quoted(found[0]) + " (" + namesOf(kNetworks) +
                                          ", *)");
            if (const auto earlier = lineOf.find(network); earlier != lineOf.end())
                throw AdScriptFile::Error(quoted(found[0]) + " already has line " +
                                          std::to_string(earlier->second));
            scripts[network] = lineScript(found);
            lineOf[network] = number;
        } catch (const AdScriptFile::Error& error) {
            throw AdScriptFile::Error(where + std::to_string(number) + ": " + error.what());
        }
    }
    return scripts;
}

std::string tooLarge() {
    return "the script is larger than " + std::to_string(AdScriptFile::kMaxBytes) + " bytes";
}

}  // namespace

AdScriptFile::Scripts AdScriptFile::parse(std::string_view text) {
    if (text.size() > kMaxBytes) throw Error(tooLarge());
    return parseLines(text, "line ");
}

AdScriptFile::Scripts AdScriptFile::read(const std::filesystem::path& file) {
    const auto bytes = platform::AtomicFile::read(file);
    if (!bytes) throw Error(file.string() + ": " + std::strerror(errno));
    if (bytes->size() > kMaxBytes) throw Error(file.string() + ": " + tooLarge());
    return parseLines(*bytes, file.string() + ":");
}

void AdScriptFile::apply(const Scripts& scripts, RecordingAdNetworks& networks) {
    // The map is sorted, so the empty name of the * line is handed over before any named network.
    for (const auto& [network, script] : scripts) networks.script(network, script);
}

}  // namespace sdk
