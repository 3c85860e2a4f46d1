#include "platform/ui/resources/ImageCatalog.h"

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/ui/resources/Bundle.h"
#include "platform/ui/resources/ImageHeader.h"

namespace ui {
namespace {

constexpr const char* kImagesFolder = "images";
// Bundle images are small icons; a larger file is not one of ours.
constexpr std::size_t kMaximumFileSize = 4 * 1024 * 1024;

struct Entry {
    std::filesystem::path file;
    Size size;
};

struct Catalog {
    std::mutex mutex;
    // Keyed by resource folder and name; none: no such image (already logged).
    std::map<std::pair<std::string, std::string>, std::optional<Entry>, std::less<>> entries;
};

Catalog& catalog() {
    static auto* shared = new Catalog;
    return *shared;
}

// Each capital letter becomes an underscore (none at the start) and its small letter.
std::string fileName(std::string_view name) {
    std::string file;
    file.reserve(name.size() + 4);
    for (const char c : name) {
        if (c >= 'A' && c <= 'Z') {
            if (!file.empty()) file += '_';
            file += static_cast<char>(c - 'A' + 'a');
        } else {
            file += c;
        }
    }
    return file;
}

std::optional<Entry> find(std::string_view name) {
    for (const char* type : {"svg", "png"}) {
        auto file = Bundle::path(name, type, kImagesFolder);
        if (!file) continue;
        auto bytes = platform::AtomicFile::read(*file);
        if (!bytes || bytes->size() > kMaximumFileSize) continue;
        auto header =
            std::string_view(type) == "svg" ? ImageHeader::svg(*bytes) : ImageHeader::raster(*bytes);
        if (header) return Entry{*file, header->pixels};
        platform::log("ImageCatalog: %s has no size that can be read", file->c_str());
    }
    return std::nullopt;
}

std::optional<Entry> lookup(std::string_view name) {
    auto& shared = catalog();
    std::lock_guard lock(shared.mutex);
    auto key = std::make_pair(Bundle::resourcesDir().string(), std::string(name));
    if (auto found = shared.entries.find(key); found != shared.entries.end()) return found->second;
    const auto file = fileName(name);
    auto entry = Bundle::isResourceName(file) ? find(file) : std::nullopt;
    if (!entry) {
        // Dumped as JSON so that a name with control characters or quotes reads plainly.
        platform::log("ImageCatalog: no image named %s",
                      nlohmann::json(std::string(name))
                          .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace)
                          .c_str());
    }
    shared.entries.emplace(std::move(key), entry);
    return entry;
}

}  // namespace

Image ImageCatalog::named(std::string_view name) {
    auto entry = lookup(name);
    return entry ? Image::named(std::string(name), entry->size) : Image();
}

std::optional<std::filesystem::path> ImageCatalog::file(std::string_view name) {
    auto entry = lookup(name);
    if (!entry) return std::nullopt;
    return entry->file;
}

}  // namespace ui
