#include "screens/menu/ZKIStationRows.h"

#include <algorithm>

#include "ZKXDataProvider/StringUtils.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "screens/menu/ZKIRadioItem.h"

namespace {

// The stations of ids[first, first + count), in order; a station gone since becomes one with its
// identifier alone.
ENTList<ENTRadio> stationsAt(const std::vector<std::int64_t>& ids, std::size_t first, std::size_t count) {
    const auto begin = ids.begin() + static_cast<std::ptrdiff_t>(first);
    const std::vector<std::int64_t> part(begin, begin + static_cast<std::ptrdiff_t>(count));
    auto radios = ZKXDataProvider::radiosWithIds(part);
    for (std::size_t i = 0; i < radios.size(); ++i) {
        if (radios[i]) continue;
        radios[i] = std::make_shared<ENTRadio>();
        radios[i]->setObjectID(part[i]);
    }
    return radios;
}

}  // namespace

ZKIMenuRows::Item ZKIStationRows::at(std::size_t index) {
    const std::size_t first = index - index % kPageSize;
    auto page =
        std::find_if(pages_.begin(), pages_.end(), [first](const Page& p) { return p.first == first; });
    if (page == pages_.end()) {
        Page read{first, {}};
        for (const auto& radio :
             stationsAt(radioIds_, first, std::min(kPageSize, radioIds_.size() - first))) {
            auto row = ZKIRadioItem::radioItemWithRadio(radio);
            row->setSubtitleHidden(subtitleHidden_);
            read.rows.push_back(std::move(row));
        }
        pages_.push_front(std::move(read));
        if (pages_.size() > kKeptPages) pages_.pop_back();
    } else if (page != pages_.begin()) {
        std::rotate(pages_.begin(), page, page + 1);
    }
    return pages_.front().rows.at(index - first);
}

std::shared_ptr<ZKIMenuRows::Source> ZKIStationRows::filtered(std::string_view part) {
    std::vector<std::int64_t> kept;
    for (std::size_t first = 0; first < radioIds_.size(); first += kReadSize) {
        const auto count = std::min(kReadSize, radioIds_.size() - first);
        const auto radios = stationsAt(radioIds_, first, count);
        for (std::size_t i = 0; i < count; ++i) {
            if (StringUtils::containsIgnoringCaseAndDiacritics(radios[i]->title().value_or(""), part))
                kept.push_back(radioIds_[first + i]);
        }
    }
    return std::make_shared<ZKIStationRows>(std::move(kept), subtitleHidden_);
}

ZKIMenuRows::Objects ZKIStationRows::playableObjectsFrom(std::size_t index) {
    ZKIMenuRows::Objects objects;
    objects.reserve(radioIds_.size() - std::min(index, radioIds_.size()));
    for (std::size_t first = index; first < radioIds_.size(); first += kReadSize) {
        for (auto& radio : stationsAt(radioIds_, first, std::min(kReadSize, radioIds_.size() - first)))
            objects.push_back(std::move(radio));
    }
    return objects;
}
