#include "platform/media/ffmpeg/OpenOptions.h"

#include <algorithm>
#include <cctype>

#include "platform/DeploymentSettings.h"
#include "platform/Text.h"

namespace ZKX::FFmpeg {
namespace {

struct ContentType {
    const char* type;
    const char* format;
};

constexpr ContentType kStreamTypes[] = {
    {"audio/mpeg", "mp3"},   {"audio/mp3", "mp3"},       {"audio/mpeg3", "mp3"}, {"audio/x-mpeg", "mp3"},
    {"audio/x-mp3", "mp3"},  {"audio/aac", "aac"},       {"audio/aacp", "aac"},  {"audio/x-aac", "aac"},
    {"audio/x-aacp", "aac"}, {"application/ogg", "ogg"}, {"audio/ogg", "ogg"},   {"audio/x-ogg", "ogg"},
};

}  // namespace

Dictionary OpenOptions::build() const {
    Dictionary options;
    options.set("icy", "1");
    std::string protocols = localFileOnly ? "file" : kNetworkProtocols;
    if (allowFileForTesting && !localFileOnly) protocols += ",file";
    options.set("protocol_whitelist", protocols);
    if (verifyTls) {
        options.set("tls_verify", "1");
        options.set("ca_file", kSystemCaFile);
    } else {
        options.set("tls_verify", "0");
    }
    if (liveStream) {
        options.set("probesize", std::to_string(kLiveProbeBytes));
        options.set("analyzeduration", std::to_string(kLiveAnalyzeMicroseconds));
    }
    return options;
}

bool OpenOptions::tlsVerificationWanted() {
    const nlohmann::json value = platform::DeploymentSettings::value("stream_tls_verify");
    return !(value.is_boolean() && !value.get<bool>());
}

const AVInputFormat* OpenOptions::formatForContentType(std::string_view contentType) {
    contentType = contentType.substr(0, contentType.find(';'));
    while (!contentType.empty() && std::isspace(static_cast<unsigned char>(contentType.back())))
        contentType.remove_suffix(1);
    while (!contentType.empty() && std::isspace(static_cast<unsigned char>(contentType.front())))
        contentType.remove_prefix(1);
    const std::string lower = platform::asciiLowercased(contentType);
    for (const auto& known : kStreamTypes)
        if (lower == known.type) return av_find_input_format(known.format);
    return nullptr;
}

}  // namespace ZKX::FFmpeg
