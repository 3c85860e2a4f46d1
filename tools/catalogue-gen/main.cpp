// zkx-catalogue-gen --stations N [--seed S] [--out FILE]
//
// Writes a synthetic catalogue answer of the service ("radios", plain stream
// addresses) with N stations, for zkx-catalogue-build to turn into a large
// database (benchmarks, load tests). The same seed gives the same catalogue.
// The spread follows real catalogues: names from a few letters up to ~350
// characters with accented letters, 1 to 60 genres per station (most have a
// few), one to three streams in rank order, a third of them ".m3u8", some
// addresses shared between stations, some stations without a city or
// hidden, cities without coordinates. Writes to standard output without --out.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/process/CommandLineRun.h"

namespace {

// splitmix64: small, fast and the same on every platform and library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // Each call moves the state on by one step, so a draw added, removed or moved in generate()
    // changes all the values drawn after it for the same seed. Unsigned overflow wraps, which the
    // mixing relies on.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // In [0, n).
    std::uint64_t below(std::uint64_t n) { return n ? next() % n : 0; }
    // In [low, high].
    std::int64_t between(std::int64_t low, std::int64_t high) {
        // The + 1 makes high itself reachable: between(1, 3) is 1 + below(3), so 1, 2 or 3.
        return low + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(high - low + 1)));
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2 to the 53rd, so
    // the result can be 0 but stays below 1.
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
    // As unit() stays below 1, a p of 0 is never met and a p of 1 is met each time.
    bool chance(double p) { return unit() < p; }
    template <class T>
    const T& pick(const std::vector<T>& items) {
        // The list must not be empty: below(0) gives 0, and element 0 would not exist. The result
        // refers into the list, so copy it before the list grows.
        return items[below(items.size())];
    }

private:
    std::uint64_t state_;
};

const std::vector<std::string> kWords = {
    "Radio",  "FM",      "Café",    "Música",  "Jazz",     "Rock",    "Classic", "Señal",   "Onda",
    "Zürich", "Köln",    "Kraków",  "Ñandú",   "Øresund",  "Crème",   "Ámbito",  "Ciudad",  "Nacional",
    "Libre",  "Estéreo", "Hits",    "Soul",    "Blues",    "Night",   "Sunrise", "Valley",  "Coast",
    "Metro",  "Urban",   "Popular", "Latina",  "Tropical", "Über",    "Größe",   "Été",     "Noël",
    "Ação",   "Coração", "São",     "Lumière", "Deep",     "House",   "Folk",    "Country", "Gospel",
    "News",   "Talk",    "Sport",   "Kids",    "Retro",    "Vintage", "Chill",   "Lounge",  "Ambient",
    "World",  "Beats",   "Melodía", "Ritmo",   "Voz",      "Eco"};

// Each tagline brings its own leading separator, because generate() appends them with nothing
// between.
const std::vector<std::string> kTaglines = {
    " - the best music all day and all night long, from the classics to the newest hits",
    " · información, música y entretenimiento para toda la familia las veinticuatro horas",
    " | die schönsten Melodien und aktuelle Nachrichten aus der Region und der Welt",
    " — la radio qui vous accompagne au quotidien, avec des émissions en direct"};

const std::vector<std::string> kGenreWords = {
    "Rock",    "Pop",    "Jazz",  "Blues",   "Classical", "Electronic", "Ambient", "News",
    "Talk",    "Sports", "Latin", "Country", "Folk",      "Soul",       "Funk",    "Reggae",
    "Hip Hop", "Metal",  "Indie", "World",   "Oldies",    "Lounge",     "Gospel",  "Dance"};

// Makes a host name label from a station name: ASCII letters in lower case, digits, and one dash
// for a run of other ASCII characters. Bytes of accented letters are dropped, so "Café 12" becomes
// "caf-12".
std::string slug(const std::string& name) {
    std::string out;
    // The bytes are read as unsigned so that those of accented letters are 0x80 or more and fail
    // the test for a dash; as signed chars they would be negative and pass it.
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else if (!out.empty() && out.back() != '-' && c < 0x80) {
            out += '-';
        }
        // Caps the label at 40 characters. The cut may leave a dash at the end, which is why
        // trailing dashes are removed after the loop.
        if (out.size() >= 40) break;
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    // A name without a single ASCII letter or digit leaves nothing, and the host still needs a
    // label.
    return out.empty() ? "station" : out;
}

// Expects at least one station, which main() ensures. Countries come first because cities take
// their country and position from them, and cities come before stations, which take their country
// from a city.
nlohmann::json generate(std::int64_t stations, std::uint64_t seed) {
    Random random(seed);
    nlohmann::json answer = {{"error_code", 0}, {"is_full", true}, {"timestamp", 1700000000}};

    // Countries: the first ten browse by states, the last is not listed.
    const int countryCount = 80;
    struct Place {
        double latitude, longitude;
    };
    std::vector<Place> centres;
    // The reference stays good while more keys are added to the answer, since a json object keeps
    // its members in a std::map, whose elements don't move.
    auto& countries = answer["countries"] = nlohmann::json::array();
    for (int i = 1; i <= countryCount; ++i) {
        // Counts in base 26 with letters: 1 is "aa", 27 is "ba" and 80 is "db", so no two
        // countries share a code.
        std::string code{static_cast<char>('a' + (i - 1) / 26), static_cast<char>('a' + (i - 1) % 26)};
        countries.push_back({{"id", i},
                             {"name", "Country " + std::to_string(i)},
                             {"country_code", code},
                             {"show_in_list", i != countryCount},
                             {"use_states", i <= 10},
                             {"enabled", true}});
        // Centres lie between -55 and 65 degrees of latitude and -170 and 170 of longitude. Cities
        // stray up to 5 degrees from them and so stay within valid coordinates without clamping.
        centres.push_back({random.unit() * 120 - 55, random.unit() * 340 - 170});
    }
    auto& states = answer["states"] = nlohmann::json::array();
    for (int c = 1; c <= 10; ++c) {
        for (int s = 1; s <= 20; ++s) {
            // The id holds the country: state 7 of country 3 is 307. The cities below compute
            // their state_id by the same formula, so the two must change together.
            states.push_back({{"id", c * 100 + s},
                              {"name", "State " + std::to_string(s) + " of " + std::to_string(c)},
                              {"country_id", c},
                              {"enabled", true}});
        }
    }

    // One city for ten stations, but at least 50: 5000 stations give 500 cities, and 100 stations
    // still give 50.
    const std::int64_t cityCount = std::max<std::int64_t>(50, stations / 10);
    std::vector<std::int64_t> cityCountry;
    auto& cities = answer["cities"] = nlohmann::json::array();
    for (std::int64_t i = 1; i <= cityCount; ++i) {
        const int country = static_cast<int>(random.between(1, countryCount));
        // City ids start at 1 and this list at 0, so the country of city i is at i - 1.
        cityCountry.push_back(country);
        nlohmann::json latitude = nullptr, longitude = nullptr;
        // One city in a hundred or so keeps null for both coordinates; one is never set without
        // the other.
        if (!random.chance(0.01)) {
            latitude = centres[country - 1].latitude + random.unit() * 10 - 5;
            longitude = centres[country - 1].longitude + random.unit() * 10 - 5;
        }
        // A state is drawn just for countries 1 to 10, the ones that have states; the other cities
        // get 0.
        cities.push_back({{"id", i},
                          {"name", random.pick(kWords) + " " + std::to_string(i)},
                          {"latitude", latitude},
                          {"longitude", longitude},
                          {"state_id", country <= 10 ? country * 100 + random.between(1, 20) : 0},
                          {"country_id", country},
                          {"enabled", true}});
    }

    const int genreCount = 150;
    auto& genres = answer["genres"] = nlohmann::json::array();
    for (int i = 1; i <= genreCount; ++i) {
        // The words repeat after 24 genres and the number keeps the names apart: genre 1 is "Rock
        // 1" and genre 25 is "Rock 25".
        genres.push_back({{"id", i},
                          {"name", kGenreWords[(i - 1) % kGenreWords.size()] + " " + std::to_string(i)},
                          {"enabled", true}});
    }

    // Orders: a shuffled 1..N.
    std::vector<std::int64_t> ords(static_cast<std::size_t>(stations));
    for (std::int64_t i = 0; i < stations; ++i) ords[static_cast<std::size_t>(i)] = i + 1;
    // A Fisher-Yates shuffle: the last open place swaps with any place up to and including itself.
    // Swapping keeps every order from 1 to N in use exactly once.
    for (std::size_t i = ords.size(); i > 1; --i) std::swap(ords[i - 1], ords[random.below(i)]);

    std::vector<std::string> addresses;
    std::int64_t streamId = 0;
    auto& radios = answer["radios"] = nlohmann::json::array();
    for (std::int64_t id = 1; id <= stations; ++id) {
        std::string name;
        for (std::int64_t w = random.between(1, 4); w > 0; --w)
            name += (name.empty() ? "" : " ") + random.pick(kWords);
        if (random.chance(0.03)) {
            // The length is counted in bytes, and the last tagline may run past the target.
            // Taglines are added whole, so no accented letter is cut; dump() throws on text that
            // is not valid UTF-8.
            const std::size_t target = static_cast<std::size_t>(random.between(150, 340));
            while (name.size() < target) name += random.pick(kTaglines);
        }
        // The id makes the name unique even when two stations draw the same words.
        name += " " + std::to_string(id);

        // The city is drawn even for a station that ends up without one, because the station's
        // country comes from it.
        const auto cityIndex = random.below(static_cast<std::uint64_t>(cityCount));
        const std::int64_t country = cityCountry[cityIndex];
        nlohmann::json stationCities = nlohmann::json::array();
        // One draw settles both questions: below 0.05 the station has no city, written as city_id
        // 0, and above 0.9 it gets one or two extra cities. In between it has just the main one.
        const double cityDraw = random.unit();
        if (cityDraw < 0.05) {
            stationCities.push_back({{"city_id", 0}, {"frequency", ""}});
        } else {
            // Frequencies are drawn in tenths, from 87.5 to 108.0, and cut to five characters: 987
            // becomes "98.70" and 1080 becomes "108.0". About four in ten main cities get an empty
            // one.
            stationCities.push_back(
                {{"city_id", static_cast<std::int64_t>(cityIndex) + 1},
                 {"frequency",
                  random.chance(0.6) ? std::to_string(random.between(875, 1080) / 10.0).substr(0, 5) : ""}});
            for (std::int64_t extra = cityDraw > 0.9 ? random.between(1, 2) : 0; extra > 0; --extra) {
                // Extra cities come from the whole list, so one may lie in another country or
                // repeat the main city.
                stationCities.push_back({{"city_id", random.between(1, cityCount)}, {"frequency", ""}});
            }
        }

        // Most stations have a few genres, some many.
        const double genreDraw = random.unit();
        // About 70% of stations get 1 to 3 genres, 25% get 4 to 15 and the remaining 5% get 16 to
        // 60.
        const std::int64_t genreTotal = genreDraw < 0.7    ? random.between(1, 3)
                                        : genreDraw < 0.95 ? random.between(4, 15)
                                                           : random.between(16, 60);
        nlohmann::json stationGenres = nlohmann::json::array();
        const std::int64_t firstGenre = random.between(1, genreCount);
        // Steps through the genres by 7 and wraps at 150: from 148 it goes on to 5 and 12. As 7
        // and 150 have no common factor, no genre repeats within 150 steps, well above the limit
        // of 60. Keep that true when changing either number.
        for (std::int64_t g = 0; g < genreTotal; ++g)
            stationGenres.push_back((firstGenre - 1 + g * 7) % genreCount + 1);

        nlohmann::json streams = nlohmann::json::array();
        // A cut after 60 bytes may split an accented letter, which does no harm because slug()
        // drops such bytes. A long name loses its own id here, so the id is added again: "Jazz FM
        // 12" gives "jazz-fm-12-12.example".
        const std::string host = slug(name.substr(0, 60)) + "-" + std::to_string(id) + ".example";
        for (std::int64_t rank = 1, total = random.between(1, 3); rank <= total; ++rank) {
            std::string address;
            // About one stream in twenty reuses an earlier address, possibly one of the same
            // station. The first stream of all has none to reuse, and the empty check keeps pick()
            // from an empty list.
            if (!addresses.empty() && random.chance(0.05)) {
                address = random.pick(addresses);
            } else if (random.below(3) == 0) {
                address = "https://hls." + host + "/live/" + std::to_string(rank) + "/playlist.m3u8";
            } else {
                address = (random.chance(0.5) ? "http://" : "https://") + std::string("stream.") + host +
                          "/live" + std::to_string(rank) + (random.chance(0.5) ? ".mp3" : ".aac");
            }
            // Reused addresses are added again, so an address that is already shared is more
            // likely to be picked once more.
            addresses.push_back(address);
            // Stream ids run on across all stations, while n_ord starts again at 1 for each. The
            // stream of rank 1 gets the higher quality.
            streams.push_back({{"id", ++streamId},
                               {"n_ord", rank},
                               {"quality", rank == 1 ? 128 : 64},
                               {"stream_url", address}});
        }

        radios.push_back(
            {{"id", id},
             {"name", name},
             {"country_id", country},
             {"n_ord", ords[static_cast<std::size_t>(id - 1)]},
             {"image_url", "https://images.kestar.example/radios/" + std::to_string(id) + ".png"},
             {"hidden", random.chance(0.02)},
             {"has_metadata", random.chance(0.7)},
             {"ignore_metadata", random.chance(0.05)},
             {"geolocation_codes", random.chance(0.1) ? "us,ca" : ""},
             {"enabled", true},
             {"genres", stationGenres},
             {"cities", stationCities},
             {"streams", streams}});
    }
    answer["global_ops"] = nlohmann::json::array();

    auto& lists = answer["radio_app_list"] = nlohmann::json::array();
    auto& details = answer["radio_app_list_detail"] = nlohmann::json::array();
    for (int list = 1; list <= 20; ++list) {
        lists.push_back({{"id", list}, {"name", "List " + std::to_string(list)}, {"rank", list}});
        for (int rank = 1; rank <= 25; ++rank) {
            // Members are drawn independently of each other, so a station can occur twice in a
            // list under different ranks.
            details.push_back(
                {{"radio_app_list_id", list}, {"radio_id", random.between(1, stations)}, {"rank", rank}});
        }
    }
    return answer;
}

constexpr const char* kUsage = "usage: zkx-catalogue-gen --stations N [--seed S] [--out FILE]\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && platform::isHelpOption(argv[1])) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // -1 stands both for a missing --stations and for an unknown option, so one check after the
    // loop catches either.
    std::int64_t stations = -1;
    std::uint64_t seed = 1;
    std::string out;
    // Options are read in pairs of name and value, and the bound keeps argv[i + 1] within the
    // arguments.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--stations") {
            stations = std::stoll(argv[i + 1]);
        } else if (option == "--seed") {
            seed = std::stoull(argv[i + 1]);
        } else if (option == "--out") {
            out = argv[i + 1];
        } else {
            stations = -1;
            break;
        }
    }
    // With the program's name, complete pairs make argc odd; an even argc means that an option has
    // no value.
    if (stations < 1 || argc % 2 == 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The whole catalogue is built and turned into text in memory before any output is opened.
    const std::string text = generate(stations, seed).dump();
    if (out.empty()) {
        std::cout << text << '\n';
        return std::cout.flush() ? 0 : 1;
    }
    std::ofstream file(out, std::ios::binary);
    file << text << '\n';
    // A file that could not be opened needs no check of its own: the stream stays in its failed
    // state through the write and the flush, and the exit code is 1.
    return file.flush() ? 0 : 1;
}
