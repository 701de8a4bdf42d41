/*
 * Exercises the audio library through its FMOD-style calls and compares rendered samples,
 * positions and result codes with values worked out by hand. Most tests drive a ManualSystem,
 * where Render mixes a given number of frames on request, so a clock tick can be matched to an
 * exact output frame. Record appends to the shared g_Callbacks list, which the ManualTest fixture
 * empties before each of its tests. The usual path is to build a wave in memory, open it, play and
 * adjust a channel, render, call update() and check. The thread tests use a no-sound output
 * instead and assert only what holds whatever the timing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>

#include <vorbis/vorbisenc.h>

#include "tests/platform/audiokit/KitTestSupport.h"

using namespace kittest;

TEST(AudioKitValues, FixedCodesModesAndSizes)
{
    // The right-hand sides are bare numbers on purpose: a renumbered constant would still compile
    // wherever its name is used, and would only show up here.
    EXPECT_EQ(FMOD_ERR_CHANNEL_ALLOC, 10);
    EXPECT_EQ(FMOD_ERR_FORMAT, 25);
    EXPECT_EQ(FMOD_ERR_INVALID_FLOAT, 35);
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, 37);
    EXPECT_EQ(FMOD_ERR_NOTREADY, 54);
    EXPECT_EQ(FMOD_CHANNEL_FREE, -1);
    EXPECT_EQ(FMOD_CHANNEL_CALLBACKTYPE_END, 0);
    EXPECT_EQ(FMOD_CHANNEL_CALLBACKTYPE_VIRTUALVOICE, 1);
    // The structure carries callback pointers, so this size also depends on the pointer width and
    // alignment of the platform.
    EXPECT_EQ(sizeof(FMOD_CREATESOUNDEXINFO), 216u);
    // The two sums differ only in the hardware and software bits: 0x12 for looping 3-D plus 0x20
    // gives 0x32, plus 0x40 gives 0x52.
    EXPECT_EQ(FMOD_LOOP_NORMAL | FMOD_3D | FMOD_HARDWARE, 0x32u);
    EXPECT_EQ(FMOD_LOOP_NORMAL | FMOD_3D | FMOD_SOFTWARE, 0x52u);
    // 0x4D2 is 0x400 + 0x80 + 0x40 + 0x10 + 0x2. Trading the stream bit 0x80 for the sample bit
    // 0x100 gives 0x552, the mode that AUserSampleIsFilledByItsReadCallback passes as a plain
    // number.
    EXPECT_EQ(FMOD_OPENUSER | FMOD_CREATESTREAM | FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL, 0x4D2u);
    EXPECT_EQ(FMOD_OPENUSER | FMOD_CREATESAMPLE | FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL, 0x552u);
    EXPECT_EQ(FMOD_OPENUSER | FMOD_CREATESTREAM | FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_OFF | FMOD_IGNORETAGS,
              0x20004D1u);
}

TEST(AudioKitValues, ErrorStringsCoverNinetySixCodes)
{
    EXPECT_STREQ(FMOD_ErrorString(FMOD_OK), "No errors.");
    // Together with FMOD_OK this covers codes 0 to 95. The exact wording is not compared, only
    // that a code does not fall through to the fallback text.
    for (int code = 1; code < 96; ++code)
        EXPECT_STRNE(FMOD_ErrorString(code), "Unknown error.") << code;
    // 96 is the first value past the known range, and -1 checks the lower bound, where a lookup
    // with only an upper check would read before its table.
    EXPECT_STREQ(FMOD_ErrorString(96), "Unknown error.");
    EXPECT_STREQ(FMOD_ErrorString(1000), "Unknown error.");
    EXPECT_STREQ(FMOD_ErrorString(-1), "Unknown error.");
}

namespace
{
// Pairs of the channel and the callback type, in order of arrival. It sits at namespace scope
// because Record is a plain function and ignores its two data pointers, so it has no other place
// to store results.
std::vector<std::pair<FMOD::Channel*, int>> g_Callbacks;
FMOD_RESULT Record(FMOD::Channel* channel, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*)
{
    g_Callbacks.push_back({channel, int(type)});
    return FMOD_OK;
}

// googletest builds a new fixture object for each test, so kit starts with a fresh system and a
// clock at zero. g_Callbacks outlives the fixture and has to be cleared by hand, or counts would
// carry over from the test before.
struct ManualTest : ::testing::Test
{
    void SetUp() override { g_Callbacks.clear(); }
    ManualSystem kit;
};
} // namespace

TEST_F(ManualTest, ADelayedStartIsSampleExactAndTheEndCallbackComesInUpdate)
{
    // 48000 mono frames at 48 kHz last exactly one second, and the constant non-zero level makes
    // the first and last sounding frames easy to find.
    auto wave = WaveFile(ConstantPCM16(48000, 1, 8192), 1, 48000, 16);
    FMOD::Sound* sound = kit.MemorySound(wave);
    ASSERT_NE(sound, nullptr);
    FMOD::Channel* channel = nullptr;
    // Started paused so that the callback and the start tick are in place before the mixer can
    // take the first frame.
    ASSERT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
    channel->setCallback(Record);
    // The tick is a 64-bit clock value passed as a high and a low half, here 0 and 48000, and is
    // measured on the system's clock rather than from the call.
    channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 48000);
    channel->setPaused(false);
    // 98048 frames: one second of silence before the start tick, one second of sound, and a tail
    // of 2048 frames that must be silent again.
    std::vector<float> out = kit.Render(48000 * 2 + 2048);
    // The output is interleaved stereo, so frame n has its left sample at index 2 * n. Sound fills
    // frames 48000 to 95999, and frame 96000 is the first silent one.
    EXPECT_EQ(FirstNonZeroFrame(out), 48000);
    // Sounding for exactly one second.
    EXPECT_NE(out[2 * (96000 - 1)], 0.0f);
    EXPECT_EQ(out[2 * 96000], 0.0f);
    bool playing = true;
    channel->isPlaying(&playing);
    EXPECT_FALSE(playing);
    // The voice has already ended inside Render, but the end callback is held back until update(),
    // so the list must still be empty here.
    EXPECT_TRUE(g_Callbacks.empty());
    kit.system->update();
    ASSERT_EQ(g_Callbacks.size(), 1u);
    EXPECT_EQ(g_Callbacks[0].second, FMOD_CHANNEL_CALLBACKTYPE_END);
    // Once the end has been delivered the handle is dead, and a later call reports that instead of
    // touching a voice.
    EXPECT_EQ(channel->setVolume(1.0f), FMOD_ERR_INVALID_HANDLE);
    sound->release();
}

TEST_F(ManualTest, EndAndPauseDelaysCutAtTheirTick)
{
    auto wave = WaveFile(ConstantPCM16(48000, 1, 8192), 1, 48000, 16);
    // Looping keeps the sound from ending by itself, so any silence below comes from the delay
    // alone.
    FMOD::Sound* sound = kit.MemorySound(wave, FMOD_LOOP_NORMAL | FMOD_2D);
    FMOD::Channel* ending = nullptr;
    kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &ending);
    // The end tick is exclusive: frames 0 to 1499 sound and frame 1500 is already silent.
    ending->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 0, 1500);
    std::vector<float> out = kit.Render(4096);
    EXPECT_NE(out[2 * 1499], 0.0f);
    EXPECT_EQ(out[2 * 1500], 0.0f);
    FMOD::Channel* pausing = nullptr;
    kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &pausing);
    // Ticks are absolute. The first Render moved the clock to 4096, so the pause falls at index
    // 100 of the next buffer.
    pausing->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, 0, 4096 + 100);
    out = kit.Render(1024);
    EXPECT_NE(out[2 * 99], 0.0f);
    EXPECT_EQ(out[2 * 100], 0.0f);
    bool paused = false;
    pausing->getPaused(&paused);
    EXPECT_TRUE(paused);
    // The position stays at the 100 frames played before the pause, although Render went on for
    // 1024, so a paused voice does not advance.
    unsigned position = 0;
    pausing->getPosition(&position, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(position, 100u);
    sound->release();
}

TEST_F(ManualTest, StopDeliversTheEndCallbackAtOnce)
{
    auto wave = WaveFile(ConstantPCM16(1000, 1, 100), 1, 48000, 16);
    FMOD::Sound* sound = kit.MemorySound(wave);
    FMOD::Channel* channel = nullptr;
    kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
    channel->setCallback(Record);
    // Unlike a natural end, stop() reports before it returns: the entry is there without an
    // update(), and the update() that follows must not deliver it a second time.
    EXPECT_EQ(channel->stop(), FMOD_OK);
    ASSERT_EQ(g_Callbacks.size(), 1u);
    kit.system->update();
    EXPECT_EQ(g_Callbacks.size(), 1u);
    EXPECT_EQ(channel->stop(), FMOD_ERR_INVALID_HANDLE);
    sound->release();
}

TEST_F(ManualTest, ChannelsRunOutAtTheVirtualVoiceCount)
{
    // One real voice and two channels in total. The channels stay paused, which shows that a
    // silent channel still takes up a slot.
    ManualSystem small(1, 2);
    auto wave = WaveFile(ConstantPCM16(1000, 1, 100), 1, 48000, 16);
    FMOD::Sound* sound = small.MemorySound(wave);
    FMOD::Channel* channels[3] = {};
    EXPECT_EQ(small.system->playSound(FMOD_CHANNEL_FREE, sound, true, &channels[0]), FMOD_OK);
    EXPECT_EQ(small.system->playSound(FMOD_CHANNEL_FREE, sound, true, &channels[1]), FMOD_OK);
    // Both slots are held, so the third request is refused rather than stealing a channel, and the
    // pointer stays null.
    EXPECT_EQ(small.system->playSound(FMOD_CHANNEL_FREE, sound, true, &channels[2]), FMOD_ERR_CHANNEL_ALLOC);
    EXPECT_EQ(channels[2], nullptr);
    sound->release();
}

TEST_F(ManualTest, VirtualVoicesFollowPriorityAndReportTheirChange)
{
    // With a single real voice, two playing channels force one of them to become virtual.
    ManualSystem one(1, 8);
    auto wave = WaveFile(ConstantPCM16(48000, 1, 8192), 1, 48000, 16);
    FMOD::Sound* sound = one.MemorySound(wave, FMOD_LOOP_NORMAL | FMOD_2D);
    FMOD::Channel *low = nullptr, *high = nullptr;
    one.system->playSound(FMOD_CHANNEL_FREE, sound, false, &low);
    low->setCallback(Record);
    bool isVirtual = true;
    low->isVirtual(&isVirtual);
    EXPECT_FALSE(isVirtual);
    one.system->playSound(FMOD_CHANNEL_FREE, sound, false, &high);
    // Priority 0 is the most important, so high takes the real voice from low although low started
    // first. The swap is checked after update().
    high->setPriority(0);
    one.system->update();
    low->isVirtual(&isVirtual);
    EXPECT_TRUE(isVirtual);
    high->isVirtual(&isVirtual);
    EXPECT_FALSE(isVirtual);
    // Only low has Record attached, so the single entry shows that low was told once about losing
    // its voice.
    ASSERT_EQ(g_Callbacks.size(), 1u);
    EXPECT_EQ(g_Callbacks[0].first, low);
    EXPECT_EQ(g_Callbacks[0].second, FMOD_CHANNEL_CALLBACKTYPE_VIRTUALVOICE);
    // Only the real voice is heard, and the virtual one still moves on.
    high->setMute(true);
    // With high muted, any sound here could only come from low. Zero output therefore shows that
    // the virtual voice is not mixed, while its position below has still moved by the full 1024
    // frames.
    std::vector<float> out = one.Render(1024);
    EXPECT_EQ(out[0], 0.0f);
    unsigned position = 0;
    low->getPosition(&position, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(position, 1024u);
    sound->release();
}

TEST_F(ManualTest, GroupVolumesScaleTheirChannels)
{
    auto wave = WaveFile(ConstantPCM16(4096, 2, 16384), 2, 48000, 16);
    FMOD::Sound* sound = kit.MemorySound(wave);
    FMOD::ChannelGroup *outer = nullptr, *inner = nullptr, *master = nullptr;
    kit.system->getMasterChannelGroup(&master);
    kit.system->createChannelGroup("outer", &outer);
    kit.system->createChannelGroup("inner", &inner);
    // Nesting inner in outer makes the volumes multiply: 0.5 * 0.5 = 0.25 for a channel placed in
    // inner.
    outer->addGroup(inner);
    outer->setVolume(0.5f);
    inner->setVolume(0.5f);
    FMOD::Channel* channel = nullptr;
    kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
    channel->setChannelGroup(inner);
    std::vector<float> out = kit.Render(16);
    // 16384 of 32768 is a level of 0.5, so the expected sample is 0.5 * 0.25 = 0.125 on both
    // sides.
    EXPECT_FLOAT_EQ(out[0], 0.5f * 0.25f);
    EXPECT_FLOAT_EQ(out[1], 0.5f * 0.25f);
    inner->release();
    outer->release();
    sound->release();
}

// A voice's rate is its frequency times the pitch of its groups, and for a
// 3-D voice the shift of its motion and the listener's along the line between
// them, as far as its pan level makes it 3-D.
TEST_F(ManualTest, GroupPitchAndDopplerSetTheRateAVoiceAdvancesAt)
{
    struct Case
    {
        const char* name;
        float outerPitch, innerPitch;
        FMOD_VECTOR sourceVelocity, listenerVelocity;
        float dopplerLevel, panLevel, dopplerScale;
        // Source frames consumed for each output frame. At 1.0 a render of 4096 moves the position
        // by 4096, at 2.0 by 8192.
        double factor;
    };
    // With a speed of sound of 340, the shift is (340 + listener speed towards the source) / (340
    // + source speed away). A source leaving at 34 gives 340 / 374, or about 3723.6 frames of
    // 4096. Speed 17 with doppler level 2 counts as 34 and gives the same. A pan level of 0.5 goes
    // half the way from 1.0 to the shifted rate, about 0.955.
    const Case cases[] = {
        {"group pitch", 1.0f, 2.0f, {0, 0, 0}, {0, 0, 0}, 1.0f, 1.0f, 1.0f, 2.0},
        {"pitches multiply down the tree", 0.5f, 2.0f, {0, 0, 0}, {0, 0, 0}, 1.0f, 1.0f, 1.0f, 1.0},
        {"source moving away", 1.0f, 1.0f, {0, 0, 34}, {0, 0, 0}, 1.0f, 1.0f, 1.0f, 340.0 / 374.0},
        {"source coming closer", 1.0f, 1.0f, {0, 0, -34}, {0, 0, 0}, 1.0f, 1.0f, 1.0f, 340.0 / 306.0},
        {"listener coming closer", 1.0f, 1.0f, {0, 0, 0}, {0, 0, 34}, 1.0f, 1.0f, 1.0f, 374.0 / 340.0},
        {"doubled doppler level", 1.0f, 1.0f, {0, 0, 17}, {0, 0, 0}, 2.0f, 1.0f, 1.0f, 340.0 / 374.0},
        {"doppler level 0", 1.0f, 1.0f, {0, 0, 34}, {0, 0, 0}, 0.0f, 1.0f, 1.0f, 1.0},
        {"a 2-D blend", 1.0f, 1.0f, {0, 0, 34}, {0, 0, 0}, 1.0f, 0.0f, 1.0f, 1.0},
        {"half 3-D", 1.0f, 1.0f, {0, 0, 34}, {0, 0, 0}, 1.0f, 0.5f, 1.0f, 1.0 + (340.0 / 374.0 - 1.0) * 0.5},
        {"no doppler in the settings", 1.0f, 1.0f, {0, 0, 34}, {0, 0, 0}, 1.0f, 1.0f, 0.0f, 1.0},
        {"pitch and doppler together", 1.0f, 2.0f, {0, 0, 34}, {0, 0, 0}, 1.0f, 1.0f, 1.0f, 680.0 / 374.0},
    };
    // 48000 frames leave room for the fastest case, which consumes 8192, so no voice reaches its
    // end and distorts the position.
    auto wave = WaveFile(ConstantPCM16(48000, 1, 1000), 1, 48000, 16);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A system for each case keeps the groups, listener and doppler scale of one row from
        // leaking into the next.
        ManualSystem system;
        FMOD::Sound* sound = system.MemorySound(wave, FMOD_LOOP_OFF | FMOD_3D);
        FMOD::ChannelGroup *outer = nullptr, *inner = nullptr;
        system.system->createChannelGroup("outer", &outer);
        system.system->createChannelGroup("inner", &inner);
        outer->addGroup(inner);
        ASSERT_EQ(outer->setPitch(c.outerPitch), FMOD_OK);
        ASSERT_EQ(inner->setPitch(c.innerPitch), FMOD_OK);
        system.system->set3DSettings(c.dopplerScale, 1.0f, 1.0f);
        // The listener stands at the origin and the source 10 units ahead on z, so only z
        // velocities matter. A positive z carries the source away but brings the listener closer.
        FMOD_VECTOR origin{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0}, at{0, 0, 10};
        system.system->set3DListenerAttributes(0, &origin, &c.listenerVelocity, &forward, &up);
        FMOD::Channel* channel = nullptr;
        // Paused until groups, velocities and levels are all set. Frames mixed at the default rate
        // would otherwise count towards the position.
        ASSERT_EQ(system.system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
        channel->setChannelGroup(inner);
        channel->set3DAttributes(&at, &c.sourceVelocity);
        channel->set3DDopplerLevel(c.dopplerLevel);
        channel->set3DPanLevel(c.panLevel);
        channel->setPaused(false);
        system.Render(4096);
        unsigned position = 0;
        channel->getPosition(&position, FMOD_TIMEUNIT_PCM);
        // The position is a whole number of frames while the expected value may not be, for
        // example 3723.64, hence the tolerance of one frame.
        EXPECT_NEAR(double(position), 4096.0 * c.factor, 1.0);
        sound->release();
    }
}

// The spread angle widens a 3-D voice from its direction to both sides, and
// past 180 degrees towards the other side.
TEST_F(ManualTest, SpreadWidensAThreeDimensionalVoice)
{
    struct Case
    {
        float spread, left, right;
    };
    // The source level is 0.5. Split evenly between two speakers at equal power, each side gets
    // 0.5 * sqrt(0.5), about 0.354.
    const float half = 0.5f * std::sqrt(0.5f);
    // The source is directly to the right. At 0 degrees all of it comes from the right, at 180
    // both sides are equal, and at 360 it has moved over to the left completely.
    const Case cases[] = {{0.0f, 0.0f, 0.5f}, {180.0f, half, half}, {360.0f, 0.5f, 0.0f}};
    auto wave = WaveFile(ConstantPCM16(8192, 1, 16384), 1, 48000, 16);
    FMOD::Sound* sound = kit.MemorySound(wave, FMOD_LOOP_OFF | FMOD_3D);
    // The listener faces +z with +y up, which puts +x on the right. The origin vector also serves
    // as the zero velocity below.
    FMOD_VECTOR origin{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0}, right{10, 0, 0};
    kit.system->set3DListenerAttributes(0, &origin, &origin, &forward, &up);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.spread);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
        channel->set3DAttributes(&right, &origin);
        // Inside the minimum distance the rolloff leaves the level whole.
        channel->set3DMinMaxDistance(20.0f, 100.0f);
        channel->set3DSpread(c.spread);
        kit.system->update();
        std::vector<float> out = kit.Render(1024);
        EXPECT_NEAR(out[0], c.left, 1e-5f);
        EXPECT_NEAR(out[1], c.right, 1e-5f);
        // The sound lasts 8192 frames but each case renders 1024, so a voice left running would
        // add its level to the next case.
        channel->stop();
    }
    sound->release();
}

TEST_F(ManualTest, AnAddedDSPSeesEveryBlockAndCanBeBypassed)
{
    // The callback's private state. The read function has to be a lambda without captures to
    // convert to a function pointer, so it reaches this object through the user data of the DSP.
    // The object is local, and the DSP is released before the test returns.
    struct Counter
    {
        unsigned blocks = 0, lastLength = 0;
    } counter;
    FMOD_DSP_DESCRIPTION description{};
    std::strcpy(description.name, "Doubler");
    description.userdata = &counter;
    description.read = [](FMOD_DSP_STATE* state, float* in, float* out, unsigned length, int inchannels,
                          int) -> FMOD_RESULT
    {
        void* user = nullptr;
        state->instance->getUserData(&user);
        Counter* c = static_cast<Counter*>(user);
        ++c->blocks;
        c->lastLength = length;
        // The length counts frames, not samples, so the interleaved buffer holds length *
        // inchannels floats. Stopping at length would leave half of a stereo block unwritten.
        for (unsigned i = 0; i < length * unsigned(inchannels); ++i)
            out[i] = in[i] * 2.0f;
        return FMOD_OK;
    };
    FMOD::DSP* dsp = nullptr;
    ASSERT_EQ(kit.system->createDSP(&description, &dsp), FMOD_OK);
    FMOD::ChannelGroup* master = nullptr;
    kit.system->getMasterChannelGroup(&master);
    ASSERT_EQ(master->addDSP(dsp, nullptr), FMOD_OK);
    FMOD::DSP* head = nullptr;
    master->getDSPHead(&head);
    FMOD::DSP* above = nullptr;
    // The output of the head unit is the added DSP, which places it after the group's own mix, so
    // it sees the sum of everything in the group.
    head->getOutput(0, &above, nullptr);
    EXPECT_EQ(above, dsp);
    auto wave = WaveFile(ConstantPCM16(4096, 2, 16384), 2, 48000, 16);
    FMOD::Sound* sound = kit.MemorySound(wave);
    kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, nullptr);
    std::vector<float> out = kit.Render(2048);
    // 2048 frames pass through in two blocks of 1024. The source level of 0.5 is doubled to 1.0.
    EXPECT_EQ(counter.blocks, 2u);
    EXPECT_EQ(counter.lastLength, 1024u);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    // Bypassing skips the read callback altogether: the block count stays at 2 and the signal
    // passes through at its plain 0.5.
    dsp->setBypass(true);
    out = kit.Render(1024);
    EXPECT_EQ(counter.blocks, 2u);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    // The high half starts at 1 so that the check for 0 proves it was written. The low half is the
    // sum of both renders, 2048 + 1024 = 3072, which shows that the clock runs on with the DSP
    // bypassed.
    unsigned hi = 1, lo = 0;
    kit.system->getDSPClock(&hi, &lo);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(lo, 3072u);
    dsp->release();
    sound->release();
}

TEST_F(ManualTest, SampleLocksWrapAroundTheEnd)
{
    auto wave = WaveFile(ConstantPCM16(100, 1, 1), 1, 48000, 16);
    FMOD::Sound* sound = kit.MemorySound(wave);
    void *p1 = nullptr, *p2 = nullptr;
    unsigned l1 = 0, l2 = 0;
    // Offsets and lengths are in bytes, and 100 mono 16-bit frames take 200. A lock of 100 from
    // 150 yields 50 bytes up to the end and 50 more from the start, returned as two separate
    // pieces.
    ASSERT_EQ(sound->lock(150, 100, &p1, &p2, &l1, &l2), FMOD_OK);
    EXPECT_EQ(l1, 50u);
    EXPECT_EQ(l2, 50u);
    EXPECT_NE(p2, nullptr);
    sound->unlock(p1, p2, l1, l2);
    // Only the length may wrap. An offset of 200 is one past the last byte and is refused.
    EXPECT_EQ(sound->lock(200, 10, &p1, &p2, &l1, &l2), FMOD_ERR_INVALID_PARAM);
    sound->release();
}

TEST_F(ManualTest, AStreamSoundsAsTheSameSample)
{
    std::vector<uint8_t> pcm(3000 * 2 * 2);
    for (size_t i = 0; i < pcm.size() / 2; ++i)
    {
        // The values run from -10000 to 9999 and differ from one sample to the next, so a shifted
        // frame, swapped channels or a repeated stream block would break the comparison.
        int16_t v = int16_t((i * 37) % 20000 - 10000);
        std::memcpy(&pcm[i * 2], &v, 2);
    }
    auto wave = WaveFile(pcm, 2, 48000, 16);
    FMOD::Sound* sample = kit.MemorySound(wave);
    FMOD::Channel* channel = nullptr;
    kit.system->playSound(FMOD_CHANNEL_FREE, sample, false, &channel);
    // Rendering 4096 frames of a 3000-frame sound also covers the end, so the comparison includes
    // the silent tail and the first voice is finished before the stream starts.
    std::vector<float> fromSample = kit.Render(4096);
    kit.system->update();
    FMOD::Sound* stream = kit.MemorySound(wave, FMOD_LOOP_OFF | FMOD_2D | FMOD_CREATESTREAM);
    ASSERT_NE(stream, nullptr);
    kit.system->playSound(FMOD_CHANNEL_FREE, stream, false, &channel);
    channel->setCallback(Record);
    std::vector<float> fromStream = kit.Render(4096);
    // Exact equality, without tolerance: both ways of playing must produce the same floats.
    EXPECT_EQ(fromSample, fromStream);
    kit.system->update();
    // Only the stream's channel has Record attached, so the one entry is the stream's own end.
    EXPECT_EQ(g_Callbacks.size(), 1u);
    sample->release();
    stream->release();
}

TEST_F(ManualTest, ABankHoldsItsSubSounds)
{
    audiokit::BankEntry first, second;
    first.data = ConstantPCM16(10, 1, 5);
    second.format = FMOD_SOUND_FORMAT_PCM8;
    second.channels = 2;
    second.frequency = 22050;
    // 40 bytes of 8-bit stereo make 20 frames, the length checked further down.
    second.data.assign(40, 7);
    auto bank = audiokit::WriteSoundBank({first, second});
    FMOD_CREATESOUNDEXINFO info = MemoryInfo(bank);
    info.suggestedsoundtype = FMOD_SOUND_TYPE_FSB;
    FMOD::Sound* container = nullptr;
    ASSERT_EQ(kit.system->createSound(reinterpret_cast<const char*>(bank.data()), FMOD_OPENMEMORY, &info,
                                      &container),
              FMOD_OK);
    int count = 0;
    container->getNumSubSounds(&count);
    ASSERT_EQ(count, 2);
    FMOD::Sound* sub = nullptr;
    // Indices count from 0, so 1 is the second entry and 2, tried below, is the first one out of
    // range. The sub-sound belongs to the container, and only the container is released.
    container->getSubSound(1, &sub);
    FMOD_SOUND_FORMAT format{};
    int channels = 0, bits = 0;
    sub->getFormat(nullptr, &format, &channels, &bits);
    EXPECT_EQ(format, FMOD_SOUND_FORMAT_PCM8);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(bits, 8);
    unsigned length = 0;
    sub->getLength(&length, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(length, 20u);
    float frequency = 0;
    sub->getDefaults(&frequency, nullptr, nullptr, nullptr);
    EXPECT_EQ(frequency, 22050.0f);
    EXPECT_EQ(container->getSubSound(2, &sub), FMOD_ERR_INVALID_PARAM);
    container->release();
}

TEST_F(ManualTest, AWrongTypeHintIsAFormatError)
{
    auto wave = WaveFile(ConstantPCM16(10, 1, 5), 1, 48000, 16);
    FMOD_CREATESOUNDEXINFO info = MemoryInfo(wave);
    // The hint is binding: a bank type given for wave data makes the open fail even though the
    // same bytes open once the type is left unknown.
    info.suggestedsoundtype = FMOD_SOUND_TYPE_FSB;
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(
        kit.system->createSound(reinterpret_cast<const char*>(wave.data()), FMOD_OPENMEMORY, &info, &sound),
        FMOD_ERR_FORMAT);
    EXPECT_EQ(sound, nullptr);
    info.suggestedsoundtype = FMOD_SOUND_TYPE_UNKNOWN;
    EXPECT_EQ(
        kit.system->createSound(reinterpret_cast<const char*>(wave.data()), FMOD_OPENMEMORY, &info, &sound),
        FMOD_OK);
    sound->release();
    // The structure states its own size. One that does not fit is refused, although the data is
    // the same that opened just before.
    info.cbsize = 100;
    EXPECT_EQ(
        kit.system->createSound(reinterpret_cast<const char*>(wave.data()), FMOD_OPENMEMORY, &info, &sound),
        FMOD_ERR_INVALID_PARAM);
}

TEST_F(ManualTest, AUserSampleIsFilledByItsReadCallback)
{
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.numchannels = 1;
    info.defaultfrequency = 48000;
    info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    // The length is in bytes: 64 frames of one 4-byte float each, 256 in total.
    info.length = 64 * 4;
    info.pcmreadcallback = [](FMOD::Sound*, void* data, unsigned length) -> FMOD_RESULT
    {
        // The callback is also given bytes, so the number of floats to fill is a quarter of the
        // length.
        for (unsigned i = 0; i < length / 4; ++i)
            static_cast<float*>(data)[i] = 0.25f;
        return FMOD_OK;
    };
    FMOD::Sound* sound = nullptr;
    // No name is passed because the samples come from the callback.
    ASSERT_EQ(kit.system->createSound(nullptr, 0x552, &info, &sound), FMOD_OK);
    unsigned length = 0;
    sound->getLength(&length, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(length, 64u);
    void *p1, *p2;
    unsigned l1, l2;
    sound->lock(0, 256, &p1, &p2, &l1, &l2);
    // Index 63 is the last float of the 256 bytes, so this shows that the callback filled the
    // sample right to its end, and before the sound was ever played.
    EXPECT_EQ(static_cast<float*>(p1)[63], 0.25f);
    sound->release();
}

TEST_F(ManualTest, OggVorbisDecodes)
{
    // Encode one second of a tone with the reference encoder.
    vorbis_info vi;
    vorbis_info_init(&vi);
    ASSERT_EQ(vorbis_encode_init_vbr(&vi, 1, 48000, 0.4f), 0);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    std::vector<uint8_t> file;
    // Moves finished pages from the Ogg stream to the file. With true it forces out a partly
    // filled page, with false it takes only the pages that libogg considers complete.
    auto flush = [&](bool all)
    {
        ogg_page page;
        while (all ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page))
        {
            file.insert(file.end(), page.header, page.header + page.header_len);
            file.insert(file.end(), page.body, page.body + page.body_len);
        }
    };
    ogg_packet header, comments, code;
    // A Vorbis stream starts with three header packets in this fixed order. The forced flush after
    // them makes the audio begin on a page of its own, as the format requires.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &code);
    flush(true);
    // 48 chunks of 1000 samples make 48000. The extra 49th pass writes 0 samples, which tells the
    // encoder that the stream has ended, so it releases what it still holds and marks the last
    // packet.
    for (int chunk = 0; chunk <= 48; ++chunk)
    {
        if (chunk == 48)
            vorbis_analysis_wrote(&vd, 0);
        else
        {
            float** buffer = vorbis_analysis_buffer(&vd, 1000);
            // The phase comes from the overall sample index, chunk * 1000 + i, so the tone runs on
            // without a jump between chunks.
            for (int i = 0; i < 1000; ++i)
                buffer[0][i] = 0.5f * std::sin(float(chunk * 1000 + i) * 0.05f);
            vorbis_analysis_wrote(&vd, 1000);
        }
        // The encoder buffers its input, so a chunk may yield no block or several. Each block goes
        // through the bitrate manager, which in turn hands out the finished packets.
        while (vorbis_analysis_blockout(&vd, &vb) == 1)
        {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet))
            {
                ogg_stream_packetin(&os, &packet);
                flush(false);
            }
        }
    }
    flush(true);
    // Torn down from the inside out: the block before the state it was made from, and the info
    // structure last because the state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);

    FMOD::Sound* sound = kit.MemorySound(file);
    ASSERT_NE(sound, nullptr);
    FMOD_SOUND_TYPE type{};
    int channels = 0;
    sound->getFormat(&type, nullptr, &channels, nullptr);
    EXPECT_EQ(type, FMOD_SOUND_TYPE_OGGVORBIS);
    EXPECT_EQ(channels, 1);
    unsigned length = 0;
    sound->getLength(&length, FMOD_TIMEUNIT_PCM);
    // The length must be exactly the samples encoded, not rounded up to whole codec blocks.
    EXPECT_EQ(length, 48000u);
    sound->release();
    // The same file kept compressed in memory reports the compressed format instead of a PCM one.
    FMOD::Sound* compressed = kit.MemorySound(file, FMOD_CREATECOMPRESSEDSAMPLE);
    FMOD_SOUND_FORMAT format{};
    compressed->getFormat(nullptr, &format, nullptr, nullptr);
    EXPECT_EQ(format, FMOD_SOUND_FORMAT_COMPRESSED);
    compressed->release();
}

TEST_F(ManualTest, MpegFramesDecode)
{
    // Silent MPEG-1 layer III frames at 128 kbit/s, 44.1 kHz, mono: a header,
    // zeroed side information and no main data decode to silence.
    std::vector<uint8_t> file;
    for (int frame = 0; frame < 20; ++frame)
    {
        // The size of an unpadded frame is 144 * 128000 / 44100 = 417.96, cut down to 417 bytes.
        // Any other size would put the next header where a decoder does not look for it.
        std::vector<uint8_t> bytes(417, 0);
        bytes[0] = 0xFF;
        bytes[1] = 0xFB;
        bytes[2] = 0x90;
        bytes[3] = 0xC0;
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    FMOD::Sound* sound = kit.MemorySound(file, FMOD_ACCURATETIME);
    ASSERT_NE(sound, nullptr);
    FMOD_SOUND_TYPE type{};
    int channels = 0;
    sound->getFormat(&type, nullptr, &channels, nullptr);
    EXPECT_EQ(type, FMOD_SOUND_TYPE_MPEG);
    EXPECT_EQ(channels, 1);
    float frequency = 0;
    sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    EXPECT_EQ(frequency, 44100.0f);
    unsigned length = 0;
    sound->getLength(&length, FMOD_TIMEUNIT_PCM);
    // 20 frames of 1152 samples make 23040. Asking only for more than 11520 lets the check hold
    // even if the decoder drops some frames at the start.
    EXPECT_GT(length, 1152u * 10);
    sound->release();
}

TEST_F(ManualTest, TrackerMusicIsAFormatError)
{
    std::vector<uint8_t> xm(400, 0);
    // 21 bytes copy the text without its terminating zero. The tag is enough to mark the data as
    // tracker music, and the rest stays zero.
    std::memcpy(xm.data(), "Extended Module: song", 21);
    FMOD_CREATESOUNDEXINFO info = MemoryInfo(xm);
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(
        kit.system->createSound(reinterpret_cast<const char*>(xm.data()), FMOD_OPENMEMORY, &info, &sound),
        FMOD_ERR_FORMAT);
}

TEST(AudioKitBadInput, DamagedFilesFailCleanly)
{
    ManualSystem kit;
    auto good = WaveFile(ConstantPCM16(100, 1, 5), 1, 48000, 16);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        FMOD_RESULT expected;
    };
    std::vector<Case> cases;
    auto lying = good;
    // The size is little-endian, so these three bytes with an unchanged zero on top claim 16777215
    // bytes where the chunk holds 200.
    lying[40] = 0xFF; // data chunk claims more than there is
    lying[41] = 0xFF;
    lying[42] = 0xFF;
    cases.push_back({"a data chunk past the end", lying, FMOD_ERR_FILE_BAD});
    auto truncated = good;
    // The samples start at byte 44, so 16 of the 200 bytes promised by the header remain.
    truncated.resize(60);
    cases.push_back({"a truncated data chunk", truncated, FMOD_ERR_FILE_BAD});
    auto badChannels = good;
    badChannels[22] = 40;
    cases.push_back({"forty channels", badChannels, FMOD_ERR_FORMAT});
    auto badBits = WaveFile(ConstantPCM16(100, 1, 5), 1, 48000, 12);
    cases.push_back({"twelve-bit samples", badBits, FMOD_ERR_FORMAT});
    cases.push_back({"noise", std::vector<uint8_t>(300, 0x41), FMOD_ERR_FORMAT});
    audiokit::BankEntry entry;
    entry.data = ConstantPCM16(10, 1, 5);
    auto bank = audiokit::WriteSoundBank({entry});
    auto hugeCount = bank;
    // The sound count is a little-endian number at byte 8. Setting its lowest and highest bytes
    // turns 1 into 0x7F0000FF, which must be rejected against the size of the file before anything
    // is sized by it.
    hugeCount[8] = 0xFF;
    hugeCount[11] = 0x7F;
    cases.push_back({"a bank that counts two billion sounds", hugeCount, FMOD_ERR_FILE_BAD});
    auto badOffset = bank;
    // Records follow a 16-byte header. This is the top byte of the field at offset 16 in the first
    // record, and 0x40 there moves the data about a gigabyte past the end.
    badOffset[16 + 16 + 3] = 0x40;
    cases.push_back({"a bank record past the end", badOffset, FMOD_ERR_FILE_BAD});
    auto badSize = bank;
    // The size becomes 3 bytes where ten mono 16-bit frames take 20. The data still lies inside
    // the file, so the answer is a format error rather than a damaged file.
    badSize[16 + 24] = 0x03;
    cases.push_back({"a bank record whose size is not its frames", badSize, FMOD_ERR_FORMAT});
    for (const Case& c : cases)
    {
        FMOD_CREATESOUNDEXINFO info = MemoryInfo(c.bytes);
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(kit.system->createSound(reinterpret_cast<const char*>(c.bytes.data()), FMOD_OPENMEMORY,
                                          &info, &sound),
                  c.expected)
            << c.what;
        // A failed open must leave no half-made sound behind in the output pointer.
        EXPECT_EQ(sound, nullptr) << c.what;
    }
    // Every cut of a good wave file and of a bank either opens or fails; none crashes.
    for (const auto* source : {&good, &bank})
        for (size_t cut = 1; cut < source->size(); ++cut)
        {
            // Cuts run from 1 byte to one short of the whole. Each is copied into a vector of its
            // own length, so a read past the cut leaves the buffer instead of landing on the rest
            // of the good file. The result is not checked, since some cuts may still open.
            std::vector<uint8_t> bytes(source->begin(), source->begin() + long(cut));
            FMOD_CREATESOUNDEXINFO info = MemoryInfo(bytes);
            FMOD::Sound* sound = nullptr;
            if (kit.system->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY, &info,
                                        &sound) == FMOD_OK)
                sound->release();
        }
}

TEST(AudioKitControls, FaultsAnswerByNameAndTheTraceListsCalls)
{
    ManualSystem kit;
    auto wave = WaveFile(ConstantPCM16(100, 1, 5), 1, 48000, 16);
    FMOD::Sound* sound = kit.MemorySound(wave);
    FMOD::Channel* channel = nullptr;
    kit.system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
    // The fault is armed for two calls: both return the injected code, and the third reaches the
    // real function again.
    audiokit::InjectFault("Channel::setPosition", FMOD_ERR_NOTREADY, 2);
    EXPECT_EQ(channel->setPosition(5, FMOD_TIMEUNIT_PCM), FMOD_ERR_NOTREADY);
    EXPECT_EQ(channel->setPosition(5, FMOD_TIMEUNIT_PCM), FMOD_ERR_NOTREADY);
    EXPECT_EQ(channel->setPosition(5, FMOD_TIMEUNIT_PCM), FMOD_OK);
    // Only calls made while tracing is on are listed, so the setPosition calls above do not
    // appear. A bool argument is written as 1.
    audiokit::SetTraceEnabled(true);
    channel->setPan(0.5f);
    channel->setMute(true);
    audiokit::SetTraceEnabled(false);
    std::vector<std::string> trace = audiokit::TakeTrace();
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0], "Channel::setPan(0.5)");
    EXPECT_EQ(trace[1], "Channel::setMute(1)");
    sound->release();
}

TEST(AudioKitControls, MemoryHooksCanOnlyChangeWithoutASystem)
{
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    // Creating a system is enough to lock the memory hooks, even before init(). Releasing it
    // unlocks them again.
    EXPECT_EQ(FMOD::Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, FMOD_MEMORY_ALL),
              FMOD_ERR_INITIALIZED);
    system->release();
    EXPECT_EQ(FMOD::Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, FMOD_MEMORY_ALL), FMOD_OK);
}

TEST(AudioKitOutputs, TheWaveWriterWritesAPlayableFile)
{
    // One file a process: two checkouts may run this test side by side.
    std::string path = ::testing::TempDir() + "audiokit-wave-" + std::to_string(getpid()) + ".wav";
    audiokit::SetWaveWriterPath(path);
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->setOutput(FMOD_OUTPUTTYPE_WAVWRITER);
    system->setDSPBufferSize(256, 2);
    ASSERT_EQ(system->init(8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    // Nothing is played and update() is never called. Release has to finish the file, so the
    // header can be read back straight afterwards.
    system->release();
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char header[44];
    // 44 bytes is the size of a plain PCM wave header: the RIFF tag at 0 and the data tag at 36,
    // followed by its 4-byte size.
    ASSERT_EQ(std::fread(header, 1, 44, file), 44u);
    std::fclose(file);
    EXPECT_EQ(std::memcmp(header, "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(header + 36, "data", 4), 0);
    std::remove(path.c_str());
}

TEST(AudioKitOutputs, SettingsAreFixedOnceInitialised)
{
    ManualSystem kit;
    // ManualSystem has already been initialised, so valid values are refused for their timing. The
    // fresh system below has not been, so there the refusal is down to the value itself.
    EXPECT_EQ(kit.system->setDSPBufferSize(512, 4), FMOD_ERR_INITIALIZED);
    EXPECT_EQ(kit.system->setSoftwareFormat(44100, FMOD_SOUND_FORMAT_PCM16, 0, 8, FMOD_DSP_RESAMPLER_LINEAR),
              FMOD_ERR_INITIALIZED);
    FMOD::System* fresh = nullptr;
    FMOD::System_Create(&fresh);
    EXPECT_EQ(fresh->setSoftwareFormat(1000, FMOD_SOUND_FORMAT_PCM16, 0, 8, FMOD_DSP_RESAMPLER_LINEAR),
              FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(fresh->setSpeakerMode(FMOD_SPEAKERMODE(9)), FMOD_ERR_INVALID_PARAM);
    fresh->release();
}

// Threads: the mixer and the stream thread run on the no-sound output while
// the caller plays, changes and stops channels; the loader opens sounds.
TEST(AudioKitThreads, MixerStreamAndLoaderThreadsRunBesideTheCaller)
{
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
    // Small blocks make the mixer run often, which gives its thread more chances to meet the
    // caller's calls.
    system->setDSPBufferSize(64, 2);
    ASSERT_EQ(system->init(16, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    auto wave = WaveFile(ConstantPCM16(4000, 2, 1000), 2, 48000, 16);
    FMOD_CREATESOUNDEXINFO info = MemoryInfo(wave);
    struct Done
    {
        std::mutex lock;
        std::condition_variable changed;
        int count = 0;
    };
    // Static storage lets the callback use it without a capture, which it needs to convert to a
    // function pointer. It also keeps its value when the test is repeated in one process, hence
    // the reset below.
    static Done done;
    done.count = 0;
    info.nonblockcallback = [](FMOD::Sound*, FMOD_RESULT) -> FMOD_RESULT
    {
        std::lock_guard<std::mutex> guard(done.lock);
        ++done.count;
        done.changed.notify_all();
        return FMOD_OK;
    };
    FMOD::Sound *stream = nullptr, *loaded = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(wave.data()),
                                  FMOD_OPENMEMORY | FMOD_CREATESTREAM | FMOD_LOOP_NORMAL, &info, &stream),
              FMOD_OK);
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(wave.data()),
                                  FMOD_OPENMEMORY | FMOD_NONBLOCKING, &info, &loaded),
              FMOD_OK);
    {
        // The condition is tested under the lock before waiting, so a callback that arrived
        // earlier is not missed.
        std::unique_lock<std::mutex> wait(done.lock);
        done.changed.wait(wait, [] { return done.count == 1; });
    }
    FMOD_OPENSTATE state{};
    loaded->getOpenState(&state, nullptr, nullptr, nullptr);
    EXPECT_EQ(state, FMOD_OPENSTATE_READY);
    for (int round = 0; round < 50; ++round)
    {
        FMOD::Channel *a = nullptr, *b = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, stream, false, &a);
        system->playSound(FMOD_CHANNEL_FREE, loaded, false, &b);
        // The result of playSound is not asserted here, so either pointer may be null. Only b is
        // stopped in each round, while a is left to the mixer.
        if (a != nullptr)
            a->setVolume(0.5f);
        if (b != nullptr)
            b->setPan(-0.5f);
        system->update();
        if (b != nullptr)
            b->stop();
    }
    // The clock is read while the mixer advances it. Its value depends on timing and is not
    // compared.
    unsigned hi = 0, lo = 0;
    system->getDSPClock(&hi, &lo);
    // Sounds are released before the system that created them.
    loaded->release();
    stream->release();
    system->release();
}

// The sample position is read while the mixer thread moves it: a sample's
// position only grows up to its length, a looping stream's stays inside its
// length, and a channel the caller stopped answers that it is gone.
TEST(AudioKitThreads, PositionsReadWhileTheMixerMovesThem)
{
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
    system->setDSPBufferSize(64, 2);
    ASSERT_EQ(system->init(8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    constexpr uint32_t kFrames = 48000;
    auto wave = WaveFile(ConstantPCM16(kFrames, 1, 1000), 1, 48000, 16);
    FMOD_CREATESOUNDEXINFO info = MemoryInfo(wave);
    FMOD::Sound *sample = nullptr, *stream = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(wave.data()), FMOD_OPENMEMORY | FMOD_LOOP_OFF,
                                  &info, &sample),
              FMOD_OK);
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(wave.data()),
                                  FMOD_OPENMEMORY | FMOD_CREATESTREAM | FMOD_LOOP_NORMAL, &info, &stream),
              FMOD_OK);
    FMOD::Channel *once = nullptr, *looping = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sample, false, &once), FMOD_OK);
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, stream, false, &looping), FMOD_OK);
    unsigned last = 0;
    // update() is not called inside this loop, and once must keep answering with FMOD_OK even if
    // the mixer has reached its end.
    for (int read = 0; read < 20000; ++read)
    {
        unsigned position = 0;
        ASSERT_EQ(once->getPosition(&position, FMOD_TIMEUNIT_PCM), FMOD_OK);
        ASSERT_GE(position, last);
        // A sample that has finished may report its full length, so the bound is inclusive. The
        // looping stream wraps to 0 instead and must stay strictly below it.
        ASSERT_LE(position, kFrames);
        last = position;
        ASSERT_EQ(looping->getPosition(&position, FMOD_TIMEUNIT_PCM), FMOD_OK);
        ASSERT_LT(position, kFrames);
        // Twenty times in the run the caller seeks to frame 24000 while the mixer is reading the
        // stream. No growth is asserted for this channel, since seeking and looping both move it
        // back.
        if (read % 1000 == 0)
            looping->setPosition(kFrames / 2, FMOD_TIMEUNIT_PCM);
    }
    unsigned position = 0;
    // Seeking to the last frame just before stopping puts the loop point and the stop close
    // together, and the handle must be gone right after stop() whichever unit is asked for.
    ASSERT_EQ(looping->setPosition(kFrames - 1, FMOD_TIMEUNIT_PCM), FMOD_OK);
    looping->stop();
    EXPECT_EQ(looping->getPosition(&position, FMOD_TIMEUNIT_PCM), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(looping->getPosition(&position, FMOD_TIMEUNIT_MS), FMOD_ERR_INVALID_HANDLE);
    stream->release();
    sample->release();
    system->release();
}
