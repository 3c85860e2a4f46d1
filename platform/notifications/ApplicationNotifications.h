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

// The rest of the lifecycle, in the order a launch, a trip to the background and a termination post
// them (ui::Application).
inline constexpr const char* kApplicationDidFinishLaunchingNotification =
    "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

// The interface orientation (ui::Device): "will" carries the new orientation and "did" the old one
// as the number under kApplicationOrientationUserInfoKey.
inline constexpr const char* kApplicationWillChangeStatusBarOrientationNotification =
    "UIApplicationWillChangeStatusBarOrientationNotification";
inline constexpr const char* kApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";
inline constexpr const char* kApplicationOrientationUserInfoKey =
    "UIApplicationStatusBarOrientationUserInfoKey";

// The on-screen keyboard: "will show" and "did show" carry its height in points under
// kKeyboardHeightUserInfoKey; the form-sheet presenter moves its sheets out of the way.
inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* kKeyboardHeightUserInfoKey = "height";

}  // namespace platform
