#pragma once
// Why a station did not play, for a run that plays stations many times and must say which one failed
// and how: the text the user was shown, then each stream the station player tried with how its attempt
// ended.
//
//   "Error: Try other radio.; streams tried: http://127.0.0.1:1/one (Connection refused), ..."
//
// Take it when the error is reported (the sound manager's delegate is called before the stream manager
// lets its player go). Header-only: the folder that includes it links ZKXPlayer. Main queue only.

#include <string>

#include "ZKXPlayer/ZKXENTPlayer.h"

namespace zkxtest {

inline std::string playFailure(const std::string& shown, const ZKXENTPlayer* player) {
    std::string tried;
    for (const auto& stream : player ? player->testedStreams() : std::vector<ZKXENTPlayer::Stream>{}) {
        const auto error = stream->error();
        tried += (tried.empty() ? "" : ", ") + stream->URL().absoluteString() + " (" +
                 (error ? error->localizedDescription() : std::string("no error")) + ")";
    }
    return (shown.empty() ? std::string("no error shown") : shown) +
           "; streams tried: " + (tried.empty() ? std::string("none") : tried);
}

}  // namespace zkxtest
