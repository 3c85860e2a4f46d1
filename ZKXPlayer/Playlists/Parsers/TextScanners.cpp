/*
 * Scans text by moving indexes forward and returns views into the caller's text, so the results
 * last no longer than that text. The find-all functions share one shape: a position `from` marks
 * where the next search starts, a match moves it past what was consumed, and the loop ends when
 * some needed character no longer occurs. For the patterns that begin with "<",
 * WordAfterOpenFinder locates the word and NextFinder objects remember the positions of the
 * delimiters, which avoids rereading long stretches when many candidates fail.
 */
#include "ZKXPlayer/Playlists/Parsers/TextScanners.h"

#include <array>
#include <cstddef>

#include "platform/text/Text.h"

namespace ZKX::Player::Playlists::Parsers::TextScanners {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool equalsIgnoringCase(std::string_view text, std::size_t at, std::string_view word) {
    // The first test keeps the subtraction in the second from wrapping when `at` lies past the
    // end.
    if (at > text.size() || text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (platform::asciiLower(text[at + i]) != platform::asciiLower(word[i])) return false;
    }
    return true;
}

std::size_t findIgnoringCase(std::string_view text, std::string_view word, std::size_t from) {
    if (word.empty()) return from <= text.size() ? from : npos;
    for (std::size_t at = from; at + word.size() <= text.size(); ++at) {
        if (equalsIgnoringCase(text, at, word)) return at;
    }
    return npos;
}

std::size_t endOfLine(std::string_view text, std::size_t from) {
    while (from < text.size() && !isLineEnd(text[from])) ++from;
    return from;
}

// The next position at or after a given one whose character passes a test.
// It remembers its last answer, so that a scan whose questions move forward
// through the text reads every character about once in all.
template <typename Test>
class NextFinder {
public:
    NextFinder(std::string_view text, Test test) : text_(text), test_(test) {}

    std::size_t from(std::size_t position) {
        // Nothing between askedFrom_ and found_ passed the test, so the old answer holds for that
        // whole range. In "ab<cd<" a question from 0 finds 2, one from 1 reuses it, and one from 3
        // scans on to 5. A miss stores npos, the largest value, so it also answers all later
        // positions.
        if (askedFrom_ != npos && position >= askedFrom_ && position <= found_) return found_;
        std::size_t at = position;
        while (at < text_.size() && !test_(text_[at])) ++at;
        askedFrom_ = position;
        found_ = at < text_.size() ? at : npos;
        return found_;
    }

private:
    std::string_view text_;
    Test test_;
    std::size_t askedFrom_ = npos;
    std::size_t found_ = npos;
};

auto finderOf(std::string_view text, char wanted) {
    char folded = platform::asciiLower(wanted);
    return NextFinder(text, [folded](char c) { return platform::asciiLower(c) == folded; });
}

// Each "<" whose first w-letter after it (w being the word's first letter,
// in any case) starts the word: the start of "<[^w]*WORD". Every "<" before
// that letter meets the same letter, so a miss skips them all.
class WordAfterOpenFinder {
public:
    // The word must not be empty, since its first letter is read here; both scanners that build
    // this finder return early for an empty word.
    WordAfterOpenFinder(std::string_view text, std::string_view word)
        : text_(text), word_(word), nextOpen_(finderOf(text, '<')), nextLetter_(finderOf(text, word[0])) {}

    // The position just after the next such word at or after `from`, or npos.
    // `from` moves on past the word's first letter, where a search for the
    // rest of the pattern that fails goes on.
    std::size_t next(std::size_t& from) {
        while (true) {
            std::size_t open = nextOpen_.from(from);
            if (open == npos) return npos;
            std::size_t letter = nextLetter_.from(open + 1);
            if (letter == npos) return npos;
            // This moves before the comparison, so a miss also makes progress. With the word "ref"
            // in "<param><ref", the first r is at 3 and does not start the word; the search
            // resumes at 4, finds "<" at 7 and the word at 8, and returns 11.
            from = letter + 1;
            if (equalsIgnoringCase(text_, letter, word_)) return letter + word_.size();
        }
    }

private:
    std::string_view text_;
    std::string_view word_;
    // The lambda's type has no name, so it is taken from finderOf. The character passed here does
    // not affect the type.
    decltype(finderOf(std::string_view(), 'a')) nextOpen_;
    decltype(finderOf(std::string_view(), 'a')) nextLetter_;
};

}  // namespace

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = endOfLine(text, start);
        lines.push_back(text.substr(start, end - start));
        if (end == text.size()) break;
        // CRLF is stepped over as one line end, so "a\r\n\r\nb" gives "a", an empty line and "b".
        // A line end that closes the text adds no further line.
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

bool isComment(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && isBlank(line[at])) ++at;
    return at < line.size() && line[at] == '#';
}

std::optional<std::string_view> firstToken(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && isBlank(line[start])) ++start;
    std::size_t end = start;
    while (end < line.size() && !isBlank(line[end])) ++end;
    // An empty line, or one of tabs and blanks alone, has no token.
    if (end == start) return std::nullopt;
    return line.substr(start, end - start);
}

std::optional<std::string_view> valueAfterKey(std::string_view line, std::string_view key) {
    // The first occurrence decides: any later one has no "=" after it either.
    std::size_t at = findIgnoringCase(line, key, 0);
    if (at == npos) return std::nullopt;
    std::size_t equals = line.find('=', at + key.size());
    if (equals == npos) return std::nullopt;
    std::size_t start = equals + 1;
    return line.substr(start, endOfLine(line, start) - start);
}

std::vector<std::string_view> findAllValuesAfterKey(std::string_view text, std::string_view key) {
    std::vector<std::string_view> found;
    auto nextEquals = finderOf(text, '=');
    std::size_t from = 0;
    while (true) {
        std::size_t at = findIgnoringCase(text, key, from);
        if (at == npos) break;
        // "[^=]*" crosses line ends, so the "=" may lie on a later line.
        std::size_t equals = nextEquals.from(at + key.size());
        if (equals == npos) break;
        std::size_t start = equals + 1;
        std::size_t end = endOfLine(text, start);
        found.push_back(text.substr(start, end - start));
        // Empty values are kept: "Ref1=\nRef2=x" with the key "Ref" gives an empty view and then
        // "x".
        from = end;
    }
    return found;
}

std::vector<std::string_view> findAllFromPrefix(std::string_view text, std::string_view prefix) {
    std::vector<std::string_view> found;
    std::size_t from = 0;
    while (true) {
        std::size_t at = findIgnoringCase(text, prefix, from);
        if (at == npos) break;
        std::size_t end = endOfLine(text, at + prefix.size());
        found.push_back(text.substr(at, end - at));
        from = end;
    }
    return found;
}

std::vector<std::string_view> findAllQuotedAfterWord(std::string_view text, std::string_view word,
                                                     ClosingQuote closing) {
    std::vector<std::string_view> found;
    if (word.empty()) return found;
    // One finder per kind of question, so that each one's questions move forward.
    WordAfterOpenFinder words(text, word);
    auto nextOpeningQuote = finderOf(text, '"');
    auto nextClosingQuote = finderOf(text, '"');
    std::size_t from = 0;
    while (true) {
        std::size_t afterWord = words.next(from);
        if (afterWord == npos) break;
        std::size_t opening = nextOpeningQuote.from(afterWord);
        if (opening == npos) break;  // no quote now means none for a later "<" either
        // The pattern needs at least one character between word and quote. Retrying cannot loop
        // forever, because words.next has already moved `from` past the word's first letter.
        if (opening == afterWord) continue;
        std::size_t start = opening + 1;
        std::size_t closingQuote = nextClosingQuote.from(start);
        if (closingQuote == npos) {
            // No closing quote remains for later candidates either, so both modes stop here; the
            // optional one first takes the rest of the text if there is any.
            if (closing == ClosingQuote::Required || start == text.size()) break;
            found.push_back(text.substr(start));
            break;
        }
        if (closingQuote == start) continue;
        found.push_back(text.substr(start, closingQuote - start));
        // A required quote is part of the match and is passed over, while an optional one is left
        // for the next search to start on.
        from = closing == ClosingQuote::Required ? closingQuote + 1 : closingQuote;
    }
    return found;
}

std::vector<std::string_view> findAllElementText(std::string_view text, std::string_view word) {
    std::vector<std::string_view> found;
    if (word.empty()) return found;
    WordAfterOpenFinder words(text, word);
    auto nextClose = finderOf(text, '>');
    auto nextTextEnd = finderOf(text, '<');
    std::size_t from = 0;
    while (true) {
        std::size_t afterWord = words.next(from);
        if (afterWord == npos) break;
        std::size_t close = nextClose.from(afterWord);
        if (close == npos) break;
        std::size_t start = close + 1;
        std::size_t next = nextTextEnd.from(start);
        if (next == npos) break;
        // An element without text gives nothing, and the search resumes just after the word's
        // first letter.
        if (next == start) continue;
        found.push_back(text.substr(start, next - start));
        // The rest of the line belongs to the match, so "<title>A</title><title>B</title>" on one
        // line gives "A" alone.
        from = endOfLine(text, next + 1);
    }
    return found;
}

bool isNamespaceValue(std::string_view text, std::size_t position) {
    if (position == 0 || position > text.size()) return false;
    // From here the check walks backwards: opening quote, white space, "=", white space, then the
    // attribute name.
    std::size_t at = position - 1;
    if (text[at] != '"' && text[at] != '\'') return false;
    while (at > 0 && isSpace(text[at - 1])) --at;
    if (at == 0 || text[at - 1] != '=') return false;
    --at;
    while (at > 0 && isSpace(text[at - 1])) --at;
    const std::size_t nameEnd = at;
    auto isNameCharacter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_' || c == '.' || c == ':';
    };
    while (at > 0 && isNameCharacter(text[at - 1])) --at;
    const std::string_view name = text.substr(at, nameEnd - at);
    // The whole name was collected, so "myxmlns" and "xmlnsx" both fail. name[5] is read only when
    // the name is longer than five characters.
    return equalsIgnoringCase(name, 0, "xmlns") && (name.size() == 5 || name[5] == ':');
}

bool containsPattern(std::string_view text, std::string_view pattern) {
    if (pattern.size() > text.size()) return false;
    for (std::size_t at = 0; at + pattern.size() <= text.size(); ++at) {
        std::size_t i = 0;
        for (; i < pattern.size(); ++i) {
            char c = text[at + i];
            // The pattern "a.c" is found in "abc" but not in "a\nc". An empty pattern is found in
            // any text.
            if (pattern[i] == '.' ? isLineEnd(c)
                                  : platform::asciiLower(c) != platform::asciiLower(pattern[i]))
                break;
        }
        if (i == pattern.size()) return true;
    }
    return false;
}

bool startsWithStreamScheme(std::string_view text) {
    static constexpr std::array<std::string_view, 7> schemes = {"http", "https", "mms", "mmsh",
                                                                "mmst", "rtsp",  "rtmp"};
    std::size_t at = 0;
    while (at < text.size() && isSpace(text[at])) ++at;
    for (std::string_view scheme : schemes) {
        if (equalsIgnoringCase(text, at, scheme) && text.substr(at + scheme.size(), 3) == "://") return true;
    }
    return false;
}

}  // namespace ZKX::Player::Playlists::Parsers::TextScanners
