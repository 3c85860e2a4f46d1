#pragma once
// An ads script: the answers of the ad networks' stand-ins (AdNetworks.h) for a run, one line each
// (`orbelin ui --ads-script FILE`):
//
//   # a comment; blank lines are skipped
//   NETWORK ANSWER [after SECONDS]   ANSWER: fill, nofill, fail-at-show, expire or dismiss (the
//                                    user closes the ad as soon as it shows); SECONDS on the run's
//                                    clock before the network answers a load (0 to 86400)
//   NETWORK via CLASS [PARAMETER]    an AdMob unit served through the custom-event class CLASS,
//                                    which gets PARAMETER as the mediation's server parameter
//
// NETWORK is admob, admob_2, admob_3, mopub, facebook, amazon, or * for every network without a
// line of its own (`via` takes AdMob's names only). A network has at most one line.
//
// Any thread. parse() and read() throw AdScriptFile::Error, whose text names the line (and the
// file) at fault; nothing else throws but std::bad_alloc.

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/sdk/AdNetworks.h"

namespace sdk {

class AdScriptFile {
public:
    // The answers by network name; "" for the line of *.
    using Scripts = std::map<std::string, AdScript>;

    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Larger scripts are refused unread.
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    AdScriptFile() = delete;

    // "line N: what is wrong" for the first bad line.
    static Scripts parse(std::string_view text);
    // "FILE:N: what is wrong", or "FILE: why it cannot be read".
    static Scripts read(const std::filesystem::path& file);
    // Gives each network of `scripts` its answer.
    static void apply(const Scripts& scripts, RecordingAdNetworks& networks);
};

}  // namespace sdk
