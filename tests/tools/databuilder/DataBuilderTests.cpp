// The data builder run as the build runs it: the sample data folder it
// writes, the game's clips it packs, and the content it refuses (with the
// file and place, and without touching the folder already there).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/CommandRun.h"
#include "tests/support/Joined.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
namespace fs = std::filesystem;

const char* const kDataFiles[] = {"globalgamemanagers",
                                  "globalgamemanagers.assets",
                                  "globalgamemanagers.assets.resource",
                                  "sharedassets0.assets",
                                  "level0",
                                  "level1",
                                  "level2",
                                  "level3",
                                  "prefabs.assets",
                                  "tavro default resources"};

class DataBuilder : public ::testing::Test
{
protected:
    std::string Data() const { return m_Folder / "Data"; }

    CommandRun Build(const std::string& extra = "") const
    {
        return RunCommand(Joined({TAVRO_DATA_BUILDER_TOOL, " ", extra, " ", Data()}));
    }

    // A copy of the game's content or clips to damage.
    std::string Copy(const char* source, const char* name) const
    {
        const std::string target = m_Folder / name;
        fs::copy(source, target, fs::copy_options::recursive);
        return target;
    }

    std::vector<std::string> Listing(const std::string& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TemporaryFolder m_Folder;
};

TEST_F(DataBuilder, WritesEveryFileAndPacksEachClipOnItsOwnBoundary)
{
    CommandRun run = Build();
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<std::string> expected(std::begin(kDataFiles), std::end(kDataFiles));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(Data()), expected);
    // Nothing is left beside the folder.
    EXPECT_EQ(Listing(m_Folder.Path()), std::vector<std::string>{"Data"});

    // Every clip the generator listed lies whole in the resource file, on a
    // 16-byte boundary, in the list's order.
    const std::string resource = ReadTestFile(Data() + "/globalgamemanagers.assets.resource");
    const std::string list = ReadTestFile(Joined({TAVRO_GAME_SOUND_DIR, "/clips.txt"}));
    size_t offset = 0, clips = 0;
    for (size_t start = 0; start < list.size();)
    {
        const size_t end = list.find('\n', start);
        const std::string name = list.substr(start, end - start);
        start = end + 1;
        const std::string wave = ReadTestFile(Joined({TAVRO_GAME_SOUND_DIR, "/", name, ".wav"}));
        ASSERT_EQ(resource.compare(offset, wave.size(), wave), 0) << name;
        offset += (wave.size() + 15) / 16 * 16;
        ++clips;
    }
    EXPECT_GE(clips, 100u);
    EXPECT_GE(resource.size() + 15, offset);
}

// A rebuild replaces the whole folder, with the same bytes for the same
// content. It starts in a later second of the clock than the first build
// ended, so that anything seeded from the clock (the engine's random numbers
// are) would differ between the two.
TEST_F(DataBuilder, ARebuildReplacesTheWholeFolderWithTheSameFiles)
{
    ASSERT_EQ(Build().status, 0);
    const std::time_t firstEnded = std::time(nullptr);
    std::vector<std::string> first;
    for (const char* name : kDataFiles)
        first.push_back(ReadTestFile(Data() + "/" + name));
    WriteTestFile(Data() + "/stray", "left from before");
    while (std::time(nullptr) == firstEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    CommandRun run = Build();
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadTestFile(Data() + "/stray"), "<missing>");
    EXPECT_EQ(Listing(m_Folder.Path()), std::vector<std::string>{"Data"});
    for (size_t i = 0; i < std::size(kDataFiles); ++i)
    {
        const std::string second = ReadTestFile(Data() + "/" + kDataFiles[i]);
        const auto differ = std::mismatch(first[i].begin(), first[i].end(), second.begin(), second.end());
        EXPECT_TRUE(differ.first == first[i].end() && differ.second == second.end())
            << kDataFiles[i] << " differs first at byte " << (differ.first - first[i].begin());
    }
}

// Each damage to the content or the clips is refused with its place, and
// the folder built before stays as it was.
TEST_F(DataBuilder, RefusesBadContentWithItsPlaceAndLeavesTheFolderAlone)
{
    ASSERT_EQ(Build().status, 0);
    WriteTestFile(Data() + "/marker", "the folder of the last good build");

    const struct
    {
        const char* file; // in the content copy ("content/...") or the clips' ("sounds/...")
        const char* bytes;
        const char* error; // after "<copy>/<file>"
    } cases[] = {
        {"content/data/tips.json", "[\n  \"A\",\n  \"B\"\n  \"C\"\n]\n",
         ":4:5: syntax error while parsing array - unexpected string literal; expected ']'"},
        {"content/data/tips.json", "[\n  \"A\",\n",
         ":3:1: syntax error while parsing value - unexpected end of input; "
         "expected '[', '{', or a literal"},
        {"content/levels/crypt-1.json", "{\"field\": [\n    \"1111\",\n    \"111\",\n    \"1111\"\n]}\n",
         ":3:5: field row 1 has 3 cells, not 4"},
        {"content/levels/crypt-1.json",
         "{\"field\": [\"11\", \"11\"],\n \"checkpoints\": {\"1\": [\"11\"]}}\n",
         ":2:23: checkpoint 1 has 1 rows, not 2"},
        {"content/levels/crypt-1.json", "{\"route\": []}\n", ":1:1: a level has no \"field\""},
        // What the player's layout reader could not take (GameContentTests has the rest).
        {"content/levels/crypt-1.json", "{\"field\": [\"a7\"], \"startGold\": [400]}",
         ":1:32: startGold is a list, not a whole number from -2147483648 to 2147483647"},
        {"content/data/tilesets.json", "null", ":1:1: the document is null, not an object"},
        // A number no double holds.
        {"content/data/tips.json", "[\n  \"A\",\n  1e999\n]\n", ":3:3: number overflow parsing '1e999'"},
        {"content/data/extra.json",
         "{\"traps\": [{\"hitSound\": \"hit_blunt_1\"}, {\"hitSound\": \"thud\"}]}",
         ":1:54: no sound is called \"thud\""},
        {"content/data/extra.json",
         "{\"cards\": [\n  {\"icon\": \"icon-spikes\", \"previewSprite\": \"preview-nothing\"}]}",
         ":2:44: no sprite is called \"preview-nothing\""},
        {"sounds/gong.wav", "not a wave file at all", ": not a RIFF wave file"},
        {"sounds/clips.txt", "gong\nno_such_clip\n", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        TemporaryFolder copies;
        fs::copy(TAVRO_GAME_CONTENT_DIR, copies / "content", fs::copy_options::recursive);
        fs::copy(TAVRO_GAME_SOUND_DIR, copies / "sounds", fs::copy_options::recursive);
        WriteTestFile(copies / c.file, c.bytes);
        CommandRun run = Build("-content " + (copies / "content") + " -sounds " + (copies / "sounds"));
        EXPECT_EQ(run.status, 1) << run.output;
        if (*c.error != '\0')
            EXPECT_EQ(run.output, "tavro_data_builder: " + (copies / c.file) + c.error + "\n");
        else
            EXPECT_EQ(run.output, "tavro_data_builder: cannot read the clip " +
                                      (copies / "sounds/no_such_clip.wav") + ": No such file or directory\n");
        EXPECT_EQ(ReadTestFile(Data() + "/marker"), "the folder of the last good build");
        EXPECT_EQ(Listing(m_Folder.Path()), std::vector<std::string>{"Data"});
    }
}

// A content folder with nothing to read from, or a document that is no file:
// refused with why, and nothing is written.
TEST_F(DataBuilder, RefusesAContentFolderWithoutDocumentsAndWritesNothing)
{
    TemporaryFolder copies;
    fs::create_directories(copies / "empty/data");
    WriteTestFile(copies / "file", "not a folder");
    fs::copy(TAVRO_GAME_CONTENT_DIR, copies / "content", fs::copy_options::recursive);
    fs::remove(copies / "content/data/tips.json");
    fs::create_directory(copies / "content/data/tips.json");
    const struct
    {
        std::string content;
        std::string error;
    } cases[] = {
        {copies / "missing", "the content folder " + (copies / "missing") + " does not exist"},
        {copies / "file", "the content folder " + (copies / "file") + " is not a folder"},
        {copies / "empty", "the content folder " + (copies / "empty") +
                               " holds no game document (a JSON file in data/, levels/, waves/ or text/)"},
        {copies / "content", (copies / "content/data/tips.json") + " is a folder, not a document"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.content);
        CommandRun run = Build("-content " + c.content);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(run.output, "tavro_data_builder: " + c.error + "\n");
        EXPECT_TRUE(Listing(m_Folder.Path()).empty());
    }
}

// Everything of the data comes from the content folder named: a stage only
// it has gets its leaderboard among the platform settings' identifiers.
TEST_F(DataBuilder, TheNamedContentFoldersStagesGetTheirLeaderboards)
{
    const std::string content = Copy(TAVRO_GAME_CONTENT_DIR, "content");
    std::string stages = ReadTestFile(content + "/data/stages.json");
    const size_t last = stages.rfind(']');
    ASSERT_NE(last, std::string::npos);
    stages.insert(last,
                  ",\n  {\"uniqueID\": \"vault-9\", \"level\": \"crypt-1\", \"wave\": \"crypt-1\", "
                  "\"iconPosition\": [0.5, -0.4], \"prerequisite\": \"crypt-1\", \"released\": true, "
                  "\"baseEXP\": 400, \"gemBonus\": 2, \"freeBarricadeCount\": 0, \"isMainLevel\": false}\n");
    WriteTestFile(content + "/data/stages.json", stages);
    CommandRun run = Build("-content " + content);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string prefabs = ReadTestFile(Data() + "/prefabs.assets");
    EXPECT_NE(prefabs.find("stage_vault-9"), std::string::npos);
    EXPECT_NE(prefabs.find("stage_crypt-1"), std::string::npos);
}

// A data folder whose parent does not exist yet gets it.
TEST_F(DataBuilder, MakesTheDataFoldersParentWhenItIsMissing)
{
    const std::string data = m_Folder / "fresh/build/Data";
    CommandRun run = RunCommand(Joined({TAVRO_DATA_BUILDER_TOOL, " ", data}));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Listing(data).size(), std::size(kDataFiles));
    EXPECT_EQ(Listing(m_Folder / "fresh/build"), std::vector<std::string>{"Data"});
}

TEST_F(DataBuilder, ABadCommandLineIsRefusedWithItsUsage)
{
    for (const char* arguments : {"", "-content", "-sounds /x", "-bogus Data", "a b"})
    {
        SCOPED_TRACE(arguments);
        CommandRun run = RunCommand(Joined({TAVRO_DATA_BUILDER_TOOL, " ", arguments}));
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output.rfind("usage: tavro_data_builder", 0), 0u) << run.output;
    }
}
} // namespace
