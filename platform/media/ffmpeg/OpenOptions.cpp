/*
 * Turns the flags of an OpenOptions into the dictionary that FFmpeg opens an input with, and maps
 * a content type or an address to an input format. A caller that gets a format here can ask
 * smallProbeSuffices() whether to set smallProbe before build(). Both lookups compare lowercased
 * text with the tables, whose keys must therefore be lowercase.
 */
#include "platform/media/ffmpeg/OpenOptions.h"

#include <nlohmann/json.hpp>

#include "platform/config/DeploymentSettings.h"
#include "platform/text/Text.h"

namespace platform::ffmpeg {
namespace {

struct NamedFormat {
    const char* name;  // a content type or an extension
    const char* format;
};

constexpr NamedFormat kExtensions[] = {{"mp3", "mp3"}, {"aac", "aac"}, {"ogg", "ogg"}, {"oga", "ogg"}};

constexpr NamedFormat kStreamTypes[] = {
    {"audio/mpeg", "mp3"},   {"audio/mp3", "mp3"},       {"audio/mpeg3", "mp3"}, {"audio/x-mpeg", "mp3"},
    {"audio/x-mp3", "mp3"},  {"audio/aac", "aac"},       {"audio/aacp", "aac"},  {"audio/x-aac", "aac"},
    {"audio/x-aacp", "aac"}, {"application/ogg", "ogg"}, {"audio/ogg", "ogg"},   {"audio/x-ogg", "ogg"},
};

}  // namespace

Dictionary OpenOptions::build() const {
    Dictionary options;
    options.set("icy", "1");
    std::string protocols = localFileOnly ? "file" : kNetworkProtocols;
    // localFileOnly wins over the test flag: its list stays "file" alone.
    if (allowFileForTesting && !localFileOnly) protocols += ",file";
    options.set("protocol_whitelist", protocols);
    if (verifyTls) {
        options.set("tls_verify", "1");
        options.set("ca_file", kSystemCaFile);
    } else {
        options.set("tls_verify", "0");
    }
    if (liveStream) {
        // smallProbe counts only here: without liveStream it changes nothing.
        options.set("probesize", std::to_string(smallProbe ? kNamedFormatProbeBytes : kLiveProbeBytes));
        options.set("analyzeduration", std::to_string(kLiveAnalyzeMicroseconds));
        options.set("indexmem", std::to_string(kLiveIndexBytes));
    }
    return options;
}

bool OpenOptions::tlsVerificationWanted() {
    const nlohmann::json value = platform::DeploymentSettings::value("stream_tls_verify");
    // Only a boolean false turns verification off; a value of another type, such as 0 or the
    // string "false", leaves it on.
    return !(value.is_boolean() && !value.get<bool>());
}

const AVInputFormat* OpenOptions::formatForContentType(std::string_view contentType) {
    contentType = platform::trimmed(contentType.substr(0, contentType.find(';')), " \t\r\n\v\f");
    const std::string lower = platform::asciiLowercased(contentType);
    for (const auto& known : kStreamTypes)
        if (lower == known.name) return av_find_input_format(known.format);
    return nullptr;
}

const AVInputFormat* OpenOptions::formatForAddress(std::string_view address) {
    // The query and fragment go first, since they may hold slashes and dots of their own.
    address = address.substr(0, address.find_first_of("?#"));
    const auto scheme = address.find("://");
    if (scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
    const auto path = address.find('/');
    // Without a path there is no extension: the dot in a bare host name such as radio.aac must not
    // count as one.
    if (path == std::string_view::npos) return nullptr;
    address.remove_prefix(path);
    const auto dot = address.rfind('.');
    // A slash after the last dot means that the dot belongs to a directory: "/v1.aac/stream" gives
    // none.
    if (dot == std::string_view::npos || address.find('/', dot) != std::string_view::npos) return nullptr;
    const std::string extension = platform::asciiLowercased(address.substr(dot + 1));
    for (const auto& known : kExtensions)
        if (extension == known.name) return av_find_input_format(known.format);
    return nullptr;
}

bool OpenOptions::smallProbeSuffices(const AVInputFormat* format) {
    return format && format != av_find_input_format("aac");
}

}  // namespace platform::ffmpeg
