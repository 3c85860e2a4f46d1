// zkx version: the versions of the libraries it was built with, FFmpeg's
// from its headers, so that the command loads none of FFmpeg's libraries.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/RunProgram.h"
#include "tests/support/ScopedEnv.h"

namespace {

TEST(VersionCommand, NamesItsLibrariesWithoutLoadingFFmpeg) {
    // The dynamic loader names on its standard error every library it opens,
    // at the start or later.
    zkxtest::ScopedEnv debug("LD_DEBUG", "files");
    const auto run = zkxtest::runProgram({std::string(ZKX_TOOLS_DIR) + "/zkx", "version"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto answer = nlohmann::json::parse(run.out);
    for (const char* key : {"name", "version", "libavformat", "sqlite", "curl", "libxml2", "lame"})
        EXPECT_TRUE(answer.contains(key)) << key;
    EXPECT_EQ(answer.value("libavformat", "").rfind("Lavf", 0), 0u) << run.out;

    ASSERT_NE(run.err.find("file=libsqlite3.so"), std::string::npos) << "LD_DEBUG had no effect";
    for (const char* library :
         {"file=libavformat.so", "file=libavcodec.so", "file=libavutil.so", "file=libswresample.so"})
        EXPECT_EQ(run.err.find(library), std::string::npos) << library;
}

}  // namespace
