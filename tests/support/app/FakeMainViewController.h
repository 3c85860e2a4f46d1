#pragma once
// The main content as the screens see it (ZKIMainViewControllerProtocol): it records every operation
// a screen calls, in order, with what it was given. It implements the optional operations it is told
// to (all of them by default) and says so in respondsToSelector(), so a test can check that a screen
// asks before it calls one and does without one the main content lacks. A call to an optional
// operation it does not implement is recorded and fails the test: it would have reached nothing.
//
//     auto main = std::make_shared<app::test::FakeMainViewController>();
//     auto bare = std::make_shared<app::test::FakeMainViewController>(
//         app::test::FakeMainViewController::Selectors{});   // the required operations only
//     ... a screen holding `main` weakly plays a row ...
//     EXPECT_EQ(main->operations(), std::vector<std::string>{"streamableObjectSelected"});
//
// hideSearchView runs its completion at once, as a main content with nothing to animate would.
// Main thread only. Nothing throws but std::bad_alloc and what a completion throws.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kit/ZKIMainViewControllerProtocol.h"

namespace app::test {

class FakeMainViewController final : public ZKIMainViewControllerProtocol {
public:
    // One call: the operation's name (its C++ name) and its arguments; what it did not take is empty.
    struct Call {
        std::string operation;
        std::vector<Object> objects;
        Label label;
        std::shared_ptr<ZKIMenuItem> menuItem;
        std::shared_ptr<ZKIListViewController> list;
        std::shared_ptr<ENTPodcast> podcast;
    };
    using Selectors = std::set<std::string, std::less<>>;

    // The selectors of the protocol's optional operations.
    static const Selectors& optionalOperations();

    // Implements the optional operations named in `implemented`.
    explicit FakeMainViewController(Selectors implemented = optionalOperations());

    const std::vector<Call>& calls() const { return calls_; }
    // The operations' names, in the order they were called.
    std::vector<std::string> operations() const;
    void clear() { calls_.clear(); }

    bool respondsToSelector(std::string_view selector) const override;

    void streamableObjectSelected(const Object& object, const Label& label) override;
    void playlistSelected(const std::vector<Object>& objects, const Label& label) override;
    void menuItemSelected(const std::shared_ptr<ZKIMenuItem>& item,
                          const std::shared_ptr<ZKIListViewController>& list) override;
    void menuButtonPressed() override;
    void menuDidClose() override;
    void openListPodcastEpisodes(const std::shared_ptr<ENTPodcast>& podcast) override;
    void showSearchView() override;
    void hideSearchView(std::function<void()> completion) override;
    void searchHideKeyBoard() override;

private:
    // Records an optional operation's call; answers whether it is implemented.
    bool recordOptional(std::string_view selector, Call call);

    Selectors implemented_;
    std::vector<Call> calls_;
};

}  // namespace app::test
