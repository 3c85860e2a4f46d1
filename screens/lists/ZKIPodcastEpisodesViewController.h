#pragma once
// The podcast-episodes pop-up: the episodes of one podcast in a list screen inside a form sheet,
// opened from wherever a podcast is chosen (the home tabs, search results, onboarding, the player's
// suggestions). A row played in the list plays through the main delegate and closes the pop-up,
// running the completion as the sheet starts to close; the close button closes it without the
// completion.
//
// The scene "podcastEpisodeViewController" of the storyboard "Main_iPhone" (phone and tablet alike)
// embeds the list screen. Sheet: 320 x 600 points on a tablet; on a phone the width of the key
// window's root screen and 0.9 times its height. A podcast without an identifier has no item: the
// pop-up loads nothing and its title stays empty.
//
// Test ids: "podcastEpisodes" (the view), "podcastEpisodes.topView", "podcastEpisodes.titleLabel",
// "podcastEpisodes.closeButton", "podcastEpisodes.listContainer" (holding the list, "list.*").
//
// Main thread only. Nothing here throws but std::bad_alloc and what the list's item throws.

#include <functional>
#include <memory>
#include <string_view>

#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "kit/ZKIMainViewControllerProtocol.h"
#include "platform/WeakDelegate.h"
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Label.h"
#include "screens/lists/ZKIListViewController.h"
#include "screens/menu/ZKIPodcastMenuItem.h"

class ZKIPodcastEpisodesViewController : public ui::ViewController, public ZKIListPopupDelegate {
public:
    using CompletedBlock = std::function<void()>;

    static constexpr const char* kStoryboard = "Main_iPhone";
    static constexpr const char* kSceneIdentifier = "podcastEpisodeViewController";
    static constexpr const char* kListSegue = "embedPodcastEpisodesList";
    static constexpr ui::Size kTabletSize{320, 600};
    static constexpr double kPhoneHeightShare = 0.9;
    static constexpr double kTopBarHeight = 50;

    static void registerScenes();

    // Presents the pop-up for `podcast`, animated, and answers its sheet.
    static std::shared_ptr<ui::FormSheet> openPopupWithPodcast(
        const std::shared_ptr<ENTPodcast>& podcast,
        const std::shared_ptr<ZKIMainViewControllerProtocol>& mainDelegate, CompletedBlock completedBlock);
    static std::shared_ptr<ui::FormSheet> openPopupWithPodcast(
        const std::shared_ptr<ENTPodcast>& podcast,
        const std::shared_ptr<ZKIMainViewControllerProtocol>& mainDelegate) {
        return openPopupWithPodcast(podcast, mainDelegate, nullptr);
    }
    // The sheet's size on this device.
    static ui::Size popupSize();

    std::shared_ptr<ZKIListViewController> listViewController() const { return listViewController_.lock(); }
    const std::shared_ptr<ZKIPodcastMenuItem>& podcastMenuItem() const { return podcastMenuItem_; }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }

    // ZKIListPopupDelegate: an episode was played; the sheet closes and the completion runs now.
    void dismissViewController() override;
    // The close button: the sheet closes, without the completion.
    void closeButtonAction();

    void loadView() override;
    void viewDidLoad() override;
    void prepareForSegue(ui::Segue& segue) override;

private:
    std::weak_ptr<ZKIListViewController> listViewController_;
    std::shared_ptr<ZKIPodcastMenuItem> podcastMenuItem_;
    platform::WeakDelegate<ZKIMainViewControllerProtocol> mainDelegate_;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::View> topView_;
    CompletedBlock completedBlock_;
};
