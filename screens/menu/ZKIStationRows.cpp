/*
 * Serves station rows out of a list of identifiers, with stationsAt() as the one place that reads
 * the catalogue. The rows go through at(), which keeps recent pages and records the names it read;
 * the filter and the player read in larger batches and leave both pages and names as they were.
 * Those names later fill in for stations the catalogue no longer has.
 */
#include "screens/menu/ZKIStationRows.h"

#include <algorithm>

#include "ZKXDataProvider/StringUtils.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "screens/menu/ZKIRadioItem.h"

ENTList<ENTRadio> ZKIStationRows::stationsAt(std::size_t first, std::size_t count, KeepNames keep) {
    // The range must lie within the list, so callers cut `count` down to what is left after
    // `first`.
    const auto begin = radioIds_.begin() + static_cast<std::ptrdiff_t>(first);
    const std::vector<std::int64_t> part(begin, begin + static_cast<std::ptrdiff_t>(count));
    auto radios = ZKXDataProvider::radiosWithIds(part);
    // Answer and request are matched by position: radios[i] belongs to part[i], and a null entry
    // marks a station that is gone.
    for (std::size_t i = 0; i < radios.size(); ++i) {
        if (radios[i]) {
            const auto& title = radios[i]->title();
            // An empty title is not recorded, so it cannot overwrite a name kept from an earlier
            // read.
            if (keep == KeepNames::Yes && title && !title->empty()) shownNames_[part[i]] = *title;
            continue;
        }
        radios[i] = std::make_shared<ENTRadio>();
        radios[i]->setObjectID(part[i]);
        if (auto shown = shownNames_.find(part[i]); shown != shownNames_.end())
            radios[i]->setTitle(shown->second);
    }
    return radios;
}

ZKIMenuRows::Item ZKIStationRows::at(std::size_t index) {
    // The page starts at the multiple of kPageSize at or below the index: row 137 gives first =
    // 100, and its place in the page is 37. The index must be below size(), as the page length is
    // an unsigned subtraction.
    const std::size_t first = index - index % kPageSize;
    auto page =
        std::find_if(pages_.begin(), pages_.end(), [first](const Page& p) { return p.first == first; });
    if (page == pages_.end()) {
        Page read{first, {}};
        for (const auto& radio :
             stationsAt(first, std::min(kPageSize, radioIds_.size() - first), KeepNames::Yes)) {
            auto row = ZKIRadioItem::radioItemWithRadio(radio);
            row->setSubtitleHidden(subtitleHidden_);
            read.rows.push_back(std::move(row));
        }
        // The page goes in only once it is fully read, so a read that throws leaves the kept pages
        // unchanged.
        pages_.push_front(std::move(read));
        if (pages_.size() > kKeptPages) pages_.pop_back();
    } else if (page != pages_.begin()) {
        // Moves the page to the front and keeps the order of the others: with A B C D, asking for
        // C gives C A B D. The back is therefore the page unused for longest, the one dropped
        // above.
        std::rotate(pages_.begin(), page, page + 1);
    }
    return pages_.front().rows.at(index - first);
}

std::shared_ptr<ZKIMenuRows::Source> ZKIStationRows::filtered(std::string_view part) {
    std::vector<std::int64_t> kept;
    NameMap keptNames;
    for (std::size_t first = 0; first < radioIds_.size(); first += kReadSize) {
        const auto count = std::min(kReadSize, radioIds_.size() - first);
        const auto radios = stationsAt(first, count, KeepNames::No);
        for (std::size_t i = 0; i < count; ++i) {
            const auto id = radioIds_[first + i];
            if (!StringUtils::containsIgnoringCaseAndDiacritics(radios[i]->title().value_or(""), part))
                continue;
            kept.push_back(id);
            // The new list starts with the names of its own stations, so one that is gone still
            // shows its name there.
            if (auto shown = shownNames_.find(id); shown != shownNames_.end()) keptNames.insert(*shown);
        }
    }
    auto rows = std::make_shared<ZKIStationRows>(std::move(kept), subtitleHidden_);
    rows->shownNames_ = std::move(keptNames);
    return rows;
}

ZKIMenuRows::Objects ZKIStationRows::playableObjectsFrom(std::size_t index) {
    ZKIMenuRows::Objects objects;
    // The inner minimum stops the subtraction from wrapping round: with 10 stations and index 12
    // it reserves 0, the loop does not run and the answer is empty.
    objects.reserve(radioIds_.size() - std::min(index, radioIds_.size()));
    for (std::size_t first = index; first < radioIds_.size(); first += kReadSize) {
        for (auto& radio : stationsAt(first, std::min(kReadSize, radioIds_.size() - first), KeepNames::No))
            objects.push_back(std::move(radio));
    }
    return objects;
}
