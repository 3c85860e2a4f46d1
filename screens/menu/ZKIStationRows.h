#pragma once
// The rows of a station list read a page at a time: the list keeps the identifiers of its stations,
// taken when it loaded in the catalogue's order, and reads a row's station when the row is asked
// for, with the rest of its page (kPageSize rows). Only the last kKeptPages pages read keep their
// rows, so a list of any length holds the rows on screen and a few around them. A station gone from
// the catalogue since the load keeps its place, and the name its row showed, until the list loads
// again (the names of the rows read are kept for that; a row never read before has none to keep).
//
// Main thread only (the reads are synchronous). Nothing here throws but std::bad_alloc and what the
// catalogue's reads throw.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "screens/menu/ZKIMenuRows.h"

class ZKIStationRows : public ZKIMenuRows::Source {
public:
    static constexpr std::size_t kPageSize = 50;
    static constexpr std::size_t kKeptPages = 4;
    // Identifiers read at once for the filter and for the objects from a row on.
    static constexpr std::size_t kReadSize = 500;

    // The rows take `subtitleHidden` (ZKIRadioItem).
    ZKIStationRows(std::vector<std::int64_t> radioIds, bool subtitleHidden)
        : radioIds_(std::move(radioIds)), subtitleHidden_(subtitleHidden) {
        radioIds_.shrink_to_fit();
    }

    std::size_t size() const override { return radioIds_.size(); }
    ZKIMenuRows::Item at(std::size_t index) override;
    // Matched on the stations' names, the rows' names.
    std::shared_ptr<ZKIMenuRows::Source> filtered(std::string_view part) override;
    ZKIMenuRows::Objects playableObjectsFrom(std::size_t index) override;

private:
    using NameMap = std::unordered_map<std::int64_t, std::string>;
    enum class KeepNames { No, Yes };

    struct Page {
        std::size_t first;
        std::vector<ZKIMenuRows::Item> rows;
    };

    std::vector<std::int64_t> radioIds_;
    bool subtitleHidden_;
    // The newest first.
    std::deque<Page> pages_;
    // The names the rows showed, by station.
    NameMap shownNames_;

    // The stations of radioIds_[first, first + count), in order. A station gone since becomes one
    // with its identifier and the name its row showed, if any; the names read are kept when `keep`
    // says so (the rows' reads, not those of the filter or the player).
    ENTList<ENTRadio> stationsAt(std::size_t first, std::size_t count, KeepNames keep);
};
