/*
 * Rotates through a list of house ads in an image view with a transparent button, one timer step
 * at a time. setUp() builds the subviews, reads the list, draws a start position and takes the
 * first step; a step that shows an entry reports it and arms a one-shot timer for the next.
 * Activation and list-change notifications cancel that timer and step again. Steps and taps share
 * the list and the index, so a tap acts on the entry at the current index.
 */
#include "ads/HouseAdsView.h"

#include <random>

#include "ads/AdServices.h"
#include "ads/AdServicesManager.h"
#include "platform/SharedFrom.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/views/AutoLayout.h"

namespace {

HouseAdsView::RandomIndex& randomIndex() {
    static HouseAdsView::RandomIndex random;
    return random;
}

}  // namespace

void HouseAdsView::setRandomIndexForTesting(RandomIndex random) {
    randomIndex() = std::move(random);
}

std::shared_ptr<HouseAdsView> HouseAdsView::initWithFrame(const ui::Rect& frame,
                                                          platform::WeakDelegate<HouseAdsDelegate> delegate) {
    // The constructor is protected, so make_shared cannot reach it. setUp() runs afterwards
    // because its weak pointers need an owner that already exists.
    std::shared_ptr<HouseAdsView> view(new HouseAdsView(frame));
    view->setUp(std::move(delegate), nullptr);
    return view;
}

HouseAdsView::HouseAdsView(const ui::Rect& frame) : ui::View(frame) {}

HouseAdsView::~HouseAdsView() {
    rotation_.invalidate();
}

void HouseAdsView::setUp(platform::WeakDelegate<HouseAdsDelegate> delegate, const char* changeNotification) {
    setTestId("houseAds");
    setBackgroundColor(ui::Color::clear());
    delegate_ = std::move(delegate);
    imageView_ = std::make_shared<ui::ImageView>();
    imageView_->setFrame(bounds());
    imageView_->setBackgroundColor(ui::Color::clear());
    imageView_->setContentMode(ui::ContentMode::AspectFit);
    imageView_->setTestId("houseAds.imageView");
    AutoLayout::addExpandingSubview(*this, imageView_);
    button_ = std::make_shared<ui::Button>(bounds());
    button_->setBackgroundColor(ui::Color::clear());
    button_->setTestId("houseAds.button");
    const auto weak = platform::weakFrom(this);
    button_->addTarget(ui::TouchUpInside, weak, &HouseAdsView::buttonAction);
    AutoLayout::addExpandingSubview(*this, button_);

    // Reading comes after delegate_ is set, since an empty stored list is filled from the
    // delegate.
    banners_ = readBanners();
    index_ = randomStart();
    auto& center = platform::NotificationCenter::defaultCenter();
    activeObserver_ = center.addObserver(platform::kApplicationDidBecomeActiveNotification,
                                         [weak](const platform::Notification&) {
                                             if (const auto self = weak.lock()) self->restartRotation();
                                         });
    if (changeNotification) {
        changeObserver_ = center.addObserver(changeNotification, [weak](const platform::Notification&) {
            if (const auto self = weak.lock()) self->bannersDidChange();
        });
    }
    nextBanner();
}

std::vector<HouseAdsObject> HouseAdsView::readBanners() const {
    std::vector<HouseAdsObject> banners;
    if (const auto stored = getHouseAdsInfo(); stored && stored->is_array()) {
        for (const auto& entry : *stored) {
            if (auto banner = HouseAdsObject::fromSettings(entry)) banners.push_back(std::move(*banner));
        }
    }
    // Also reached when nothing is stored, the value is not an array, or it holds only entries
    // that are not objects.
    if (banners.empty()) {
        if (auto defaults =
                delegate_.callOptional("getHouseAdsDefault", &HouseAdsDelegate::getHouseAdsDefault))
            banners = std::move(*defaults);
    }
    return banners;
}

std::size_t HouseAdsView::randomStart() const {
    if (banners_.empty()) return 0;
    // The remainder keeps a replacement's answer in range: 7 with 3 entries gives 1.
    if (randomIndex()) return randomIndex()(banners_.size()) % banners_.size();
    static std::mt19937 engine{std::random_device{}()};
    // Both ends are inclusive, hence size - 1; the empty list, where that would wrap around, has
    // returned above.
    return std::uniform_int_distribution<std::size_t>(0, banners_.size() - 1)(engine);
}

void HouseAdsView::stop() {
    rotation_.invalidate();
    delegate_.reset();
}

void HouseAdsView::bannersDidChange() {
    rotation_.invalidate();
    // The list is replaced before the draw, because randomStart() takes its range from banners_.
    banners_ = readBanners();
    index_ = randomStart();
    nextBanner();
}

void HouseAdsView::restartRotation() {
    // An activation can come while a step is still pending; cancelling it keeps a single chain of
    // steps.
    rotation_.invalidate();
    nextBanner();
}

void HouseAdsView::nextBanner() {
    if (ui::Application::isInBackground()) return;
    // Stepping comes before showing, so a drawn start of 2 among 3 entries goes to 3, wraps and
    // shows entry 0. The background check above leaves the index alone, so no entry is skipped.
    ++index_;
    if (banners_.empty()) return;
    if (index_ >= banners_.size()) index_ = 0;
    // A copy, because the delegate may cause banners_ to be replaced while it is being told.
    const auto banner = banners_[index_];
    if (!banner.imageName.empty()) {
        imageView_->setImage(ui::Image::named(banner.imageName));
    } else if (!banner.imageUrl.empty()) {
        // A failed load leaves the view empty; the entry still counts as shown.
        imageView_->setImage({});
        platform::ImageLoader::shared()->setImage(imageView_, banner.imageUrl);
    }
    delegate_.call(&HouseAdsDelegate::houseAdsDidShow, banner);
    rotation_ = platform::Timer(platform::Queue::main(), platform::Clock::fromSeconds(kRotationSeconds),
                                platform::Timer::Repeat::Once, [weak = weak_from_this()] {
                                    if (const auto self = std::static_pointer_cast<HouseAdsView>(weak.lock()))
                                        self->nextBanner();
                                });
}

void HouseAdsView::buttonAction() {
    // Covers the empty list, where steps still move the index.
    if (index_ >= banners_.size()) return;
    const auto banner = banners_[index_];
    if (const auto application = ui::Application::shared()) application->openURL(banner.linkUrl);
    delegate_.call(&HouseAdsDelegate::houseAdsDidClicked, banner);
}

// ---- The lists --------------------------------------------------------------------------------

std::shared_ptr<HouseAdsBanners> HouseAdsBanners::initWithFrame(
    const ui::Rect& frame, platform::WeakDelegate<HouseAdsDelegate> delegate) {
    auto view = std::make_shared<HouseAdsBanners>(frame);
    // Runs on the finished object, so the getHouseAdsInfo() call inside reaches this class's
    // override.
    view->setUp(std::move(delegate), AdServicesManager::kHouseAdsChangedNotification);
    return view;
}

std::optional<nlohmann::json> HouseAdsBanners::getHouseAdsInfo() const {
    return AdServices::houseAdsBanners();
}

std::shared_ptr<HouseAdsViewNativeAds> HouseAdsViewNativeAds::initWithFrame(
    const ui::Rect& frame, platform::WeakDelegate<HouseAdsDelegate> delegate) {
    auto view = std::make_shared<HouseAdsViewNativeAds>(frame);
    view->setUp(std::move(delegate), AdServicesManager::kHouseAdsNativeAdsChangedNotification);
    return view;
}

std::optional<nlohmann::json> HouseAdsViewNativeAds::getHouseAdsInfo() const {
    return AdServices::houseAdsNativeAds();
}
