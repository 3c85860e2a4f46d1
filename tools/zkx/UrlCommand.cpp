#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>

#include "ZKXPlayer/Url.h"
#include "tools/zkx/Command.h"

namespace {

constexpr const char* kUrlUsage = "zkx url ADDRESS [--host HOST --hint N]";

// N of "--hint N": a whole number from 0 to 255.
std::optional<std::uint8_t> versionHint(const std::string& text) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// Parses an address as the player does before opening a stream and prints the
// normalised address it would open, or the parser's message. With --host the
// host is replaced first, as the player does with an address it resolved
// through NAT64 (hint 0, 4 or 6: the kind comes from the text; any other
// value: an IPvFuture address of that version).
int runUrl(zkx::Args args) {
    const bool withHost = std::find(args.begin(), args.end(), "--host") != args.end();
    const std::string host = zkx::takeOption(args, "--host");
    const std::string hintText = zkx::takeOption(args, "--hint");
    const auto hint = hintText.empty() ? std::optional<std::uint8_t>(0) : versionHint(hintText);
    if (args.size() != 1 || !hint || (!withHost && !hintText.empty())) {
        std::cerr << "usage: " << kUrlUsage << "\n";
        return 2;
    }
    try {
        ZKX::Player::Url url(args[0]);
        if (withHost) url.replace_host(host, *hint);
        zkx::emit({{"url", url.text()}});
        return 0;
    } catch (const ZKX::Player::Url::parse_error& e) {
        return zkx::fail(e.what());
    } catch (const ZKX::Player::Url::build_error& e) {
        return zkx::fail(e.what());
    }
}

zkx::Registration urlRegistration("url", kUrlUsage, runUrl);

}  // namespace
