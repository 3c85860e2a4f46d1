#pragma once
// A catalogue answer of the service ("radios"), either held whole or read from a file as a stream:
// a walk of one of its top-level lists hands over one entry at a time, each built on its own, so
// that a file answer of any size is read with memory for one entry. A file is read whole once,
// to check it and to note where its lists lie; each walk then reads its list's bytes again.
//
//   auto answer = ZKXCatalogueAnswer::inFile(path, &why);   // checked whole, first
//   answer->forEach("radios", [](const nlohmann::json& entry) { ...; return true; });
//
// Thread-safe as a plain value (walks of one answer may run on several threads). Nothing throws
// apart from allocation failure.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class ZKXCatalogueAnswer {
public:
    using Entry = std::function<bool(const nlohmann::json& entry)>;
    // Where a top-level list lies in a file: its bytes [begin, end).
    struct Range {
        std::uint64_t begin = 0;
        std::uint64_t end = 0;
    };

    // An empty object.
    ZKXCatalogueAnswer();
    // The answer held whole.
    explicit ZKXCatalogueAnswer(nlohmann::json answer);
    // The answer in `file`, once it is known to be one JSON document that nests no deeper than
    // platform::kMaximumJsonDepth, read as a stream; none (and `why`, when given) otherwise.
    static std::optional<ZKXCatalogueAnswer> inFile(const std::filesystem::path& file,
                                                    std::string* why = nullptr);

    // The top-level value `key` when it is neither a list nor an object (those are walked); null
    // when absent or when the answer is not an object.
    const nlohmann::json& scalar(const char* key) const;
    // Hands `entry` the elements of the top-level list `key`, in order (none when the answer has no
    // such list); `entry` answering false ends the walk. False when the walk ended early or the
    // file could no longer be read.
    bool forEach(const char* key, const Entry& entry) const;

private:
    std::shared_ptr<const nlohmann::json> whole_;
    std::filesystem::path file_;
    // Of a file's answer: the top-level values that are neither lists nor objects, and where each
    // list lies (of two members of one name, the later).
    nlohmann::json scalars_;
    std::map<std::string, Range> lists_;
};
