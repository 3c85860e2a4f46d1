/*
 * Checks a delegate reference that does not own its receiver and can ask it which optional
 * operations it implements. Two receivers record what reaches them: one declares a single optional
 * operation through respondsToSelector(), the other declares none. The tests go through
 * respondsTo(), call() and callOptional(), and compare both the returned value and the receiver's
 * record, so a call that was skipped can be told from one that was made. The last test follows a
 * delegate from empty, to set, to a receiver that has been destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/WeakDelegate.h"

namespace {

class PlayerDelegate : public platform::Protocol {
public:
    virtual void playerDidStart() = 0;
    // The optional operations have bodies so that a receiver may leave them out; only
    // playerDidStart() must be overridden.
    virtual void playerDidChangeTitle(const std::string& title) {}
    virtual bool playerShouldRetry(int attempt) { return false; }
};

// Implements one of the two optional operations.
class TitleScreen : public PlayerDelegate {
public:
    // The match is on the whole selector, colon included: "playerDidChangeTitle" without it is
    // answered with false.
    bool respondsToSelector(std::string_view selector) const override {
        return selector == "playerDidChangeTitle:";
    }
    void playerDidStart() override { calls.push_back("start"); }
    void playerDidChangeTitle(const std::string& title) override { calls.push_back("title " + title); }
    // Overridden on purpose while respondsToSelector() denies it, so the tests can see that the
    // declaration decides and not the override.
    bool playerShouldRetry(int attempt) override {
        calls.push_back("retry");
        return true;
    }
    std::vector<std::string> calls;
};

// Implements no optional operation.
class PlainScreen : public PlayerDelegate {
public:
    void playerDidStart() override { ++starts; }
    int starts = 0;
};

TEST(WeakDelegate, TellsWhetherTheReceiverImplementsAnOperation) {
    auto title = std::make_shared<TitleScreen>();
    auto plain = std::make_shared<PlainScreen>();
    struct Case {
        std::shared_ptr<PlayerDelegate> receiver;
        const char* selector;
        bool responds;
    };
    const Case cases[] = {
        {title, "playerDidChangeTitle:", true},    {title, "playerShouldRetry:", false},
        {title, "playerDidChangeTitle", false},    {plain, "playerDidChangeTitle:", false},
        {nullptr, "playerDidChangeTitle:", false},
    };
    // The null receiver goes through the same check as the others and must simply answer false.
    for (const auto& c : cases) {
        platform::WeakDelegate<PlayerDelegate> delegate(c.receiver);
        EXPECT_EQ(delegate.respondsTo(c.selector), c.responds) << c.selector;
    }
}

TEST(WeakDelegate, CallsOptionalOperationsOnlyWhenImplemented) {
    auto screen = std::make_shared<TitleScreen>();
    platform::WeakDelegate<PlayerDelegate> delegate(screen);

    EXPECT_TRUE(delegate.call(&PlayerDelegate::playerDidStart));
    EXPECT_TRUE(delegate.callOptional("playerDidChangeTitle:", &PlayerDelegate::playerDidChangeTitle,
                                      std::string("News")));
    // Overridden, but not declared as implemented: not called.
    EXPECT_EQ(delegate.callOptional("playerShouldRetry:", &PlayerDelegate::playerShouldRetry, 1),
              std::nullopt);
    // Compared before the direct call below, which adds "retry" to the same list.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"start", "title News"}));
    // call() does not ask respondsToSelector(), so the operation refused above runs here and its
    // true comes back in the optional.
    EXPECT_EQ(delegate.call(&PlayerDelegate::playerShouldRetry, 1), std::optional<bool>(true));
}

TEST(WeakDelegate, DoesNotKeepTheReceiverAliveNorCallItOnceGone) {
    auto screen = std::make_shared<PlainScreen>();
    platform::WeakDelegate<PlayerDelegate> delegate;
    EXPECT_FALSE(delegate.call(&PlayerDelegate::playerDidStart));
    delegate = screen;
    EXPECT_TRUE(delegate.call(&PlayerDelegate::playerDidStart));
    EXPECT_EQ(screen->starts, 1);

    // This was the only shared_ptr to the screen, so the receiver is destroyed here although the
    // delegate still refers to it.
    screen.reset();
    EXPECT_FALSE(delegate);
    EXPECT_FALSE(delegate.call(&PlayerDelegate::playerDidStart));
    // The default playerShouldRetry() returns false, so nullopt, unlike false, shows that nothing
    // was called.
    EXPECT_EQ(delegate.call(&PlayerDelegate::playerShouldRetry, 1), std::nullopt);
}

}  // namespace
