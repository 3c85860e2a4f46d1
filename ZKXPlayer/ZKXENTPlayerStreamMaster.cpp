/*
 * Turns the stream addresses of a station into concrete streams to try one after another, and
 * records how each attempt went. A list hands out masters; each master must be resolved before
 * streams can be consumed from it, unless it was made without resolution. Resolving asks on a
 * background queue what the address answers with, then on the main queue builds the streams from
 * the playlist's links or from variants of the address itself. The resulting vector sits behind a
 * shared pointer, so a master and its copies drain the same one until one of them resolves again
 * and gets a new vector.
 */
#include "ZKXPlayer/ZKXENTPlayerStreamMaster.h"

#include <algorithm>
#include <cctype>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/Playlists/PlaylistDetection.h"
#include "ZKXPlayer/Playlists/PlaylistLinks.h"
#include "ZKXPlayer/ZKXStreamPlayer.h"
#include "platform/Utils.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Queue.h"
#include "platform/text/Text.h"

namespace {

// The domain of the errors a playlist request answers with, whether the code comes from a ZKX
// exception or is the plain 0 used for the rest.
constexpr const char* kPlaylistsDomain = "Playlists";

ZKXDate now() {
    return platform::Clock::current()->wallNow();
}

std::string dateText(const std::optional<ZKXDate>& date) {
    return date ? ZKXDateFormatter::sharedInstance().stringFromDate(*date) : "(null)";
}

// Case-sensitive. A text shorter than the prefix compares unequal, so it needs no length check.
bool startsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// `text` with its leading `from` replaced by `to`.
std::string withScheme(const std::string& text, std::string_view from, std::string_view to) {
    return std::string(to) + text.substr(from.size());
}

}  // namespace

// MARK: - ZKXENTPlayerStream

std::shared_ptr<ZKXENTPlayerStream> ZKXENTPlayerStream::streamWithMasterURL(const platform::URL& url,
                                                                            std::int64_t streamID,
                                                                            std::int64_t entityID,
                                                                            ContextData contextData) {
    // No resolved address, group or title: URL() then answers the master's address.
    return std::make_shared<ZKXENTPlayerStream>(Passkey{}, true, url, std::nullopt, streamID, entityID,
                                                std::nullopt, "", contextData);
}

std::shared_ptr<ZKXENTPlayerStream> ZKXENTPlayerStream::streamWithMasterURL(
    const platform::URL& masterURL, const platform::URL& resolvedURL, std::int64_t streamID,
    std::int64_t entityID, std::optional<std::int64_t> replacedStreamID, std::string title,
    ContextData contextData) {
    return std::make_shared<ZKXENTPlayerStream>(Passkey{}, false, masterURL, resolvedURL, streamID, entityID,
                                                replacedStreamID, std::move(title), contextData);
}

ZKXENTPlayerStream::ZKXENTPlayerStream(Passkey, bool isMaster, platform::URL masterURL,
                                       std::optional<platform::URL> resolvedURL, std::int64_t streamID,
                                       std::int64_t entityID, std::optional<std::int64_t> replacedStreamID,
                                       std::string title, ContextData contextData)
    : isMaster_(isMaster),
      masterURL_(std::move(masterURL)),
      resolvedURL_(std::move(resolvedURL)),
      streamID_(streamID),
      entityID_(entityID),
      replacedStreamID_(replacedStreamID),
      title_(std::move(title)),
      contextData_(contextData) {}

// Defined here and not in the header, where ZKXStreamPlayer is only declared: destroying the
// unique_ptr to the core needs the complete type.
ZKXENTPlayerStream::~ZKXENTPlayerStream() = default;

std::unique_ptr<ZKXStreamPlayer> ZKXENTPlayerStream::takeConnectedCore() {
    std::lock_guard lock(mutex_);
    // Moving out leaves the member null, and the lock makes that one step, so of two threads
    // asking at once only one gets the core.
    return std::move(connectedCore_);
}

void ZKXENTPlayerStream::setConnectedCore(std::unique_ptr<ZKXStreamPlayer> core) {
    std::lock_guard lock(mutex_);
    connectedCore_ = std::move(core);
}

bool ZKXENTPlayerStream::hasMetadata() const {
    std::lock_guard lock(mutex_);
    return hasMetadata_;
}

void ZKXENTPlayerStream::setHasMetadata(bool hasMetadata) {
    std::lock_guard lock(mutex_);
    hasMetadata_ = hasMetadata;
}

std::optional<ZKXDate> ZKXENTPlayerStream::startDateOfTest() const {
    std::lock_guard lock(mutex_);
    return startDateOfTest_;
}

std::optional<ZKXDate> ZKXENTPlayerStream::startPlayingDate() const {
    std::lock_guard lock(mutex_);
    return startPlayingDate_;
}

std::optional<ZKXDate> ZKXENTPlayerStream::endDateOfTest() const {
    std::lock_guard lock(mutex_);
    return endDateOfTest_;
}

std::optional<platform::Error> ZKXENTPlayerStream::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void ZKXENTPlayerStream::registerTheStartOfTest() {
    std::lock_guard lock(mutex_);
    startDateOfTest_ = now();
}

void ZKXENTPlayerStream::registerPlayingStart() {
    std::lock_guard lock(mutex_);
    startPlayingDate_ = now();
}

void ZKXENTPlayerStream::registerTheEndOfTest() {
    std::lock_guard lock(mutex_);
    endDateOfTest_ = now();
}

// Without an error this does the same as registerTheEndOfTest and leaves an earlier error and play
// date as they are.
void ZKXENTPlayerStream::registerTheEndOfTestWithError(const std::optional<platform::Error>& error) {
    std::lock_guard lock(mutex_);
    endDateOfTest_ = now();
    if (!error) return;
    // Overwrites a play date already registered: started at 10:00:00, playing at 10:00:05 and then
    // failed gives a play date of 10:00:00. If no start was registered, the play date becomes
    // empty.
    startPlayingDate_ = startDateOfTest_;
    error_ = error;
}

// Takes no lock, since the address and the identifiers are const from construction on; the mutex
// guards only the record of the attempt and the connected core.
void ZKXENTPlayerStream::addToCache() const {
    const std::string& address = URL().absoluteString();
    if (address.empty() || address.find('?') != std::string::npos) {
        // Returning without this would leave an older address of the station in the cache, to be
        // read by the next list built from it.
        removeFromCache();
        return;
    }
    ZKXDataProvider::addLastOpenURLWithRadio(static_cast<std::uint64_t>(entityID_),
                                             static_cast<std::uint64_t>(streamID_), address);
}

void ZKXENTPlayerStream::removeFromCache() const {
    ZKXDataProvider::removeLastOpenURLForRadio(static_cast<std::uint64_t>(entityID_));
}

std::shared_ptr<ZKXENTPlayerStream> ZKXENTPlayerStream::copy() const {
    // Group and title are left out on purpose of the arguments, and the play date, error, metadata
    // flag and connected core stay behind as well. The core could not be shared anyway, having a
    // single owner.
    auto copy = std::make_shared<ZKXENTPlayerStream>(Passkey{}, isMaster_, masterURL_, resolvedURL_,
                                                     streamID_, entityID_, std::nullopt, "", contextData_);
    // Only this stream's mutex is needed: no other thread can reach the new one yet.
    std::lock_guard lock(mutex_);
    copy->startDateOfTest_ = startDateOfTest_;
    copy->endDateOfTest_ = endDateOfTest_;
    return copy;
}

std::string ZKXENTPlayerStream::description() const {
    // The mutex is not recursive, so the text must be built from the fields; calling error() or
    // startDateOfTest() here would lock it a second time.
    std::lock_guard lock(mutex_);
    std::string text = "<ZKXENTPlayerStream URL='" + URL().absoluteString() + "' isMaster='" +
                       (isMaster_ ? "YES" : "NO") + "' Error='" +
                       (error_ ? error_->localizedDescription() : "none") + "' ";
    if (startDateOfTest_ && endDateOfTest_) {
        text += '[';
        text += dateText(startDateOfTest_);
        text += ", ";
        text += dateText(endDateOfTest_);
        text += ']';
    }
    return text + ">";
}

// MARK: - ZKXENTPlayerStreamMaster

std::shared_ptr<ZKXENTPlayerStreamMaster> ZKXENTPlayerStreamMaster::playerStreamWithID(
    std::int64_t streamID, std::int64_t entityID, platform::URL url, ContextData contextData,
    bool requireResolution) {
    auto master = std::make_shared<ZKXENTPlayerStreamMaster>(Passkey{}, streamID, entityID, url, contextData);
    if (!requireResolution) {
        // Setting the vector is what makes isResolved() true, so the stream can be consumed
        // without a call of resolve. It has no group, which maxReplacedStreamID and
        // removeReplacedStreamsByID count as group 0.
        master->resolvedStreams_ = std::make_shared<Streams>(Streams{ZKXENTPlayerStream::streamWithMasterURL(
            url, url, streamID, entityID, std::nullopt, "", contextData)});
    }
    return master;
}

ZKXENTPlayerStreamMaster::ZKXENTPlayerStreamMaster(Passkey, std::int64_t streamID, std::int64_t entityID,
                                                   platform::URL url, ContextData contextData)
    : streamID_(streamID), entityID_(entityID), streamURL_(std::move(url)), contextData_(contextData) {}

std::shared_ptr<ZKXENTPlayerStream> ZKXENTPlayerStreamMaster::consumeNextStream() {
    if (!hasStreamsToConsume()) return nullptr;
    auto stream = resolvedStreams_->front();
    // Erases from the shared vector, so the stream is gone for the copies of this master too. The
    // vector stays in place when it runs empty: the master is then still resolved, with nothing
    // left to consume.
    resolvedStreams_->erase(resolvedStreams_->begin());
    return stream;
}

bool ZKXENTPlayerStreamMaster::is_M3U8_Format() const {
    return platform::asciiLowercased(streamURL_.absoluteString()).find(".m3u8") != std::string::npos;
}

// The request holds the master only weakly. If its last owner lets go before the answer comes, the
// answer and a core in it are dropped and `completion` is not called, so the caller must keep the
// master until then. The weak pointer needs a master owned by a shared_ptr, as playerStreamWithID
// and copy make it.
void ZKXENTPlayerStreamMaster::resolve(std::function<void()> completion) {
    requestPlaylist([weak = weak_from_this(), completion](PlaylistAnswer answer) {
        auto self = weak.lock();
        if (!self) return;
        // A playlist none of whose links is an address is as good as none.
        if (answer.error || answer.links.empty()) {
            // This is also the ordinary path for plain audio: its type counts as unsupported,
            // which sets the error, and the connected core comes along with it.
            self->resolveWithFallbacks(std::move(answer.connectedCore));
        } else {
            self->resolveWithLinks(answer.links);
        }
        // Runs after the streams are in place, so that it can consume them at once.
        if (completion) completion();
    });
}

namespace {

// The playlist type of `address` and its content type, from the answer of the
// connection that would play it when there can be one (see the header), else
// from GetPlaylistType's request. `connected` gets the core of an address
// that answered with audio. Throws GetPlaylistType's exceptions.
int detectPlaylistType(const std::string& address, std::string& contentType,
                       std::unique_ptr<ZKXStreamPlayer>& connected) {
    using namespace ZKX::Player::Playlists;
    // With an empty content type the detection has only the address to go by. An address that
    // already names a playlist is not worth a player connection.
    if (ZKXStreamPlayer::isHttpAddress(address) &&
        DetectPlaylistType({}, address) == PlaylistType_Unsupported) {
        auto core = std::make_unique<ZKXStreamPlayer>(false);
        std::optional<std::string> answered;
        try {
            answered = core->connect(address);
        } catch (const ZKX::Exception&) {
            // The type detection's own request tells what went wrong.
        }
        if (answered) {
            contentType = *answered;
            const int type = DetectPlaylistType(contentType, address);
            // Only audio keeps the connection. For a playlist the core is destroyed on return, and
            // GetLinksFromPlaylist gets the address to read the links from.
            if (type == PlaylistType_Unsupported) connected = std::move(core);
            return type;
        }
    }
    // Reached when the address names a playlist, is not HTTP, or gave no answer to the core.
    // Exceptions pass through to requestPlaylist, which turns them into the answer's error.
    return GetPlaylistType(address, &contentType);
}

}  // namespace

void ZKXENTPlayerStreamMaster::requestPlaylist(std::function<void(PlaylistAnswer answer)> completion) const {
    const std::string address = streamURL_.absoluteString();
    // Captures copies of the address and the completion but not the master, which may therefore be
    // destroyed while the request runs.
    platform::Queue::serial("com.calderwood.requests.pls").async([address, completion] {
        // Shared: the queues' work is copied, and the answer holds a core.
        auto answer = std::make_shared<PlaylistAnswer>();
        try {
            std::string contentType;
            const int type = detectPlaylistType(address, contentType, answer->connectedCore);
            if (type == ZKX::Player::Playlists::PlaylistType_Unsupported) {
                answer->error = Utils::errorWithDomain(
                    kPlaylistsDomain, 0,
                    "Unsupported contentType " + (contentType.empty() ? "<null>" : contentType));
            } else {
                for (const auto& link :
                     ZKX::Player::Playlists::GetLinksFromPlaylist(type, address, contentType)) {
                    // A link that forms no URL is skipped without an error. If all are skipped,
                    // the answer has neither links nor error, which is why resolve tests for empty
                    // links as well.
                    if (auto url = platform::URL::URLWithString(link.url))
                        answer->links.push_back({*url, link.title, link.replacedStreamID});
                }
            }
        } catch (const ZKX::Exception& e) {
            // Kept apart from the handler below because this exception has a code of its own to
            // pass on.
            answer->error = Utils::errorWithDomain(kPlaylistsDomain, e.code(), e.message());
        } catch (const std::exception& e) {
            answer->error = Utils::errorWithDomain(kPlaylistsDomain, 0, e.what());
        }
        platform::Queue::main().async([answer, completion] {
            // Moves the answer out, since the core in it cannot be copied; this is good for one
            // call only.
            if (completion) completion(std::move(*answer));
        });
    });
}

void ZKXENTPlayerStreamMaster::resolveWithLinks(const Links& links) {
    // Replaced before the groups are counted, so maxReplacedStreamID() sees an empty vector and
    // numbering starts from 0. Copies made earlier keep the old vector.
    resolvedStreams_ = std::make_shared<Streams>();
    std::int64_t group = maxReplacedStreamID();
    std::int32_t lastNumber = -1;
    for (const auto& link : links) {
        const auto number = static_cast<std::int32_t>(link.replacedStreamID);
        // A new group starts whenever the parser's number differs from that of the link before, so
        // only neighbours share one: 5, 5, 7 becomes groups 1, 1, 2, while 5, 7, 5 becomes 1, 2,
        // 3.
        if (number != lastNumber) {
            ++group;
            lastNumber = number;
        }
        resolvedStreams_->push_back(makeStream(link.url, group, link.title));
    }
}

void ZKXENTPlayerStreamMaster::resolveWithFallbacks(std::unique_ptr<ZKXStreamPlayer> connectedCore) {
    const std::string& text = streamURL_.absoluteString();
    std::vector<std::string> candidates;
    if (startsWith(text, "mms://")) {
        candidates = {withScheme(text, "mms://", "mmsh://"), withScheme(text, "mms://", "http://"),
                      withScheme(text, "mms://", "mmst://")};
    } else if (startsWith(text, "http://")) {
        // The address as given comes first, and keeping it unchanged lets the loop below find the
        // stream that a connected core belongs to.
        candidates = {text, withScheme(text, "http://", "mmsh://"), withScheme(text, "http://", "mmst://")};
    } else {
        candidates = {text};
    }
    platform::Array fallbacks;
    for (auto& candidate : candidates)
        if (!Utils::containsString(fallbacks, candidate)) fallbacks.push_back(std::move(candidate));

    // Read before the vector is replaced. A master not resolved yet counts as 0, so its fallbacks
    // are group 1; all share the group, so removing it drops them together.
    const std::int64_t group = maxReplacedStreamID() + 1;
    resolvedStreams_ = std::make_shared<Streams>();
    for (const auto& url : Utils::URLStringsToNSURLsArray(fallbacks)) {
        resolvedStreams_->push_back(makeStream(url, group, ""));
        // The core is connected to the master's own address, so no variant may get it. Once moved
        // it is null, which ends the test for later streams; if no address matches, it is
        // destroyed on return.
        if (connectedCore && url == streamURL_)
            resolvedStreams_->back()->setConnectedCore(std::move(connectedCore));
    }
}

std::shared_ptr<ZKXENTPlayerStream> ZKXENTPlayerStreamMaster::makeStream(const platform::URL& url,
                                                                         std::int64_t group,
                                                                         std::string title) const {
    return ZKXENTPlayerStream::streamWithMasterURL(streamURL_, url, streamID_, entityID_, group,
                                                   std::move(title), contextData_);
}

std::int64_t ZKXENTPlayerStreamMaster::maxReplacedStreamID() const {
    // The starting value is also the answer for a master that is unresolved, empty or holds only
    // streams without a group.
    std::int32_t largest = 0;
    if (resolvedStreams_) {
        for (const auto& stream : *resolvedStreams_)
            largest = std::max(largest, static_cast<std::int32_t>(stream->replacedStreamID().value_or(0)));
    }
    return largest;
}

void ZKXENTPlayerStreamMaster::removeReplacedStreamsByID(std::int64_t replacedStreamID) {
    if (!hasStreamsToConsume()) return;
    const auto group = static_cast<std::int32_t>(replacedStreamID);
    // Erases in the shared vector, so copies lose the streams too. With groups 1, 1, 2, removing 1
    // leaves the single stream of group 2; removing 0 drops the streams without a group.
    std::erase_if(*resolvedStreams_, [group](const auto& stream) {
        return static_cast<std::int32_t>(stream->replacedStreamID().value_or(0)) == group;
    });
}

std::shared_ptr<ZKXENTPlayerStreamMaster> ZKXENTPlayerStreamMaster::copy() const {
    auto copy =
        std::make_shared<ZKXENTPlayerStreamMaster>(Passkey{}, streamID_, entityID_, streamURL_, contextData_);
    // Copies the pointer, not the vector. For an unresolved master it is null, and resolving
    // either one later leaves the other unresolved.
    copy->resolvedStreams_ = resolvedStreams_;
    return copy;
}

std::string ZKXENTPlayerStreamMaster::description() const {
    if (!resolvedStreams_)
        return "<ZKXENTPlayerStreamMaster URL='" + streamURL_.absoluteString() + "' (UnResolved)>";
    std::string text = "\n<ZKXENTPlayerStreamMaster URL='" + streamURL_.absoluteString() + "'\n";
    for (const auto& stream : *resolvedStreams_) {
        text += '\t';
        text += stream->description();
        text += '\n';
    }
    return text + ">";
}

// MARK: - ZKXENTPlayerStreamMasterList

std::shared_ptr<ZKXENTPlayerStreamMasterList> ZKXENTPlayerStreamMasterList::createWithRadioID(
    std::int64_t radioID, bool readStreamDataFromCache, bool* dataFromCache) {
    if (readStreamDataFromCache) {
        if (auto cached = ZKXDataProvider::lastOpenURL(static_cast<std::uint64_t>(radioID))) {
            // A cached address that does not parse is passed over, and the catalogue is used as if
            // nothing were stored.
            if (auto url = platform::URL::URLWithString(cached->streamUrl.value_or(""))) {
                if (dataFromCache) *dataFromCache = true;
                // Made without resolution: the cached address is played as it stands, with no
                // playlist request.
                return createWithStreamMaster(ZKXENTPlayerStreamMaster::playerStreamWithID(
                    cached->streamID, cached->radioID, *url, 0, false));
            }
        }
    }
    std::shared_ptr<ZKXENTPlayerStreamMasterList> list;
    std::int64_t position = 0;
    for (const auto& stream : ZKXDataProvider::allStreamsOfRadio(radioID)) {
        // Created before the address is parsed, so a station whose addresses all fail to parse
        // gets an empty list, while null means it has no streams.
        if (!list) list = create();
        if (auto url = platform::URL::URLWithString(stream->streamURL.value_or(""))) {
            list->addStreamMaster(ZKXENTPlayerStreamMaster::playerStreamWithID(
                stream->identifier.value_or(0), radioID, *url, position, true));
        }
        // Counts skipped streams too, so the context stays the index in the catalogue: if the
        // second of three addresses does not parse, the masters carry 0 and 2.
        ++position;
    }
    if (dataFromCache) *dataFromCache = false;
    return list;
}

std::shared_ptr<ZKXENTPlayerStreamMasterList> ZKXENTPlayerStreamMasterList::create() {
    return std::make_shared<ZKXENTPlayerStreamMasterList>();
}

std::shared_ptr<ZKXENTPlayerStreamMasterList> ZKXENTPlayerStreamMasterList::createWithStreamMaster(
    Master master) {
    return createWithStreamMasters({std::move(master)});
}

std::shared_ptr<ZKXENTPlayerStreamMasterList> ZKXENTPlayerStreamMasterList::createWithStreamMasters(
    const std::vector<Master>& masters) {
    auto list = create();
    for (const auto& master : masters)
        if (master) list->streams_.push_back(master);
    return list;
}

void ZKXENTPlayerStreamMasterList::addStreamMaster(Master master) {
    // Goes in at the front while nextStreamMaster takes from the back: adding A, B, C stores C, B,
    // A and hands out A first.
    if (master) streams_.push_front(std::move(master));
}

ZKXENTPlayerStreamMasterList::Master ZKXENTPlayerStreamMasterList::nextStreamMaster() {
    if (streams_.empty()) return nullptr;
    Master taken = std::move(streams_.back());
    streams_.pop_back();
    // The original is released on return; the copy carries on with the same identifiers, address
    // and context, and with its streams if it was resolved.
    return taken->copy();
}

std::string ZKXENTPlayerStreamMasterList::description() const {
    std::string text = "<ZKXENTPlayerStreamMasterList\n";
    // Written from front to back, so the master to be taken next is the last one in the text.
    for (const auto& master : streams_) {
        text += '\t';
        text += master->description();
        text += '\n';
    }
    return text + ">\n";
}
