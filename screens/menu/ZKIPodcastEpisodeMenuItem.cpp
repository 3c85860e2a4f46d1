#include "screens/menu/ZKIPodcastEpisodeMenuItem.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

// FIXME: the device's short date style once the platform formats dates by locale; "M/d/yy" for now.
std::string shortDate(ZKXDate date) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    std::snprintf(text, sizeof text, "%d/%d/%02d", local.tm_mon + 1, local.tm_mday, local.tm_year % 100);
    return text;
}

}  // namespace

ZKIPodcastEpisodeMenuItem::ZKIPodcastEpisodeMenuItem(std::shared_ptr<ENTPodcastEpisode> episode)
    : ZKIStreamableMenuItem(episode) {
    if (const auto& released = episode->releaseDate()) {
        setMenuItemSubTitle(shortDate(*released));
    } else {
        setMenuItemSubTitle(episode->subTitle());
    }
}
