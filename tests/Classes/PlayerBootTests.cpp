#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "tests/support/TemporaryFolder.h"
#include "tools/databuilder/SampleDataBuilder.h"

namespace PlayerBootTests
{
namespace
{
struct RunResult
{
    bool exited = false; // ended through exit, not a signal
    int status = -1;
    std::string output;
};

// Runs a command line and collects its standard output and error. Standard
// output goes to a file, where its position can be read, so the engine's log
// is not copied to the system log as well (standard error here).
RunResult RunCommand(const std::string& command)
{
    RunResult result;
    char path[] = "/tmp/tavro-boot-output-XXXXXX";
    int descriptor = mkstemp(path);
    if (descriptor < 0)
        return result;
    close(descriptor);
    int status = std::system((command + " > " + path + " 2>&1").c_str());
    std::ifstream in(path, std::ios::binary);
    result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(path);
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : -1;
    return result;
}

// The same through a pipe, whose position cannot be read.
RunResult RunCommandThroughPipe(const std::string& command)
{
    RunResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        result.output.append(buffer, got);
    int status = pclose(pipe);
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : -1;
    return result;
}

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// An X server of the test's own (Xvfb at 1024 x 768 x 24) on a display number
// it picks itself; stopped when the object ends. Number() is empty when it
// did not start.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        m_Server = fork();
        if (m_Server == 0)
        {
            close(ready[0]);
            const std::string descriptor = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", descriptor.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // The server writes its display number once it takes connections.
        char text[32] = {};
        size_t got = 0;
        ssize_t count;
        while (got + 1 < sizeof(text) && (count = read(ready[0], text + got, sizeof(text) - 1 - got)) > 0)
        {
            got += size_t(count);
            if (text[got - 1] == '\n')
                break;
        }
        close(ready[0]);
        for (size_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i)
            m_Number += text[i];
    }
    ~VirtualDisplay()
    {
        if (m_Server <= 0)
            return;
        kill(m_Server, SIGTERM);
        waitpid(m_Server, nullptr, 0);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& Number() const { return m_Number; }

private:
    pid_t m_Server = -1;
    std::string m_Number;
};

// A sample application folder: the builder's "Data" inside a folder of the test's own.
class PlayerBoot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RunResult built = RunCommand(std::string(TAVRO_DATA_BUILDER_PATH) + " -fixture cube " + Data());
        ASSERT_EQ(built.status, 0) << built.output;
    }
    std::string Data() const { return m_Folder / "Data"; }
    RunResult Boot(int frames) const
    {
        return RunCommand(std::string(TAVRO_PLAYER_PATH) + " -batchmode -frames " + std::to_string(frames) +
                          " -bundle " + m_Folder.Path());
    }

    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(PlayerBoot, TheSampleBootsHeadlessRunsItsFramesAndEndsWithStatusZero)
{
    RunResult run = Boot(5);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(CountOf(run.output, "Initialize engine version: "), 1u) << run.output;
    EXPECT_EQ(CountOf(run.output, "Tavro player: 5 frames run."), 1u) << run.output;
    // Every engine error report names its source position.
    EXPECT_EQ(CountOf(run.output, "(Filename:"), 0u) << run.output;
}

TEST_F(PlayerBoot, TheLastFrameIsWrittenAsAnRGBPictureOfTheSurfaceSize)
{
    const std::string picture = m_Folder / "last.png";
    RunResult run = RunCommand(std::string(TAVRO_PLAYER_PATH) + " -batchmode -frames 4 -screenshot " +
                               picture + " -bundle " + m_Folder.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<char> bytes = ReadBytes(picture);
    ASSERT_GT(bytes.size(), 33u) << run.output;
    auto bigEndian = [&](size_t at)
    {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    EXPECT_EQ(std::string(bytes.data() + 1, 3), "PNG");
    EXPECT_EQ(bigEndian(16), 320u); // the headless main screen
    EXPECT_EQ(bigEndian(20), 480u);
    EXPECT_EQ(bytes[24], 8); // bits per channel
    EXPECT_EQ(bytes[25], 2); // RGB
}

// A PNG file decoded to 8-bit RGBA rows, top row first; empty when it does not decode.
struct Picture
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;

    static Picture Read(const std::string& path)
    {
        Picture picture;
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return picture;
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            return picture;
        picture.width = image.width;
        picture.height = image.height;
        picture.pixels = std::move(pixels);
        return picture;
    }
    std::string At(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }
};

std::string Rgb(const ColorRGBA& color)
{
    return std::to_string(color.r) + "," + std::to_string(color.g) + "," + std::to_string(color.b);
}

TEST_F(PlayerBoot, TheFrameShowsTheCubeInTheMaterialColourBeforeTheSkyAboveAndTheGroundBelow)
{
    const std::string picture = m_Folder / "frame.png";
    RunResult run = RunCommand(std::string(TAVRO_PLAYER_PATH) + " -batchmode -frames 4 -screenshot " +
                               picture + " -bundle " + m_Folder.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    const Picture frame = Picture::Read(picture);
    ASSERT_EQ(frame.width, 320u) << run.output;
    ASSERT_EQ(frame.height, 480u);
    // The cube's centre is the middle of the view; nothing covers the
    // corners, where the skybox shows the sky at the top (row 0 of the
    // picture) and the ground at the bottom.
    EXPECT_EQ(frame.At(160, 240), Rgb(kSampleCubeColor));
    for (uint32_t x : {0u, frame.width - 1})
    {
        EXPECT_EQ(frame.At(x, 0), Rgb(kSampleSkyColor)) << x;
        EXPECT_EQ(frame.At(x, frame.height - 1), Rgb(kSampleGroundColor)) << x;
    }
}

TEST_F(PlayerBoot, AWindowShowsTheFramesWhereADisplayExistsAndTheRunStaysHeadlessWhereNot)
{
    // SDL's frame-buffer-only driver stands in for a display; an unknown driver is a machine without one.
    struct Case
    {
        const char* driver;
        bool headless;
    } cases[] = {{"dummy", false}, {"no-such-display", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.driver);
        RunResult run = RunCommand(std::string("SDL_VIDEODRIVER=") + c.driver + " " + TAVRO_PLAYER_PATH +
                                   " -batchmode -window -frames 3 -bundle " + m_Folder.Path());
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(CountOf(run.output, "Tavro player: 3 frames run."), 1u) << run.output;
        EXPECT_EQ(CountOf(run.output, "no display for -window; running headless"), c.headless ? 1u : 0u)
            << run.output;
    }
}

// Under a real X server SDL would accelerate the window's surface with a GL
// context of its own, which collides with the engine's at the first frame
// shown: the host window turns that off itself, whatever the environment says.
TEST_F(PlayerBoot, AWindowOnAnXServerShowsItsFrames)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.Number().empty()) << "Xvfb did not start (scripts/setup installs it)";
    RunResult run =
        RunCommand("env -u SDL_FRAMEBUFFER_ACCELERATION -u SDL_VIDEODRIVER DISPLAY=:" + display.Number() +
                   " " + TAVRO_PLAYER_PATH + " -batchmode -window -frames 5 -bundle " + m_Folder.Path());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(CountOf(run.output, "Tavro player: 5 frames run."), 1u) << run.output;
    EXPECT_EQ(CountOf(run.output, "running headless"), 0u) << run.output;
    EXPECT_EQ(CountOf(run.output, "X Error"), 0u) << run.output;
}

// Start-up changes into the data folder: a bundle path relative to the folder
// the player was started in still names the same folder.
TEST_F(PlayerBoot, ABundlePathRelativeToTheStartingFolderBoots)
{
    const std::string path = m_Folder.Path();
    const size_t slash = path.rfind('/');
    ASSERT_NE(slash, std::string::npos);
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    for (const std::string& relative : {path.substr(slash + 1), std::string(".")})
    {
        SCOPED_TRACE(relative);
        const std::string from = relative == "." ? path : parent;
        RunResult run = RunCommand("cd '" + from + "' && " + TAVRO_PLAYER_PATH +
                                   " -batchmode -frames 2 -bundle " + relative);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(CountOf(run.output, "Tavro player: 2 frames run."), 1u) << run.output;
    }
}

TEST_F(PlayerBoot, AConsoleThatCannotTellItsPositionAlsoFeedsTheSystemLog)
{
    RunResult run = RunCommandThroughPipe(std::string(TAVRO_PLAYER_PATH) + " -batchmode -frames 2 -bundle " +
                                          m_Folder.Path());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(CountOf(run.output, "Initialize engine version: "), 2u) << run.output;
}

TEST_F(PlayerBoot, BadSwitchValuesStopTheProgramWithStatusOne)
{
    for (const char* switches :
         {"-frames none", "-frames 0", "-frames 12x", "-bundle /nonexistent/folder", "-frames 1 -screenshot"})
    {
        RunResult run = RunCommand(std::string(TAVRO_PLAYER_PATH) + " -batchmode " + switches +
                                   (std::string(switches).find("-bundle") == std::string::npos
                                        ? " -bundle " + m_Folder.Path()
                                        : std::string()));
        EXPECT_EQ(run.status, 1) << switches << "\n" << run.output;
        EXPECT_EQ(CountOf(run.output, "Tavro player: "), 1u) << switches << "\n" << run.output;
        EXPECT_EQ(CountOf(run.output, "Initialize engine version: "), 0u) << switches;
    }
}

TEST_F(PlayerBoot, AnInputFileIsReplayedOrRefusedBeforeTheFirstFrame)
{
    const std::string good = m_Folder / "good.txt";
    WriteBytes(good, {'1', ' ', 'k', 'e', 'y', ' ', '"', 'a', '"', ' ', 'd', 'o', 'w', 'n', '\n'});
    RunResult run = RunCommand(std::string(TAVRO_PLAYER_PATH) + " -batchmode -frames 3 -bundle " +
                               m_Folder.Path() + " -input " + good);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(CountOf(run.output, "Tavro player: 3 frames run."), 1u) << run.output;

    const std::string bad = m_Folder / "bad.txt";
    for (const char* text :
         {"1 touch 1 began 0 0\n2 key \"no key\" down\n", "# fine\n3 accel 0 0 0\n2 touch 1 began 0 0\n"})
    {
        const std::string script(text);
        WriteBytes(bad, std::vector<char>(script.begin(), script.end()));
        run = RunCommand(std::string(TAVRO_PLAYER_PATH) + " -batchmode -frames 3 -bundle " + m_Folder.Path() +
                         " -input " + bad);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(CountOf(run.output, bad + ":2: unknown key name") +
                      CountOf(run.output, bad + ":3: the frame goes back"),
                  1u)
            << run.output;
        EXPECT_EQ(CountOf(run.output, "Initialize engine version: "), 0u) << run.output;
    }

    // A folder is no input file.
    run = RunCommand(std::string(TAVRO_PLAYER_PATH) + " -batchmode -frames 3 -bundle " + m_Folder.Path() +
                     " -input " + m_Folder.Path());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(CountOf(run.output, m_Folder.Path() + ":0: the input file cannot be read: Is a directory\n"),
              1u)
        << run.output;
    EXPECT_EQ(CountOf(run.output, "Initialize engine version: "), 0u) << run.output;
}

TEST_F(PlayerBoot, WithoutTheGlobalManagersFileStartUpStopsWithStatusOne)
{
    std::remove((Data() + "/globalgamemanagers").c_str());
    RunResult run = Boot(1);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(CountOf(run.output, "No GlobalGameManagers file was found, quitting player!\n"), 1u)
        << run.output;
    EXPECT_EQ(CountOf(run.output, "   engine intialization failed\n"), 1u) << run.output;
    EXPECT_EQ(CountOf(run.output, "Initialize engine version: "), 0u);
}

// Each file the builder writes, cut short or with bits flipped: start-up
// either fails with status 1 after saying why, or (a flip the reader cannot
// tell from data) runs; it never ends through a signal.
class DamagedSampleFile : public PlayerBoot, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(DamagedSampleFile, FailsStartUpCleanlyOrRuns)
{
    const std::string path = Data() + "/" + GetParam();
    const std::vector<char> bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 64u);

    for (size_t size : {size_t(0), bytes.size() / 2, bytes.size() - 1})
    {
        WriteBytes(path, std::vector<char>(bytes.begin(), bytes.begin() + std::ptrdiff_t(size)));
        RunResult run = Boot(2);
        EXPECT_TRUE(run.exited) << GetParam() << " cut at " << size << "\n" << run.output;
        EXPECT_EQ(run.status, 1) << GetParam() << " cut at " << size << "\n" << run.output;
        EXPECT_EQ(CountOf(run.output, "intialization failed\n") + CountOf(run.output, "load failed\n"), 1u)
            << run.output;
    }

    std::mt19937 random(1234);
    for (int round = 0; round < 2; ++round)
    {
        std::vector<char> flipped = bytes;
        for (int i = 0; i < 1 + round; ++i)
        {
            size_t bit = random() % (flipped.size() * 8);
            flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
        }
        WriteBytes(path, flipped);
        RunResult run = Boot(2);
        EXPECT_TRUE(run.exited && (run.status == 0 || run.status == 1))
            << GetParam() << " flip round " << round << "\n"
            << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(EverySampleFile, DamagedSampleFile,
                         ::testing::Values("globalgamemanagers", "globalgamemanagers.assets",
                                           "sharedassets0.assets", "level0"));
} // namespace PlayerBootTests
