// The pop-up manager's confirmations as its delegate (a recording main content) receives them, and
// the geolocation alert, which needs no delegate.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZKXDataProvider/entities/ENTAppMusic.h"
#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTTop.h"
#include "kit/ZKIPopUpManager.h"
#include "tests/support/app/AppEnvironment.h"

namespace {

// The main content's side: what it was asked to show.
class RecordingMainContent final : public ZKUPopUpDelegate {
public:
    // This call carries no text or time, so a fixed label and 0 stand in for them. Both kinds of
    // call then share one list, which keeps their order.
    void showPopUpNetWorkInfo() override { shown.emplace_back("network info", 0); }
    void showPopUpWithMessage(const std::string& message, int duration) override {
        shown.emplace_back(message, duration);
    }
    std::vector<std::pair<std::string, int>> shown;
};

// Builds the concrete class but returns the base pointer, so the manager has to find out the
// item's class at run time, as it must for the wording.
template <class Item>
std::shared_ptr<ENTStreamableObject> titled(const std::string& title) {
    auto item = std::make_shared<Item>();
    item->setTitle(title);
    return item;
}

class ZKIPopUpManagerTest : public ::testing::Test, protected app::test::AppEnvironment {
protected:
    // The members are initialised before this body runs, so main_ already exists when it is handed
    // over.
    ZKIPopUpManagerTest() { manager().setDelegate(main_); }

    ZKIPopUpManager& manager() { return manager_.instance(); }

    // Declared before main_, so it is destroyed after it: members go in reverse order.
    ZKIPopUpManager::ScopedSharedManagerForTesting manager_;
    // The fixture's own reference to the recorder; a test that wants no delegate resets it.
    std::shared_ptr<RecordingMainContent> main_ = std::make_shared<RecordingMainContent>();
};

TEST_F(ZKIPopUpManagerTest, AFavouriteAddedOrRemovedIsWordedByTheItemsClassForThreeSeconds) {
    // A null text means that the item gets no message. An episode belongs there although a podcast
    // has its own wording, and so do an item of the base class and a null pointer.
    const struct {
        const char* kind;
        std::shared_ptr<ENTStreamableObject> item;
        const char* added;
        const char* removed;
    } cases[] = {
        {"station", titled<ENTRadio>("Fixture FM"), "The radio station \"Fixture FM\" was added to favorites",
         "The radio station \"Fixture FM\" was removed from favorites"},
        {"chart song", titled<ENTTop>("Song One"), "The song \"Song One\" was added to favorites",
         "The song \"Song One\" was removed from favorites"},
        {"kept song", titled<ENTMusic>("Song Two"), "The song \"Song Two\" was added to favorites",
         "The song \"Song Two\" was removed from favorites"},
        {"song of the application", titled<ENTAppMusic>("Song Three"),
         "The song \"Song Three\" was added to favorites",
         "The song \"Song Three\" was removed from favorites"},
        {"podcast", titled<ENTPodcast>("The Show"), "The podcast \"The Show\" was added to favorites",
         "The podcast \"The Show\" was removed from favorites"},
        {"podcast episode", titled<ENTPodcastEpisode>("Episode 1"), nullptr, nullptr},
        {"plain item", titled<ENTStreamableObject>("Something"), nullptr, nullptr},
        {"no item", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        main_->shown.clear();
        manager().showAddFavoriteMessage(c.item);
        manager().showRemoveFavoriteMessage(c.item);
        std::vector<std::pair<std::string, int>> expected;
        // Without texts the list stays empty, so the delegate must not be called at all, not even
        // with an empty message. With texts it holds two entries in call order, added then
        // removed, each for 3 seconds.
        if (c.added) expected = {{c.added, 3}, {c.removed, 3}};
        EXPECT_EQ(main_->shown, expected);
    }
}

TEST_F(ZKIPopUpManagerTest, TheOtherConfirmationsFillInTheirNames) {
    const struct {
        // Takes a pointer to a member function as well as a lambda, so the calls without a name
        // need no wrapper.
        std::function<void(ZKIPopUpManager&)> show;
        const char* text;
    } cases[] = {
        {&ZKIPopUpManager::showMessageRegisteUser, "You have registered successfully. You are now logged"},
        {&ZKIPopUpManager::showRemoveRecordMessage, "Record removed with success"},
        {[](ZKIPopUpManager& m) { m.showMessageCreateRadioRecord("Morning"); },
         "The record \"Morning\" was added with success"},
        {[](ZKIPopUpManager& m) { m.showMessageCreateMusicRecord("Song One"); },
         "The song \"Song One\" was added to records"},
        {[](ZKIPopUpManager& m) { m.showMessageAddedPlayList("Song One"); },
         "The song \"Song One\" was added to your playlist"},
        {[](ZKIPopUpManager& m) { m.showMessageRemovedPlayList("Song One"); },
         "The song \"Song One\" was removed to your playlist"},
        {[](ZKIPopUpManager& m) { m.showMessageAddedPlayList("100%@ \"x\""); },
         "The song \"100%@ \"x\"\" was added to your playlist"},
    };
    // The row with a percent sign and quotes in its title checks that a title goes in as it is.
    // Treating it as part of a format would change or drop the "%@".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        main_->shown.clear();
        c.show(manager());
        EXPECT_EQ(main_->shown, (std::vector<std::pair<std::string, int>>{{c.text, 3}}));
    }

    main_->shown.clear();
    manager().showNetworkConnection();
    // The network notice has its own operation on the delegate and passes neither text nor
    // duration, hence the recorder's label and 0.
    EXPECT_EQ(main_->shown, (std::vector<std::pair<std::string, int>>{{"network info", 0}}));
}

TEST_F(ZKIPopUpManagerTest, WithoutADelegateMessagesGoNowhereButTheGeolocationAlertStillShows) {
    // Lets go of the recorder while the manager still has it set. The two calls after this have no
    // expectation of their own and simply have to return.
    main_.reset();
    manager().showAddFavoriteMessage(titled<ENTRadio>("Fixture FM"));
    manager().showNetworkConnection();

    manager().showMessageGeolocationDenied();
    // Gives the alert the chance to come up before it is fetched.
    harness().settle();
    auto alert = harness().alert();
    EXPECT_EQ(alert.view().title(), "");
    EXPECT_EQ(alert.view().message(), "This station is not available in your location");
    // Asserted, not expected, because the next lines read and tap button 0.
    ASSERT_EQ(alert.view().numberOfButtons(), 1);
    EXPECT_EQ(alert.view().buttonTitle(0), "Ok");
    alert.tap(0);
    harness().settle();
    // The harness throws when no alert is up, so the throw is the proof that the tap closed it.
    EXPECT_THROW(harness().alert(), std::out_of_range);
}

}  // namespace
