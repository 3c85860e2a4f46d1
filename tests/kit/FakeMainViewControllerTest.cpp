/*
 * Checks the fake main controller: it records calls in order with their arguments, answers for
 * just the optional selectors it was given, and fails the running test when one it lacks is called
 * directly. Most calls pass through a WeakDelegate, whose callOptional goes by the selector before
 * it reaches the member function. A table of the optional operations drives the middle test and
 * has to stay in step with the fake's own list.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "platform/WeakDelegate.h"
#include "platform/ui/views/Label.h"
#include "tests/support/app/FakeMainViewController.h"

namespace {

using app::test::FakeMainViewController;
using Main = ZKIMainViewControllerProtocol;

// Each optional operation, called as a screen calls it: after asking.
struct Optional {
    // What the delegate asks about, with a colon for each argument; `operation` is the plain name
    // the fake records for the same call.
    const char* selector;
    const char* operation;
    // Returns whether the delegate made the call.
    std::function<bool(const platform::WeakDelegate<Main>&)> call;
};

// A new optional operation needs an entry here too, or the size check at the end of the test that
// uses this table fails.
std::vector<Optional> optionalOperations() {
    return {
        {"menuItemSelected:inListViewController:", "menuItemSelected",
         [](const auto& main) {
             return main.callOptional("menuItemSelected:inListViewController:", &Main::menuItemSelected,
                                      nullptr, nullptr);
         }},
        {"menuButtonPressed", "menuButtonPressed",
         [](const auto& main) { return main.callOptional("menuButtonPressed", &Main::menuButtonPressed); }},
        {"menuDidClose", "menuDidClose",
         [](const auto& main) { return main.callOptional("menuDidClose", &Main::menuDidClose); }},
        {"openListPodcastEpisodes:", "openListPodcastEpisodes",
         [](const auto& main) {
             return main.callOptional("openListPodcastEpisodes:", &Main::openListPodcastEpisodes,
                                      std::make_shared<ENTPodcast>());
         }},
        {"showSearchView", "showSearchView",
         [](const auto& main) { return main.callOptional("showSearchView", &Main::showSearchView); }},
        {"hideSearchView:", "hideSearchView",
         [](const auto& main) {
             // Calling an empty std::function throws, so the fake has to look before it runs the
             // completion.
             return main.callOptional("hideSearchView:", &Main::hideSearchView, std::function<void()>());
         }},
        {"searchHideKeyBoard", "searchHideKeyBoard",
         [](const auto& main) { return main.callOptional("searchHideKeyBoard", &Main::searchHideKeyBoard); }},
    };
}

TEST(FakeMainViewController, RecordsEveryCallInOrderWithWhatItWasGiven) {
    auto fake = std::make_shared<FakeMainViewController>();
    platform::WeakDelegate<Main> main = fake;
    auto radio = std::make_shared<ENTRadio>();
    auto other = std::make_shared<ENTRadio>();
    auto podcast = std::make_shared<ENTPodcast>();
    bool hidden = false;
    auto row = std::make_shared<ui::Label>();
    row->setText("Jazz FM");

    main.call(&Main::streamableObjectSelected, radio, row);
    // The label is left empty here, and the record must show it as empty instead of repeating the
    // row of the call before.
    main.call(&Main::playlistSelected, std::vector<Main::Object>{radio, other}, Main::Label());
    main.callOptional("openListPodcastEpisodes:", &Main::openListPodcastEpisodes, podcast);
    main.callOptional("hideSearchView:", &Main::hideSearchView, [&] { hidden = true; });

    EXPECT_EQ(fake->operations(), (std::vector<std::string>{"streamableObjectSelected", "playlistSelected",
                                                            "openListPodcastEpisodes", "hideSearchView"}));
    // A reference into the fake's own list, so its entries may be read only until clear() below.
    const auto& calls = fake->calls();
    EXPECT_EQ(calls[0].objects, std::vector<Main::Object>{radio});
    EXPECT_EQ(calls[0].label, row);
    EXPECT_EQ(calls[1].objects, (std::vector<Main::Object>{radio, other}));
    EXPECT_FALSE(calls[1].label);
    EXPECT_EQ(calls[2].podcast, podcast);
    // The fake runs the completion itself, within the call; no run loop has to turn first.
    EXPECT_TRUE(hidden);

    fake->clear();
    EXPECT_TRUE(fake->calls().empty());
}

TEST(FakeMainViewController, ImplementsTheOptionalOperationsItIsGivenAndNoOthers) {
    for (const auto& operation : optionalOperations()) {
        for (bool implemented : {true, false}) {
            SCOPED_TRACE(std::string(operation.selector) +
                         (implemented ? " implemented" : " not implemented"));
            // Starts from the full set and takes out one selector, so the negative case shows that
            // this one alone decides.
            FakeMainViewController::Selectors selectors = FakeMainViewController::optionalOperations();
            if (!implemented) selectors.erase(operation.selector);
            // A new fake for each case, so its record holds at most the one call made here.
            auto fake = std::make_shared<FakeMainViewController>(selectors);
            platform::WeakDelegate<Main> main = fake;

            EXPECT_EQ(main.respondsTo(operation.selector), implemented);
            EXPECT_EQ(operation.call(main), implemented);
            // The list must be empty when the selector is missing: the fake records even calls it
            // refuses, so an entry would mean that the delegate had called without asking.
            EXPECT_EQ(fake->operations(), implemented ? std::vector<std::string>{operation.operation}
                                                      : std::vector<std::string>{});
        }
    }
    // Catches an optional operation that was added to the fake but not to the table, which the
    // loop alone would pass over.
    EXPECT_EQ(FakeMainViewController::optionalOperations().size(), optionalOperations().size());
}

TEST(FakeMainViewController, ACallToAnOperationItLacksFailsTheTest) {
    FakeMainViewController bare{FakeMainViewController::Selectors{}};
    EXPECT_FALSE(bare.respondsToSelector("menuDidClose"));
    bool completed = false;
    // The macro catches the failure and passes only if there is exactly one, non-fatal and
    // containing this text. The call goes straight to the fake, without the delegate's question.
    EXPECT_NONFATAL_FAILURE(bare.menuDidClose(), "menuDidClose, which it does not implement");
    EXPECT_NONFATAL_FAILURE(bare.hideSearchView([&] { completed = true; }), "hideSearchView:");
    // A refused operation must not run its completion, or a screen would carry on as if it had
    // been served.
    EXPECT_FALSE(completed);
    EXPECT_EQ(bare.operations(), (std::vector<std::string>{"menuDidClose", "hideSearchView"}));
}

}  // namespace
