#pragma once
// The rows of a list: items held whole, or a source that builds each row when it is asked for (the
// station lists, whose rows are read a page at a time). Either way the rows keep their order and
// their number from the load on, and a row asked for twice may be another item for the same thing.
//
//   ZKIMenuRows rows(items);                 // held whole
//   ZKIMenuRows rows(std::make_shared<ZKIStationRows>(ids, false));
//   for (const auto& item : rows) ...        // builds each row in turn
//
// Main thread only (a source reads the catalogue). Nothing here throws but std::bad_alloc,
// std::out_of_range from at() past the end, and what a source's reads throw.

#include <cstddef>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "ZKXDataProvider/entities/ENTStreamableObject.h"
#include "screens/menu/ZKIMenuItem.h"

class ZKIMenuRows {
public:
    using Item = std::shared_ptr<ZKIMenuItem>;
    using Objects = std::vector<std::shared_ptr<ENTStreamableObject>>;

    // Rows built on demand.
    class Source {
    public:
        virtual ~Source() = default;
        virtual std::size_t size() const = 0;
        // The row at `index` (below size()).
        virtual Item at(std::size_t index) = 0;
        // The rows whose item name contains `part`, ignoring case and accents, in order.
        virtual std::shared_ptr<Source> filtered(std::string_view part) = 0;
        // The objects of the playable rows from `index` to the end, in order.
        virtual Objects playableObjectsFrom(std::size_t index) = 0;
    };

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Item;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Item;

        Iterator(const ZKIMenuRows* rows, std::size_t index) : rows_(rows), index_(index) {}
        Item operator*() const { return rows_->at(index_); }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        const ZKIMenuRows* rows_;
        std::size_t index_;
    };

    ZKIMenuRows() = default;
    // Sections (the tablet's root menu) are left out: no list shows them.
    explicit ZKIMenuRows(const ZKIMenuItem::SubMenus& subMenus);
    explicit ZKIMenuRows(std::vector<Item> items) : items_(std::move(items)) {}
    explicit ZKIMenuRows(std::shared_ptr<Source> source) : source_(std::move(source)) {}

    std::size_t size() const { return source_ ? source_->size() : items_.size(); }
    bool empty() const { return size() == 0; }
    Item at(std::size_t index) const;
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

    // The rows whose item name contains `part`, ignoring case and accents, in order.
    ZKIMenuRows filtered(std::string_view part) const;
    // The objects of the playable rows from `index` to the end, in order.
    Objects playableObjectsFrom(std::size_t index) const;
    // Every row, built.
    ZKIMenuItem::SubMenus subMenus() const;

private:
    std::vector<Item> items_;
    std::shared_ptr<Source> source_;
};
