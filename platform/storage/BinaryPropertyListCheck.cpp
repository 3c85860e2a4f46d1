/*
 * Adds up what a binary property list would expand to without building any of it. A Scan takes the
 * layout from the trailer at the end of the bytes and goes down from the root: expand() guards
 * against depth, loops and repeated work, while measure() reads one object and calls expand() for
 * its children. A failure comes back as an empty optional through each level and ends as false.
 */
#include "platform/storage/BinaryPropertyListCheck.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view kMagic = "bplist00";
constexpr std::uint64_t kTrailerSize = 32;

// Object kinds, the high half of an object's first byte.
constexpr unsigned kData = 0x4;
constexpr unsigned kAsciiText = 0x5;
constexpr unsigned kUtf16Text = 0x6;
constexpr unsigned kUtf8Text = 0x7;
constexpr unsigned kArray = 0xA;
constexpr unsigned kOrderedSet = 0xB;
constexpr unsigned kSet = 0xC;
constexpr unsigned kDictionary = 0xD;

// Reads `size` big-endian bytes at `at` into `value`; false past the end.
bool readBigEndian(std::string_view bytes, std::uint64_t at, std::uint64_t size, std::uint64_t& value) {
    // The position is compared before the subtraction, which would otherwise wrap round; more than
    // 8 bytes would not fit the value. The bytes 01 02 read as 258.
    if (size == 0 || size > 8 || at > bytes.size() || bytes.size() - at < size) return false;
    value = 0;
    for (std::uint64_t i = 0; i < size; ++i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return true;
}

// What an object reads as, its references followed.
struct Expansion {
    std::uint64_t objects = 0;
    std::uint64_t bytes = 0;
    int height = 0;  // levels of arrays and dictionaries below it
};

// Good for one call: staysWithin() fills in the layout fields that expand() and measure() rely on.
class Scan {
public:
    Scan(std::string_view bytes, const BinaryPropertyListCheck::Limits& limits)
        : bytes_(bytes), limits_(limits) {}

    bool staysWithin() {
        if (!bytes_.starts_with(kMagic) || bytes_.size() < kMagic.size() + kTrailerSize) return true;
        trailer_ = bytes_.size() - kTrailerSize;
        offsetSize_ = static_cast<std::uint8_t>(bytes_[trailer_ + 6]);
        referenceSize_ = static_cast<std::uint8_t>(bytes_[trailer_ + 7]);
        std::uint64_t objects = 0;
        std::uint64_t root = 0;
        if (!readBigEndian(bytes_, trailer_ + 8, 8, objects) ||
            !readBigEndian(bytes_, trailer_ + 16, 8, root) ||
            !readBigEndian(bytes_, trailer_ + 24, 8, table_))
            return false;
        // Dividing keeps the comparison free of overflow: 100 bytes of table with 2-byte offsets
        // hold 50 objects at most. Once this holds, each entry that measure() looks up lies before
        // the trailer, and the vectors below stay in proportion to the file.
        if (offsetSize_ == 0 || offsetSize_ > 8 || referenceSize_ == 0 || referenceSize_ > 8 ||
            table_ > trailer_ || objects > (trailer_ - table_) / offsetSize_ || objects > limits_.objects)
            return false;
        state_.assign(objects, State::Unseen);
        expansions_.resize(objects);
        const auto expansion = expand(root, 0);
        // measure() compares totals with the limits for containers alone, so a root that is a
        // single text is judged here.
        return expansion && expansion->objects <= limits_.objects && expansion->bytes <= limits_.bytes;
    }

private:
    enum class State : std::uint8_t { Unseen, Open, Done };

    // What the object `index` reads as at `depth`; none when it must not be read.
    std::optional<Expansion> expand(std::uint64_t index, int depth) {
        // An Open object is still being measured further up the stack, so meeting it again means a
        // loop.
        if (depth > limits_.depth || index >= state_.size() || state_[index] == State::Open)
            return std::nullopt;
        if (state_[index] == State::Unseen) {
            state_[index] = State::Open;
            auto expansion = measure(index, depth);
            if (!expansion) return std::nullopt;
            expansions_[index] = *expansion;
            state_[index] = State::Done;
        }
        const Expansion& expansion = expansions_[index];
        // The kept height is checked at each place of use: under a limit of 8, an object of height
        // 3 fits at depth 2 but not at depth 6, as 6 + 3 is 9.
        if (depth + expansion.height > limits_.depth) return std::nullopt;
        return expansion;
    }

    std::optional<Expansion> measure(std::uint64_t index, int depth) {
        std::uint64_t at = 0;
        if (!readBigEndian(bytes_, table_ + index * offsetSize_, offsetSize_, at) || at >= trailer_)
            return std::nullopt;
        const auto marker = static_cast<std::uint8_t>(bytes_[at]);
        const unsigned kind = marker >> 4;
        Expansion expansion{1, 0, 0};
        if (kind != kData && kind != kAsciiText && kind != kUtf16Text && kind != kUtf8Text &&
            kind != kArray && kind != kOrderedSet && kind != kSet && kind != kDictionary)
            return expansion;
        std::uint64_t count = marker & 0x0F;
        std::uint64_t start = at + 1;
        // A low half of 15 says that the count follows as an integer with its own marker: 5F 10 14
        // is a text of 20 characters, which starts three bytes after the object does.
        if (count == 0x0F) {
            if (start >= trailer_) return std::nullopt;
            const auto countMarker = static_cast<std::uint8_t>(bytes_[start]);
            const std::uint64_t countSize = std::uint64_t{1} << (countMarker & 0x03);
            if ((countMarker >> 4) != 0x1 || !readBigEndian(bytes_, start + 1, countSize, count))
                return std::nullopt;
            start += 1 + countSize;
        }
        if (kind == kData || kind == kAsciiText || kind == kUtf16Text || kind == kUtf8Text) {
            const std::uint64_t unit = kind == kUtf16Text ? 2 : 1;
            if (start > trailer_ || count > (trailer_ - start) / unit) return std::nullopt;
            if (kind != kData && holdsNul(start, count, unit)) return std::nullopt;
            // UTF-16 grows by half as UTF-8.
            expansion.bytes = kind == kUtf16Text ? count * 3 : count;
            return expansion;
        }
        const std::uint64_t references = kind == kDictionary ? 2 * count : count;
        if (start > trailer_ || references > (trailer_ - start) / referenceSize_) return std::nullopt;
        for (std::uint64_t i = 0; i < references; ++i) {
            std::uint64_t child = 0;
            readBigEndian(bytes_, start + i * referenceSize_, referenceSize_, child);
            const auto inner = expand(child, depth + 1);
            if (!inner) return std::nullopt;
            // Each stays within its limit, so the sum of two cannot overflow.
            expansion.objects += inner->objects;
            expansion.bytes += inner->bytes;
            expansion.height = std::max(expansion.height, inner->height + 1);
            // An array that names one text twice makes 3 objects, and one that names that array
            // twice makes 7. Checking after each child stops such doubling early.
            if (expansion.objects > limits_.objects || expansion.bytes > limits_.bytes) return std::nullopt;
        }
        return expansion;
    }

    // A UTF-16 unit is NUL when both its bytes are zero, so 00 41 passes. The caller has checked
    // that the range lies within the bytes.
    bool holdsNul(std::uint64_t start, std::uint64_t count, std::uint64_t unit) const {
        for (std::uint64_t k = 0; k < count; ++k) {
            const char* first = bytes_.data() + start + k * unit;
            if (first[0] == '\0' && (unit == 1 || first[1] == '\0')) return true;
        }
        return false;
    }

    std::string_view bytes_;
    BinaryPropertyListCheck::Limits limits_;
    std::uint64_t trailer_ = 0;
    std::uint64_t table_ = 0;
    std::uint8_t offsetSize_ = 0;
    std::uint8_t referenceSize_ = 0;
    std::vector<State> state_;
    std::vector<Expansion> expansions_;
};

}  // namespace

bool BinaryPropertyListCheck::staysWithin(std::string_view bytes, const Limits& limits) {
    return Scan(bytes, limits).staysWithin();
}

}  // namespace platform
