/*
 * Turns a list of objects, each a class name with JSON values, into a keyed archive and back.
 * Encoding puts the values into one flat list of slots, where a container holds the slot numbers
 * of its contents as UIDs; decoding starts at the root named under "$top" and follows those
 * numbers. Reading is all or nothing: one element that cannot be decoded leaves the caller without
 * the whole list. The file functions add only AtomicFile's reading and writing around this.
 */
#include "platform/storage/KeyedArchive.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/PropertyListCodec.h"

namespace platform {
namespace {

using nlohmann::json;

// Written into the archive and required by decodeArray(); the version below is written but not
// compared on reading.
constexpr const char* kArchiver = "NSKeyedArchiver";
constexpr std::int64_t kVersion = 100000;
constexpr const char* kNull = "$null";
constexpr const char* kClassKey = "$class";
// Deeper references than this are a loop or a hostile file.
constexpr int kMaxArchiveDepth = 64;
// Objects shared by reference can multiply what a small file decodes to (each level naming the
// one below twice doubles it); an archive this system writes holds far fewer values.
constexpr std::size_t kMaxValues = std::size_t{1} << 17;

json uid(std::uint64_t index) {
    return PropertyListCodec::uidValue(index);
}

// The index a reference names: a UID, or the {"CF$UID": n} dictionary that stands for one in the
// XML form; none for anything else.
std::optional<std::uint64_t> referenceIndex(const json& value) {
    if (auto index = PropertyListCodec::asUid(value)) return index;
    if (value.is_object() && value.size() == 1) {
        auto index = value.find("CF$UID");
        // Looked at as a signed number first, since -1 would become a huge index as an unsigned
        // one: {"CF$UID": 7} gives 7, a negative number none.
        if (index != value.end() && index->is_number_integer() && index->get<std::int64_t>() >= 0)
            return index->get<std::uint64_t>();
    }
    return std::nullopt;
}

class Encoder {
public:
    // Slot 0 goes to the null mark, which the decoder takes for no value, so real entries start at
    // 1.
    Encoder() { objects_.push_back(kNull); }

    // For one object of class A with the value x = 5 the slots become: 0 the null mark, 1 the root
    // array, 2 the object, 3 class A, 4 the number 5, 5 class NSArray. The slot list is moved out
    // at the end, so an encoder serves one call.
    json archive(const std::vector<KeyedArchive::Object>& objects) {
        const auto root = reserve();
        json elements = json::array();
        for (const auto& object : objects) elements.push_back(reference(object));
        objects_[root] = {{"NS.objects", elements}, {kClassKey, classReference("NSArray")}};
        return {{"$archiver", kArchiver},
                {"$version", kVersion},
                {"$top", {{"root", uid(root)}}},
                {"$objects", std::move(objects_)}};
    }

private:
    // Hands out a slot before its contents are known, so that a container comes before what it
    // holds; the caller must fill it.
    std::size_t reserve() {
        objects_.push_back(nullptr);
        return objects_.size() - 1;
    }

    json reference(const KeyedArchive::Object& object) {
        const auto index = reserve();
        // Built apart and stored by index at the end: the calls for the values append to objects_,
        // which may move its elements.
        json encoded = {{kClassKey, classReference(object.className)}};
        for (const auto& [key, value] : object.values.items()) encoded[key] = reference(value);
        objects_[index] = std::move(encoded);
        return uid(index);
    }

    json reference(const json& value) {
        const auto index = reserve();
        if (value.is_null()) {
            // A null gets an object of its own: a reference to slot 0 would make the decoder drop
            // the field, or refuse the archive when it stands in an array.
            objects_[index] = {{kClassKey, classReference("NSNull")}};
        } else if (value.is_array()) {
            json elements = json::array();
            for (const auto& element : value) elements.push_back(reference(element));
            objects_[index] = {{"NS.objects", std::move(elements)}, {kClassKey, classReference("NSArray")}};
        } else if (value.is_object()) {
            json keys = json::array();
            json elements = json::array();
            for (const auto& [key, element] : value.items()) {
                // Keys and values go into two lists matched by position, and a key takes a slot
                // like any other text. Equal texts are not shared.
                keys.push_back(reference(json(key)));
                elements.push_back(reference(element));
            }
            objects_[index] = {{"NS.keys", std::move(keys)},
                               {"NS.objects", std::move(elements)},
                               {kClassKey, classReference("NSDictionary")}};
        } else {
            objects_[index] = value;
        }
        return uid(index);
    }

    // A class is described once, at its first use; later uses get the same slot through classes_.
    json classReference(const std::string& name) {
        auto known = classes_.find(name);
        if (known != classes_.end()) return uid(known->second);
        const auto index = reserve();
        objects_[index] = {{"$classname", name}, {"$classes", {name, "NSObject"}}};
        classes_.emplace(name, index);
        return uid(index);
    }

    json objects_ = json::array();
    std::map<std::string, std::size_t> classes_;
};

// Works on a borrowed slot list, which must outlive it. An empty optional means refusal, whereas a
// null JSON value is a null that was decoded.
class Decoder {
public:
    explicit Decoder(const json& objects) : objects_(objects) {}

    // The object at `reference`; none when it is not one this system reads.
    std::optional<KeyedArchive::Object> object(const json& reference) const {
        const json* encoded = at(reference);
        if (!encoded || !encoded->is_object()) return std::nullopt;
        KeyedArchive::Object object;
        auto name = className(*encoded);
        if (!name) return std::nullopt;
        object.className = *name;
        for (const auto& [key, value] : encoded->items()) {
            auto reference = referenceIndex(value);
            // UID 0 is "$null": a value encoded as nil, which is no value at all.
            if (key == kClassKey || reference == 0u) continue;
            // A field may also hold its value directly, but then only a text, number or boolean is
            // taken; anything else refuses the object.
            auto decoded = reference ? this->value(value, 1) : plain(value);
            if (!decoded) return std::nullopt;
            object.values[key] = std::move(*decoded);
        }
        return object;
    }

    // The array at `reference`, its elements' references in order.
    std::optional<json> arrayElements(const json& reference) const {
        const json* encoded = at(reference);
        if (!encoded || !encoded->is_object()) return std::nullopt;
        auto name = className(*encoded);
        if (!name || (*name != "NSArray" && *name != "NSMutableArray")) return std::nullopt;
        auto elements = encoded->find("NS.objects");
        if (elements == encoded->end() || !elements->is_array()) return std::nullopt;
        return *elements;
    }

private:
    // Slot 0 and indexes past the end give a null pointer, which the callers take as a refusal.
    // Other answers point into objects_.
    const json* at(const json& reference) const {
        auto index = referenceIndex(reference);
        if (!index || *index == 0 || *index >= objects_.size()) return nullptr;
        return &objects_[*index];
    }

    std::optional<std::string> className(const json& encoded) const {
        auto reference = encoded.find(kClassKey);
        if (reference == encoded.end()) return std::nullopt;
        const json* described = at(*reference);
        if (!described || !described->is_object()) return std::nullopt;
        auto name = described->find("$classname");
        if (name == described->end() || !name->is_string()) return std::nullopt;
        return name->get<std::string>();
    }

    static std::optional<json> plain(const json& value) {
        if (value.is_string() || value.is_number() || value.is_boolean()) return value;
        return std::nullopt;
    }

    std::optional<json> value(const json& reference, int depth) const {
        // A visit costs one from the allowance even when the slot was visited before, so shared
        // references pay for each copy they make.
        if (depth > kMaxArchiveDepth || valuesLeft_ == 0) return std::nullopt;
        --valuesLeft_;
        const json* encoded = at(reference);
        if (!encoded) return std::nullopt;
        if (!encoded->is_object()) return plain(*encoded);
        auto name = className(*encoded);
        if (!name) return std::nullopt;
        if (*name == "NSNull") return json();
        // The encoder stores text directly in its slot; this reads the form that wraps it in an
        // object.
        if (*name == "NSString" || *name == "NSMutableString") {
            auto text = encoded->find("NS.string");
            if (text == encoded->end() || !text->is_string()) return std::nullopt;
            return *text;
        }
        auto elements = encoded->find("NS.objects");
        if (elements == encoded->end() || !elements->is_array()) return std::nullopt;
        if (*name == "NSArray" || *name == "NSMutableArray") {
            json array = json::array();
            for (const auto& element : *elements) {
                auto decoded = value(element, depth + 1);
                if (!decoded) return std::nullopt;
                array.push_back(std::move(*decoded));
            }
            return array;
        }
        if (*name == "NSDictionary" || *name == "NSMutableDictionary") {
            auto keys = encoded->find("NS.keys");
            if (keys == encoded->end() || !keys->is_array() || keys->size() != elements->size())
                return std::nullopt;
            json dictionary = json::object();
            for (std::size_t i = 0; i < keys->size(); ++i) {
                auto key = value((*keys)[i], depth + 1);
                auto element = value((*elements)[i], depth + 1);
                if (!key || !key->is_string() || !element) return std::nullopt;
                // Of two equal keys the later one stays.
                dictionary[key->get<std::string>()] = std::move(*element);
            }
            return dictionary;
        }
        return std::nullopt;
    }

    const json& objects_;
    mutable std::size_t valuesLeft_ = kMaxValues;
};

}  // namespace

std::string KeyedArchive::encodeArray(const std::vector<Object>& objects) {
    return PropertyListCodec::encode(Encoder().archive(objects));
}

std::optional<std::vector<KeyedArchive::Object>> KeyedArchive::decodeArray(std::string_view bytes) {
    // UIDs are kept, as referenceIndex() needs them to tell a reference from a plain number.
    auto archive = PropertyListCodec::decode(bytes, PropertyListCodec::Uids::Keep);
    if (!archive || archive->value("$archiver", json()) != kArchiver) return std::nullopt;
    auto objects = archive->find("$objects");
    auto top = archive->find("$top");
    if (objects == archive->end() || !objects->is_array() || top == archive->end() || !top->is_object() ||
        !top->contains("root")) {
        return std::nullopt;
    }
    // One decoder serves the whole list, so its elements draw on a single allowance of values.
    Decoder decoder(*objects);
    auto elements = decoder.arrayElements(top->at("root"));
    if (!elements) return std::nullopt;
    std::vector<Object> decoded;
    for (const auto& element : *elements) {
        auto object = decoder.object(element);
        if (!object) return std::nullopt;
        decoded.push_back(std::move(*object));
    }
    return decoded;
}

std::optional<std::string> KeyedArchive::writeArray(const std::filesystem::path& file,
                                                    const std::vector<Object>& objects) {
    std::string bytes;
    // Encoding ends before the file is touched: values refused with this exception give its text
    // and leave the old file as it was.
    try {
        bytes = encodeArray(objects);
    } catch (const std::invalid_argument& error) {
        return std::string(error.what());
    }
    return AtomicFile::write(file, bytes);
}

// None stands for a missing or unreadable file as well as for one that is no such archive; the
// answer does not tell them apart.
std::optional<std::vector<KeyedArchive::Object>> KeyedArchive::readArray(const std::filesystem::path& file) {
    auto bytes = AtomicFile::read(file);
    if (!bytes) return std::nullopt;
    return decodeArray(*bytes);
}

}  // namespace platform
