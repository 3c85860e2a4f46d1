#pragma once
// What the cells of tables and collections share: a content view that holds what the cell shows,
// selected and highlighted states with the backgrounds that show them, and the reuse identifier
// under which a list hands the cell out again (ReuseQueue), calling prepareForReuse() first.
// Main thread only.

#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/controllers/Nib.h"
#include "platform/ui/input/Touch.h"
#include "platform/ui/views/View.h"

namespace ui {

// A row of a table or an item of a collection (`row` is the item) within its section.
struct IndexPath {
    int section = 0;
    int row = 0;

    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

class ListCell : public View {
public:
    using View::View;

    // The view that holds the cell's content (made on first use, over the cell's bounds).
    const std::shared_ptr<View>& contentView();
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    // Behind the content; the selected one shows while the cell is selected or highlighted. A cell
    // given none (not even nullptr) shows its kind's default one, made when first needed.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    // Called when the list hands the cell out again: subclasses put their content back.
    virtual void prepareForReuse() {}

    void describe(nlohmann::json& node) const override;

protected:
    // The content view's frame when the cell lays out (the whole cell by default).
    void placeContent(const Rect& frame);
    // The selected background of a cell given none; none by default.
    virtual std::shared_ptr<View> defaultSelectedBackgroundView() const { return nullptr; }

private:
    template <class Cell>
    friend class ReuseQueue;
    void showSelectionBackground();
    void placeBehindContent(const std::shared_ptr<View>& view);
    void installSelectedBackgroundView(std::shared_ptr<View> view);

    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    bool selectedBackgroundChosen_ = false;
    bool selected_ = false;
    bool highlighted_ = false;
};

// A touch on a list's cells: the cell under the finger is highlighted, and the finger lifting within
// 10 points of where it went down taps that row. `cellAt` finds a row's cell, if it has one.
class CellTouch {
public:
    using CellAt = std::function<ListCell*(IndexPath)>;

    explicit CellTouch(CellAt cellAt) : cellAt_(std::move(cellAt)) {}

    const std::optional<IndexPath>& row() const { return row_; }
    // A touch went down on `row` (none: on no row, or one that may not be highlighted).
    void begin(std::optional<IndexPath> row);
    void moved(const Touch& touch);
    // The tapped row, if the touch still is a tap.
    std::optional<IndexPath> ended(const Touch& touch);
    void cancel();

private:
    CellAt cellAt_;
    std::optional<IndexPath> row_;
};

// The registered cell makers of a list and its cells waiting to be handed out again.
template <class Cell>
class ReuseQueue {
public:
    using Factory = std::function<std::shared_ptr<Cell>()>;

    void registerCell(const std::string& reuseIdentifier, Factory factory) {
        factories_[reuseIdentifier] = std::move(factory);
    }
    // A nib whose last top-level view is the cell.
    void registerNib(const std::string& nibName, const std::string& reuseIdentifier) {
        registerCell(reuseIdentifier, [nibName] {
            auto cell = Nib::loadLast<Cell>(nibName);
            if (!cell) throw std::logic_error("the nib " + nibName + " holds no cell of the list's kind");
            return cell;
        });
    }
    // A waiting cell (after its prepareForReuse()), else a new one; std::invalid_argument when
    // nothing is registered under the identifier.
    std::shared_ptr<Cell> dequeue(const std::string& reuseIdentifier) {
        if (auto queue = waiting_.find(reuseIdentifier); queue != waiting_.end() && !queue->second.empty()) {
            auto cell = std::move(queue->second.back());
            queue->second.pop_back();
            cell->prepareForReuse();
            return cell;
        }
        auto factory = factories_.find(reuseIdentifier);
        if (factory == factories_.end())
            throw std::invalid_argument("no cell is registered for the reuse identifier '" + reuseIdentifier +
                                        "'");
        auto cell = factory->second();
        if (!cell) throw std::logic_error("the cell factory of '" + reuseIdentifier + "' made no cell");
        cell->reuseIdentifier_ = reuseIdentifier;
        return cell;
    }
    // Takes a cell off the list; one without a reuse identifier belongs to its data source and is
    // not handed out again.
    void recycle(const std::shared_ptr<Cell>& cell) {
        cell->removeFromSuperview();
        cell->setSelected(false);
        cell->setHighlighted(false);
        if (!cell->reuseIdentifier().empty()) waiting_[cell->reuseIdentifier()].push_back(cell);
    }

private:
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<Cell>>> waiting_;
};

}  // namespace ui
