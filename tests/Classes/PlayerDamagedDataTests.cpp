// The player on damaged copies of the built game data: the prefab file cut
// short at every tenth of its length or removed, and the stage's level
// layout and the tile sets with the damage the layout reader or the board
// builder refuses. Each run plays from the title through the stage map into
// stage 1 on a small screen; it ends with status 0 (with the stage's fault
// shown on the map it went back to) or 1 (with start-up's reason), never
// through a signal.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/CommandRun.h"
#include "tests/support/TemporaryFolder.h"

namespace PlayerDamagedDataTests
{
namespace
{
namespace fs = std::filesystem;

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Store(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// The screen is small, as the runs draw every frame in software: 160 x 90
// points keeps the game's 16:9 layout. A tap on the title moves on at once;
// the one on the map's centre, once stage 1's button has come, opens it.
constexpr const char* kScreen = "160x90";
constexpr const char* kInput = "5 touch 1 began 80 45\n6 touch 1 ended 80 45\n"
                               "180 touch 1 began 80 45\n182 touch 1 ended 80 45\n";
// Stage 1 loads at frame 282, its board built by frame 320. A stage that
// goes back to the map does so at once, its notice made by frame 300, but
// while the curtain of the way in is shut: by frame 450 it has opened on the
// map and the notice.
constexpr int kStageFrames = 320;
constexpr int kBackOnMapFrames = 300;
constexpr int kCurtainOpenFrames = 450;
// The map's buttons are made by frame 170.
constexpr int kMapFrames = 180;
constexpr const char* kMapLoaded = "level \"StageSelect\" loaded";
constexpr const char* kStageLoaded = "level \"Stage\" loaded";

// The colour at a point of a PNG frame as "r,g,b"; empty when it does not decode.
std::string PixelAt(const std::string& path, uint32_t x, uint32_t y)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::string();
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) || x >= image.width ||
        y >= image.height)
        return std::string();
    const uint8_t* p = &pixels[(size_t(y) * image.width + x) * 3];
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// One data folder built for the whole program; each run plays a copy of it
// (the files it leaves alone linked, not copied) from a fresh home.
class DamagedData : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Built = new TemporaryFolder();
        CommandRun built = RunCommand(std::string(TAVRO_DATA_BUILDER_PATH) + " " + (*s_Built / "Data"));
        s_BuildOutput = built.status == 0 ? std::string() : built.output + "\n(the data builder failed)";
    }
    static void TearDownTestSuite()
    {
        delete s_Built;
        s_Built = nullptr;
    }
    void SetUp() override { ASSERT_EQ(s_BuildOutput, "") << s_BuildOutput; }

    static std::string Built(const std::string& file) { return *s_Built / ("Data/" + file); }

    // A fresh copy of the data with the file's bytes replaced (removed when
    // bytes is null), played for that many frames.
    CommandRun Play(const std::string& file, const std::string* bytes, int frames)
    {
        TemporaryFolder bundle;
        fs::create_directory(bundle / "Data");
        for (const auto& entry : fs::directory_iterator(*s_Built / "Data"))
            if (entry.path().filename() != file)
                fs::create_hard_link(entry.path(), bundle / ("Data/" + entry.path().filename().string()));
        if (bytes != nullptr)
            Store(bundle / ("Data/" + file), *bytes);
        for (const char* folder : {"home", "home/data", "home/config", "home/cache"})
            fs::create_directory(bundle / folder);
        Store(bundle / "input.txt", kInput);
        const std::string home = bundle / "home";
        m_Picture = m_Pictures / (std::to_string(m_Runs++) + ".png");
        return RunCommand("HOME=" + home + " XDG_DATA_HOME=" + home + "/data XDG_CONFIG_HOME=" + home +
                          "/config XDG_CACHE_HOME=" + home + "/cache MESA_SHADER_CACHE_DIR=" +
                          CompiledShadersFolder() + " " + TAVRO_PLAYER_PATH + " -batchmode -frames " +
                          std::to_string(frames) + " -screen " + kScreen + " -seed 7 -input " +
                          (bundle / "input.txt") + " -screenshot " + m_Picture + " -bundle " + bundle.Path());
    }

    // The software renderer's compiled shaders, kept beside the program as
    // the other player tests keep them.
    static std::string CompiledShadersFolder()
    {
        return (fs::canonical("/proc/self/exe").parent_path() / "player-shader-cache").string();
    }

    TemporaryFolder m_Pictures;
    std::string m_Picture; // the last run's last frame
    int m_Runs = 0;

    static TemporaryFolder* s_Built;
    static std::string s_BuildOutput;
};
TemporaryFolder* DamagedData::s_Built = nullptr;
std::string DamagedData::s_BuildOutput;

// A run that exited with 0, or with 1 after start-up said why.
void ExpectCleanEnd(const CommandRun& run)
{
    EXPECT_TRUE(run.status == 0 || run.status == 1) << run.output;
    if (run.status == 1)
    {
        EXPECT_EQ(CountOf(run.output, "intialization failed\n") + CountOf(run.output, "load failed\n"), 1u)
            << run.output;
    }
}

// The text with its first `from` replaced by `to` (the whole text when from
// is empty), fitted into the original's length: white space outside strings
// is dropped until it fits, then spaces pad it. The document then lies in the
// data file in place of the original, every offset after it unchanged.
std::string Fitted(const std::string& original, const std::string& from, const std::string& to)
{
    std::string text = to;
    if (!from.empty())
    {
        const size_t at = original.find(from);
        text = at == std::string::npos ? std::string()
                                       : original.substr(0, at) + to + original.substr(at + from.size());
    }
    if (text.size() > original.size())
    {
        std::string compact;
        bool quoted = false;
        for (size_t i = 0; i < text.size(); ++i)
        {
            const char c = text[i];
            if (quoted && c == '\\' && i + 1 < text.size())
            {
                compact += c;
                compact += text[++i];
                continue;
            }
            quoted = c == '"' ? !quoted : quoted;
            if (quoted || (c != ' ' && c != '\n' && c != '\t' && c != '\r'))
                compact += c;
        }
        text = compact;
    }
    return text.size() > original.size() ? std::string()
                                         : text + std::string(original.size() - text.size(), ' ');
}
} // namespace

// The prefab file holds the sprite collections, the labels' font and the
// prefabs the game loads by path: without it every sprite has no collection
// and every such prefab is missing, which the screens log and go on past.
TEST_F(DamagedData, APrefabFileCutShortOrRemovedEndsTheRunCleanly)
{
    const std::string prefabs = Bytes(Built("prefabs.assets"));
    ASSERT_GT(prefabs.size(), 1000u);
    for (int tenth = 0; tenth < 10; ++tenth)
    {
        SCOPED_TRACE("cut at " + std::to_string(tenth) + " tenths");
        const std::string cut = prefabs.substr(0, prefabs.size() * size_t(tenth) / 10);
        CommandRun run = Play("prefabs.assets", &cut, kMapFrames);
        ExpectCleanEnd(run);
        // What start-up reads is whole: the run gets to the map.
        EXPECT_GT(CountOf(run.output, kMapLoaded), 0u) << run.output;
    }
    // Removed, the run goes on into the stage and its board.
    CommandRun run = Play("prefabs.assets", nullptr, kStageFrames);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_GT(CountOf(run.output, kStageLoaded), 0u) << run.output;
    EXPECT_GT(CountOf(run.output, "Board walls covered by"), 0u) << run.output;
}

// Damage the builder refuses, written into the built data in place of the
// document: the stage meets a layout it cannot build, logs why, goes back to
// the map and shows it there in a notice.
TEST_F(DamagedData, AStageWhoseLayoutOrTileSetsAreDamagedGoesBackToTheMapAndShowsWhy)
{
    const struct
    {
        const char* document; // in content/game
        std::string from, to; // the first `from` becomes `to`; the whole document when from is empty
    } cases[] = {
        {"levels/crypt-1", "\"startGold\": 400", "\"startGold\": [400]"},
        {"levels/crypt-1", "[\"b\", \"7\"]", "5"},
        {"levels/crypt-1", "\"col\": 6", "\"col\": 4294967296"},
        {"levels/crypt-1", "\"row\": 5", "\"row\": 1e308"},
        {"levels/crypt-1", "\"rotation\": 90", "\"rotation\": 0.5"},
        {"levels/crypt-1", "\"1\": [", "\"2\": ["},
        {"levels/crypt-1", "",
         "{\"field\": [\"a7\"], \"title\": " + std::string(130, '[') + std::string(130, ']') + "}"},
        {"levels/crypt-1", "[\"b\", \"7\"]", "[\"z\", \"7\"]"},
        {"data/tilesets", "", "null"},
        {"data/tilesets", "\"end\": [\"wall-end\"], ", ""},
        {"data/tilesets", "\"name\": \"floor-plain\", ", ""},
    };
    const std::string assets = Bytes(Built("globalgamemanagers.assets"));
    for (const auto& c : cases)
    {
        // The first run is watched until the notice shows; the rest, each the
        // same way back, until it is made.
        const bool watched = &c == &cases[0];
        SCOPED_TRACE(std::string(c.document) + ": " + c.to.substr(0, 40));
        const std::string original = Bytes(std::string(TAVRO_GAME_CONTENT_DIR) + "/" + c.document + ".json");
        const std::string damaged = Fitted(original, c.from, c.to);
        ASSERT_FALSE(damaged.empty()) << "the damage does not fit the document";
        const size_t at = assets.find(original);
        ASSERT_NE(at, std::string::npos) << "the document is not stored as it is written";
        ASSERT_EQ(assets.find(original, at + 1), std::string::npos);
        const std::string bytes = assets.substr(0, at) + damaged + assets.substr(at + original.size());

        CommandRun run =
            Play("globalgamemanagers.assets", &bytes, watched ? kCurtainOpenFrames : kBackOnMapFrames);
        EXPECT_EQ(run.status, 0) << run.output;
        const size_t stage = run.output.find(kStageLoaded);
        ASSERT_NE(stage, std::string::npos) << run.output;
        EXPECT_NE(run.output.find("The level layout \"levels/crypt-1\" c", stage), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find(kMapLoaded, stage), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("The stage map shows why the stage was left: The level layout", stage),
                  std::string::npos)
            << run.output;
        if (!watched)
            continue;
        // The map's plain grass (#24442a in the interface atlas's
        // description) at the screen's corner, and the notice's panel over
        // the map: one colour either side of its text.
        EXPECT_EQ(PixelAt(m_Picture, 0, 0), "36,68,42");
        const std::string left = PixelAt(m_Picture, 50, 55), right = PixelAt(m_Picture, 110, 55);
        EXPECT_EQ(left, right);
        EXPECT_NE(left, "36,68,42");
    }
}
} // namespace PlayerDamagedDataTests
