#pragma once
// Writes the decoded audio of the stream that plays into an MP3 file with LAME:
// VBR (LAME's default VBR mode) at 44,100 Hz stereo, LAME's defaults otherwise.
// The reader owns it while a recording runs and hands it every block before
// the block is queued for playback.
//
// The file is <directory>/<prefix>.mp3, created new: a file or a symbolic
// link already there is never written to, and the recording does not start.
// A prefix may point into an existing subdirectory ("sub/name"), never out of
// the directory ("../name"). The file holds LAME's ID3v2 tag (when it gives one), the MP3
// frames and, once the recorder is destroyed, the last frames, LAME's ID3v1
// tag and the LAME tag frame (the VBR information) over the first frame.
//
// A failed write stops the recording: one console line names the file and the
// system's error, the file is closed as it stands, later blocks are ignored
// and failed() answers true.
//
// Threads: the recorder takes no lock of its own; construction, encodeChunk and
// destruction come under the reader's recorder lock (encoding on the decode
// queue, start and stop on the owner's thread). failed() may be read from any
// thread. The constructor throws ZKX::Exception of
// "ExceptionDomainAudioStreamRecorder" with code kUnableToOpenFile and the
// message "Unable to open mp3 file!\n" when the file cannot be created (also
// when it exists) or its path leaves the directory, and std::bad_alloc;
// nothing else throws.

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ZKXPlayer/lame/LameEncoder.h"

struct ZKXAudioChunk;
class ZKXAudioStreamReader;

class ZKXAudioStreamRecorder {
public:
    // The only code of the recorder's exception domain.
    static constexpr int kUnableToOpenFile = 1;
    static constexpr int kOutputSampleRate = 44100;

    // The blocks come at the sample rate of `reader`, or at 44,100 Hz when
    // there is no reader.
    ZKXAudioStreamRecorder(const ZKXAudioStreamReader* reader, const std::string& directoryPath,
                           const std::string& filenamePrefix);
    // Finishes the file: the last frames, the closing tags; then closes it.
    ~ZKXAudioStreamRecorder();
    ZKXAudioStreamRecorder(const ZKXAudioStreamRecorder&) = delete;
    ZKXAudioStreamRecorder& operator=(const ZKXAudioStreamRecorder&) = delete;

    // Encodes one block of 16-bit interleaved stereo PCM and appends the MP3
    // bytes. Nothing for no block, an empty block or a stopped recording; an
    // encoding error loses only this block's MP3 output.
    void encodeChunk(const ZKXAudioChunk* chunk) noexcept;

    // The directory, "/", and the prefix followed by ".mp3".
    const std::string& filePath() const noexcept { return filePath_; }
    // True once a write failed and the recording stopped.
    bool failed() const noexcept { return failed_.load(std::memory_order_relaxed); }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const noexcept { std::fclose(file); }
    };

    void writeId3v2Tag();
    void finish();
    void writeId3v1Tag();
    void writeLameTagFrame();
    // Each answers false, and stops the recording, when the write fails.
    bool write(const void* bytes, size_t size) noexcept;
    bool flushFile() noexcept;
    void closeFile() noexcept;
    void stopAfterWriteError(int error) noexcept;

    std::unique_ptr<std::FILE, FileCloser> file_;
    std::string fileName_;
    std::string filePath_;
    size_t id3v2TagSize_ = 0;
    lame::LameEncoder encoder_;
    int inputSampleRate_;
    // Reused from block to block; grown to the largest block's worst case.
    std::vector<unsigned char> mp3Buffer_;
    std::atomic<bool> failed_ = false;
};
