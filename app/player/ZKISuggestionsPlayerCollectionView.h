#pragma once
// The full player's suggestions: a one-row strip of five covers of what to hear next, chosen by the
// kind of item that plays (reloadWithStreamableObject):
//
//   item                         asked for
//   station                      the station's podcasts (ZKUPodcastsDataProvider::poscastsByRadios), in
//                                the user's country
//   podcast episode, podcast     the podcasts related to the podcast (the episode's own), in its country
//   chart song                   five top songs of the user's country (ZKXItunesTopsDataProvider)
//   anything else, none          nothing
//
// A non-empty answer becomes the strip's data. An empty or failed one, or no request, falls back to
// reloadWithDefault: for a station, up to five stations of its country that share a genre with it,
// else the first five stations of its country (even none); for anything else the strip keeps what
// it showed. The same item again (same class and identifier) asks nothing. An answer that comes after
// the strip was asked for another item is dropped, so that it never shows another item's suggestions.
//
// A cover tapped reports "CLICKED_SUGGESTIONS" and is chosen (cellDidSelectAtIndex): a podcast opens
// its episodes (ZKIPodcastEpisodesViewController), anything else goes to the main delegate to play.
// The full player's scan chooses the first cover (selectFirstObject); an empty strip does nothing.
//
// Covers: the station's TV image, else the item's image, over "listPlaceholder". Five fill the width
// ((width - 5) / 5 wide, 1 point apart) and the strip's height.
//
// Test ids: the strip's own (set by its owner), its covers "<strip>.item.<i>" and
// "<strip>.item.<i>.coverImageView".
//
// Made by make(). Main thread only; the answers arrive on the main queue and hold the strip weakly.
// Nothing here throws but std::bad_alloc and what the services and the main delegate throw.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "ZKXDataProvider/entities/ENTStreamableObject.h"
#include "kit/ZKIMainViewControllerProtocol.h"
#include "platform/WeakDelegate.h"
#include "platform/ui/lists/CollectionView.h"

class ZKISuggestionsPlayerCollectionView : public ui::CollectionView,
                                           public ui::CollectionViewDataSource,
                                           public ui::CollectionViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "suggestionPlayerCollectionViewCellId";
    static constexpr const char* kPlaceholderImage = "listPlaceholder";
    static constexpr int kSuggestionsLimit = 5;
    static constexpr double kItemSpacing = 1.0;

    using Object = std::shared_ptr<ENTStreamableObject>;
    using Objects = std::vector<Object>;

    using ui::CollectionView::CollectionView;

    // A strip of that frame on a flow layout, its own data source and delegate.
    static std::shared_ptr<ZKISuggestionsPlayerCollectionView> make(const ui::Rect& frame);

    const Objects& data() const { return data_; }
    // The item the suggestions were asked for.
    const Object& object() const { return object_; }
    std::shared_ptr<ZKIMainViewControllerProtocol> mainDelegate() const { return mainDelegate_.lock(); }
    void setMainDelegate(const std::shared_ptr<ZKIMainViewControllerProtocol>& delegate) {
        mainDelegate_ = delegate;
    }

    void reloadWithStreamableObject(const Object& item);
    void reloadWithDefault(const Object& item);
    void selectFirstObject();
    void cellDidSelectAtIndex(int index);

    // ui::CollectionViewDataSource, ui::CollectionViewDelegate; the collection's own stay.
    using ui::CollectionView::cellForItem;
    using ui::CollectionView::numberOfItems;
    int numberOfItems(ui::CollectionView& collection, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& collection,
                                                        ui::IndexPath indexPath) override;
    void didSelectItem(ui::CollectionView& collection, ui::IndexPath indexPath) override;
    bool respondsToSelector(std::string_view selector) const override;

    // Five covers fill the row.
    void layoutSubviews() override;

private:
    // Shows `objects` when they answer the request `request`, the one made last.
    void show(std::uint64_t request, Objects objects);
    // Whether `request` is still the one made last.
    bool isCurrent(std::uint64_t request) const { return request == request_; }
    void fallBack(std::uint64_t request, const Object& item);

    Objects data_;
    Object object_;
    platform::WeakDelegate<ZKIMainViewControllerProtocol> mainDelegate_;
    // Counts the requests; an answer carries the count of its own.
    std::uint64_t request_ = 0;
};
