// The playlist parsers on large single-line bodies: the shapes that would make
// a backtracking pattern engine or a scan per node slow. A body reaching the
// parsers through GetLinksFromPlaylist is at most 64 KiB (512 KiB for feeds);
// these go beyond to show the cost stays linear.
#include <benchmark/benchmark.h>

#include <string>

#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "ZKXPlayer/Playlists/PlaylistLinks.h"
#include "platform/Log.h"

namespace {

using namespace ZKX::Player::Playlists;

constexpr std::size_t kMebibyte = 1 << 20;

std::string repeated(const std::string& piece, std::size_t size) {
    std::string body;
    while (body.size() < size) body += piece;
    return body;
}

// The running number makes every title and URL differ, so no item is a duplicate of an earlier
// one. The closing tags come on top of size.
std::string uniqueItems(std::size_t size) {
    std::string body = "<rss><channel>";
    for (int i = 0; body.size() < size; ++i) {
        body += "<item><title>Episode " + std::to_string(i) + "</title><enclosure url=\"http://p.example/" +
                std::to_string(i) + ".mp3\"/></item>";
    }
    return body + "</channel></rss>";
}

// The caller builds the body first, so only parsing is timed. The empty log sink keeps log output
// out of the measurement and is reset after the loop.
void parse(benchmark::State& state, int type, const std::string& body) {
    InitializeParsers();
    platform::setLogSinkForTesting([](const std::string&) {});
    for (auto _ : state) {
        // A parse that throws ZKX::Exception still counts as an iteration; any other exception
        // type would leave the benchmark.
        try {
            benchmark::DoNotOptimize(ParsePlaylist(type, body, ""));
        } catch (const ZKX::Exception&) {
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
    platform::setLogSinkForTesting(nullptr);
}

void BM_M3USingleLine(benchmark::State& state) {
    parse(state, PlaylistType_M3U, repeated("http://", kMebibyte));
}
void BM_PLSSingleLine(benchmark::State& state) {
    parse(state, PlaylistType_PLS, repeated("File", kMebibyte));
}
// The body holds no '>', so a search for the tag's end from each opening would run to the end of
// the body.
void BM_ASXOpenings(benchmark::State& state) {
    parse(state, PlaylistType_ASX, repeated("<ref \"", kMebibyte));
}
void BM_ASXUniqueRefs(benchmark::State& state) {
    std::string refs;
    for (int i = 0; refs.size() < kMebibyte; ++i)
        refs += "<ref href=\"http://h/" + std::to_string(i) + "\"/>";
    parse(state, PlaylistType_ASX, "<asx><entry>" + refs + "</entry></asx>");
}
// No location is ever closed, which would punish a search for the closing tag from each opening.
void BM_XSPFLocations(benchmark::State& state) {
    parse(state, PlaylistType_XSPF, repeated("<location>", kMebibyte));
}
void BM_SMILAudio(benchmark::State& state) {
    parse(state, PlaylistType_SMIL, repeated("<audio \"", kMebibyte));
}
void BM_RSSUniqueItems(benchmark::State& state) {
    parse(state, PlaylistType_RSS, uniqueItems(static_cast<std::size_t>(state.range(0))));
}

BENCHMARK(BM_M3USingleLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PLSSingleLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ASXOpenings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ASXUniqueRefs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XSPFLocations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SMILAudio)->Unit(benchmark::kMillisecond);
// Two sizes, read through state.range(0): with linear cost, the bytes per second stay about level
// between them.
BENCHMARK(BM_RSSUniqueItems)->Arg(kMaximumFeedSize)->Arg(kMebibyte)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
