#pragma once
// The audio output's volume (0 to 1) that volume views show and set. The application binds it to
// its player's volume; unbound, it is a value of its own (1 at first). Every change, from a volume
// view or reported by the bound side through volumeDidChange(), is posted as
// kOutputVolumeDidChangeNotification with the volume under "volume", so every volume view follows.
//
// Main thread only (the bound side hops to the main queue before it reports). Nothing throws but
// std::bad_alloc and what the binding's functions throw.

#include <functional>

namespace ui {

inline constexpr const char* kOutputVolumeDidChangeNotification = "OutputVolumeDidChangeNotification";

class OutputVolume {
public:
    struct Binding {
        std::function<float()> read;
        std::function<void(float)> write;
    };

    static float volume();
    // Clamped to 0..1 (NaN is ignored); written through the binding, then posted.
    static void setVolume(float volume);
    // Binds to another volume (an empty binding unbinds) and posts its value.
    static void bind(Binding binding);
    // The bound side changed the volume: posts it.
    static void volumeDidChange();
};

}  // namespace ui
