/*
 * Runs the documentation check as a separate program on small trees and compares its exit status
 * and report with what each case expects. A table pairs a README with the one fault it holds, or
 * with none; the parameterised test writes the tree, runs the check and searches its output. A
 * separate test looks at what a README command leaves in /tmp. Each test has a temporary folder of
 * its own, so no case sees the files of another.
 */
#include <filesystem>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/CommandRun.h"
#include "tests/support/Joined.h"
#include "tests/support/TemporaryFolder.h"

namespace CheckDocsTests
{
namespace
{
// A tree of the test's own: a built tree's cache, a scripts/run whose usage
// lists -window and -frames, a document beside the README, and the README
// the case gives.
void WriteTreeFile(const TemporaryFolder& tree, const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(tree / path).parent_path());
    WriteTestFile(tree / path, bytes);
}

void WriteTree(const TemporaryFolder& tree, const std::string& readme)
{
    WriteTreeFile(tree, "build/CMakeCache.txt", "TAVRO_BUILD_BENCH:BOOL=OFF\n");
    WriteTreeFile(tree, "scripts/run",
                  "#!/bin/sh\n"
                  "echo 'usage: scripts/run [switch...]'\n"
                  "echo '  -h, --help   print this and exit'\n"
                  "echo '  -window      a window'\n"
                  "echo '  -frames N    end after N frames'\n");
    // The README cases name the script by its path, and a file needs an execute bit to be started
    // that way.
    std::filesystem::permissions(tree / "scripts/run", std::filesystem::perms::owner_all);
    WriteTreeFile(tree, "docs/more.md", "# More\n\nSee `scripts/run`.\n");
    WriteTreeFile(tree, "README.md", readme);
}

CommandRun RunCheck(const TemporaryFolder& tree)
{
    return RunCommand(Joined({TAVRO_CHECK_DOCS, " --root '", tree.Path(), "'"}));
}

struct DocsCase
{
    const char* name;
    std::string readme;
    const char* fault; // what the report says; null when the tree passes
};

// It stands above kCases because the objects of one source are constructed in order, and the rows
// of kCases read it while they are built.
const std::string kFence = "```";

const DocsCase kCases[] = {
    {"CommandsPathsAndLinksThatHold",
     Joined({"# Tree\n\n", kFence,
             "sh\necho kept > /tmp/out  # a comment\ncat /tmp/out\ntest -n \"$XDG_DATA_HOME\"\n", kFence,
             "\n\n", kFence, "sh not-run\nscripts/run -window -frames 5\n", kFence,
             "\n\n`scripts/run` and [more](docs/more.md) and `runtime/<library>/` and `build/anything`.\n"}),
     nullptr},
    {"ACommandThatFails", Joined({kFence, "sh\ntrue\nfalse\n", kFence, "\n"}),
     "README.md:3: `false` ended with 1"},
    {"ASwitchTheProgramDoesNotTake", Joined({kFence, "sh not-run\nscripts/run -windwo\n", kFence, "\n"}),
     "README.md:2: scripts/run takes no switch -windwo"},
    {"AProgramThatIsNotThere", Joined({kFence, "sh not-run\nscripts/gone --fast\n", kFence, "\n"}),
     "README.md:2: scripts/gone does not exist"},
    {"APathThatIsNotThere", "The loop is in `runtime/player/Gone.cpp`.\n",
     "README.md:1: `runtime/player/Gone.cpp` is not in the tree"},
    {"ALinkThatLeadsNowhere", "See [the guide](docs/gone.md).\n",
     "README.md:1: the link to docs/gone.md leads nowhere"},
    {"AReadmeTooLong", std::string(12000, 'x'), "README.md: 12000 bytes, not under 12000"},
};

class CheckDocsTest : public testing::TestWithParam<DocsCase>
{
};
} // namespace

TEST_P(CheckDocsTest, FailsOnWhatNoLongerHolds)
{
    const DocsCase& c = GetParam();
    TemporaryFolder tree;
    WriteTree(tree, c.readme);
    const CommandRun run = RunCheck(tree);
    if (c.fault == nullptr)
    {
        EXPECT_EQ(run.status, 0) << run.output;
        // The three commands are the echo, cat and test lines of the sh block; the sh not-run
        // block adds none to the count.
        EXPECT_NE(run.output.find("3 commands run, 0 faults"), std::string::npos) << run.output;
        return;
    }
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.fault), std::string::npos) << run.output;
    // The comma and space before the 1 keep a count such as 11 from matching, so exactly one fault
    // is asked for.
    EXPECT_NE(run.output.find(", 1 faults"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Documents, CheckDocsTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DocsCase>& info)
                         { return std::string(info.param.name); });

TEST(CheckDocs, TheScratchFolderStandsForTmpAndIsRemoved)
{
    TemporaryFolder tree;
    // The process number sets the name apart from that of another run, whose file in /tmp could
    // otherwise be taken for this one's.
    const std::string marker = Joined({"check-docs-", std::to_string(::getpid()), ".txt"});
    WriteTree(tree, Joined({kFence, "sh\necho x > /tmp/", marker, "\n", kFence, "\n"}));
    const CommandRun run = RunCheck(tree);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(std::filesystem::exists("/tmp/" + marker));
}
} // namespace CheckDocsTests
