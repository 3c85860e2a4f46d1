#pragma once
// Keyed archives, in place of the phone platform's keyed archiver: a binary property list
// {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": UID}, "$objects": [...]}
// whose objects refer to one another by UID, each object naming its class. Only what this system
// archives: a root array of objects of the application's own classes, each encoded as named
// values (texts, numbers, booleans, null, and arrays and dictionaries of them).
//
// JSON values map to the archive's classes as follows: texts, numbers and booleans are stored as
// they are; null as an NSNull object; arrays as NSArray, dictionaries as NSDictionary. Reading also
// takes the mutable kinds, NSString objects and the XML form's {"CF$UID": n} references. Anything else in an
// object's value (a nested object of an application class, a date, data) makes the archive unreadable,
// and so do references nested too deep or an archive that would decode to too many values.
//
// Stateless: any thread. Throws std::bad_alloc, and std::invalid_argument from encode for a value
// a property list cannot hold (a text holding NUL, see PropertyListCodec).

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class KeyedArchive {
public:
    // One archived object: its class name and its encoded values by key (a JSON object).
    struct Object {
        std::string className;
        nlohmann::json values = nlohmann::json::object();

        bool operator==(const Object&) const = default;
    };

    // The archive of an array holding `objects`, as a binary property list.
    static std::string encodeArray(const std::vector<Object>& objects);
    // The objects of the array at the archive's root; none when `bytes` is not such an archive.
    static std::optional<std::vector<Object>> decodeArray(std::string_view bytes);

    // encodeArray written to `file` through AtomicFile (0600); the reason when it could not be.
    static std::optional<std::string> writeArray(const std::filesystem::path& file,
                                                 const std::vector<Object>& objects);
    // decodeArray of the file; none when it is missing or unreadable.
    static std::optional<std::vector<Object>> readArray(const std::filesystem::path& file);
};

}  // namespace platform
