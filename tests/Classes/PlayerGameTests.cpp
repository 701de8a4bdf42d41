// The player booted on the game's own data, as scripts/run boots it: the
// title with its letters, the move on to the stage map, the same frames on
// every headless run, and damaged game files that fail cleanly or run.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <regex>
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
    // The pixels of the box that stand apart from its most common colour
    // (by more than 60 over the three channels): a bar's text on the bar.
    int Apart(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const
    {
        std::map<std::array<int, 3>, int> counts;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x)
                ++counts[Rgb(x, y)];
        std::array<int, 3> common{};
        int most = 0;
        for (const auto& [colour, n] : counts)
            if (n > most)
            {
                most = n;
                common = colour;
            }
        int apart = 0;
        for (const auto& [colour, n] : counts)
            if (std::abs(colour[0] - common[0]) + std::abs(colour[1] - common[1]) +
                    std::abs(colour[2] - common[2]) >
                60)
                apart += n;
        return apart;
    }
    std::array<int, 3> Rgb(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = &pixels[(size_t(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
    std::string At(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = &pixels[(size_t(y) * width + x) * 3];
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }
};

std::string ShaderCacheFolder()
{
    static const std::string folder =
        (std::filesystem::canonical("/proc/self/exe").parent_path() / "player-shader-cache").string();
    return folder;
}

std::string Rgb(const ColorRGBA& color)
{
    return std::to_string(color.r) + "," + std::to_string(color.g) + "," + std::to_string(color.b);
}

// The title is laid out for the landscape 480 x 270 screen, on which its
// camera shows 4.8 units of height.
constexpr const char* kLandscape = "-screen 480x270";
constexpr float kTitlePixelsPerUnit = 270.0f / 4.8f;

// How many pixels of the letter's box, on that screen, show the letters'
// face colour.
int FacePixels(const Frame& frame, const TitleLetter& letter)
{
    const int cx = int(240.0f + letter.x * kTitlePixelsPerUnit);
    const int cy = int(135.0f - letter.y * kTitlePixelsPerUnit);
    const int half = int(0.16f * kTitleLetterScale * kTitlePixelsPerUnit);
    int face = 0;
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x)
            face += frame.At(uint32_t(x), uint32_t(y)) == Rgb(kTitleLetterFace) ? 1 : 0;
    return face;
}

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
    // The software renderer's compiled shaders are kept beside the test
    // program rather than in the run's fresh home: compiling them anew took
    // about a fifth of a short boot's time, and the home stays as empty as
    // the player left it.
    CommandRun Boot(int frames, const std::string& picture = "", const std::string& extra = "") const
    {
        const std::string home = m_Folder / "home";
        std::string command = "HOME=" + home + " XDG_DATA_HOME=" + home + "/data XDG_CONFIG_HOME=" + home +
                              "/config XDG_CACHE_HOME=" + home +
                              "/cache MESA_SHADER_CACHE_DIR=" + ShaderCacheFolder() + " " +
                              TAVRO_PLAYER_PATH + " -batchmode -frames " + std::to_string(frames);
        if (!picture.empty())
            command += " -screenshot " + picture;
        // Every run draws from one seed, so that no outcome follows the
        // second it started in; a run that names its own seed first keeps it
        // (the first -seed stands).
        return RunCommand(command + " " + extra + " -seed 7 -bundle " + m_Folder.Path());
    }

    TemporaryFolder m_Folder;
};

TEST_F(PlayerGame, TheTitleShowsItsLettersAndMovesOnToTheStageMap)
{
    // The cover hides the title for its first half second, then fades away
    // over one second: every letter of the product's name shows its face.
    const std::string covered = m_Folder / "covered.png", title = m_Folder / "title.png";
    CommandRun run = Boot(10, covered, kLandscape);
    ASSERT_EQ(run.status, 0) << run.output;
    Frame frame = Frame::Read(covered);
    ASSERT_EQ(frame.width, 480u) << run.output;
    const std::vector<TitleLetter> letters = TitleLetters();
    ASSERT_EQ(letters.size(), 11u);
    for (const TitleLetter& letter : letters)
        EXPECT_EQ(FacePixels(frame, letter), 0) << letter.capital;
    EXPECT_EQ(frame.At(240, 135), Rgb(kTitleClearColor));
    run = Boot(100, title, kLandscape);
    ASSERT_EQ(run.status, 0) << run.output;
    frame = Frame::Read(title);
    EXPECT_EQ(frame.At(0, 0), Rgb(kTitleClearColor));
    EXPECT_EQ(frame.At(479, 269), Rgb(kTitleClearColor));
    for (const TitleLetter& letter : letters)
        EXPECT_GE(FacePixels(frame, letter), 60) << letter.capital;

    // The title keeps no player data; the stage map reads it, made afresh.
    const std::string saves = m_Folder / "home/data/tavro3d/Documents/userdata";
    EXPECT_FALSE(std::filesystem::exists(saves));

    // The cover's fades and the wait take 3.8 s; then the black fade's scene
    // change brings the stage map, whose screen reads the game's data and the
    // player's progress.
    const std::string map = m_Folder / "map.png";
    run = Boot(300, map, kLandscape);
    ASSERT_EQ(run.status, 0) << run.output;
    frame = Frame::Read(map);
    ASSERT_EQ(frame.width, 480u) << run.output;
    // The map's ground covers the whole screen: its plain grass (#24442a in
    // the interface atlas's description) in the corner, and no letter.
    const std::string grass = Rgb(ColorRGBA(0x24, 0x44, 0x2a, 0xff));
    EXPECT_NE(grass, Rgb(kStageSelectClearColor));
    EXPECT_EQ(frame.At(0, 0), grass);
    EXPECT_EQ(FacePixels(frame, letters[0]), 0);
    EXPECT_TRUE(std::filesystem::is_directory(saves)) << run.output;
    // Nothing the screens do on the way throws.
    EXPECT_EQ(run.output.find("Exception"), std::string::npos) << run.output;
    // The built data carries the bridge's settings, so the game services know
    // the game's identifiers.
    EXPECT_EQ(run.output.find("The platform settings asset is missing"), std::string::npos) << run.output;
}

// The tap comes once the cover has faded; the frame is taken before the
// cover comes back.
TEST_F(PlayerGame, ATapBlowsTheLettersAwayTheSameWayOnEveryHeadlessRun)
{
    const std::string input = m_Folder / "tap.txt";
    WriteTestFile(input, "100 touch 1 began 240 135\n101 touch 1 ended 240 135\n");
    std::vector<std::vector<char>> pictures;
    for (int round = 0; round < 2; ++round)
    {
        const std::string picture = m_Folder / ("tap" + std::to_string(round) + ".png");
        CommandRun run = Boot(130, picture, std::string(kLandscape) + " -seed 7 -input " + input);
        ASSERT_EQ(run.status, 0) << run.output;
        pictures.push_back(Bytes(picture));
    }
    ASSERT_FALSE(pictures[0].empty());
    EXPECT_EQ(pictures[0], pictures[1]);
    // The letters have left their places.
    const Frame frame = Frame::Read(m_Folder / "tap0.png");
    ASSERT_EQ(frame.width, 480u);
    int moved = 0;
    const std::vector<TitleLetter> letters = TitleLetters();
    for (const TitleLetter& letter : letters)
        moved += FacePixels(frame, letter) < 30 ? 1 : 0;
    EXPECT_GE(moved, int(letters.size()) / 2);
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

// The replays play the sample from an empty save through the title and the
// stage map into stage 1, its tutorial and its battle, on the 16:9 screen the
// stage's HUD is laid out for.
constexpr int kVictoryFrames = 5000;
constexpr int kDefeatFrames = 5000;

struct Pixel
{
    uint32_t x, y;
    const char* rgb;
};
// The victory's result frame: the window's bar beside its title, its second
// star, its body, its stamped buttons, and the lives' heart of the HUD
// beside it.
const Pixel kVictoryPixels[] = {{195, 56, "232,192,64"},  {200, 90, "239,207,64"},  {150, 180, "58,44,28"},
                                {190, 210, "168,116,52"}, {290, 210, "168,116,52"}, {72, 68, "192,32,48"}};
// The defeat's: the window's red bar beside its title, its body and its
// two buttons in it from the start.
const Pixel kDefeatPixels[] = {
    {195, 56, "176,40,40"}, {120, 110, "58,44,28"}, {170, 190, "168,116,52"}, {310, 190, "168,116,52"}};
// The flat band of the result window's title bar, inside its bevels, where
// the title's letters stand.
struct Box
{
    uint32_t x0, y0, x1, y1;
};
constexpr Box kResultTitle = {192, 55, 288, 68};
// A title's text: at least this many of its box's pixels stand apart from
// the bar behind it (the bar alone has none).
constexpr int kTitleTextPixels = 100;

std::string ReplayArguments(const char* replay)
{
    return std::string("-seed 7 -screen 480x270 -input ") + TAVRO_GAME_REPLAY_DIR + "/" + replay + ".txt";
}

// The flow's account of a run, as its end writes it to the log.
struct RunAccount
{
    bool found = false;
    std::string stage;
    bool cleared = false;
    int lives = 0, stars = 0, score = 0;
    int start = 0, kills = 0, combos = 0, earlyCalls = 0, pits = 0, traps = 0, refunds = 0, prices = 0;
    int left = 0;

    static RunAccount Read(const std::string& log)
    {
        static const std::regex kLine(
            "Run account: stage (\\S+) (cleared|lost), lives (-?\\d+), stars (\\d+), score (\\d+); gold: "
            "start (-?\\d+), kills \\+(\\d+), combos \\+(\\d+), early calls \\+(\\d+), pits \\+(\\d+), "
            "traps \\+(\\d+), refunds \\+(\\d+), prices ([-+]?\\d+), left (-?\\d+)");
        RunAccount account;
        std::smatch match;
        if (!std::regex_search(log, match, kLine))
            return account;
        auto n = [&](size_t i) { return std::stoi(match[i].str()); };
        account.found = true;
        account.stage = match[1].str();
        account.cleared = match[2].str() == "cleared";
        account.lives = n(3);
        account.stars = n(4);
        account.score = n(5);
        account.start = n(6);
        account.kills = n(7);
        account.combos = n(8);
        account.earlyCalls = n(9);
        account.pits = n(10);
        account.traps = n(11);
        account.refunds = n(12);
        account.prices = n(13);
        account.left = n(14);
        return account;
    }
};

// A whole number stored under the key in a saved entry's text; -1 for none.
int SavedNumber(const std::string& text, const std::string& key)
{
    std::smatch match;
    if (!std::regex_search(text, match, std::regex("\"" + key + "\":(-?\\d+)")))
        return -1;
    return std::stoi(match[1].str());
}

class PlayerReplay : public PlayerGame
{
protected:
    // Each run starts from an empty save and preferences folder.
    void EmptyHome() const
    {
        std::filesystem::remove_all(m_Folder / "home");
        for (const char* folder : {"home", "home/data", "home/config", "home/cache"})
            std::filesystem::create_directory(m_Folder / folder);
    }
    std::string SavedEntry(const char* name) const
    {
        const std::vector<char> bytes =
            Bytes(m_Folder / ("home/data/tavro3d/Documents/userdata/" + std::string(name) + ".sav"));
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(PlayerReplay, TheVictoryReplayClearsStageOneAndSavesWhatTheRunEarned)
{
    const std::string result = m_Folder / "victory.png";
    CommandRun run = Boot(kVictoryFrames, result, ReplayArguments("victory"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Exception"), std::string::npos) << run.output;
    const RunAccount account = RunAccount::Read(run.output);
    ASSERT_TRUE(account.found) << run.output;
    EXPECT_EQ(account.stage, "crypt-1");
    EXPECT_TRUE(account.cleared);
    EXPECT_GT(account.lives, 0);

    // Every coin the run saw is in the account: the stage's start gold, the
    // kills' and the rest, less the tutorial's crossbow (180) and spikes (100).
    EXPECT_EQ(account.start, 400);
    EXPECT_EQ(account.prices, -280);
    EXPECT_GT(account.kills, 0);
    EXPECT_EQ(account.start + account.kills + account.combos + account.earlyCalls + account.pits +
                  account.traps + account.refunds + account.prices,
              account.left);

    // The saved record: the stars as gems, the run's experience (no mode
    // multiplies it; three stars add a tenth) as its best; from an empty
    // save that is the whole total, and the gems are the first clear's bonus
    // (2) and the stars.
    const std::string progress = SavedEntry("progress");
    std::smatch record;
    ASSERT_TRUE(std::regex_search(progress, record, std::regex("\"crypt-1\":\\{[^}]*\\}"))) << progress;
    const std::string stage = record.str();
    const int e = int((account.stars == 3 ? 1.1f : 1.0f) * float(account.score) + 0.5f);
    EXPECT_EQ(SavedNumber(stage, "gem"), account.stars) << stage;
    EXPECT_EQ(SavedNumber(stage, "maxEXP"), e) << stage;
    EXPECT_EQ(SavedNumber(progress, "TotalExp"), e) << progress;
    EXPECT_EQ(SavedNumber(progress, "Gems"), 2 + account.stars) << progress;
    // The tutorial's battle is done: its last checkpoint is saved.
    EXPECT_EQ(SavedNumber(progress, "TutorialStep"), 17) << progress;

    // The result window over the board, its title written on its bar.
    const Frame frame = Frame::Read(result);
    ASSERT_EQ(frame.width, 480u) << run.output;
    for (const auto& [x, y, rgb] : kVictoryPixels)
        EXPECT_EQ(frame.At(x, y), rgb) << x << "," << y;
    EXPECT_GE(frame.Apart(kResultTitle.x0, kResultTitle.y0, kResultTitle.x1, kResultTitle.y1),
              kTitleTextPixels);

    // The same input gives the same frames.
    const std::string again = m_Folder / "victory-again.png";
    EmptyHome();
    run = Boot(kVictoryFrames, again, ReplayArguments("victory"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Bytes(result), Bytes(again));
}

TEST_F(PlayerReplay, TheDefeatReplayEndsOnTheDefeatWindowWithNothingSettled)
{
    const std::string result = m_Folder / "defeat.png";
    CommandRun run = Boot(kDefeatFrames, result, ReplayArguments("defeat"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Exception"), std::string::npos) << run.output;
    const RunAccount account = RunAccount::Read(run.output);
    ASSERT_TRUE(account.found) << run.output;
    EXPECT_EQ(account.stage, "crypt-1");
    EXPECT_FALSE(account.cleared);
    EXPECT_EQ(account.lives, 0);
    // Nothing was killed; the crossbow's sale gave back 80 of its 180.
    EXPECT_EQ(account.kills, 0);
    EXPECT_EQ(account.refunds, 80);
    EXPECT_EQ(account.start + account.kills + account.combos + account.earlyCalls + account.pits +
                  account.traps + account.refunds + account.prices,
              account.left);

    // Nothing settled: no record of the stage, no experience, no gems; the
    // tutorial is still done.
    const std::string progress = SavedEntry("progress");
    EXPECT_NE(progress.find("\"StageResults\":{}"), std::string::npos) << progress;
    EXPECT_EQ(SavedNumber(progress, "TotalExp"), 0) << progress;
    EXPECT_EQ(SavedNumber(progress, "Gems"), 0) << progress;
    EXPECT_EQ(SavedNumber(progress, "TutorialStep"), 17) << progress;

    // The defeat window over the board: its title on its red bar, its
    // buttons.
    const Frame frame = Frame::Read(result);
    ASSERT_EQ(frame.width, 480u) << run.output;
    for (const auto& [x, y, rgb] : kDefeatPixels)
        EXPECT_EQ(frame.At(x, y), rgb) << x << "," << y;
    EXPECT_GE(frame.Apart(kResultTitle.x0, kResultTitle.y0, kResultTitle.x1, kResultTitle.y1),
              kTitleTextPixels);
}

// The first group of every log line that matches, in order, each once: the
// player writes everything it logs twice in a row (a line, or a message with
// its trace), and a line whose block repeats at once is that copy.
std::vector<std::string> Matches(const std::string& log, const std::regex& pattern)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < log.size();)
    {
        const size_t end = std::min(log.find('\n', start), log.size());
        lines.push_back(log.substr(start, end - start));
        start = end + 1;
    }
    std::vector<size_t> at;
    for (size_t i = 0; i < lines.size(); ++i)
        if (std::regex_search(lines[i], pattern))
            at.push_back(i);
    std::vector<std::string> found;
    std::smatch match;
    for (size_t k = 0; k < at.size(); ++k)
    {
        if (k > 0)
        {
            const size_t i = at[k - 1], j = at[k], length = j - i;
            if (j + length <= lines.size() &&
                std::equal(lines.begin() + std::ptrdiff_t(i), lines.begin() + std::ptrdiff_t(j),
                           lines.begin() + std::ptrdiff_t(j)))
                continue;
        }
        std::regex_search(lines[at[k]], match, pattern);
        found.push_back(match[match.size() > 1 ? 1 : 0].str());
    }
    return found;
}

// The stages the flow started, in order, as each start writes it to the log.
std::vector<std::string> StageStarts(const std::string& log)
{
    return Matches(log, std::regex("Stage start: (\\S+),"));
}

// The scenes loaded, in order.
std::vector<std::string> ScenesLoaded(const std::string& log)
{
    return Matches(log, std::regex("level \"(\\w+)\" loaded"));
}

// The runs' accounts the log holds.
size_t RunAccounts(const std::string& log)
{
    return Matches(log, std::regex("Run account: ")).size();
}

using Names = std::vector<std::string>;

// A saved text under the key in a saved entry; empty for none.
std::string SavedText(const std::string& text, const std::string& key)
{
    std::smatch match;
    if (!std::regex_search(text, match, std::regex("\"" + key + "\":\"([^\"]*)\"")))
        return "";
    return match[1].str();
}

// Each path a player can take through the screens, played in the real scenes
// from an empty save (or the save an earlier path left), each to its own
// check of what the game then holds: the scenes it loaded, the stages the
// flow started, the runs' accounts, the saves and the preferences, and where
// the picture is the point, the frame.
class PlayerPaths : public PlayerReplay
{
protected:
    CommandRun Play(const char* replay, int frames, const std::string& picture = "") const
    {
        return Boot(frames, picture, ReplayArguments(replay));
    }
    std::string Preferences() const
    {
        const std::vector<char> bytes = Bytes(m_Folder / "home/config/tavro3d/UserDefaults");
        return std::string(bytes.begin(), bytes.end());
    }
    // A run that played its path whole and cleanly.
    static void ExpectClean(const CommandRun& run)
    {
        EXPECT_EQ(run.output.find("Exception"), std::string::npos) << run.output;
        // What the game saves reads back as it was written.
        EXPECT_EQ(run.output.find("held values out of range"), std::string::npos) << run.output;
    }
};

TEST_F(PlayerPaths, TheMapAfterAVictoryStartsStageOneAgainTheNextStartStageTwoAndTheNoticeOpensTheLoadout)
{
    CommandRun run = Play("victory-map", 3700);
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectClean(run);
    const RunAccount account = RunAccount::Read(run.output);
    ASSERT_TRUE(account.found) << run.output;
    EXPECT_TRUE(account.cleared);
    // The result window's MAP, then the map's stage window for stage 1.
    EXPECT_EQ(ScenesLoaded(run.output), (Names{"Title", "StageSelect", "Stage", "StageSelect", "Stage"}));
    EXPECT_EQ(StageStarts(run.output), (Names{"crypt-1", "crypt-1"}));
    std::string progress = SavedEntry("progress");
    EXPECT_GE(SavedNumber(progress, "gem"), 1) << progress;

    // A new start after the clear: the map shows stage 1 and stage 2, which
    // its window enters.
    EXPECT_NE(SavedEntry("unlocks").find("\"Loadout\":[8,13]"), std::string::npos) << SavedEntry("unlocks");
    run = Play("stage-two", 1030);
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectClean(run);
    EXPECT_EQ(ScenesLoaded(run.output), (Names{"Title", "StageSelect", "Stage"}));
    EXPECT_EQ(StageStarts(run.output), Names{"crypt-2"});
    progress = SavedEntry("progress");
    EXPECT_EQ(SavedText(progress, "LastStageKey"), "crypt-2") << progress;
    // The grid's last kind (21), below its scroll window until the swipe,
    // took the second of the two slots.
    std::string unlocks = SavedEntry("unlocks");
    EXPECT_NE(unlocks.find("\"Loadout\":[8,21]"), std::string::npos) << unlocks;

    // The start after that: stage 1 shows the notice over the view, whose
    // tap opens the load-out; the second card taken off the bar is saved.
    run = Play("notice-loadout", 1000);
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectClean(run);
    EXPECT_EQ(StageStarts(run.output), Names{"crypt-1"});
    unlocks = SavedEntry("unlocks");
    EXPECT_NE(unlocks.find("\"Loadout\":[8,24]"), std::string::npos) << unlocks;
}

TEST_F(PlayerPaths, ADefeatThenRetryStartsTheStageAgain)
{
    const CommandRun run = Play("defeat-retry", 1950);
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectClean(run);
    const RunAccount account = RunAccount::Read(run.output);
    ASSERT_TRUE(account.found) << run.output;
    EXPECT_FALSE(account.cleared);
    EXPECT_EQ(account.lives, 0);
    // The run ends once; RETRY goes from the stage to the stage.
    EXPECT_EQ(RunAccounts(run.output), 1u);
    EXPECT_EQ(ScenesLoaded(run.output), (Names{"Title", "StageSelect", "Stage", "Stage"}));
    EXPECT_EQ(StageStarts(run.output), (Names{"crypt-1", "crypt-1"}));
    // The skipped tutorial is saved as done; the defeat settled nothing.
    const std::string progress = SavedEntry("progress");
    EXPECT_EQ(SavedNumber(progress, "TutorialStep"), 17) << progress;
    EXPECT_NE(progress.find("\"StageResults\":{}"), std::string::npos) << progress;
}

TEST_F(PlayerPaths, ADefeatThenTheMapThenTheStageAgain)
{
    const CommandRun run = Play("defeat-map", 2200);
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectClean(run);
    const RunAccount account = RunAccount::Read(run.output);
    ASSERT_TRUE(account.found) << run.output;
    EXPECT_FALSE(account.cleared);
    EXPECT_EQ(ScenesLoaded(run.output), (Names{"Title", "StageSelect", "Stage", "StageSelect", "Stage"}));
    EXPECT_EQ(StageStarts(run.output), (Names{"crypt-1", "crypt-1"}));
}

TEST_F(PlayerPaths, AQuitMidStageKeepsWhatWasDoneAndTheNextStartEntersStageOne)
{
    CommandRun run = Play("quit-midstage", 700);
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectClean(run);
    EXPECT_EQ(StageStarts(run.output), Names{"crypt-1"});
    EXPECT_NE(run.output.find("700 frames run"), std::string::npos) << run.output;
    std::string progress = SavedEntry("progress");
    EXPECT_EQ(SavedNumber(progress, "TutorialStep"), 17) << progress;

    // The next start: the map shows stage 1 (nothing cleared yet) and its
    // window enters it.
    run = Play("quit-restart", 620);
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectClean(run);
    EXPECT_EQ(ScenesLoaded(run.output), (Names{"Title", "StageSelect", "Stage"}));
    EXPECT_EQ(StageStarts(run.output), Names{"crypt-1"});
    progress = SavedEntry("progress");
    EXPECT_EQ(SavedNumber(progress, "TutorialStep"), 17) << progress;
}

// The battle's start message over the board (its line 0, at 240, 70 on the
// screen): white text where the board is dark.
constexpr Box kFirstMessageLine = {180, 64, 300, 77};
// Points inside the pause menu's window (300 x 180 around the middle), and
// the interface atlas's panel fill its body shows.
const std::pair<uint32_t, uint32_t> kPauseWindowPoints[] = {{100, 110}, {380, 110}, {100, 210}};
constexpr const char* kPanelFill = "58,44,28";
// The options' music toggle and the sound toggle under it.
constexpr uint32_t kToggleX = 201;
constexpr uint32_t kMusicToggleY = 57;
constexpr uint32_t kSoundToggleY = 79;

TEST_F(PlayerPaths, ThePauseMenusOptionsChangeASettingThatTheNextStartKeeps)
{
    const std::string stage = m_Folder / "resumed.png";
    CommandRun run = Play("pause-options", 900, stage);
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectClean(run);
    EXPECT_EQ(StageStarts(run.output), Names{"crypt-1"});
    // The option is stored as the player left it.
    EXPECT_NE(Preferences().find("options.musicMuted\t1"), std::string::npos) << Preferences();
    // Back in the stage, the battle has begun: its message shows, and the
    // pause menu's window (the interface's panel, around the middle) is gone.
    Frame frame = Frame::Read(stage);
    ASSERT_EQ(frame.width, 480u) << run.output;
    EXPECT_GE(
        frame.Apart(kFirstMessageLine.x0, kFirstMessageLine.y0, kFirstMessageLine.x1, kFirstMessageLine.y1),
        kTitleTextPixels);
    for (const auto& [x, y] : kPauseWindowPoints)
        EXPECT_NE(frame.At(x, y), kPanelFill) << x << "," << y;

    // The next start: the map's options show the music still off, unlike
    // the sound.
    const std::string options = m_Folder / "options.png";
    run = Play("options-kept", 470, options);
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectClean(run);
    frame = Frame::Read(options);
    ASSERT_EQ(frame.width, 480u) << run.output;
    EXPECT_NE(frame.At(kToggleX, kMusicToggleY), frame.At(kToggleX, kSoundToggleY));
    EXPECT_NE(Preferences().find("options.musicMuted\t1"), std::string::npos) << Preferences();
}

// The tutorial's skip question's window (320 x 120 around the middle): its
// own line, and the panel beside it, where the first step's line crosses
// the window behind it.
constexpr Box kSkipQuestionLine = {185, 128, 295, 142};
constexpr Box kSkipPanelSides[] = {{95, 128, 180, 142}, {300, 128, 385, 142}};
// Points 20 inside the window's left and right edges, above its line.
const std::pair<uint32_t, uint32_t> kSkipPanelInside[] = {{100, 110}, {380, 110}};

TEST_F(PlayerPaths, TheTutorialsSkipQuestionStandsOverTheStepsText)
{
    const std::string question = m_Folder / "question.png";
    const CommandRun run = Play("skip-question", 620, question);
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectClean(run);
    const Frame frame = Frame::Read(question);
    ASSERT_EQ(frame.width, 480u) << run.output;
    EXPECT_GE(
        frame.Apart(kSkipQuestionLine.x0, kSkipQuestionLine.y0, kSkipQuestionLine.x1, kSkipQuestionLine.y1),
        kTitleTextPixels);
    for (const Box& side : kSkipPanelSides)
        EXPECT_EQ(frame.Apart(side.x0, side.y0, side.x1, side.y1), 0) << side.x0 << "," << side.y0;
    // Inside its frame the window is the panel's flat fill, its border's
    // shade not stretched in over it.
    for (const auto& [x, y] : kSkipPanelInside)
        EXPECT_EQ(frame.At(x, y), kPanelFill) << x << "," << y;
}

TEST_F(PlayerPaths, TheBackKeyOnTheMapAsksToQuitTakesItBackClosesTheOptionsAndQuits)
{
    // Each press did what it should, or the YES at the end would find no
    // question to answer and the run would last its frames.
    const CommandRun run = Play("map-back-key", 700);
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectClean(run);
    EXPECT_NE(run.output.find("level \"StageSelect\" loaded"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("700 frames run"), std::string::npos) << run.output;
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
