/*
 * Maps each exception domain to a string literal, which callers may keep without copying or
 * freeing.
 */
#include "ZKXPlayer/Exception.h"

namespace ZKX {

const char* Exception::domainName(ExceptionDomain domain) noexcept {
    switch (domain) {
        case ExceptionDomain::AVFormat:
            return "ExceptionDomainAVFormat";
        case ExceptionDomain::AudioStreamReader:
            return "ExceptionDomainAudioStreamReader";
        case ExceptionDomain::AudioStreamRecorder:
            return "ExceptionDomainAudioStreamRecorder";
        case ExceptionDomain::Playlists:
            return "ExceptionDomainPlaylists";
    }
    // Reached only when an integer outside 0 to 3 was cast to the enum.
    return "";
}

}  // namespace ZKX
