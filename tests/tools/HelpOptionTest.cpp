// -h and --help of the programs a person starts: the usage on standard output, nothing on standard
// error, exit status 0; the usage errors they had stay as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/tools/ToolTestSupport.h"

namespace {

// Every command line is run twice, once with each spelling of the option, always as the last
// argument. Subcommands have entries of their own because their usage differs from that of the
// bare program.
TEST(HelpOption, EachProgramPrintsItsUsageOnStandardOutputAndExitsZero) {
    struct Case {
        // The first word is a bare program name that the loop turns into a path; a subcommand may
        // follow.
        std::vector<std::string> arguments;
        const char* usageStart;
    };
    const Case cases[] = {
        {{"orbelin"}, "usage:\n  orbelin play"},
        {{"orbelin", "play"}, "usage: orbelin play [STATION-ID|NAME|ADDRESS]"},
        {{"orbelin", "search"}, "usage: orbelin search TEXT\n"},
        {{"orbelin", "ui"}, "usage: orbelin ui --serve"},
        {{"zkx"}, "usage:\n"},
        {{"zkx", "play"}, "usage: zkx play ADDRESS|--station ID"},
        {{"ui-demo"}, "usage: ui-demo --headless"},
        {{"watchctl"}, "usage: watchctl [--socket PATH]"},
        {{"cachectl"}, "usage: cachectl [--root DIR] get KEY"},
        {{"cwcsdemo"}, "usage: cwcsdemo --base URL"},
        {{"adsim"}, "usage: adsim [--root DIR]"},
        {{"zkx-scramble"}, "usage: zkx-scramble [--unscramble]"},
        {{"zkx-catalogue-build"}, "usage: zkx-catalogue-build --schema FILE"},
        {{"zkx-catalogue-gen"}, "usage: zkx-catalogue-gen --stations N"},
        {{"zkx-soak"}, "usage: zkx-soak [--cycles N]"},
    };
    for (const auto& c : cases) {
        for (const char* help : {"-h", "--help"}) {
            // A copy, so that the table keeps the bare name for the trace and the second spelling
            // starts from the same words.
            auto arguments = c.arguments;
            arguments[0] = zkxtest::toolPath(arguments[0]);
            arguments.push_back(help);
            SCOPED_TRACE(c.arguments[0] + " " + help);
            const auto run = zkxtest::runProgram(arguments);
            // rfind with position 0 can match only at the very start, so 0 means that the output
            // begins with the text; what follows is left open.
            EXPECT_EQ(run.out.rfind(c.usageStart, 0), 0u) << run.out;
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.status, 0);
        }
    }
    // An option's value is no request for help.
    const auto run = zkxtest::runProgram({zkxtest::kOrbelin, "ui", "--headless", "--screen", "--help"});
    EXPECT_EQ(run.err.rfind("orbelin ui: --screen: '--help' is not two numbers joined by 'x'\nusage:", 0), 0u)
        << run.err;
    EXPECT_EQ(run.status, 2);
    const auto play = zkxtest::runProgram({zkxtest::kOrbelin, "play", "--seconds", "--help"});
    // Empty standard output shows that --seconds consumed the word and no help was printed.
    EXPECT_EQ(play.out, "");
    EXPECT_EQ(play.status, 2);
}

}  // namespace
