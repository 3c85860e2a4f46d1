#pragma once
// Marks what the calling thread's work waits on outside the application, for as long as the object
// lives: a network transfer, a stream that plays on, a pause on the process clock.
//
//     platform::OutsideWork transfer(platform::OutsideWork::Kind::Transfer, url);
//     easy.perform();
//
// A run of the interface that steps a script (ui::Runtime) waits after each step until the
// application's own work is done (RunLoop::runUntilSettled). A transfer is waited for, but it is
// progress while it lasts: it ends on its own deadline. A stream and a pause are not waited for: a
// stream ends when the outside world stops it, and a pause on a VirtualClock only when the run moves
// its clock, so the queue work they run inside no longer counts as the application's own. What is in
// progress is listed by inProgress(), so that a run that cannot go on says what it waited for.
//
// Create and destroy the object on one thread, inside one piece of queue work (or on a thread of
// its own); marks nest. The rest is thread-safe. Throws only std::bad_alloc.

#include <chrono>
#include <string>
#include <vector>

namespace platform {

class OutsideWork {
public:
    enum class Kind { Transfer, Stream, Pause };

    // `subject` names it in inProgress(): an address, or the length of a pause ("0.5 s").
    OutsideWork(Kind kind, std::string subject);
    ~OutsideWork();
    OutsideWork(const OutsideWork&) = delete;
    OutsideWork& operator=(const OutsideWork&) = delete;

    // One line for each mark alive, oldest first: "a network transfer of http://host/path on
    // com.calderwood.images for 12 s", "the stream http://host/mount on ...", "a pause of 0.5 s on
    // the clock on ...". Addresses lose their query and fragment (they may carry keys).
    static std::vector<std::string> inProgress();
    // How many marks of that kind are alive.
    static int count(Kind kind);

    struct Entry;

private:
    Entry* entry_;
};

}  // namespace platform
