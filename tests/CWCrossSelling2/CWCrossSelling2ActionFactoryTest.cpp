// The library's kinds of message as a program registers them: what each kind needs before it is
// made, so that a message that could never show is dropped and the next one runs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CWCrossSelling2/CWCrossSelling2ActionFactory.h"
#include "tests/CWCrossSelling2/MessagesTestSupport.h"

namespace {

using nlohmann::json;

class CWCrossSelling2ActionFactoryTest : public cwcstest::MessagesTest {
protected:
    CWCrossSelling2ActionFactoryTest() { CWCrossSelling2ActionFactory::registerMessageKinds(); }

    static json message(int id, int type, const json& more) {
        json settings = {{"id", id}, {"type", type}, {"trigger_type", 1}};
        settings.update(more);
        return settings;
    }
};

TEST_F(CWCrossSelling2ActionFactoryTest, MessagesWithoutWhatTheirKindShowsAreDroppedAndTheNextRuns) {
    const json text = {{"title", "Jazz Radio"}, {"message", "Try it"}};
    const json iams = {
        message(1, 5, json::object()),                                         // no picture
        message(2, 5, {{"portrait_url", "file:///etc/passwd"}}),               // no web picture
        message(3, 5, {{"landscape_url", "data:image/png;base64,iVBORw0K"}}),  // no web picture
        message(4, 2, {{"htmlContentURL", "javascript:alert(1)"}}),            // no page
        message(5, 2, {{"html", 7}}),                                          // no page
        message(6, 1, {{"message", "Try it"}}),                                // no title
        message(7, 3, {{"title", "Jazz Radio"}}),                              // no text
        message(8, 4, {{"title", 8}, {"message", "Try it"}}),                  // a title that is no text
        message(9, 4, text),
    };
    json answer = {{"success", true}, {"i", 1}, {"iams", iams}};
    answerWith("pi", answer);
    start();
    EXPECT_EQ(pendingIds(), std::vector<long>{9});
    EXPECT_EQ(h_.alert().view().title(), "Jazz Radio");
    EXPECT_EQ(presenter_.instance().window(), nullptr);
}

}  // namespace
