/*
 * Keeps one list that every operation appends to, so a test can compare what a screen called and
 * in which order. The required operations append directly; the optional ones go through
 * recordOptional, which looks up their selector in the set given at construction.
 * respondsToSelector answers from that same set, so what a screen is told and what fails the test
 * cannot disagree.
 */
#include "tests/support/app/FakeMainViewController.h"

#include <gtest/gtest.h>

#include <utility>

namespace app::test {

// These texts must equal, colons included, those the methods below pass to recordOptional; a
// mismatch would fail the call even under the default set.
const FakeMainViewController::Selectors& FakeMainViewController::optionalOperations() {
    static const Selectors selectors{"menuItemSelected:inListViewController:",
                                     "menuButtonPressed",
                                     "menuDidClose",
                                     "openListPodcastEpisodes:",
                                     "showSearchView",
                                     "hideSearchView:",
                                     "searchHideKeyBoard"};
    return selectors;
}

FakeMainViewController::FakeMainViewController(Selectors implemented)
    : implemented_(std::move(implemented)) {}

std::vector<std::string> FakeMainViewController::operations() const {
    std::vector<std::string> names;
    for (const auto& call : calls_) names.push_back(call.operation);
    return names;
}

bool FakeMainViewController::respondsToSelector(std::string_view selector) const {
    return implemented_.contains(selector);
}

// The call is stored before the check, so an unimplemented operation still appears in
// operations(). ADD_FAILURE does not end the test, so the caller goes on and uses the returned
// false to skip any further effect.
bool FakeMainViewController::recordOptional(std::string_view selector, Call call) {
    calls_.push_back(std::move(call));
    if (respondsToSelector(selector)) return true;
    ADD_FAILURE() << "the main content was called with " << selector << ", which it does not implement";
    return false;
}

void FakeMainViewController::streamableObjectSelected(const Object& object, const Label& label) {
    calls_.push_back({.operation = "streamableObjectSelected", .objects = {object}, .label = label});
}

void FakeMainViewController::playlistSelected(const std::vector<Object>& objects, const Label& label) {
    calls_.push_back({.operation = "playlistSelected", .objects = objects, .label = label});
}

void FakeMainViewController::menuItemSelected(const std::shared_ptr<ZKIMenuItem>& item,
                                              const std::shared_ptr<ZKIListViewController>& list) {
    recordOptional("menuItemSelected:inListViewController:",
                   {.operation = "menuItemSelected", .menuItem = item, .list = list});
}

void FakeMainViewController::menuButtonPressed() {
    recordOptional("menuButtonPressed", {.operation = "menuButtonPressed"});
}

void FakeMainViewController::menuDidClose() {
    recordOptional("menuDidClose", {.operation = "menuDidClose"});
}

void FakeMainViewController::openListPodcastEpisodes(const std::shared_ptr<ENTPodcast>& podcast) {
    recordOptional("openListPodcastEpisodes:", {.operation = "openListPodcastEpisodes", .podcast = podcast});
}

void FakeMainViewController::showSearchView() {
    recordOptional("showSearchView", {.operation = "showSearchView"});
}

void FakeMainViewController::hideSearchView(std::function<void()> completion) {
    // For an unimplemented operation the completion never runs; an empty one is skipped, because
    // calling it would throw std::bad_function_call.
    if (recordOptional("hideSearchView:", {.operation = "hideSearchView"}) && completion) completion();
}

void FakeMainViewController::searchHideKeyBoard() {
    recordOptional("searchHideKeyBoard", {.operation = "searchHideKeyBoard"});
}

}  // namespace app::test
