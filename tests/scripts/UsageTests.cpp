#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/CommandRun.h"

namespace UsageTests
{
namespace
{
// Every program and script a person starts by hand: --help and -h print its
// usage and end with 0, and a switch it does not take ends with that usage
// and 2, before it builds, boots or writes anything.
struct Tool
{
    const char* name; // as its usage names it
    std::string path;
};

const Tool kTools[] = {
    {"tavro-player", TAVRO_PLAYER_PATH},
    {"scripts/run", TAVRO_SOURCE_DIR "/scripts/run"},
    {"scripts/test", TAVRO_SOURCE_DIR "/scripts/test"},
    {"scripts/check-docs", TAVRO_SOURCE_DIR "/scripts/check-docs"},
    {"tavro_data_builder", TAVRO_DATA_BUILDER_PATH},
    {"tavro_serialized_file", TAVRO_SERIALIZED_FILE_PATH},
    {"tavro_artgen", TAVRO_ARTGEN_PATH},
    {"tavro_soundgen", TAVRO_SOUNDGEN_PATH},
};

// The switches a usage lists, one a line after two spaces.
std::set<std::string> ListedSwitches(const std::string& usage)
{
    std::set<std::string> switches;
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("  -", 0) == 0)
            switches.insert(line.substr(2, line.find_first_of(" ,", 2) - 2));
    return switches;
}
} // namespace

TEST(Usage, HelpPrintsTheUsageAndAnUnknownSwitchPrintsItAndFailsWithTwo)
{
    for (const Tool& tool : kTools)
    {
        SCOPED_TRACE(tool.name);
        const CommandRun help = RunCommand("'" + tool.path + "' --help");
        EXPECT_EQ(help.status, 0) << help.output;
        EXPECT_EQ(help.output.rfind(std::string("usage: ") + tool.name + " ", 0), 0u) << help.output;
        EXPECT_NE(help.output.find("  -h, --help"), std::string::npos) << help.output;

        const CommandRun shortHelp = RunCommand("'" + tool.path + "' -h");
        EXPECT_EQ(shortHelp.status, 0);
        EXPECT_EQ(shortHelp.output, help.output);

        // Nothing but a line naming the switch comes before the usage: no
        // build, no engine start.
        const CommandRun unknown = RunCommand("'" + tool.path + "' --no-such-switch");
        EXPECT_EQ(unknown.status, 2) << unknown.output;
        const size_t usage = unknown.output.find(help.output);
        ASSERT_NE(usage, std::string::npos) << unknown.output;
        EXPECT_EQ(unknown.output.size(), usage + help.output.size()) << unknown.output;
        const std::string before = unknown.output.substr(0, usage);
        EXPECT_LE(std::count(before.begin(), before.end(), '\n'), 1) << unknown.output;
    }
}

TEST(Usage, ScriptsRunTakesTheSwitchesThePlayerTakes)
{
    const CommandRun player = RunCommand(std::string("'") + TAVRO_PLAYER_PATH + "' --help");
    const CommandRun run = RunCommand(TAVRO_SOURCE_DIR "/scripts/run --help");
    ASSERT_EQ(player.status, 0);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(ListedSwitches(run.output), ListedSwitches(player.output)) << run.output << player.output;
    EXPECT_GT(ListedSwitches(player.output).size(), 10u) << player.output;
}

TEST(Usage, ThePlayerRefusesAStrayArgumentBeforeTheEngineStarts)
{
    const CommandRun run = RunCommand(std::string("'") + TAVRO_PLAYER_PATH + "' -frames 2 stray");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(run.output.rfind("Tavro player: unknown argument \"stray\"\n", 0), 0u) << run.output;
    EXPECT_EQ(run.output.find("Initialize engine"), std::string::npos) << run.output;
}
} // namespace UsageTests
