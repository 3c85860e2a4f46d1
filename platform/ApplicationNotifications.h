#pragma once
// The names of the application's lifecycle notifications on the default notification centre
// (platform::NotificationCenter), posted without user information by the application object when
// it moves between the foreground and the background. Libraries that react to the application's
// state observe these names rather than the application object, which sits above them.

namespace platform {

inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";

}  // namespace platform
