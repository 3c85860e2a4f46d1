// orbelin play [STATION] [--record] [--sink SINK] [--seconds N]
//
// STATION is a station id of the catalogue, an address ("https://..."), or a
// name searched in the catalogue (the first match plays); without one, the top
// station of the user's country plays. The station plays through the sound
// manager, as the application's player screen plays it, and PlayerConsole
// prints what happens. With --record the stream is recorded to MP3 in the
// Documents folder from the moment it plays; the file is closed at the end and
// named last ("Recorded: PATH"), unless it could not be written whole.
//
// The run ends when playback stops by itself, after --seconds, or at Ctrl-C or
// SIGTERM, which stop playback the normal way. Exit codes: 0 after playing,
// 1 after an error, a failed recording or when nothing played (a refused
// station, nothing found, a catalogue that cannot be searched), 2 for wrong usage.

#include "app/orbelin/Play.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "app/orbelin/PlayerConsole.h"
#include "platform/media/ffmpeg/Library.h"
#include "platform/process/CommandLineRun.h"
#include "platform/runloop/RunLoop.h"
#include "platform/storage/DirectoryLocations.h"
#include "platform/text/Utf8.h"
#include "playback/ZKUSoundManager.h"
#include "playback/ZKUSoundManagerDelegateManager.h"
#include "services/ZKUDefaults.h"

namespace orbelin {

namespace {

constexpr const char* kPlayUsage =
    "orbelin play [STATION-ID|NAME|ADDRESS] [--record] [--sink SINK] [--seconds N]";
constexpr const char* kSearchUsage = "orbelin search TEXT";

// "-h" or "--help" as the one word left: the usage on standard output.
bool printedHelp(const Args& args, const char* usage) {
    if (args.size() != 1 || !platform::isHelpOption(args[0])) return false;
    std::cout << "usage: " << usage << "\n";
    return true;
}

// Reads "--name value" from args (removing both); none when absent.
std::optional<std::string> takeOption(Args& args, const std::string& name) {
    for (auto it = args.begin(); it != args.end() && std::next(it) != args.end(); ++it) {
        if (*it != name) continue;
        std::string value = *std::next(it);
        args.erase(it, std::next(it, 2));
        return value;
    }
    return std::nullopt;
}

bool takeFlag(Args& args, const std::string& name) {
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (*it != name) continue;
        args.erase(it);
        return true;
    }
    return false;
}

int fail(const std::string& message) {
    std::cerr << "orbelin: " << platform::printableText(message) << "\n";
    return 1;
}

std::optional<std::int64_t> parseStationID(const std::string& text) {
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return id;
}

bool looksLikeAddress(const std::string& text) {
    return text.find("://") != std::string::npos;
}

// "ID<TAB>NAME", the name printable on its own so that a tab or line end in it cannot make columns.
void printStationLine(const ENTRadio& radio) {
    std::cout << radio.objectID().value_or(0) << '\t' << platform::printableText(radio.title().value_or(""))
              << std::endl;
}

// The stations named like `terms`; none, with the reason printed, when the catalogue cannot be
// searched (a damaged or unreadable file), which is not the same as finding nothing.
std::optional<std::vector<std::shared_ptr<ENTRadio>>> searchCatalogue(const std::string& terms) {
    ZKXDatabaseWrapper::FailureCapture failures;
    auto found = ZKXDataProvider::SQLSearchByTerms(terms);
    if (failures.firstFailure()) {
        fail("the catalogue cannot be searched: " + *failures.firstFailure());
        return std::nullopt;
    }
    return found;
}

// The station STATION names, or the top one of the user's country; none with
// the reason printed.
std::shared_ptr<ENTRadio> chooseStation(const std::optional<std::string>& station) {
    if (!station) {
        const auto country = ZKUDefaults::currentCountry();
        const auto radios = ZKXDataProvider::allRadiosForCountryCode(country->countryCode);
        if (radios.empty())
            fail("the catalogue has no station for the country " + country->countryCode.value_or(""));
        return radios.empty() ? nullptr : radios.front();
    }
    if (looksLikeAddress(*station)) {
        if (!platform::URL::URLWithString(*station)) {
            fail("not an address: " + *station);
            return nullptr;
        }
        auto radio = std::make_shared<ENTRadio>();
        radio->setTitle(*station);
        radio->setStreamURL(*station);
        return radio;
    }
    if (const auto id = parseStationID(*station)) {
        auto radio = ZKXDataProvider::radioWithID(*id);
        if (!radio) fail("no station " + *station + " in the catalogue");
        return radio;
    }
    const auto found = searchCatalogue(*station);
    if (!found) return nullptr;
    if (found->empty()) {
        fail("no station named like \"" + *station + "\" in the catalogue");
        return nullptr;
    }
    return found->front();
}

// Names each file recorded whole ("Recorded: PATH") and each that could not be written whole (a
// full disk); whether every file was recorded whole and there was one at least.
bool reportRecordings(const std::shared_ptr<ZKXENTPlayer>& player) {
    const auto files = player ? player->recordedFiles() : std::vector<platform::URL>();
    if (files.empty()) {
        fail("nothing was recorded in " + DirectoryLocations::recordDirectory().string());
        return false;
    }
    const auto failed = player->failedRecordedFiles();
    for (const auto& file : files) {
        if (std::find(failed.begin(), failed.end(), file) == failed.end()) {
            PlayerConsole::print("Recorded: " + file.path());
        } else {
            fail("the recording " + file.path() + " is incomplete: its file could not be written");
        }
    }
    return failed.empty();
}

bool catalogueOpens() {
    if (ZKXDatabaseWrapper::sharedInstance().dataQueue()) return true;
    fail("the catalogue database cannot be opened");
    return false;
}

}  // namespace

int runPlay(Args args) {
    const auto sink = takeOption(args, "--sink");
    const auto secondsText = takeOption(args, "--seconds");
    const bool record = takeFlag(args, "--record");
    if (printedHelp(args, kPlayUsage)) return 0;
    if (args.size() > 1 || (!args.empty() && args[0].starts_with("--"))) {
        std::cerr << "usage: " << kPlayUsage << "\n";
        return 2;
    }
    double seconds = 0;
    if (secondsText) {
        const auto parsed = platform::secondsOption("orbelin play", *secondsText);
        if (!parsed) return 2;
        seconds = *parsed;
    }
    if (sink && !platform::chooseSinkOption("orbelin play", *sink)) return 2;
    // FFmpeg's libraries load (about a tenth of a second) while the catalogue
    // opens and the station is chosen; the first connection waits for what is left.
    std::jthread ffmpegLoad([] { platform::ffmpeg::Library::load(); });

    ZKUDefaults::registerAppDefaults();
    if (!catalogueOpens()) return 1;
    const auto station = chooseStation(args.empty() ? std::nullopt : std::optional<std::string>(args[0]));
    if (!station) return 1;
    PlayerConsole::print(station->objectID() ? "Station " + std::to_string(*station->objectID()) + ": " +
                                                   station->title().value_or("")
                                             : "Address: " + station->title().value_or(""));

    ZKX::Player::Playlists::InitializeParsers();
    auto sound = ZKUSoundManager::sharedInstance();
    sound->configureAudioSession();
    auto console = std::make_shared<PlayerConsole>(record);
    ZKUSoundManagerDelegateManager::sharedInstance()->setDeviceDelegate(console);
    sound->playObject(station);

    // The end of --seconds and a signal stop playback the normal way: the
    // recording is closed first, then the stop is reported.
    platform::runMainLoop(seconds, [] { platform::RunLoop::stop(); });

    // A station that never played by the end of the run failed as a whole.
    if (!console->played() && !console->failed()) PlayerConsole::print(ZKXStreamManager::kTryOtherRadioError);
    ZKXStreamManager::sharedInstance()->stopRecordStream();
    if (sound->isPlaying()) sound->stopCurrentPlayingObject();
    ZKUSoundManagerDelegateManager::sharedInstance()->setDeviceDelegate({});
    const bool recorded = !record || !console->played() || reportRecordings(console->recordingPlayer());
    return console->played() && !console->failed() && recorded ? 0 : 1;
}

int runSearch(const Args& args) {
    if (printedHelp(args, kSearchUsage)) return 0;
    if (args.size() != 1) {
        std::cerr << "usage: " << kSearchUsage << "\n";
        return 2;
    }
    if (!catalogueOpens()) return 1;
    const auto found = searchCatalogue(args[0]);
    if (!found) return 1;
    for (const auto& radio : *found) printStationLine(*radio);
    if (found->empty()) fail("nothing found for \"" + args[0] + "\"");
    return found->empty() ? 1 : 0;
}

}  // namespace orbelin
