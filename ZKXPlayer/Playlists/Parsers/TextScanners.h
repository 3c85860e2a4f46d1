#pragma once
// Hand-written scanners for the patterns with which the playlist parsers and
// the type detection read outside text. Each one gives exactly what a
// leftmost, backtracking regular-expression search (ECMAScript grammar,
// ignoring case, "." not matching a line end) gives for the pattern written
// above it, in time linear in the text, without recursion: no body can make
// them slow or blow the stack, which a regular-expression engine does not
// promise. "Find-all" means: search, take the capture, go on searching after
// the end of the match.
//
// Pure functions over views of the caller's text; any thread; nothing throws
// but std::bad_alloc.

#include <optional>
#include <string_view>
#include <vector>

namespace ZKX::Player::Playlists::Parsers::TextScanners {

// The lines of a text: a line ends at CR, LF or CRLF, and the ends are not
// part of the lines. Text after the last line end is one more line.
std::vector<std::string_view> splitLines(std::string_view text);

// "^[\t ]*#.*" on one line.
bool isComment(std::string_view line);

// "[\t ]*([^\t ]+).*" on one line: its first run of characters other than
// tab and blank.
std::optional<std::string_view> firstToken(std::string_view line);

// "[\t ]*KEY[^=]*=(.*)" on one line: what follows the first "=" after the
// first occurrence of the key.
std::optional<std::string_view> valueAfterKey(std::string_view line, std::string_view key);

// Find-all of "[\t ]*KEY[^=]*=(.*)" over a whole text: the "=" may be on a
// later line, the value runs to the end of the line of the "=".
std::vector<std::string_view> findAllValuesAfterKey(std::string_view text, std::string_view key);

// Find-all of "(PREFIX.*)": from each occurrence of the prefix to the end of
// its line (so at most one a line).
std::vector<std::string_view> findAllFromPrefix(std::string_view text, std::string_view prefix);

enum class ClosingQuote { Required, Optional };

// Find-all of `<[^w]*WORD[^"]+"([^"]+)"` (ClosingQuote::Required) or
// `<[^w]*WORD[^"]+"([^"]+)` (Optional), where w is the word's first letter:
// the text between the first pair of double quotes after a "<" whose first
// w-letter starts the word.
std::vector<std::string_view> findAllQuotedAfterWord(std::string_view text, std::string_view word,
                                                     ClosingQuote closing);

// Find-all of "<[^w]*WORD[^>]*>([^<]+)<.*", w being the word's first letter:
// the text between the next ">" and "<" after a "<" whose first w-letter
// starts the word; the match runs on to the end of that line.
std::vector<std::string_view> findAllElementText(std::string_view text, std::string_view word);

// Whether `position` starts the value of an XML namespace declaration:
// `xmlns="`, `xmlns:prefix='` (any case, blanks around "=") ends just before it.
bool isNamespaceValue(std::string_view text, std::size_t position);

// A search for PATTERN, ignoring case, where a "." of the pattern stands for
// any one character but a line end and every other character for itself.
bool containsPattern(std::string_view text, std::string_view pattern);

// "\s*(http|https|mms|mmsh|mmst|rtsp|rtmp)://.*" anchored at the start:
// after leading white space the text starts with one of the stream schemes.
bool startsWithStreamScheme(std::string_view text);

}  // namespace ZKX::Player::Playlists::Parsers::TextScanners
