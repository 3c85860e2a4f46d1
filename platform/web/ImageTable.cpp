/*
 * Keeps a map from path to number and a vector from number to path in step under one mutex, so
 * number n stands at files_[n - 1].
 */
#include "platform/web/ImageTable.h"

namespace web {

int ImageTable::numberFor(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    auto [entry, added] = numbers_.try_emplace(file, static_cast<int>(files_.size()) + 1);
    if (added) files_.push_back(file);
    return entry->second;
}

std::optional<std::filesystem::path> ImageTable::file(int number) const {
    std::lock_guard lock(mutex_);
    // Zero and negatives are refused before the cast to an unsigned index.
    if (number < 1 || static_cast<std::size_t>(number) > files_.size()) return std::nullopt;
    return files_[static_cast<std::size_t>(number) - 1];
}

}  // namespace web
