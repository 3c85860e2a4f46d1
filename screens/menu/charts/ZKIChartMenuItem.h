#pragma once
// The base of the five chart lists (ZKITodayTopMenuItem, ZKI2015TopMenuItem, ZKIMostPlayedTopMenuItem,
// ZKINewSongsTopMenuItem, ZKILocalArtistsTopMenuItem): each asks its chart client with the country's
// code and makes one chart-song row (ZKITopMenuItem) per song of the answer, in order. A failure
// goes to the error callback as it came; an empty chart comes back as the error 299, so the list
// shows "No itunes Info" rather than an empty list. Every chart list ends with the promotion row of
// the maker's chart app.
//
// Named by the localised `name`; its list's subtitle is "<name> - <country name>".
//
// Main thread only: the chart clients answer on the main queue. Nothing here throws but
// std::bad_alloc and what a client throws when a request cannot be started.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTMusic.h"
#include "screens/menu/ZKIMenuItem.h"

class ZKIChartMenuItem : public ZKIMenuItem {
public:
    using SongsBlock = std::function<void(const std::vector<std::shared_ptr<ENTMusic>>& songs)>;
    // Asks a chart client for the chart of the country `code`.
    using Request = std::function<void(const std::optional<std::string>& code, SongsBlock onCompletion,
                                       ErrorBlock onError)>;

    // One chart-song row per song, in order.
    static SubMenus subMenusWithSongs(const std::vector<std::shared_ptr<ENTMusic>>& songs);

    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    // "<name> - %@" with the country's name.
    std::optional<std::string> contentDescription() const override;
    std::optional<std::string> screenName() const override { return screenName_; }

protected:
    ZKIChartMenuItem(const char* name, std::string screenName, Request request);

private:
    std::string nameKey_;
    std::string screenName_;
    Request request_;
};
