#pragma once
// One queued block of decoded audio: signed 16-bit samples, interleaved left
// and right, with the stream's ICY metadata text as it stood when the block was
// decoded. The text is shared between the blocks that carry it, so that the
// render thread can pass it on without copying or allocating.
// A plain value; made on the decode queue, read on the render thread.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

struct ZKXAudioChunk {
    uint32_t byteCount = 0;
    std::unique_ptr<uint8_t[]> data;
    // Null or empty when the stream had no ICY text.
    std::shared_ptr<const std::string> icyText;

    static std::unique_ptr<ZKXAudioChunk> make(const void* pcm, uint32_t byteCount,
                                               std::shared_ptr<const std::string> icyText = nullptr) {
        auto chunk = std::make_unique<ZKXAudioChunk>();
        chunk->byteCount = byteCount;
        chunk->data = std::make_unique<uint8_t[]>(byteCount);
        if (byteCount > 0) std::memcpy(chunk->data.get(), pcm, byteCount);
        chunk->icyText = std::move(icyText);
        return chunk;
    }
};
