#pragma once
// The candidate streams of one play request of a station, as the station
// player (ZKXENTPlayer) walks them:
//
//   ZKXENTPlayerStreamMasterList  the masters of the request, taken in the
//                                 order they were added (the catalogue's rank
//                                 order), or the one cached address;
//   ZKXENTPlayerStreamMaster      one catalogue address, and the concrete
//                                 streams its playlist resolves to (each link
//                                 with its protocol variants, numbered by
//                                 group 1, 2, 3 ... in order of appearance);
//   ZKXENTPlayerStream            one concrete address and the record of its
//                                 attempt (tried, playing, ended, error),
//                                 which becomes a playback statistics event.
//
// A playlist that cannot be read (an unsupported type, a network or parser
// error, or no link that forms an address) makes the master fall back to its
// own address and its protocol variants, all in group 1, so that every master
// yields at least one stream.
//
// Where it can, the question "playlist or audio?" is asked by the connection
// that would play the address: an HTTP(S) address whose text names no
// playlist is connected to by a player core (ZKXStreamPlayer::connect), and
// the content type of that answer decides as the type detection's own request
// would (DetectPlaylistType). When it says audio, the fallback stream of the
// master's own address keeps the connected core, and plays from the connection
// that answered, without asking the server again. Addresses that name a
// playlist, other schemes and connections that fail are detected by
// GetPlaylistType.
//
// The stream cache: the address that last played for a station, read when a
// list is built from the cache and written or removed by the stream manager
// through the streams (addToCache, removeFromCache).
//
// Threads: lists and masters belong to the main queue (playlist requests run
// on a queue of their own and answer on the main queue). Streams may be read
// and their attempt recorded from any thread. The database operations block
// for the database queue. Nothing here throws but std::bad_alloc and
// std::system_error (a queue that cannot start).

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDateFormatter.h"
#include "platform/Error.h"
#include "platform/text/URL.h"

// One link found in a playlist.
struct ENTPlaylistLink {
    platform::URL url;
    std::string title;
    // The parser's group number: a link and its protocol variants share one.
    std::int64_t replacedStreamID = 0;
};

class ZKXStreamPlayer;

class ZKXENTPlayerStream {
    struct Passkey {};

public:
    // The position of the catalogue stream in the station's list (0 for a
    // cached address); none for a live-streaming master.
    using ContextData = std::optional<std::int64_t>;

    // The stream of a live-streaming master, played at the master's own address.
    static std::shared_ptr<ZKXENTPlayerStream> streamWithMasterURL(const platform::URL& url,
                                                                   std::int64_t streamID,
                                                                   std::int64_t entityID,
                                                                   ContextData contextData);
    // A resolved stream. Identifiers are kept whole (64 bits): a station's
    // identifier cut short would name another station.
    static std::shared_ptr<ZKXENTPlayerStream> streamWithMasterURL(
        const platform::URL& masterURL, const platform::URL& resolvedURL, std::int64_t streamID,
        std::int64_t entityID, std::optional<std::int64_t> replacedStreamID, std::string title,
        ContextData contextData);

    ZKXENTPlayerStream(Passkey, bool isMaster, platform::URL masterURL,
                       std::optional<platform::URL> resolvedURL, std::int64_t streamID, std::int64_t entityID,
                       std::optional<std::int64_t> replacedStreamID, std::string title,
                       ContextData contextData);
    ~ZKXENTPlayerStream();

    bool isMaster() const { return isMaster_; }
    const platform::URL& URLMaster() const { return masterURL_; }
    const std::optional<platform::URL>& URLResolved() const { return resolvedURL_; }
    // The address to play and to cache: the master's for a master stream.
    const platform::URL& URL() const { return isMaster_ || !resolvedURL_ ? masterURL_ : *resolvedURL_; }
    std::int64_t streamID() const { return streamID_; }
    std::int64_t entityID() const { return entityID_; }
    const std::string& title() const { return title_; }
    const std::string& subtitle() const { return subtitle_; }
    const ContextData& contextData() const { return contextData_; }
    std::int32_t masterIndex() const { return 0; }
    // The group within the master; none for a master's own or a cached address.
    const std::optional<std::int64_t>& replacedStreamID() const { return replacedStreamID_; }

    bool hasMetadata() const;
    void setHasMetadata(bool hasMetadata);
    std::optional<ZKXDate> startDateOfTest() const;
    std::optional<ZKXDate> startPlayingDate() const;
    std::optional<ZKXDate> endDateOfTest() const;
    std::optional<platform::Error> error() const;

    void registerTheStartOfTest();
    void registerPlayingStart();
    void registerTheEndOfTest();
    // With an error the attempt failed: its play date becomes its start date.
    void registerTheEndOfTestWithError(const std::optional<platform::Error>& error);

    // The player core connected to URL() while the playlist was detected
    // (see above), taken once: whoever plays the stream opens it; none when
    // there is none or it was taken.
    std::unique_ptr<ZKXStreamPlayer> takeConnectedCore();
    void setConnectedCore(std::unique_ptr<ZKXStreamPlayer> core);

    // Remembers URL() for the station, unless it holds a query ("?"), in
    // which case the station's cached address is removed instead.
    void addToCache() const;
    void removeFromCache() const;

    // The addresses, identifiers, kind, start and end dates and context.
    std::shared_ptr<ZKXENTPlayerStream> copy() const;
    std::string description() const;

private:
    const bool isMaster_;
    const platform::URL masterURL_;
    const std::optional<platform::URL> resolvedURL_;
    const std::int64_t streamID_;
    const std::int64_t entityID_;
    const std::optional<std::int64_t> replacedStreamID_;
    const std::string title_;
    const std::string subtitle_;
    const ContextData contextData_;

    mutable std::mutex mutex_;
    bool hasMetadata_ = false;
    std::optional<ZKXDate> startDateOfTest_;
    std::optional<ZKXDate> startPlayingDate_;
    std::optional<ZKXDate> endDateOfTest_;
    std::optional<platform::Error> error_;
    std::unique_ptr<ZKXStreamPlayer> connectedCore_;
};

class ZKXENTPlayerStreamMaster : public std::enable_shared_from_this<ZKXENTPlayerStreamMaster> {
    struct Passkey {};

public:
    using ContextData = ZKXENTPlayerStream::ContextData;
    using Streams = std::vector<std::shared_ptr<ZKXENTPlayerStream>>;
    using Links = std::vector<ENTPlaylistLink>;

    // A master of `url`; without resolution it holds one stream of the address itself.
    static std::shared_ptr<ZKXENTPlayerStreamMaster> playerStreamWithID(std::int64_t streamID,
                                                                        std::int64_t entityID,
                                                                        platform::URL url,
                                                                        ContextData contextData,
                                                                        bool requireResolution);

    ZKXENTPlayerStreamMaster(Passkey, std::int64_t streamID, std::int64_t entityID, platform::URL url,
                             ContextData contextData);

    bool isResolved() const { return resolvedStreams_ != nullptr; }
    bool hasStreamsToConsume() const { return resolvedStreams_ && !resolvedStreams_->empty(); }
    // Takes the first resolved stream; none when none is left.
    std::shared_ptr<ZKXENTPlayerStream> consumeNextStream();
    // The address contains ".m3u8" anywhere, in any case: HTTP Live Streaming.
    bool is_M3U8_Format() const;

    // What a playlist request found: the playlist's links, or why there are
    // none; and the core connected to an address that answered with audio.
    struct PlaylistAnswer {
        Links links;
        std::optional<platform::Error> error;
        std::unique_ptr<ZKXStreamPlayer> connectedCore;
    };

    // Reads the playlist (or falls back) and calls `completion` on the main
    // queue with the streams in place. Only for a master not resolved yet.
    void resolve(std::function<void()> completion);
    // Detects the address's playlist type and reads its links on a queue of
    // its own; `completion` runs on the main queue.
    void requestPlaylist(std::function<void(PlaylistAnswer answer)> completion) const;

    // The largest group number of the resolved streams, or 0.
    std::int64_t maxReplacedStreamID() const;
    // Drops the resolved streams of group `replacedStreamID`.
    void removeReplacedStreamsByID(std::int64_t replacedStreamID);

    const platform::URL& streamUrl() const { return streamURL_; }
    std::int64_t streamId() const { return streamID_; }
    std::int64_t entityId() const { return entityID_; }
    const ContextData& contextData() const { return contextData_; }
    // The resolved streams (none before resolution); shared with copies.
    const std::shared_ptr<Streams>& resolvedStreams() const { return resolvedStreams_; }

    // Resolves with `links` as if the playlist had them.
    void resolveWithLinksForTesting(const Links& links) { resolveWithLinks(links); }

    // The same master, sharing this one's list of resolved streams.
    std::shared_ptr<ZKXENTPlayerStreamMaster> copy() const;
    std::string description() const;

private:
    void resolveWithLinks(const Links& links);
    // `connectedCore`, when given, goes to the stream of the master's own address.
    void resolveWithFallbacks(std::unique_ptr<ZKXStreamPlayer> connectedCore);
    std::shared_ptr<ZKXENTPlayerStream> makeStream(const platform::URL& url, std::int64_t group,
                                                   std::string title) const;

    const std::int64_t streamID_;
    const std::int64_t entityID_;
    const platform::URL streamURL_;
    const ContextData contextData_;
    std::shared_ptr<Streams> resolvedStreams_;
};

class ZKXENTPlayerStreamMasterList {
public:
    using Master = std::shared_ptr<ZKXENTPlayerStreamMaster>;

    // The candidates of a station: its cached address when `readStreamDataFromCache`
    // and one is stored (then `dataFromCache` is set), else its catalogue
    // streams in rank order (addresses that do not parse are skipped). None
    // when the station has no stream.
    static std::shared_ptr<ZKXENTPlayerStreamMasterList> createWithRadioID(std::int64_t radioID,
                                                                           bool readStreamDataFromCache,
                                                                           bool* dataFromCache = nullptr);
    static std::shared_ptr<ZKXENTPlayerStreamMasterList> create();
    static std::shared_ptr<ZKXENTPlayerStreamMasterList> createWithStreamMaster(Master master);
    // Appends in order, so that of several the last is taken first.
    static std::shared_ptr<ZKXENTPlayerStreamMasterList> createWithStreamMasters(
        const std::vector<Master>& masters);

    // Adds `master` so that it is taken after those added before it.
    void addStreamMaster(Master master);
    // Takes the next master out; answers a copy of it (sharing its streams).
    Master nextStreamMaster();
    bool hasStreamsToConsume() const { return !streams_.empty(); }
    size_t streamsCount() const { return streams_.size(); }
    Master streamAtIndex(size_t index) const { return index < streams_.size() ? streams_[index] : nullptr; }

    std::string description() const;

private:
    // Taken from the back.
    std::deque<Master> streams_;
};
