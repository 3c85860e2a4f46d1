#pragma once
// The web renderer: serves one page on 127.0.0.1 that draws the visible view tree and sends a
// person's input back. Every address is under a per-run random token (Token.h); requests are held
// to the rules of RequestRules.h, connections to the limits of GuardedServer.h (a connection whose
// request line does not carry the token closed at once, 16 requests served at a time, 2 s idle, 5 s
// for a request to arrive whole).
//
//   GET  /<t>/                 the page (HTML, script and style built into the binary), with the
//                              latest snapshot in it as a JSON data block (id "snapshot")
//   GET  /<t>/app.js, app.css
//   GET  /<t>/events?after=N   server-sent events: "snapshot" with the JSON, the first whole
//                              (without N, or when N is too old), then the changes of each
//                              (Snapshotter.h), a comment every 15 s, "bye" when the renderer
//                              stops; at most 4 streams at a time
//   GET  /<t>/snapshot?after=N the first snapshot newer than N (waits up to 25 s), else the latest
//   POST /<t>/input            one input event or an array (Input.h): 204, 400 on a bad body;
//        ?page=<key>&n=<k>     the page's k-th batch, applied after its batch k - 1 (InputOrder.h)
//   GET  /<t>/img/<n>          an image file from the image table
//   GET  /<t>/font/<name>      a font of the font registry
//   anything else              404 without detail
//
// Threads: the server runs on threads of its own and never touches the view model. After main-queue
// work (RunLoop::observeWork), at most every 16 ms, the main queue writes what changed in the tree
// (Snapshotter.h) and publishes it, immutable: nothing runs while nothing happens. A server thread
// writes the whole tree only for a page that needs it (one that opens, fell behind, or asks).
// Input is parsed on server threads and applied on the main queue.
//
// Device profiles: phone and tablet keep the device's idiom, and their screen unless fillWindow
// makes it the viewport the page reports (the page scales a kept screen down when the window is
// smaller); auto takes the idiom from the first viewport (narrower than 1024 CSS pixels: phone) and
// then makes the screen the viewport. In every profile the on-screen keyboard is the one the page
// reports (ui::Keyboard::setReportedHeight): none on a desktop browser, the part of the screen a touch
// device's keyboard covers; the idiom's fixed one again once stopped.
//
// Create, start and stop on the main thread. start() throws std::runtime_error when it cannot bind.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/app/Device.h"

namespace web {

enum class DeviceProfile { Phone, Tablet, Auto };

struct RendererOptions {
    // 0: a free port.
    int port = 0;
    DeviceProfile profile = DeviceProfile::Phone;
    // In auto, called once with the idiom the first viewport fixed, after the screen took its size.
    std::function<void(ui::Idiom)> idiomChosen;
    // A tool's log, which the page's toolbar shows (called on the main queue).
    std::function<std::vector<std::string>()> log;
    // The page shows its developer toolbar beside the device.
    bool toolbar = false;
    // Phone and tablet: the screen takes the size of the page's viewport.
    bool fillWindow = false;
};

class Renderer {
public:
    explicit Renderer(RendererOptions options = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void start();
    // Sends "bye" to the open pages and stops serving; the destructor does it too.
    void stop();

    int port() const;
    // http://127.0.0.1:<port>/<token>/
    std::string url() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace web
