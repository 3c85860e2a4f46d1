#pragma once
// ZKXPlayer: the older owner of one stream, kept for its delegate-based
// interface: a weak ZKXPlayerDelegate hears buffering progress and state
// changes on the main queue. It is a thin layer over ZKXENTStreamPlayer,
// whose conversions its class helpers share. Nothing in the application
// creates one; the stream manager goes through the station player instead.
//
//   auto player = ZKXPlayer::playerWithURL(url, std::nullopt, delegate);
//   if (!player->play(&error)) ...   // blocks for the open: a player queue
//   ...
//   player->stop();
//
// Threads: play opens the address and blocks for up to the time-out; the
// other operations may be called from any thread. Delegate calls come on the
// main queue while the player exists. Nothing throws but std::bad_alloc.

#include <memory>
#include <optional>
#include <string>

#include "ZKXPlayer/ZKXENTStreamPlayer.h"
#include "platform/Protocol.h"
#include "platform/WeakDelegate.h"
#include "platform/text/URL.h"

class ZKXPlayer;

// Both operations are optional.
class ZKXPlayerDelegate : public platform::Protocol {
public:
    virtual void playerIsBuffering(ZKXPlayer& player, float progress) {}
    virtual void player(ZKXPlayer& player, int didChangeState,
                        const std::optional<platform::Error>& withError) {}
};

class ZKXPlayer : public std::enable_shared_from_this<ZKXPlayer> {
    struct Passkey {};

public:
    using ErrorOut = ZKXENTStreamPlayer::ErrorOut;

    // A player of `url` that records into `recordingDirectoryURL` (by default
    // the Documents directory's "Recordings").
    static std::shared_ptr<ZKXPlayer> playerWithURL(platform::URL url,
                                                    std::optional<platform::URL> recordingDirectoryURL,
                                                    std::weak_ptr<ZKXPlayerDelegate> delegate);
    // Whether the address can be opened (else `error` is filled). When it can,
    // `ICYMetadaAvailable` tells whether its first packet came with an ICY
    // text and `ICYMetada` holds that text (UTF-8). Blocks for the open and
    // the first packet; stops before anything is heard.
    static bool testPlayerWithURL(const platform::URL& url, bool* ICYMetadaAvailable, std::string* ICYMetada,
                                  ErrorOut error);

    // The helpers of ZKXENTStreamPlayer, under this class's name.
    static platform::URL urlFromSTDString(const std::string& path, bool isDirectory) {
        return ZKXENTStreamPlayer::urlFromSTDString(path, isDirectory);
    }
    static bool createDirectory(const platform::URL& url, ErrorOut error) {
        return ZKXENTStreamPlayer::createDirectory(url, error);
    }
    static platform::Error errorFromZKXException(const ZKX::Exception& exception) {
        return ZKXENTStreamPlayer::errorFromZKXException(exception);
    }
    static std::optional<platform::Error> errorFromFFmpeg(int ffmpegError) {
        return ZKXENTStreamPlayer::errorFromFFmpeg(ffmpegError);
    }

    ZKXPlayer(Passkey, platform::URL url, platform::URL recordingDirectoryURL,
              std::weak_ptr<ZKXPlayerDelegate> delegate);
    ~ZKXPlayer();
    ZKXPlayer(const ZKXPlayer&) = delete;
    ZKXPlayer& operator=(const ZKXPlayer&) = delete;

    // Opens the address and plays it; false with `error` filled when it
    // cannot be opened. A player that plays already answers true.
    bool play(ErrorOut error);
    void stop();
    // Records into the recording directory, in a file named "recording - "
    // and the date and time; the file's address, or none.
    std::optional<platform::URL> startRecording(ErrorOut error);
    void stopRecording();

    const platform::URL& URL() const noexcept { return url_; }
    const platform::URL& recordingDirectoryURL() const noexcept { return recordingDirectoryURL_; }
    bool isRecording() const;
    // The owner's data; the player does not read it.
    std::shared_ptr<void> userData;

private:
    std::shared_ptr<ZKXENTStreamPlayer> currentPlayer() const;

    const platform::URL url_;
    const platform::URL recordingDirectoryURL_;
    // Used on the main queue only.
    const platform::WeakDelegate<ZKXPlayerDelegate> delegate_;
    mutable std::mutex lock_;
    std::shared_ptr<ZKXENTStreamPlayer> player_;
};
