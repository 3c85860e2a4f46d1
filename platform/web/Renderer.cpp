#include "platform/web/Renderer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <stdexcept>
#include <thread>

#include "platform/Log.h"
#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"
#include "platform/storage/AtomicFile.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/input/TouchRouter.h"
#include "platform/ui/resources/FontRegistry.h"
#include "platform/ui/resources/ImageHeader.h"
#include "platform/ui/views/Window.h"
#include "platform/web/GuardedServer.h"
#include "platform/web/ImageTable.h"
#include "platform/web/Input.h"
#include "platform/web/InputOrder.h"
#include "platform/web/PageAssets.h"
#include "platform/web/RequestRules.h"
#include "platform/web/SnapshotChannel.h"
#include "platform/web/Snapshotter.h"
#include "platform/web/Token.h"

namespace web {

namespace {

constexpr std::size_t kMaximumBody = 64 * 1024;
constexpr std::size_t kMaximumFile = 10 * 1024 * 1024;
constexpr int kMaximumStreams = 4;
constexpr auto kHeartbeat = std::chrono::seconds(15);
constexpr auto kLongPoll = std::chrono::seconds(25);
constexpr auto kSnapshotInterval = std::chrono::milliseconds(16);
// How long a batch of input waits for the page's batch before it.
constexpr auto kInputPatience = std::chrono::seconds(1);
// In the auto profile a viewport is a tablet only from the width of a tablet on its side, where the
// tablet's menu, content and player column all have room; narrower ones are phones.
constexpr double kTabletMinimumWidth = 1024;

// A page's key for the order of its input: 1 to 32 lower-case hexadecimal digits.
bool isPageKey(std::string_view key) {
    return !key.empty() && key.size() <= 32 && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

// By the file's extension; the image cache's files have none and are known by their first bytes.
std::string mediaTypeOf(const std::filesystem::path& path, std::string_view bytes) {
    const std::string extension = path.extension().string();
    if (extension.empty()) {
        if (auto header = ui::ImageHeader::raster(bytes))
            return std::string("image/") + ui::typeName(header->type);
    }
    if (extension == ".svg") return "image/svg+xml";
    if (extension == ".png") return "image/png";
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    if (extension == ".ttf") return "font/ttf";
    if (extension == ".otf") return "font/otf";
    if (extension == ".woff2") return "font/woff2";
    return "application/octet-stream";
}

}  // namespace

struct Renderer::Impl {
    struct MainSide;

    RendererOptions options;
    const std::string token = randomToken();
    ImageTable images;
    SnapshotChannel channel;
    InputOrder inputOrder{kInputPatience};
    GuardedServer server{GuardedServer::Limits{}, prefix()};
    std::thread listener;
    int port = 0;
    std::atomic<int> streams{0};
    std::shared_ptr<MainSide> main;
    platform::RunLoop::WorkObservation workObservation;

    std::string prefix() const { return "/" + token + "/"; }
    httplib::Server::HandlerResponse route(const httplib::Request& request, httplib::Response& response);
    void serveStatic(std::string_view name, const char* type, httplib::Response& response);
    void servePage(httplib::Response& response);
    void serveEvents(const httplib::Request& request, httplib::Response& response);
    void serveSnapshot(const httplib::Request& request, httplib::Response& response);
    void serveFile(const std::optional<std::filesystem::path>& file, httplib::Response& response);
    void receiveInput(const httplib::Request& request, httplib::Response& response);
};

// The main-thread half: the tree's snapshots, the touches in progress and the device profile.
struct Renderer::Impl::MainSide : std::enable_shared_from_this<MainSide> {
    MainSide(ImageTable& images, SnapshotChannel& channel, RendererOptions& options)
        : snapshotter(images, options.log, options.toolbar), channel(channel), options(options) {}
    // The keyboard goes back to the device's own once no page tells of it.
    ~MainSide() {
        if (keyboardReported) ui::Keyboard::setReportedHeight(std::nullopt);
    }

    void publishIfChanged() {
        if (auto snapshot = snapshotter.next()) {
            channel.publish(snapshotter.seq(), std::move(snapshot->whole),
                            snapshot->changes.empty()
                                ? nullptr
                                : std::make_shared<const std::string>(std::move(snapshot->changes)));
        }
    }

    void handle(const InputEvent& event) {
        if (event.kind == InputEvent::Kind::Viewport) {
            viewport({event.x, event.y});
        } else if (event.kind == InputEvent::Kind::Keyboard) {
            keyboardReported = true;
            ui::Keyboard::setReportedHeight(event.y);
        } else {
            apply(event, router);
        }
        publishIfChanged();
        // The input's work ends with its look: the look after work is not due for it, nor does it
        // hold back the look after the work the input set off (a tap's station starting). That look
        // goes at once, even when a look after other work (a playing station's report) went
        // within the frame, and a look held back to the next frame is this one's.
        lookingNow = true;
        pendingLook.cancel();
        lookDue = false;
        lastLook = {};
    }

    void viewport(ui::Size size) {
        if (options.profile != DeviceProfile::Auto && !options.fillWindow) return;
        const bool first = !sawViewport && options.profile == DeviceProfile::Auto;
        sawViewport = true;
        if (first) ui::Device::setIdiom(size.width < kTabletMinimumWidth ? ui::Idiom::Phone : ui::Idiom::Pad);
        ui::Device::setScreenSize(size);
        for (const auto& window : ui::Window::allWindows()) window->setFrame({{0, 0}, size});
        // A viewport wider than tall is a screen turned on its side.
        ui::Device::setInterfaceOrientation(size.width > size.height
                                                ? ui::InterfaceOrientation::LandscapeRight
                                                : ui::InterfaceOrientation::Portrait);
        if (first && options.idiomChosen) options.idiomChosen(ui::Device::current().idiom);
    }

    // The tree changes only in main-queue work: after work, one look at it is due, at most one per
    // frame, and none while nothing runs.
    void workFinished() {
        if (lookingNow) {  // the work that finished was that look itself
            lookingNow = false;
            return;
        }
        if (lookDue) return;
        lookDue = true;
        auto look = [weakSelf = weak_from_this()] {
            auto self = weakSelf.lock();
            if (!self) return;
            self->lookDue = false;
            self->lookingNow = true;
            self->lastLook = platform::Clock::current()->now();
            self->publishIfChanged();
        };
        const auto next = lastLook + kSnapshotInterval;
        const auto now = platform::Clock::current()->now();
        if (next <= now) {
            platform::Queue::main().async(look);
        } else {
            pendingLook = platform::Queue::main().after(next - now, look);
        }
    }

    Snapshotter snapshotter;
    SnapshotChannel& channel;
    RendererOptions& options;
    ui::TouchRouter router;
    bool sawViewport = false;
    bool keyboardReported = false;
    bool lookDue = false;
    bool lookingNow = false;
    platform::Clock::TimePoint lastLook{};
    platform::Cancelable pendingLook;
};

httplib::Server::HandlerResponse Renderer::Impl::route(const httplib::Request& request,
                                                       httplib::Response& response) {
    using Handled = httplib::Server::HandlerResponse;
    // Nothing goes compressed: on loopback the bytes cost nothing, and the server's brotli, at its
    // highest quality, took 70 ms of CPU for the page's script. The server decides by this header
    // of its own request object, which it hands over as const.
    const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
    const std::string host = request.get_header_value("Host");
    if (!isOwnHost(host, port)) {
        response.status = 421;
        return Handled::Handled;
    }
    const std::string_view path = request.path;
    const std::string ownPrefix = prefix();
    if (path.size() < ownPrefix.size() || !sameSecret(path.substr(0, ownPrefix.size()), ownPrefix)) {
        response.status = 404;
        return Handled::Handled;
    }
    const std::string_view rest = path.substr(ownPrefix.size());
    // A body refused here is never read: the server closes its connection after the answer.
    if (request.method == "POST" && rest == "input") {
        if (!isOwnPost(request.get_header_value("Content-Type"), request.get_header_value("Origin"), host)) {
            response.status = 403;
            return Handled::Handled;
        }
        // The body is read next and goes to receiveInput(); its length must be known first (the
        // server enforces no limit on a chunked body).
        const auto length = declaredLength(request.get_header_value("Content-Length"));
        if (!length || request.has_header("Transfer-Encoding")) {
            response.status = 411;
            return Handled::Handled;
        }
        if (*length > kMaximumBody) {
            response.status = 413;
            return Handled::Handled;
        }
        return Handled::Unhandled;
    }
    if (request.method != "GET") {
        response.status = 404;
    } else if (rest.empty()) {
        servePage(response);
    } else if (rest == "app.js") {
        serveStatic(rest, "text/javascript; charset=utf-8", response);
    } else if (rest == "app.css") {
        serveStatic(rest, "text/css; charset=utf-8", response);
    } else if (rest == "events") {
        serveEvents(request, response);
    } else if (rest == "snapshot") {
        serveSnapshot(request, response);
    } else if (rest.starts_with("img/")) {
        int number = 0;
        const std::string_view digits = rest.substr(4);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        serveFile(
            error == std::errc() && end == digits.data() + digits.size() ? images.file(number) : std::nullopt,
            response);
    } else if (rest.starts_with("font/")) {
        serveFile(ui::FontRegistry::file(rest.substr(5)), response);
    } else {
        response.status = 404;
    }
    return Handled::Handled;
}

void Renderer::Impl::serveStatic(std::string_view name, const char* type, httplib::Response& response) {
    const std::string_view content = pageAsset(name);
    response.set_content(content.data(), content.size(), type);
}

void Renderer::Impl::servePage(httplib::Response& response) {
    // The page comes with the latest snapshot, so that it draws it without waiting for its events.
    std::string page(pageAsset("index.html"));
    if (const auto snapshot = channel.latest(); snapshot.json) {
        // "<" only stands in the JSON's texts, where "\u003c" says the same without ending the block.
        std::string block = R"(<script id="snapshot" type="application/json">)";
        for (const char c : *snapshot.json) {
            if (c == '<') {
                block += "\\u003c";
            } else {
                block += c;
            }
        }
        block += "</script>\n";
        if (const auto end = page.rfind("</body>"); end != std::string::npos) page.insert(end, block);
    }
    response.set_content(std::move(page), "text/html; charset=utf-8");
}

void Renderer::Impl::serveEvents(const httplib::Request& request, httplib::Response& response) {
    if (++streams > kMaximumStreams) {
        --streams;
        response.status = 503;
        return;
    }
    // The snapshot the page has (the one it came with); the stream starts after it.
    std::uint64_t after = 0;
    const std::string text = request.get_param_value("after");
    std::from_chars(text.data(), text.data() + text.size(), after);
    auto sent = std::make_shared<std::uint64_t>(after);
    response.set_chunked_content_provider(
        "text/event-stream",
        [this, sent](std::size_t, httplib::DataSink& sink) {
            // The first snapshot whole, then what changed, as long as this stream keeps up.
            const auto update = channel.updateAfter(*sent, kHeartbeat);
            std::string message;
            if (channel.isClosed()) {
                message = "event: bye\ndata: {}\n\n";
            } else if (!update.messages.empty()) {
                *sent = update.seq;
                for (const auto& json : update.messages)
                    message += "event: snapshot\ndata: " + *json + "\n\n";
            } else {
                message = ": still here\n\n";
            }
            if (!sink.write(message.data(), message.size())) return false;
            if (channel.isClosed()) sink.done();
            return true;
        },
        [this](bool) { --streams; });
}

void Renderer::Impl::serveSnapshot(const httplib::Request& request, httplib::Response& response) {
    std::uint64_t after = 0;
    const std::string text = request.get_param_value("after");
    std::from_chars(text.data(), text.data() + text.size(), after);
    const auto snapshot = channel.waitAfter(after, kLongPoll);
    if (!snapshot.json) {
        response.status = 503;
        return;
    }
    response.set_content(*snapshot.json, "application/json");
}

void Renderer::Impl::serveFile(const std::optional<std::filesystem::path>& file,
                               httplib::Response& response) {
    std::error_code unused;
    std::optional<std::string> bytes;
    if (file && std::filesystem::file_size(*file, unused) <= kMaximumFile)
        bytes = platform::AtomicFile::read(*file);
    if (!bytes) {
        response.status = 404;
        return;
    }
    const std::string type = mediaTypeOf(*file, *bytes);
    response.set_content(std::move(*bytes), type);
}

void Renderer::Impl::receiveInput(const httplib::Request& request, httplib::Response& response) {
    std::string why;
    auto events = parseInput(request.body, &why);
    if (!events) {
        response.status = 400;
        response.set_content(why + "\n", "text/plain; charset=utf-8");
        return;
    }
    auto apply = [&] {
        platform::Queue::main().async(
            [weakMain = std::weak_ptr<MainSide>(main), events = std::move(*events)] {
                auto main = weakMain.lock();
                if (!main) return;
                for (const auto& event : events) main->handle(event);
            });
    };
    // The page's batches, numbered, reach the main queue in their order; input without a number
    // goes as it comes.
    const std::string page = request.get_param_value("page");
    const std::string digits = request.get_param_value("n");
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (isPageKey(page) && error == std::errc() && end == digits.data() + digits.size() && number > 0) {
        inputOrder.pass(page, number, apply);
    } else {
        apply();
    }
    response.status = 204;
}

Renderer::Renderer(RendererOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

Renderer::~Renderer() {
    stop();
}

void Renderer::start() {
    Impl& impl = *impl_;
    if (impl.listener.joinable()) return;
    auto& server = impl.server;
    server.set_payload_max_length(kMaximumBody);
    httplib::Headers headers;
    for (const auto& [name, value] : securityHeaders()) headers.emplace(name, value);
    server.set_default_headers(std::move(headers));
    // A page keeps its connections for its next requests (a tap's input then takes no new
    // connection); between requests a connection waits at the server's gate, which checks each
    // request line before a thread serves it.
    server.set_keep_alive_max_count(100);
    // An answer goes out in more than one write (head, then body): on a kept connection Nagle's
    // algorithm would hold the body back until the browser's delayed acknowledgement of the head.
    server.set_tcp_nodelay(true);
    server.set_pre_routing_handler([&impl](const httplib::Request& request, httplib::Response& response) {
        return impl.route(request, response);
    });
    // Reached only for the exact input path: route() answers every other request itself.
    server.Post(impl.prefix() + "input",
                [&impl](const httplib::Request& request, httplib::Response& response) {
                    impl.receiveInput(request, response);
                });

    impl.port = server.bindListening("127.0.0.1", impl.options.port);
    if (impl.port <= 0)
        throw std::runtime_error("cannot listen on 127.0.0.1" + (impl.options.port
                                                                     ? ":" + std::to_string(impl.options.port)
                                                                     : std::string()));

    impl.main = std::make_shared<Impl::MainSide>(impl.images, impl.channel, impl.options);
    impl.main->publishIfChanged();
    impl.workObservation =
        platform::RunLoop::observeWork([weakMain = std::weak_ptr<Impl::MainSide>(impl.main)] {
            if (auto main = weakMain.lock()) main->workFinished();
        });
    impl.listener = std::thread([&server] {
        if (!server.listen_after_bind()) platform::log("web renderer: the server stopped with an error");
    });
    // stop() can only end a server that is listening.
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Renderer::stop() {
    Impl& impl = *impl_;
    if (!impl.listener.joinable()) return;
    if (impl.main) {
        impl.workObservation = {};
        impl.main->pendingLook.cancel();
    }
    impl.channel.close();
    impl.server.stop();
    impl.listener.join();
    impl.main.reset();
}

int Renderer::port() const {
    return impl_->port;
}

std::string Renderer::url() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port) + impl_->prefix();
}

}  // namespace web
