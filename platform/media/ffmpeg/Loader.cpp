/*
 * Opens FFmpeg's shared libraries at run time and defines FFmpeg's functions itself, as forwarders
 * to the addresses found there. One macro list produces the enumerators, the symbol table and the
 * forwarders, so they cannot drift apart. The load fills the address table and then sets a flag;
 * each forwarder checks that flag, fetches its address by enumerator and jumps to it. The load
 * must therefore have succeeded before any listed function is called, or the process aborts.
 */
#include "platform/media/ffmpeg/Loader.h"

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/version.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavformat/version.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libavutil/version.h>
#include <libswresample/swresample.h>
#include <libswresample/version.h>
}

namespace platform::ffmpeg {
namespace {

// The values index both the sonames and the opened handles, so this order and that of kSonames
// must stay the same. Count is no library; it gives the arrays their size.
enum class Lib { Util, Resample, Codec, Format, Count };

// By soname, so that only the ABI the headers describe is opened; a build
// against another FFmpeg follows its headers. Dependencies first.
using Sonames = std::array<const char*, static_cast<size_t>(Lib::Count)>;
// AV_STRINGIFY expands the version macro before quoting it, and adjacent literals join: were the
// major 7, the first name would be "libavutil.so.7". A new library needs its entry at the position
// of its enumerator.
constexpr Sonames kSonames = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

}  // namespace
}  // namespace platform::ffmpeg

// Every FFmpeg function the code (tests included) calls: its library, result,
// name, parameters as the header declares them, and the arguments passed on.
// A function missing here is an undefined symbol at link time.
#define ZKX_FFMPEG_FUNCTIONS(X)                                                                              \
    X(Util, int, av_channel_layout_copy, (AVChannelLayout * dst, const AVChannelLayout* src), (dst, src))    \
    X(Util, void, av_channel_layout_default, (AVChannelLayout * layout, int channels), (layout, channels))   \
    X(Util, void, av_channel_layout_uninit, (AVChannelLayout * layout), (layout))                            \
    X(Util, int, av_dict_count, (const AVDictionary* m), (m))                                                \
    X(Util, void, av_dict_free, (AVDictionary * *m), (m))                                                    \
    X(Util, AVDictionaryEntry*, av_dict_get,                                                                 \
      (const AVDictionary* m, const char* key, const AVDictionaryEntry* prev, int flags),                    \
      (m, key, prev, flags))                                                                                 \
    X(Util, int, av_dict_set, (AVDictionary * *pm, const char* key, const char* value, int flags),           \
      (pm, key, value, flags))                                                                               \
    X(Util, AVFrame*, av_frame_alloc, (void), ())                                                            \
    X(Util, void, av_frame_free, (AVFrame * *frame), (frame))                                                \
    X(Util, int, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align))                          \
    X(Util, void, av_frame_unref, (AVFrame * frame), (frame))                                                \
    X(Util, void, av_free, (void* ptr), (ptr))                                                               \
    X(Util, void*, av_malloc, (size_t size), (size))                                                         \
    X(Util, int, av_get_bytes_per_sample, (enum AVSampleFormat format), (format))                            \
    X(Util, int, av_log_format_line2,                                                                        \
      (void* ptr, int level, const char* fmt, va_list vl, char* line, int line_size, int* print_prefix),     \
      (ptr, level, fmt, vl, line, line_size, print_prefix))                                                  \
    X(Util, int, av_log_get_level, (void), ())                                                               \
    X(Util, void, av_log_set_callback, (void (*callback)(void*, int, const char*, va_list)), (callback))     \
    X(Util, void, av_log_set_level, (int level), (level))                                                    \
    X(Util, const AVOption*, av_opt_find2,                                                                   \
      (void* obj, const char* name, const char* unit, int opt_flags, int search_flags, void** target_obj),   \
      (obj, name, unit, opt_flags, search_flags, target_obj))                                                \
    X(Util, int, av_opt_get, (void* obj, const char* name, int search_flags, uint8_t** out_val),             \
      (obj, name, search_flags, out_val))                                                                    \
    X(Util, int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq))                   \
    X(Util, int, av_samples_get_buffer_size,                                                                 \
      (int* linesize, int nb_channels, int nb_samples, enum AVSampleFormat sample_fmt, int align),           \
      (linesize, nb_channels, nb_samples, sample_fmt, align))                                                \
    X(Util, int, av_strerror, (int errnum, char* errbuf, size_t errbuf_size), (errnum, errbuf, errbuf_size)) \
    X(Resample, int, swr_alloc_set_opts2,                                                                    \
      (struct SwrContext * *ps, AVChannelLayout * out_ch_layout, enum AVSampleFormat out_sample_fmt,         \
       int out_sample_rate, AVChannelLayout* in_ch_layout, enum AVSampleFormat in_sample_fmt,                \
       int in_sample_rate, int log_offset, void* log_ctx),                                                   \
      (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate,      \
       log_offset, log_ctx))                                                                                 \
    X(Resample, int, swr_convert,                                                                            \
      (struct SwrContext * s, uint8_t * *out, int out_count, const uint8_t** in, int in_count),              \
      (s, out, out_count, in, in_count))                                                                     \
    X(Resample, void, swr_free, (struct SwrContext * *s), (s))                                               \
    X(Resample, int, swr_get_out_samples, (struct SwrContext * s, int in_samples), (s, in_samples))          \
    X(Resample, int, swr_init, (struct SwrContext * s), (s))                                                 \
    X(Codec, AVPacket*, av_packet_alloc, (void), ())                                                         \
    X(Codec, void, av_packet_free, (AVPacket * *pkt), (pkt))                                                 \
    X(Codec, void, av_packet_unref, (AVPacket * pkt), (pkt))                                                 \
    X(Codec, int, av_new_packet, (AVPacket * pkt, int size), (pkt, size))                                    \
    X(Codec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))                       \
    X(Codec, const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))                                \
    X(Codec, void, avcodec_flush_buffers, (AVCodecContext * avctx), (avctx))                                 \
    X(Codec, void, avcodec_free_context, (AVCodecContext * *avctx), (avctx))                                 \
    X(Codec, const char*, avcodec_get_name, (enum AVCodecID id), (id))                                       \
    X(Codec, int, avcodec_open2, (AVCodecContext * avctx, const AVCodec* codec, AVDictionary** options),     \
      (avctx, codec, options))                                                                               \
    X(Codec, int, avcodec_parameters_to_context, (AVCodecContext * codec, const AVCodecParameters* par),     \
      (codec, par))                                                                                          \
    X(Codec, int, avcodec_receive_frame, (AVCodecContext * avctx, AVFrame * frame), (avctx, frame))          \
    X(Codec, int, avcodec_send_packet, (AVCodecContext * avctx, const AVPacket* avpkt), (avctx, avpkt))      \
    X(Format, int, av_find_best_stream,                                                                      \
      (AVFormatContext * ic, enum AVMediaType type, int wanted_stream_nb, int related_stream,                \
       const AVCodec** decoder_ret, int flags),                                                              \
      (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))                                      \
    X(Format, const AVInputFormat*, av_find_input_format, (const char* short_name), (short_name))            \
    X(Format, int, av_read_frame, (AVFormatContext * s, AVPacket * pkt), (s, pkt))                           \
    X(Format, AVFormatContext*, avformat_alloc_context, (void), ())                                          \
    X(Format, void, avformat_close_input, (AVFormatContext * *s), (s))                                       \
    X(Format, int, avformat_find_stream_info, (AVFormatContext * ic, AVDictionary * *options),               \
      (ic, options))                                                                                         \
    X(Format, int, avformat_index_get_entries_count, (const AVStream* st), (st))                             \
    X(Format, int, avformat_network_init, (void), ())                                                        \
    X(Format, AVStream*, avformat_new_stream, (AVFormatContext * s, const AVCodec* c), (s, c))               \
    X(Format, int, avformat_open_input,                                                                      \
      (AVFormatContext * *ps, const char* url, const AVInputFormat* fmt, AVDictionary** options),            \
      (ps, url, fmt, options))                                                                               \
    X(Format, int, avformat_seek_file,                                                                       \
      (AVFormatContext * s, int stream_index, int64_t min_ts, int64_t ts, int64_t max_ts, int flags),        \
      (s, stream_index, min_ts, ts, max_ts, flags))                                                          \
    X(Format, int, avio_closep, (AVIOContext * *s), (s))                                                     \
    X(Format, int, avio_open2,                                                                               \
      (AVIOContext * *s, const char* url, int flags, const AVIOInterruptCB* int_cb, AVDictionary** options), \
      (s, url, flags, int_cb, options))                                                                      \
    X(Format, int64_t, avio_size, (AVIOContext * s), (s))

namespace platform::ffmpeg {
namespace {

// One enumerator for each listed function, in list order, so its value is the function's index in
// kSymbols and in the address table: av_channel_layout_copy is 0, av_channel_layout_default is 1.
// Being scoped, the enumerators may carry the names of the C functions without clashing with them.
enum class Function {
#define ZKX_ENUMERATOR(lib, result, name, parameters, arguments) name,
    // Each expansion ends in a comma, which lets Count follow directly and equal the number of
    // functions.
    ZKX_FFMPEG_FUNCTIONS(ZKX_ENUMERATOR)
#undef ZKX_ENUMERATOR
        Count
};

// What a lookup needs: the library whose handle to search, and the name to search for.
struct Symbol {
    Lib library;
    const char* name;
};

// Built from the same list as Function, so kSymbols[i] describes the function with value i. The #
// operator turns the name into the string that dlsym wants, which works because these are C
// functions with unmangled names.
constexpr Symbol kSymbols[] = {
#define ZKX_SYMBOL(lib, result, name, parameters, arguments) {Lib::lib, #name},
    ZKX_FFMPEG_FUNCTIONS(ZKX_SYMBOL)
#undef ZKX_SYMBOL
};

using Addresses = std::array<void*, static_cast<size_t>(Function::Count)>;
using Handles = std::array<void*, static_cast<size_t>(Lib::Count)>;

// Written once by the load, before `loaded` turns true; read-only after.
Addresses addresses{};
// The address table is a plain array, so this flag is all that orders its writes before the reads
// of other threads.
std::atomic<bool> loaded{false};

// Opens the libraries named `sonames` and looks every function up into
// `found`: empty when all were found, else why not. What it opened stays
// open, also after a failure: closing FFmpeg's libraries would unload the
// hundred-odd they depend on with what their initialisers allocated, and a
// player may run until the process exits.
std::string openLibraries(const Sonames& sonames, Addresses& found) {
    // dlerror describes the latest failure and clears it, so this has to run right after the
    // failed call, before any other dl function. It can give null, which must not reach the
    // string.
    auto failure = [] {
        const char* why = dlerror();
        return std::string("FFmpeg could not be loaded: ") + (why ? why : "unknown reason");
    };
    // Lazy binding, as the dynamic loader does for a linked library; local,
    // so that no later lookup finds FFmpeg's symbols by accident.
    Handles handles{};
    // Runs in the order of Lib, so the libraries that later ones depend on are already open. The
    // first failure ends the load, and its message names the cause instead of a follow-up error.
    for (size_t i = 0; i < handles.size(); ++i) {
        handles[i] = dlopen(sonames[i], RTLD_LAZY | RTLD_LOCAL);
        if (!handles[i]) return failure();
    }
    // Looking up everything now means that a missing function shows as a load failure with a
    // message, not as a crash at its first call during playback.
    for (size_t i = 0; i < found.size(); ++i) {
        // Through the handle of the function's own library, because RTLD_LOCAL keeps the symbols
        // out of the global scope. For avcodec_open2 the table says Lib::Codec, which is 2, so
        // handles[2] is searched.
        found[i] = dlsym(handles[static_cast<size_t>(kSymbols[i].library)], kSymbols[i].name);
        if (!found[i]) return failure();
    }
    return {};
}

// Fills the real table and publishes it. After a failure the table may be partly filled, but the
// flag stays false and no forwarder reads it.
std::string load() {
    std::string failure = openLibraries(kSonames, addresses);
    // The release store pairs with the acquire loads below: a thread that sees true also sees
    // every address written before it.
    if (failure.empty()) loaded.store(true, std::memory_order_release);
    return failure;
}

// The address of `function` as a pointer of type F. F has to be that function's exact type, since
// nothing checks the cast; the forwarders take it from the header's declaration.
template <class F>
F resolved(Function function) noexcept {
    // Tested on every FFmpeg call, hence a single atomic load, with the failing branch marked as
    // unlikely.
    if (!loaded.load(std::memory_order_acquire)) [[unlikely]] {
        std::fprintf(stderr, "%s called before FFmpeg was loaded (platform::ffmpeg::Library::load)\n",
                     kSymbols[static_cast<size_t>(function)].name);
        // There is no result to give that would suit every signature, and an unset address would
        // be a jump to null. The message names the function, so the caller that skipped the load
        // can be found.
        std::abort();
    }
    // dlsym gives every symbol as void*; POSIX lets such a pointer be turned back into a function
    // pointer.
    return reinterpret_cast<F>(addresses[static_cast<size_t>(function)]);
}

}  // namespace

// The first call loads, and callers arriving meanwhile wait for the static to be initialised. A
// failure is kept as well: later calls give the same text and do not try again.
const std::string& loadLibraries() {
    static const std::string failure = load();
    return failure;
}

// Runs the real load with only the last library's name replaced, so the three before it do get
// opened. The addresses go into a local table and the flag is not touched, so forwarders behave as
// before, whatever the outcome.
std::string loadFailureForTesting(const char* formatLibrary) {
    Sonames sonames = kSonames;
    sonames[static_cast<size_t>(Lib::Format)] = formatLibrary;
    Addresses found{};
    return openLibraries(sonames, found);
}

// Only asks and never starts a load: false before loadLibraries has run and also after it failed.
// True means that the forwarders can be called from this thread.
bool librariesLoaded() noexcept {
    return loaded.load(std::memory_order_acquire);
}

}  // namespace platform::ffmpeg

// In a C-linkage block, so that a prototype differing from the header's is an
// error (two C functions of one name) instead of a silent C++ overload.
extern "C" {
// Defines the function under FFmpeg's own name, so calls written against its headers link to this
// one. For av_frame_unref the body becomes a call of the resolved pointer with (frame). `return`
// also fits the void functions, as C++ allows returning a void expression. A function with "..."
// cannot be listed, because its arguments have no names to pass on.
#define ZKX_FORWARDER(lib, result, name, parameters, arguments)                                         \
    result name parameters {                                                                            \
        return platform::ffmpeg::resolved<decltype(&name)>(platform::ffmpeg::Function::name) arguments; \
    }
// These definitions stand outside the namespace because the C names are global, and so the body
// spells out platform::ffmpeg. The unnamed namespace inside it is still reachable, being in the
// same translation unit.
ZKX_FFMPEG_FUNCTIONS(ZKX_FORWARDER)
#undef ZKX_FORWARDER
}
