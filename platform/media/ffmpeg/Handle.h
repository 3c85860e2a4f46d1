#pragma once
// The move-only owner shared by the FFmpeg handles of this folder: holds one
// pointer and frees it with FFmpeg's own function, which takes the pointer's
// address and clears it (av_frame_free, av_packet_free, swr_free, avio_closep,
// ...; a result it gives is of no use at that point and is dropped).
// One thread at a time; nothing here throws.

#include <utility>

namespace platform::ffmpeg {

template <class T, auto Free>
class Handle {
public:
    Handle() = default;
    explicit Handle(T* pointer) noexcept : pointer_(pointer) {}
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            pointer_ = std::exchange(other.pointer_, nullptr);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    void reset() noexcept {
        if (pointer_) Free(&pointer_);
    }

    T* get() const noexcept { return pointer_; }
    T* operator->() const noexcept { return pointer_; }
    explicit operator bool() const noexcept { return pointer_ != nullptr; }
    // For FFmpeg calls that allocate into, or free through, the address.
    T** address() noexcept { return &pointer_; }

private:
    T* pointer_ = nullptr;
};

}  // namespace platform::ffmpeg
