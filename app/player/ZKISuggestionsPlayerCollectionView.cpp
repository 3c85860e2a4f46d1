/*
 * Fetches suggestions for an item and shows them as a strip of covers.
 * reloadWithStreamableObject() numbers each request and picks a provider by the item's class; the
 * answer goes to show(), or to fallBack() when it is empty or failed, and fallBack() may make up
 * to two more queries under the same number. Both compare that number with request_, so only the
 * latest request can change data_. The collection view then reads data_ through the data source
 * methods, and a tap leads back through cellDidSelectAtIndex().
 */
#include "app/player/ZKISuggestionsPlayerCollectionView.h"

#include <algorithm>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTCountry.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTTop.h"
#include "app/player/ZKISuggestionPlayerCollectionViewCell.h"
#include "kit/ZKIFeebackManager.h"
#include "platform/SharedFrom.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "playback/ZKUSoundManager.h"
#include "screens/lists/ZKIPodcastEpisodesViewController.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUPodcastsDataProvider.h"
#include "services/ZKXItunesTopsDataProvider.h"

namespace {

// Copies a list of a derived entity into the common base pointer type, sharing the entities
// themselves.
template <class T>
ZKISuggestionsPlayerCollectionView::Objects asObjects(const std::vector<std::shared_ptr<T>>& items) {
    return {items.begin(), items.end()};
}

}  // namespace

std::shared_ptr<ZKISuggestionsPlayerCollectionView> ZKISuggestionsPlayerCollectionView::make(
    const ui::Rect& frame) {
    auto layout = std::make_shared<ui::FlowLayout>();
    layout->minimumLineSpacing = 0;
    layout->minimumInteritemSpacing = kItemSpacing;
    auto strip = std::make_shared<ZKISuggestionsPlayerCollectionView>(frame, layout);
    // Registration with Nib is shared by all strips, so it is done once; the strip's own
    // registerNib() below is needed for each strip.
    if (!ui::Nib::exists(ZKISuggestionPlayerCollectionViewCell::kNibName))
        ZKISuggestionPlayerCollectionViewCell::registerScenes();
    strip->registerNib(ZKISuggestionPlayerCollectionViewCell::kNibName, kCellIdentifier);
    // The strip is its own data source and delegate, which takes a shared_ptr to it and so cannot
    // be done in its constructor.
    strip->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(strip));
    strip->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(strip));
    return strip;
}

void ZKISuggestionsPlayerCollectionView::layoutSubviews() {
    if (auto flow = std::dynamic_pointer_cast<ui::FlowLayout>(layout())) {
        const auto size = bounds().size;
        // At a width of 375 a cover is (375 - 5) / 5 = 74 wide, and five covers with four gaps of
        // 1 take 374, so the row fits. A width below 5 would give a negative size, which max()
        // turns into 0.
        const ui::Size item{std::max(0.0, (size.width - kSuggestionsLimit) / kSuggestionsLimit), size.height};
        // The layout is set again only on a real change, so that repeated layout passes do not
        // restart it. This comes before the base class call, which then places the cells at the
        // new size.
        if (flow->itemSize != item) {
            flow->itemSize = item;
            setLayout(flow);
        }
    }
    ui::CollectionView::layoutSubviews();
}

// ---- Asking ---------------------------------------------------------------------------------------

void ZKISuggestionsPlayerCollectionView::reloadWithStreamableObject(const Object& item) {
    // Without an item on both sides nothing counts as the same, so passing none always goes on and
    // makes the answers under way stale.
    if (object_ && item && ZKUSoundManager::isSameItem(*object_, *item)) return;
    object_ = item;
    // The number is taken before any query starts, and each callback below carries its own copy.
    // If item A is request 1 and item B request 2, a late answer for A still holds 1 and is
    // dropped.
    const auto request = ++request_;
    const auto weak = platform::weakFrom(this);
    const auto answered = [weak, request, item](const Objects& results) {
        const auto me = weak.lock();
        if (!me) return;
        // An empty answer is treated like a failure, so the strip is not blanked when a fallback
        // can fill it.
        if (results.empty()) {
            me->fallBack(request, item);
        } else {
            me->show(request, results);
        }
    };
    const auto failed = [weak, request, item] {
        if (const auto me = weak.lock()) me->fallBack(request, item);
    };
    const auto podcastsAnswer = [answered](const std::vector<std::shared_ptr<ENTPodcast>>& podcasts) {
        answered(asObjects(podcasts));
    };
    const auto podcastsFailure = [failed](const std::optional<platform::Error>&) { failed(); };

    if (const auto radio = std::dynamic_pointer_cast<ENTRadio>(item)) {
        ZKUPodcastsDataProvider::poscastsByRadios(
            radio->objectID(), ZKUDefaults::currentCountry()->countryCode, podcastsAnswer, podcastsFailure);
    } else if (const auto episode = std::dynamic_pointer_cast<ENTPodcastEpisode>(item)) {
        const auto& podcast = episode->parentPodcast();
        // An episode without a parent podcast still asks, with neither identifier nor country; the
        // outcome arrives through the same two callbacks.
        ZKUPodcastsDataProvider::relatedPodcasts(podcast ? podcast->objectID() : std::nullopt,
                                                 podcast ? podcast->country_code() : std::nullopt,
                                                 podcastsAnswer, podcastsFailure);
    } else if (const auto podcast = std::dynamic_pointer_cast<ENTPodcast>(item)) {
        ZKUPodcastsDataProvider::relatedPodcasts(podcast->objectID(), podcast->country_code(), podcastsAnswer,
                                                 podcastsFailure);
    } else if (std::dynamic_pointer_cast<ENTTop>(item)) {
        ZKXItunesTopsDataProvider::sharedInstance()->suggestionsTopsForCountry(
            ZKUDefaults::currentCountry()->countryCode.value_or(""), kSuggestionsLimit,
            [answered](const std::vector<std::shared_ptr<ENTMusic>>& songs) { answered(asObjects(songs)); },
            failed);
    } else {
        // No query suits this item, and it is not a station, so the fallback leaves data_ alone.
        failed();
    }
}

void ZKISuggestionsPlayerCollectionView::reloadWithDefault(const Object& item) {
    // Uses the current number without raising it, so an answer still under way for the current
    // item stays valid and whichever arrives last is shown.
    fallBack(request_, item);
}

void ZKISuggestionsPlayerCollectionView::fallBack(std::uint64_t request, const Object& item) {
    // A late failure of an older request must not start queries for an item the strip has left.
    if (!isCurrent(request)) return;
    const auto radio = std::dynamic_pointer_cast<ENTRadio>(item);
    if (!radio) return;
    const auto weak = platform::weakFrom(this);
    ZKXDataProvider::topCountryRadiosFromSameGenre(
        radio->objectID(), kSuggestionsLimit, [weak, request, radio](ENTList<ENTRadio> sameGenre) {
            // The strip may be gone by the time the answer comes; then the second query is not
            // made either.
            const auto me = weak.lock();
            if (!me) return;
            if (!sameGenre.empty()) {
                me->show(request, asObjects(sameGenre));
                return;
            }
            // Second and last step: the result is shown even when empty, which clears the strip.
            // It carries the same request number, so show() can still reject it.
            ZKXDataProvider::topRadiosByCountryId(radio->countryID(), kSuggestionsLimit,
                                                  [weak, request](ENTList<ENTRadio> country) {
                                                      if (const auto me = weak.lock())
                                                          me->show(request, asObjects(country));
                                                  });
        });
}

void ZKISuggestionsPlayerCollectionView::show(std::uint64_t request, Objects objects) {
    // The one place where answers enter data_, so this check covers every query, including the
    // nested one.
    if (!isCurrent(request)) return;
    data_ = std::move(objects);
    reloadData();
}

// ---- Choosing -------------------------------------------------------------------------------------

void ZKISuggestionsPlayerCollectionView::selectFirstObject() {
    // The range check in cellDidSelectAtIndex() makes this harmless on an empty strip.
    cellDidSelectAtIndex(0);
}

void ZKISuggestionsPlayerCollectionView::cellDidSelectAtIndex(int index) {
    if (index < 0 || index >= static_cast<int>(data_.size())) return;
    // A copy of the pointer, not a reference: if handling the choice reloads the strip, data_ is
    // replaced while the item is still in use.
    const auto item = data_[static_cast<std::size_t>(index)];
    if (const auto podcast = std::dynamic_pointer_cast<ENTPodcast>(item)) {
        ZKIPodcastEpisodesViewController::openPopupWithPodcast(podcast, mainDelegate());
        return;
    }
    mainDelegate_.call(&ZKIMainViewControllerProtocol::streamableObjectSelected, item, nullptr);
}

// ---- Covers ---------------------------------------------------------------------------------------

int ZKISuggestionsPlayerCollectionView::numberOfItems(ui::CollectionView&, int) {
    return static_cast<int>(data_.size());
}

std::shared_ptr<ui::CollectionViewCell> ZKISuggestionsPlayerCollectionView::cellForItem(
    ui::CollectionView& collection, ui::IndexPath indexPath) {
    const auto cell = std::static_pointer_cast<ZKISuggestionPlayerCollectionViewCell>(
        collection.dequeue(kCellIdentifier, indexPath));
    // A dequeued cell may have served another row, so its test id is set each time, even when the
    // row turns out to have no data.
    cell->nameOutlets(testId() + ".item." + std::to_string(indexPath.row));
    const auto cover = cell->coverImageView();
    // A row outside data_ gets the cell without touching the image, as indexing there would be
    // undefined behaviour.
    if (!cover || indexPath.row < 0 || indexPath.row >= static_cast<int>(data_.size())) return cell;
    const auto& item = data_[static_cast<std::size_t>(indexPath.row)];
    const auto* radio = dynamic_cast<const ENTRadio*>(item.get());
    const auto url = radio ? radio->tvImageURL() : item->imageURL();
    const auto placeholder = ui::ImageCatalog::named(kPlaceholderImage);
    if (url && !url->empty()) {
        platform::ImageLoader::shared()->setImage(cover, *url, placeholder);
    } else {
        // A reused cell may still be loading its former cover, which would otherwise land on top
        // of the placeholder.
        platform::ImageLoader::shared()->cancel(*cover);
        cover->setImage(placeholder);
    }
    return cell;
}

void ZKISuggestionsPlayerCollectionView::didSelectItem(ui::CollectionView&, ui::IndexPath indexPath) {
    // Reported here and not in cellDidSelectAtIndex(), so that selectFirstObject() does not count
    // as a tap.
    ZKIFeebackManager::sendReportPlayerDetail(ZKIFeebackManager::kClickedSuggestions);
    cellDidSelectAtIndex(indexPath.row);
}

bool ZKISuggestionsPlayerCollectionView::respondsToSelector(std::string_view selector) const {
    return selector == "collectionView:didSelectItemAtIndexPath:";
}
