/*
 * Runs the layer check as a separate program on a small source tree and a link map written by
 * hand, and judges it by exit status and output. The clean tree must pass in silence; each row of
 * a table then adds one file to that tree, and the check must either stay silent or refuse exactly
 * that file's include. The expected verdicts follow from the links in kMap together with a few
 * folder rules that hold even where a link exists. Status 0 stands for a pass, 1 for a refusal and
 * 2 for a map that cannot be found.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/CommandRun.h"
#include "tests/support/Joined.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
// The map CMake would write for a small tree: "low" at the bottom; "mid" links
// it and passes it on, and links "hidden" privately; "sub" is a library in a
// folder of mid's own and links mid; "top" links mid; the managed library links
// top; "tool" is a program built from a folder of top's. The game's image
// stands on the managed library: its plug-ins, the game proper over them, and
// a toolkit that links the game proper by mistake. The game proper's texts
// (game/text) stand below its other folders inside its one library. The
// application's start-up (tavro_launch) links top; "above", a library of
// runtime/ as well, links it by mistake; the shell links it.
const char* const kMap = "library low STATIC_LIBRARY runtime/low\n"
                         "links low Threads::Threads\n"
                         "passes low Threads::Threads\n"
                         "library hidden STATIC_LIBRARY runtime/hidden\n"
                         "links hidden\n"
                         "passes hidden\n"
                         "library mid STATIC_LIBRARY runtime/mid\n"
                         "links mid low hidden\n"
                         "passes mid low $<LINK_ONLY:hidden>\n"
                         "library sub STATIC_LIBRARY runtime/mid/sub\n"
                         "links sub mid\n"
                         "passes sub mid\n"
                         "library top STATIC_LIBRARY runtime/top\n"
                         "links top mid\n"
                         "passes top mid\n"
                         "library tool EXECUTABLE runtime/top/tool\n"
                         "links tool top\n"
                         "passes tool\n"
                         "library tavro_launch STATIC_LIBRARY runtime/launch\n"
                         "links tavro_launch top\n"
                         "passes tavro_launch top\n"
                         "library above STATIC_LIBRARY runtime/above\n"
                         "links above tavro_launch\n"
                         "passes above tavro_launch\n"
                         "library shell STATIC_LIBRARY shell\n"
                         "links shell tavro_launch\n"
                         "passes shell tavro_launch\n"
                         "library managed STATIC_LIBRARY managed/engine\n"
                         "links managed top\n"
                         "passes managed top\n"
                         "library tavro_game_plugins STATIC_LIBRARY game/plugins\n"
                         "links tavro_game_plugins managed\n"
                         "passes tavro_game_plugins managed\n"
                         "library tavro_game STATIC_LIBRARY game\n"
                         "links tavro_game tavro_game_plugins\n"
                         "passes tavro_game tavro_game_plugins\n"
                         "library tavro_game_toolkit2d STATIC_LIBRARY game/toolkit2d\n"
                         "links tavro_game_toolkit2d tavro_game_plugins tavro_game\n"
                         "passes tavro_game_toolkit2d tavro_game_plugins tavro_game\n";

// The clean tree: every library's header and source, each including only what
// its links give it.
const char* const kCleanFiles[][2] = {
    {"runtime/low/Low.h", "#pragma once\n#include <cstdint>\n"},
    {"runtime/low/Low.cpp", "#include \"runtime/low/Low.h\"\n"},
    {"runtime/hidden/Hidden.h", "#pragma once\n"},
    {"runtime/mid/Mid.h", "#pragma once\n#include \"runtime/low/Low.h\"\n"},
    {"runtime/mid/Mid.cpp", "#include \"runtime/mid/Mid.h\"\n#include \"runtime/hidden/Hidden.h\"\n"},
    {"runtime/mid/sub/Sub.h", "#pragma once\n#include \"runtime/mid/Mid.h\"\n"},
    {"runtime/top/Top.cpp", "#include \"runtime/mid/Mid.h\"\n#include \"runtime/low/Low.h\"\n"},
    {"runtime/top/tool/Main.cpp", "#include \"runtime/top/Top.h\"\n"},
    {"runtime/top/Top.h", "#pragma once\n#include \"GeneratedTable.h\"\n"},
    {"runtime/launch/List.h", "#pragma once\n#include \"runtime/top/Top.h\"\n"},
    {"runtime/above/Above.h", "#pragma once\n#include \"runtime/top/Top.h\"\n"},
    {"shell/Main.cpp", "#include \"runtime/launch/List.h\"\n"},
    {"managed/engine/Wrapper.cpp", "#include \"managed/engine/Wrapper.h\"\n"},
    {"managed/engine/Wrapper.h", "#pragma once\n"},
    {"game/plugins/Pool.h", "#pragma once\n#include \"managed/engine/Wrapper.h\"\n"},
    {"game/data/Board.h", "#pragma once\n#include \"game/plugins/Pool.h\"\n#include \"game/text/Words.h\"\n"},
    {"game/text/Words.h", "#pragma once\n#include \"game/plugins/Pool.h\"\n"},
    {"game/text/Words.cpp", "#include \"game/text/Words.h\"\n"},
    {"game/toolkit2d/core/Queue.h", "#pragma once\n#include \"game/plugins/Pool.h\"\n"},
    // In no library; harmless while nothing includes it and it includes nothing.
    {"runtime/loose/Loose.h", "#pragma once\n"},
};

CommandRun RunCheck(const TemporaryFolder& tree)
{
    // The map and the root are separate arguments, both quoted so that a path with spaces stays
    // one argument.
    return RunCommand(
        Joined({TAVRO_CHECK_LAYERS, " --map '", tree / "layer-map.txt", "' --root '", tree.Path(), "'"}));
}

// Makes the parent folders first, since a file cannot be created in a folder that does not exist.
// Folders already there are left as they are, so files may be written in any order.
void WriteTreeFile(const TemporaryFolder& tree, const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(tree / path).parent_path());
    WriteTestFile(tree / path, bytes);
}

void WriteCleanTree(const TemporaryFolder& tree)
{
    // The map lies at the root of the tree under the name that RunCheck passes to the check; the
    // two must agree.
    WriteTestFile(tree / "layer-map.txt", kMap);
    for (const auto& file : kCleanFiles)
        WriteTreeFile(tree, file[0], file[1]);
}

// One file put into the clean tree and the verdict it must bring. No row uses a path of
// kCleanFiles, so a row adds to the tree and never replaces a clean file.
struct IncludeCase
{
    const char* name;
    const char* file; // added to the clean tree
    const char* contents;
    // A part of the report's line is enough, since the test searches for it; rows that begin with
    // the file and a line number pin the place as well.
    const char* refusal; // what the report says; null when the tree passes
};

const IncludeCase kIncludeCases[] = {
    {"UpwardInclude", "runtime/low/Up.cpp", "#include \"runtime/mid/Mid.h\"\n",
     "runtime/low/Up.cpp:1: includes \"runtime/mid/Mid.h\" of mid, which low does not reach through its "
     "links"},
    {"SideInclude", "runtime/hidden/Side.cpp", "#include \"runtime/low/Low.h\"\n",
     "includes \"runtime/low/Low.h\" of low, which hidden does not reach through its links"},
    {"PrivateLinkIsNotPassedOn", "runtime/top/Secret.cpp", "#include \"runtime/hidden/Hidden.h\"\n",
     "of hidden, which top does not reach through its links"},
    {"ParentIncludesItsSubLibrary", "runtime/mid/Down.cpp", "#include \"runtime/mid/sub/Sub.h\"\n",
     "of sub, which mid does not reach through its links"},
    {"RelativeUpwardInclude", "runtime/low/Relative.cpp", "#include \"../top/Top.h\"\n",
     "includes \"runtime/top/Top.h\" of top, which low does not reach through its links"},
    {"ProgramIncludesBesideItsLibrary", "runtime/top/tool/Other.cpp",
     "#include \"managed/engine/Wrapper.h\"\n", "of managed, which tool does not reach through its links"},
    {"ManagedIncludesTheEngine", "managed/engine/Native.cpp", "#include \"runtime/low/Low.h\"\n",
     "managed/engine/Native.cpp:1: includes \"runtime/low/Low.h\": managed code reaches the engine by "
     "binding name only"},
    {"ToolkitIncludesTheGameProperItLinks", "game/toolkit2d/core/Up.cpp", "#include \"game/data/Board.h\"\n",
     "game/toolkit2d/core/Up.cpp:1: includes \"game/data/Board.h\": the plug-ins and the toolkit never see "
     "the game proper"},
    {"PlugInIncludesTheGameProper", "game/plugins/Up.cpp", "#include \"game/data/Board.h\"\n",
     "the plug-ins and the toolkit never see the game proper"},
    {"LowestGameFolderIncludesTheRest", "game/text/Up.cpp", "#include \"game/data/Board.h\"\n",
     "game/text/Up.cpp:1: includes \"game/data/Board.h\": game/text stands below the rest of the game "
     "proper"},
    {"GameIncludesTheEngine", "game/data/Native.cpp", "#include \"runtime/low/Low.h\"\n",
     "managed code reaches the engine by binding name only"},
    {"LibraryOfTheEngineIncludesTheStartUpItLinks", "runtime/above/Up.cpp",
     "#include \"runtime/launch/List.h\"\n",
     "runtime/above/Up.cpp:1: includes \"runtime/launch/List.h\": the application start-up (tavro_launch) "
     "stands "
     "above every library of runtime/"},
    {"HeaderOfNoLibrary", "runtime/top/Loose.cpp", "#include \"runtime/loose/Loose.h\"\n",
     "includes \"runtime/loose/Loose.h\", which is in no library of the build"},
    {"SourceOfNoLibrary", "runtime/loose/Other.h", "#pragma once\n#include \"runtime/low/Low.h\"\n",
     "runtime/loose/Other.h:2: is in no library of the build"},
    {"IncludeThroughPassedLinks", "runtime/mid/sub/Deep.cpp", "#include \"runtime/low/Low.h\"\n", nullptr},
    {"ProgramIncludesItsLibrary", "runtime/top/tool/Extra.cpp", "#include \"runtime/mid/Mid.h\"\n", nullptr},
    {"SystemAndGeneratedHeaders", "runtime/low/Plain.cpp", "#include <vector>\n#include \"LowTables.h\"\n",
     nullptr},
};

// GoogleTest finds this through the namespace of the argument's type and prints a failing row with
// it; without it the struct would be shown as raw bytes.
void PrintTo(const IncludeCase& c, std::ostream* out)
{
    *out << c.name;
}

// A fixture of its own, because GoogleTest does not let the plain tests of CheckLayersTest and
// parameterised ones share a suite name.
class CheckLayersIncludeTest : public testing::TestWithParam<IncludeCase>
{
};

// The ground the table stands on: since this tree passes in silence, whatever a row's run reports
// comes from the one file that row adds.
TEST(CheckLayersTest, CleanTreePasses)
{
    TemporaryFolder tree;
    WriteCleanTree(tree);
    CommandRun result = RunCheck(tree);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "");
}

TEST_P(CheckLayersIncludeTest, JudgesTheIncludeByTheLinks)
{
    const IncludeCase& c = GetParam();
    TemporaryFolder tree;
    WriteCleanTree(tree);
    // Written after the clean tree, so that the libraries and headers the new file refers to are
    // already in place.
    WriteTreeFile(tree, c.file, c.contents);
    CommandRun result = RunCheck(tree);
    if (c.refusal == nullptr)
    {
        EXPECT_EQ(result.status, 0) << result.output;
        // A pass prints nothing at all, so a warning beside status 0 would fail the row too.
        EXPECT_EQ(result.output, "");
    }
    else
    {
        // Status 1 says that the check did its work and refused something, unlike the 2 of a run
        // without a map.
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_NE(result.output.find(c.refusal), std::string::npos) << result.output;
        // The heading and the one refused include: the clean tree's own pass.
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 2) << result.output;
    }
}

// The row's name ends the test's name, as in
// Includes/CheckLayersIncludeTest.JudgesTheIncludeByTheLinks/UpwardInclude. It must be unique in
// the table and hold only letters, digits and underscores, or GoogleTest stops the program.
INSTANTIATE_TEST_SUITE_P(Includes, CheckLayersIncludeTest, testing::ValuesIn(kIncludeCases),
                         [](const testing::TestParamInfo<IncludeCase>& info)
                         { return std::string(info.param.name); });

// Without the map no include can be judged, so the check must answer with a status of its own:
// neither a pass, which would hide the lost map, nor the 1 that means a refused include.
TEST(CheckLayersTest, MissingMapIsAnError)
{
    TemporaryFolder tree;
    WriteCleanTree(tree);
    // The sources stay in place, so the absent map is the one thing that can bring the error.
    std::filesystem::remove(tree / "layer-map.txt");
    CommandRun result = RunCheck(tree);
    EXPECT_EQ(result.status, 2) << result.output;
    EXPECT_NE(result.output.find("no layer map at"), std::string::npos) << result.output;
}
} // namespace
