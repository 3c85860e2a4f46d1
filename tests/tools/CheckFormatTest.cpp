// tools/check-format in a repository of the test's own: only the files a change touches are
// checked (committed, staged, edited or new), against the point where the change left its base,
// and the exit status says whether any differs from .clang-format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

const std::string kScript = std::string(ZKX_SOURCE_DIR) + "/tools/check-format";

class CheckFormat : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* program : {"git", "clang-format"}) {
            if (zkxtest::runProgram({"sh", "-c", std::string("command -v ") + program}).status != 0)
                GTEST_SKIP() << program << " is not installed";
        }
        git({"init", "-q", "-b", "main"});
        std::filesystem::copy_file(std::filesystem::path(ZKX_SOURCE_DIR) / ".clang-format",
                                   repo_ / ".clang-format");
        write("kept.cpp", kUnformatted);  // as the base has it: not the change's business
        write("edited.cpp", kUnformatted);
        format("edited.cpp");
        commit("base");
        git({"checkout", "-q", "-b", "change"});
    }

    static constexpr const char* kUnformatted = "int  f( ){return 1;}\n";

    zkxtest::ProgramRun inRepo(const std::vector<std::string>& command) {
        std::vector<std::string> arguments = {"env", "-C", repo_.path().string()};
        arguments.insert(arguments.end(), command.begin(), command.end());
        return zkxtest::runProgram(arguments);
    }
    void git(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(),
                         {"git", "-c", "user.name=Test", "-c", "user.email=test@example.org"});
        const auto run = inRepo(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    void commit(const std::string& message) {
        git({"add", "-A"});
        git({"commit", "-q", "-m", message});
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(repo_ / name, std::ios::binary) << text;
    }
    void format(const std::string& name) { ASSERT_EQ(inRepo({"clang-format", "-i", name}).status, 0); }
    zkxtest::ProgramRun check(const std::vector<std::string>& arguments = {"main"}) {
        std::vector<std::string> command = {kScript};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return inRepo(command);
    }

    zkxtest::TempDir repo_;
};

TEST_F(CheckFormat, ListsTheTouchedFilesThatDoNotMatchAndExitsWithOne) {
    // Nothing touched yet; the base's own unformatted file is left alone.
    auto run = check();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");

    // A committed new file, an edit in the work tree and a file git does not know yet.
    write("added.h", kUnformatted);
    commit("change");
    write("edited.cpp", std::string(kUnformatted) + "int  g( ){return 2;}\n");
    write("untracked.cpp", kUnformatted);
    write("notes.txt", kUnformatted);  // not C++
    run = check();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "added.h\nedited.cpp\nuntracked.cpp\n");

    for (const char* name : {"added.h", "edited.cpp", "untracked.cpp"}) format(name);
    run = check();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // Without an argument the base is origin/main, else main.
    EXPECT_EQ(check({}).status, 0);

    // A file the change deletes needs no format.
    std::filesystem::remove(repo_ / "kept.cpp");
    EXPECT_EQ(check().status, 0);
}

TEST_F(CheckFormat, AnUnknownBaseIsAUsageError) {
    const auto run = check({"no-such-branch"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("no such base: no-such-branch"), std::string::npos) << run.err;
}

}  // namespace
