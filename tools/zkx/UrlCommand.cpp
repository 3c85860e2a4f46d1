#include <iostream>

#include "ZKXPlayer/Url.h"
#include "tools/zkx/Command.h"

namespace {

// Parses an address as the player does before opening a stream and prints the
// normalised address it would open, or the parser's message.
int runUrl(zkx::Args args) {
    if (args.size() != 1) {
        std::cerr << "usage: zkx url ADDRESS\n";
        return 2;
    }
    try {
        ZKX::Player::Url url(args[0]);
        zkx::emit({{"url", url.text()}});
        return 0;
    } catch (const ZKX::Player::Url::parse_error& e) {
        return zkx::fail(e.what());
    } catch (const ZKX::Player::Url::build_error& e) {
        return zkx::fail(e.what());
    }
}

zkx::Registration reg("url", "zkx url ADDRESS", runUrl);

}  // namespace
