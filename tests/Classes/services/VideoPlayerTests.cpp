/*
 * Drives a video player through loading, playing into textures, seeking and failing, on a clock
 * that the tests step themselves. Loading is asynchronous: LoadVideo accepts the address, and the
 * ready or error event reaches the delegate in a later pass of the main run loop, so the loop has
 * to run before the events are read. The fixture writes one whole and one cut movie; the tests
 * outside it hand bytes and sizes straight to the movie parser and the scaling check. The remote
 * movie source and the audio route flag live outside any player, so the fixture resets them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/tavro/VideoPlayer.h"
#include "platform/uikit/UIKitNotificationCenter.h"
#include "platform/uikit/UIKitRunLoop.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
// Four frames of 4 x 2 pixels half a second apart, each filled with its
// number, in a movie of 2 seconds with one audio track.
std::vector<uint8_t> FourFrameMovie()
{
    UIKitMovieHeader header;
    header.width = 4;
    header.height = 2;
    // Stamps and duration count in tenths of a second: 0, 5, 10 and 15 are 0.0, 0.5, 1.0 and 1.5
    // s, and 20 is the 2 s that DurationSeconds gives back. The pixel values 1 to 4 tell a test
    // which frame it was handed.
    header.timescale = 10;
    header.duration = 20;
    header.audioTrackCount = 1;
    return UIKitMovieEncode(header, {0, 5, 10, 15},
                            [](uint32_t frame, size_t) { return uint8_t(frame + 1); });
}

struct RecordingDelegate : VideoPlayerDelegate
{
    void OnPlayerReady() override { events.push_back("ready"); }
    void OnPlayerDidFinishPlayingVideo() override { events.push_back("finished"); }
    void OnPlayerError(const char* description) override
    {
        // A null description gets a word of its own, so an error without a text stays distinct
        // from one with an empty text and null never reaches std::string.
        events.push_back(std::string("error ") + (description != nullptr ? description : "<nil>"));
    }
    std::vector<std::string> events;
};

// The player hands out its texture as an integer that holds the address of a CVCacheTexture, so
// the handle must be checked against 0 before it is read here.
uint8_t FirstPixelOf(intptr_t handle)
{
    return reinterpret_cast<const CVCacheTexture*>(handle)->pixels[0];
}

class VideoPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::vector<uint8_t> movie = FourFrameMovie();
        WriteTestFile(m_Folder / "intro.mov", std::string(movie.begin(), movie.end()));
        // Three bytes short of the end: the header is whole, the last frame is not.
        WriteTestFile(m_Folder / "cut.mov", std::string(movie.begin(), movie.end() - 3));
        m_Player.delegate = &m_Delegate;
        ResetVideoPlayerAudioRouteForTesting();
    }
    void TearDown() override
    {
        // The source set by a test captures the fixture, so it has to go before the fixture does.
        UIKitSetRemoteMovieSource(nullptr);
        ResetVideoPlayerAudioRouteForTesting();
    }
    // Lets the clock run on by the seconds, running what falls due.
    static void Advance(double seconds)
    {
        const double until = UIKitNow() + seconds;
        // One pass may return before the target time, hence the loop; the closing pass picks up
        // what is due at the final moment.
        while (UIKitNow() < until)
            UIKitRunLoop::Main().RunOnce(until);
        UIKitRunLoop::Main().RunOnce(0.0);
    }
    std::string FileURL(const char* name) const { return "file://" + (m_Folder / name); }
    void LoadAndWait(const std::string& url)
    {
        // A failing ASSERT leaves this helper, not the test that called it. True means no more
        // than that loading began; the outcome arrives as an event in the pass below.
        ASSERT_TRUE(m_Player.LoadVideo(url));
        UIKitRunLoop::Main().RunOnce(0.0);
    }

    UIKitSteppedClock m_Clock{100.0};
    TemporaryFolder m_Folder;
    // Declared before the player and so destroyed after it, which keeps the player's delegate
    // pointer valid for the player's whole life.
    RecordingDelegate m_Delegate;
    VideoPlayer m_Player;
};

TEST_F(VideoPlayerTest, FramesFollowThePlaybackClockAndTheEndIsReported)
{
    LoadAndWait(FileURL("intro.mov"));
    ASSERT_EQ(m_Delegate.events, (std::vector<std::string>{"ready"}));
    double width = 0.0, height = 0.0;
    m_Player.VideoSize(width, height);
    EXPECT_EQ(width, 4.0);
    EXPECT_EQ(height, 2.0);
    EXPECT_EQ(m_Player.DurationSeconds(), 2.0);
    EXPECT_EQ(m_Player.CurFrameTexture(), 0) << "no reader before playing to texture";

    ASSERT_TRUE(m_Player.PlayToTexture());
    EXPECT_TRUE(m_Player.IsPlaying());
    // At playback time 0 the frame stamped 0.0 s is read and passed over; the next, stamped 0.5 s,
    // lies ahead of the clock and is kept, so the pixel value is 2.
    const intptr_t first = m_Player.CurFrameTexture();
    ASSERT_NE(first, 0);
    // Reading stops at the first frame stamped after the playback time.
    EXPECT_EQ(FirstPixelOf(first), 2);
    const uint32_t read = m_Player.Reader()->SamplesRead();
    EXPECT_EQ(m_Player.CurFrameTexture(), first) << "the same playback time reads no sample";
    EXPECT_EQ(m_Player.Reader()->SamplesRead(), read);

    // At 0.6 s the 0.5 s frame is past, and the one stamped 1.0 s, with value 3, is the first
    // still ahead.
    Advance(0.6);
    const intptr_t second = m_Player.CurFrameTexture();
    ASSERT_NE(second, 0);
    EXPECT_EQ(FirstPixelOf(second), 3);

    // 0.6 + 1.5 = 2.1 s, just beyond the end at 2 s.
    Advance(1.5);
    EXPECT_EQ(m_Delegate.events, (std::vector<std::string>{"ready", "finished"}));
    EXPECT_FALSE(m_Player.IsPlaying());
}

TEST_F(VideoPlayerTest, SeeksLandOnWholeSeconds)
{
    LoadAndWait(FileURL("intro.mov"));
    ASSERT_TRUE(m_Player.PlayVideoPlayer());
    m_Player.Pause();
    // The fraction is cut off, not rounded: rounding 1.7 would give 2.
    m_Player.SeekTo(1.7f);
    EXPECT_EQ(m_Player.Player()->CurrentTime().Seconds(), 1.0);
    m_Player.Rewind();
    EXPECT_EQ(m_Player.Player()->CurrentTime().Seconds(), 0.0);
    EXPECT_TRUE(m_Player.SetAudioVolume(0.25f));
    EXPECT_EQ(m_Player.Player()->Volume(), 0.25f);
}

TEST_F(VideoPlayerTest, RemoteAndDamagedMoviesReportWhatWentWrong)
{
    // Maps the one known address to the local file. Another address gets no path, which the first
    // case below meets as a failed connection.
    UIKitSetRemoteMovieSource(
        [this](const std::string& url)
        { return url == "https://cdn.tavro.invalid/intro.mov" ? m_Folder / "intro.mov" : ""; });
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture("https://cdn.tavro.invalid/intro.mov"));
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture(FileURL("intro.mov")));

    LoadAndWait("https://cdn.tavro.invalid/intro.mov");
    // The remote movie loads and can be played, but not into textures; that refusal reaches the
    // delegate with a null description.
    EXPECT_FALSE(m_Player.PlayToTexture());
    EXPECT_EQ(m_Delegate.events, (std::vector<std::string>{"ready", "error <nil>"}));
    EXPECT_TRUE(m_Player.PlayVideoPlayer()) << "it still plays where no texture is needed";

    struct Case
    {
        std::string url;
        std::string error;
    };
    const Case cases[] = {
        {"https://elsewhere.invalid/intro.mov", "error Could not connect to the server."},
        {FileURL("missing.mov"), "error The requested file could not be found."},
        {FileURL("cut.mov"), "error The movie file is damaged (the file is cut short)."},
    };
    for (const Case& c : cases)
    {
        RecordingDelegate delegate;
        VideoPlayer player;
        player.delegate = &delegate;
        // Even a missing or cut file is accepted at this point. The failure is the sole event
        // after the pass, with no ready before it.
        ASSERT_TRUE(player.LoadVideo(c.url));
        UIKitRunLoop::Main().RunOnce(0.0);
        EXPECT_EQ(delegate.events, (std::vector<std::string>{c.error})) << c.url;
        EXPECT_FALSE(player.ReadyToPlay());
    }
}

TEST_F(VideoPlayerTest, APlayerGoneBeforeItsMovieLoadedHearsNothing)
{
    RecordingDelegate delegate;
    {
        // The inner scope destroys the player while its load is still queued. The delegate lives
        // on outside, so a late event would show up in it.
        VideoPlayer player;
        player.delegate = &delegate;
        ASSERT_TRUE(player.LoadVideo(FileURL("intro.mov")));
    }
    UIKitRunLoop::Main().RunOnce(0.0);
    EXPECT_TRUE(delegate.events.empty());
}

TEST(MovieFile, DamagedFilesAreRefusedWithAReason)
{
    const std::vector<uint8_t> good = FourFrameMovie();
    UIKitMovieHeader header;
    std::string error;
    ASSERT_TRUE(UIKitMovieParse(good.data(), good.size(), header, error)) << error;
    EXPECT_EQ(header.frameCount, 4u);

    auto patched = [&](size_t offset, std::vector<uint8_t> bytes)
    {
        std::vector<uint8_t> copy = good;
        // Bytes are overwritten in place, so the size stays 196: 36 before the first frame and
        // four frames of 40.
        std::copy(bytes.begin(), bytes.end(), copy.begin() + long(offset));
        return copy;
    };
    // A frame is an 8-byte time stamp followed by 4 x 2 pixels of 4 bytes, 40 in all. The stamp of
    // the third frame is therefore at 36 + 2 * 40 = 116.
    const size_t frame = 8 + 4 * 2 * 4;
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Numbers are stored low byte first: 01 10 is 4097 for a side of the frame, A1 86 01 is 100001
    // frames. The counts 5 and 3 disagree with the four frames present, so bytes run out or are
    // left over. Stamp 3 falls before the 5 of the frame ahead of it, and 21 lies past the
    // duration of 20.
    const Case cases[] = {
        {std::vector<uint8_t>(good.begin(), good.begin() + 20), "not a movie file"},
        {patched(0, {'X'}), "not a movie file"},
        {patched(8, {0, 0, 0, 0}), "frame size out of range"},
        {patched(12, {0x01, 0x10, 0, 0}), "frame size out of range"},
        {patched(16, {0, 0, 0, 0}), "bad time scale or duration"},
        {patched(20, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), "bad time scale or duration"},
        {patched(28, {0xA1, 0x86, 0x01, 0}), "too many frames or tracks"},
        {patched(28, {5, 0, 0, 0}), "the file is cut short"},
        {patched(28, {3, 0, 0, 0}), "bytes after the last frame"},
        {patched(36 + 2 * frame, {3, 0, 0, 0, 0, 0, 0, 0}), "frame time stamps out of order"},
        {patched(36 + 3 * frame, {21, 0, 0, 0, 0, 0, 0, 0}), "frame time stamps out of order"},
    };
    for (const Case& c : cases)
    {
        // Emptied so that the reason of the previous case can't satisfy this one.
        error.clear();
        EXPECT_FALSE(UIKitMovieParse(c.bytes.data(), c.bytes.size(), header, error)) << c.reason;
        EXPECT_EQ(error, c.reason);
    }
}

TEST(VideoPlayerScaling, AspectFillOnlyForTheScreensOwnAspectRatio)
{
    struct Case
    {
        double w, h, W, H;
        bool fill;
    };
    // Cross products show the comparison: 1920 x 720 equals 1080 x 1280, but 1920 x 640 = 1228800
    // and 1080 x 1136 = 1226880 differ. A screen height of zero gives false.
    const Case cases[] = {
        {1920, 1080, 1280, 720, true},  // 16:9 on 16:9
        {1024, 768, 1280, 720, false},  // 4:3 keeps aspect fit
        {640, 480, 2048, 1536, true},   // 4:3 on 4:3
        {1920, 1080, 1136, 640, false}, // near 16:9 is not 16:9
        {1920, 1080, 1280, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoPlayer::CheckScalingModeAspectFill(c.w, c.h, c.W, c.H), c.fill) << c.w << "x" << c.h;
}

TEST_F(VideoPlayerTest, AfterAnAudioRouteChangeAStoppedTexturePlayerIsSetPlayingAgain)
{
    LoadAndWait(FileURL("intro.mov"));
    ASSERT_TRUE(m_Player.PlayToTexture());
    m_Player.CurFrameTexture();
    // Stops the inner player directly, without going through the VideoPlayer's own Pause.
    m_Player.Player()->Pause();
    m_Player.CurFrameTexture();
    EXPECT_EQ(m_Player.Player()->Rate(), 0.0f) << "no route change yet";
    UIKitNotificationCenter::Default().Post(kAudioSessionRouteChangeNotification, nullptr);
    // Asking leaves the flag set, as the next CurFrameTexture still acts on it and brings the rate
    // back to 1.
    EXPECT_TRUE(VideoPlayerAudioRouteChanged());
    m_Player.CurFrameTexture();
    EXPECT_EQ(m_Player.Player()->Rate(), 1.0f);
}

} // namespace
