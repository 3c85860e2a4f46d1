#pragma once
// Builds binary property lists object by object, for the shapes no writer makes: one object named
// from many places, references that loop, nesting far past any real file.
//
//   zkxtest::BinaryPlistBuilder plist;
//   auto text = plist.text("x");
//   auto pair = plist.array({text, text});
//   std::string bytes = plist.bytes(plist.dictionary({plist.text("key")}, {pair}));
//
// Object numbers are the order of the calls, from 0. A plain value; one thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zkxtest {

class BinaryPlistBuilder {
public:
    using Ref = std::uint32_t;

    Ref integer(std::uint8_t value) { return add(std::string{'\x10', static_cast<char>(value)}); }
    Ref text(std::string_view ascii) { return add(withCount(0x5, ascii.size()) + std::string(ascii)); }
    Ref array(const std::vector<Ref>& items) { return add(withCount(0xA, items.size()) + refs(items)); }
    Ref dictionary(const std::vector<Ref>& keys, const std::vector<Ref>& values) {
        return add(withCount(0xD, keys.size()) + refs(keys) + refs(values));
    }
    // An object whose encoding is set later (to refer to objects made after it).
    Ref placeholder() { return add({}); }
    void set(Ref object, const std::vector<Ref>& arrayItems) {
        objects_[object] = withCount(0xA, arrayItems.size()) + refs(arrayItems);
    }

    // The whole file with `root` as its top object.
    std::string bytes(Ref root) const {
        std::string file = "bplist00";
        std::vector<std::uint64_t> offsets;
        for (const auto& object : objects_) {
            offsets.push_back(file.size());
            file += object;
        }
        const std::uint64_t table = file.size();
        for (const auto offset : offsets) file += bigEndian(offset, 8);
        file += std::string(6, '\0');
        file += '\x08';  // offset size
        file += '\x04';  // reference size
        file += bigEndian(objects_.size(), 8) + bigEndian(root, 8) + bigEndian(table, 8);
        return file;
    }

private:
    Ref add(std::string encoded) {
        objects_.push_back(std::move(encoded));
        return static_cast<Ref>(objects_.size() - 1);
    }

    static std::string bigEndian(std::uint64_t value, int size) {
        std::string out(static_cast<std::size_t>(size), '\0');
        for (int i = size - 1; i >= 0; --i, value >>= 8)
            out[static_cast<std::size_t>(i)] = static_cast<char>(value);
        return out;
    }

    // The marker of `kind` with its count, inline below 15, else as a following 4-byte integer.
    static std::string withCount(unsigned kind, std::size_t count) {
        if (count < 15) return std::string(1, static_cast<char>((kind << 4) | count));
        return std::string(1, static_cast<char>((kind << 4) | 0xF)) + '\x12' + bigEndian(count, 4);
    }

    static std::string refs(const std::vector<Ref>& items) {
        std::string out;
        for (const auto item : items) out += bigEndian(item, 4);
        return out;
    }

    std::vector<std::string> objects_;
};

}  // namespace zkxtest
