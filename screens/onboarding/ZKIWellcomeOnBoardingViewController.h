#pragma once
// The onboarding's first page: the application's name over what it offers (stations, podcasts, the
// charts' songs), each beside its icon, and the note that it needs a connection.
//
// The scene "onBoardingWellcomeId" of the storyboard "Main_iPhone". Test ids: "onBoardingWellcome",
// "onBoardingWellcome.titleLabel", ".radioLabel", ".podcastLabel", ".musicLabel", ".connectionLabel".
//
// Made with std::make_shared. Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "platform/ui/views/Label.h"
#include "screens/onboarding/ZKIPageOnBoardingViewController.h"

class ZKIWellcomeOnBoardingViewController : public ZKIPageOnBoardingViewController {
public:
    static constexpr const char* kSceneIdentifier = "onBoardingWellcomeId";
    static constexpr const char* kScreenName = "ONBOARDING_WELCOME";

    std::shared_ptr<ui::Label> radioLabel() const { return radioLabel_.lock(); }
    std::shared_ptr<ui::Label> podcastLabel() const { return podcastLabel_.lock(); }
    std::shared_ptr<ui::Label> musicLabel() const { return musicLabel_.lock(); }
    std::shared_ptr<ui::Label> connectionLabel() const { return connectionLabel_.lock(); }

    void loadView() override;
    void viewDidLoad() override;

private:
    std::weak_ptr<ui::Label> radioLabel_;
    std::weak_ptr<ui::Label> podcastLabel_;
    std::weak_ptr<ui::Label> musicLabel_;
    std::weak_ptr<ui::Label> connectionLabel_;
};
