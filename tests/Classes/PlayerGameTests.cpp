// The player booted on the game's own data, as scripts/run boots it: the
// title with its letters, the move on to the stage map, the same frames on
// every headless run, and damaged game files that fail cleanly or run.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/support/CommandRun.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/databuilder/SampleDataBuilder.h"

namespace
{
std::vector<char> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Store(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A frame read back as 8-bit RGB triples, top row first; empty when it does not decode.
struct Frame
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;

    static Frame Read(const std::string& path)
    {
        Frame frame;
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return frame;
        image.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            return frame;
        frame.width = image.width;
        frame.height = image.height;
        frame.pixels = std::move(pixels);
        return frame;
    }
    std::string At(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = &pixels[(size_t(y) * width + x) * 3];
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }
};

std::string Rgb(const ColorRGBA& color)
{
    return std::to_string(color.r) + "," + std::to_string(color.g) + "," + std::to_string(color.b);
}

// Where the centre of the title's letter i shows on the 320 x 480 screen
// (100 pixels a unit, the origin in the middle).
uint32_t LetterX(int i)
{
    return uint32_t(160.0f + (float(i) - float(kTitleLetterCount - 1) * 0.5f) * kTitleLetterPitch * 100.0f);
}
constexpr uint32_t kLetterY = uint32_t(240.0f - kTitleLetterHeight * 100.0f);

class PlayerGame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CommandRun built = RunCommand(std::string(TAVRO_DATA_BUILDER_PATH) + " " + Data());
        ASSERT_EQ(built.status, 0) << built.output;
        for (const char* folder : {"home", "home/data", "home/config", "home/cache"})
            std::filesystem::create_directory(m_Folder / folder);
    }
    std::string Data() const { return m_Folder / "Data"; }

    // A headless run of that many frames; its last frame is written to the picture when one is named.
    CommandRun Boot(int frames, const std::string& picture = "", const std::string& extra = "") const
    {
        const std::string home = m_Folder / "home";
        std::string command = "HOME=" + home + " XDG_DATA_HOME=" + home + "/data XDG_CONFIG_HOME=" + home +
                              "/config XDG_CACHE_HOME=" + home + "/cache " + TAVRO_PLAYER_PATH +
                              " -batchmode -frames " + std::to_string(frames);
        if (!picture.empty())
            command += " -screenshot " + picture;
        return RunCommand(command + " " + extra + " -bundle " + m_Folder.Path());
    }

    TemporaryFolder m_Folder;
};

TEST_F(PlayerGame, TheTitleShowsItsLettersAndMovesOnToTheStageMap)
{
    const std::string title = m_Folder / "title.png";
    CommandRun run = Boot(10, title);
    ASSERT_EQ(run.status, 0) << run.output;
    Frame frame = Frame::Read(title);
    ASSERT_EQ(frame.width, 320u) << run.output;
    EXPECT_EQ(frame.At(0, 0), Rgb(kTitleClearColor));
    EXPECT_EQ(frame.At(319, 479), Rgb(kTitleClearColor));
    for (int i = 0; i < kTitleLetterCount; ++i)
        EXPECT_EQ(frame.At(LetterX(i), kLetterY), Rgb(kTitleLetterColors[i])) << i;

    // The title keeps no player data; the stage map reads it, made afresh.
    const std::string saves = m_Folder / "home/data/tavro3d/Documents/userdata";
    EXPECT_FALSE(std::filesystem::exists(saves));

    // The cover's fades and the wait take 3.8 s; then the black fade's scene
    // change brings the stage map, whose screen reads the game's data and the
    // player's progress.
    const std::string map = m_Folder / "map.png";
    run = Boot(300, map);
    ASSERT_EQ(run.status, 0) << run.output;
    frame = Frame::Read(map);
    ASSERT_EQ(frame.width, 320u) << run.output;
    EXPECT_EQ(frame.At(0, 0), Rgb(kStageSelectClearColor));
    EXPECT_EQ(frame.At(LetterX(0), kLetterY), Rgb(kStageSelectClearColor));
    EXPECT_TRUE(std::filesystem::is_directory(saves)) << run.output;
    // Nothing the screens do on the way throws.
    EXPECT_EQ(run.output.find("Exception"), std::string::npos) << run.output;
}

TEST_F(PlayerGame, ATapBlowsTheLettersAwayTheSameWayOnEveryHeadlessRun)
{
    const std::string input = m_Folder / "tap.txt";
    WriteTestFile(input, "4 touch 1 began 160 240\n5 touch 1 ended 160 240\n");
    std::vector<std::vector<char>> pictures;
    for (int round = 0; round < 2; ++round)
    {
        const std::string picture = m_Folder / ("tap" + std::to_string(round) + ".png");
        CommandRun run = Boot(40, picture, "-seed 7 -input " + input);
        ASSERT_EQ(run.status, 0) << run.output;
        pictures.push_back(Bytes(picture));
    }
    ASSERT_FALSE(pictures[0].empty());
    EXPECT_EQ(pictures[0], pictures[1]);
    // The letters have left their places.
    const Frame frame = Frame::Read(m_Folder / "tap0.png");
    ASSERT_EQ(frame.width, 320u);
    int moved = 0;
    for (int i = 0; i < kTitleLetterCount; ++i)
        moved += frame.At(LetterX(i), kLetterY) != Rgb(kTitleLetterColors[i]) ? 1 : 0;
    EXPECT_GE(moved, kTitleLetterCount / 2);
}

// Stage 1's button stands at its map point (0.5, 0.4): the tap at (210, 240)
// falls inside its unit square whichever way the view's rows run. The tap
// waits for the fade into the map and the pan to the newly opened stage.
TEST_F(PlayerGame, ATapOnTheFirstStageOnTheMapLoadsTheStageAndBuildsItsBoard)
{
    const std::string input = m_Folder / "stage.txt";
    WriteTestFile(input, "340 touch 1 began 210 240\n342 touch 1 ended 210 240\n");
    CommandRun run = Boot(480, "", "-seed 7 -input " + input);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("level \"StageSelect\" loaded"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("level \"Stage\" loaded"), std::string::npos) << run.output;
    // The board is built from stage 1's layout with the scene's prefabs, and
    // the HUD, the load-out and the tutorial find every part they name.
    EXPECT_EQ(run.output.find("The level layout"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Exception"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("is null"), std::string::npos) << run.output;

    // Without the tap the map stays.
    run = Boot(480);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("level \"Stage\" loaded"), std::string::npos) << run.output;
}

TEST_F(PlayerGame, ASeedOutsideItsRangeStopsTheProgramWithStatusOne)
{
    for (const char* seed : {"-1", "x", "4294967296"})
    {
        SCOPED_TRACE(seed);
        CommandRun run = Boot(2, "", std::string("-seed ") + seed);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("-seed needs a whole number from 0 to 4294967295"), std::string::npos)
            << run.output;
    }
}

// "-screen" sizes the main screen the frames are drawn at; a size it cannot
// read stops the program before anything is shown.
TEST_F(PlayerGame, TheScreenSwitchSizesTheFramesOrStopsTheProgramWithStatusOne)
{
    const std::string picture = m_Folder / "wide.png";
    CommandRun run = Boot(4, picture, "-screen 480x270");
    ASSERT_EQ(run.status, 0) << run.output;
    const Frame frame = Frame::Read(picture);
    EXPECT_EQ(frame.width, 480u) << run.output;
    EXPECT_EQ(frame.height, 270u) << run.output;

    for (const char* size : {"480", "480x", "x270", "480x270x2", "15x270", "480x8193", "-480x270", "480 270"})
    {
        SCOPED_TRACE(size);
        run = Boot(2, "", std::string("-screen \"") + size + "\"");
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("-screen needs a size such as 480x270"), std::string::npos) << run.output;
    }
}

// The game's own files, cut short or with bits flipped: the run through the
// title to the stage map fails with status 1 or runs, with the damage
// logged; it never ends through a signal.
class DamagedGameFile : public PlayerGame, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(DamagedGameFile, FailsCleanlyOrRuns)
{
    const std::string path = Data() + "/" + GetParam();
    const std::vector<char> bytes = Bytes(path);
    ASSERT_GT(bytes.size(), 64u);
    for (size_t size : {size_t(0), bytes.size() / 2, bytes.size() - 1})
    {
        Store(path, std::vector<char>(bytes.begin(), bytes.begin() + std::ptrdiff_t(size)));
        CommandRun run = Boot(240);
        EXPECT_TRUE(run.status == 0 || run.status == 1) << GetParam() << " cut at " << size << "\n"
                                                        << run.output;
    }
    std::mt19937 random(4321);
    for (int round = 0; round < 2; ++round)
    {
        std::vector<char> flipped = bytes;
        for (int i = 0; i < 1 + round; ++i)
        {
            size_t bit = random() % (flipped.size() * 8);
            flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
        }
        Store(path, flipped);
        CommandRun run = Boot(240);
        EXPECT_TRUE(run.status == 0 || run.status == 1) << GetParam() << " flip round " << round << "\n"
                                                        << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryGameFile, DamagedGameFile,
                         ::testing::Values("level0", "level1", "prefabs.assets",
                                           "globalgamemanagers.assets.resource"));
} // namespace
