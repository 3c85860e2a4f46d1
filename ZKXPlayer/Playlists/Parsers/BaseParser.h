#pragma once
// The base of the playlist parsers. A parser is built on a downloaded body,
// asked once for its links and destroyed, all on one thread; parsers share
// nothing. pushLink is the one way every parser adds an address.
//
// parse throws only std::bad_alloc here; the XML parsers' constructors also
// throw std::logic_error when the parsers were never initialised.

#include <string>
#include <string_view>
#include <vector>

#include "ZKXPlayer/Playlists/Link.h"

namespace ZKX::Player::Playlists::Parsers {

class BaseParser {
public:
    // A UTF-8 byte-order mark at the start of the text is dropped, so that it
    // cannot hide the first entry.
    explicit BaseParser(std::string_view text);
    virtual ~BaseParser() = default;
    BaseParser(const BaseParser&) = delete;
    BaseParser& operator=(const BaseParser&) = delete;

    // The links found in the text, in the order found.
    virtual std::vector<Link> parse() const = 0;

    // Adds one address found in a playlist, as a new group: the address with
    // its carriage returns removed and its surrounding white space trimmed
    // must start with http, https, mms, mmsh, mmst, rtsp or rtmp and "://"
    // (letters in any case), or it is dropped with " >>> Invalid push" on the
    // console. An address holding "http://" is added with its mmsh:// and
    // mmst:// forms; one holding "mms://" is replaced by its mmsh://, mmst://
    // and http:// forms; any other is added alone. The group is one more than
    // the last link's: the list must hold only links that pushLink added.
    static void pushLink(std::string_view address, std::vector<Link>& links);

protected:
    const std::string& text() const noexcept { return text_; }

private:
    std::string text_;
};

}  // namespace ZKX::Player::Playlists::Parsers
