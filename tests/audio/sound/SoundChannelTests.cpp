/*
 * Exercises voices through SoundChannel, using the manager, kit and recording clip that the
 * SoundTest fixture supplies. A test opens a sound, creates a paused channel, changes it and
 * compares either the traced kit calls or the buffered state. A channel whose sound is still
 * loading keeps its values in m_Buffer, and manager updates carry them to the kit voice once there
 * is one. The end of a voice is delivered by the kit's own update, so manager.Update() and
 * kit.system->update() are driven separately.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "runtime/audio/sound/MainThreadCheck.h"
#include "runtime/audio/sound/SoundChannel.h"
#include "runtime/audio/sound/SoundHandle.h"
#include "tests/audio/sound/SoundTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace
{
// Death tests match their pattern against standard error, so the report has to be written there to
// be seen.
void PrintReportToStandardError(const char* message, int32_t, const char*, int32_t, uint32_t, int32_t,
                                int32_t, void*)
{
    std::fprintf(stderr, "%s\n", message);
}
} // namespace

TEST(MainThreadCheckDeathTest, AnotherThreadIsReportedAndHalted)
{
    // The threadsafe style runs the test binary again for the child instead of just forking, which
    // matters for a body that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SetLogMessageCallback(PrintReportToStandardError);
            std::thread worker([] { MainThreadCheck("void SoundHandle::Release()"); });
            worker.join();
        },
        "Function void SoundHandle::Release\\(\\) may only be called from main thread!");
}

TEST(MainThreadCheckTest, TheMainThreadPassesSilently)
{
    ReportCapture reports;
    MainThreadCheck("void SoundManager::Update()");
    EXPECT_EQ(reports.Count(), 0u);
}

// A clip released on the main thread is destroyed on the batch deletion
// thread after a scene load: its handle, empty by then, lets go anywhere.
TEST(MainThreadCheckTest, AnEmptyHandleIsReleasedOnAnyThreadSilently)
{
    ReportCapture reports;
    std::thread worker(
        []
        {
            SoundHandle handle;
            handle.Release();
        });
    worker.join();
    EXPECT_EQ(reports.Count(), 0u);
}

TEST(SoundUserDataTest, TagsAreTheCrcOfTheirTypeTexts)
{
    // The length checks tell an edited text from a changed CRC computation when a tag below no
    // longer matches.
    EXPECT_EQ(std::strlen(GetSoundChannelUserDataText()), 87u);
    EXPECT_EQ(std::strlen(GetSoundInstanceUserDataText()), 88u);
    EXPECT_EQ(GetSoundChannelUserDataTag(), 0xB063B0DAu);
    EXPECT_EQ(GetSoundInstanceUserDataTag(), 0x56B3ECB8u);
}

TEST_F(SoundTest, ValuesSetWhileLoadingReachTheKitInApplyOrderThenVolumePitchAndPause)
{
    StreamedResource resource = OneSecond();
    SoundHandle handle = manager.GetHandle(resource, 0, FMOD_LOOP_OFF | FMOD_2D | FMOD_NONBLOCKING, 0, &clip);
    ASSERT_FALSE(handle.IsNull());
    // The non-blocking open has not finished, so there is no kit voice yet and the setters below
    // can only fill the buffer.
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->GetFMODChannel(), nullptr);
    channel->setPan(0.25f);
    channel->setPriority(7);
    // The minimum is above the maximum on purpose: the replay passes the buffered pair on as 5 and
    // 2, whereas an attached voice raises the maximum to 5.
    channel->set3DMinMaxDistance(5.0f, 2.0f);
    channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 960);
    // Both start as the opposite of the expected answer, so a query that wrote nothing would fail.
    bool playing = true, isVirtual = false;
    channel->isPlaying(&playing);
    channel->isVirtual(&isVirtual);
    EXPECT_FALSE(playing);
    EXPECT_TRUE(isVirtual);
    audiokit::SetTraceEnabled(true);
    UpdateUntilSettled(handle);
    std::vector<std::string> calls = ChannelCalls();
    // The replay has its own order, whatever the order of the setters: pan was set first but
    // arrives after priority and delay.
    std::vector<std::string> expected = {"Channel::setUserData(data)",
                                         "Channel::setCallback()",
                                         "Channel::getFrequency()",
                                         "Channel::setPriority(7)",
                                         "Channel::setDelay(1, 0, 960)",
                                         "Channel::setPan(0.25)",
                                         "Channel::set3DMinMaxDistance(5, 2)",
                                         "Channel::setVolume(1)",
                                         "Channel::setFrequency(48000)",
                                         "Channel::setPaused(1)"};
    // Later updates may add calls, so only the first ten are compared, and this check keeps the
    // end iterator in range.
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + long(expected.size())), expected);
    ASSERT_NE(channel->GetFMODChannel(), nullptr);
    unsigned hi = 1, lo = 0;
    channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(lo, 960u);
}

TEST_F(SoundTest, AnAttachedVoiceClampsWhatItPassesButKeepsWhatItWasGiven)
{
    SoundHandle handle = manager.GetHandle(OneSecond(), 0, FMOD_LOOP_OFF | FMOD_3D, 0, &clip);
    ASSERT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateLoaded);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_NE(channel->GetFMODChannel(), nullptr);
    audiokit::SetTraceEnabled(true);
    channel->set3DMinMaxDistance(5.0f, 2.0f);
    // NaN as the minimum reaches the kit as 0, and the maximum of 3 lies above that and passes
    // unchanged.
    channel->set3DMinMaxDistance(std::nanf(""), 3.0f);
    channel->set3DPanLevel(4.0f);
    channel->set3DSpread(-10.0f);
    std::vector<std::string> expected = {"Channel::set3DMinMaxDistance(5, 5)",
                                         "Channel::set3DMinMaxDistance(0, 3)", "Channel::set3DPanLevel(1)",
                                         "Channel::set3DSpread(0)"};
    EXPECT_EQ(ChannelCalls(), expected);
    // The kit was given 1, but the buffer still holds the caller's 4.
    EXPECT_EQ(channel->m_Buffer.panLevel, 4.0f);
}

TEST_F(SoundTest, AVelocityAloneWaitsForAPosition)
{
    SoundHandle handle =
        manager.GetHandle(OneSecond(), 0, FMOD_LOOP_OFF | FMOD_3D | FMOD_NONBLOCKING, 0, &clip);
    SoundChannel channel = handle.CreateChannel(true);
    FMOD_VECTOR velocity{1, 2, 3};
    channel->set3DAttributes(nullptr, &velocity);
    audiokit::SetTraceEnabled(true);
    UpdateUntilSettled(handle);
    for (const std::string& call : ChannelCalls())
        EXPECT_EQ(call.find("set3DAttributes"), std::string::npos) << call;
}

TEST_F(SoundTest, APositionTheKitCannotTakeYetIsRetriedEachFrame)
{
    SoundHandle handle = manager.GetHandle(OneSecond(), 0, FMOD_LOOP_OFF | FMOD_2D, 0, &clip);
    SoundChannel channel = handle.CreateChannel(true);
    ReportCapture reports;
    // The two faults are used up by the direct call and by the first update. The second update
    // succeeds, which clears the pending bit. The caller gets FMOD_OK from the start, and no
    // report is made for the retries.
    audiokit::InjectFault("Channel::setPosition", FMOD_ERR_NOTREADY, 2);
    EXPECT_EQ(channel->SetPositionPCM(1000), FMOD_OK);
    EXPECT_TRUE(channel->m_Buffer.pending & SoundChannelInstance::ParameterBuffer::kPositionPCM);
    manager.Update();
    EXPECT_TRUE(channel->m_Buffer.pending & SoundChannelInstance::ParameterBuffer::kPositionPCM);
    manager.Update();
    EXPECT_FALSE(channel->m_Buffer.pending & SoundChannelInstance::ParameterBuffer::kPositionPCM);
    unsigned position = 0;
    channel->GetPositionPCM(&position);
    EXPECT_EQ(position, 1000u);
    EXPECT_EQ(reports.Count(), 0u);
}

TEST_F(SoundTest, TheEndCallbackDeletesTheVoiceAndEveryCopyReadsNull)
{
    SoundHandle handle = manager.GetHandle(OneSecond(), 0, FMOD_LOOP_OFF | FMOD_2D, 0, &clip);
    SoundChannel channel = handle.CreateChannel(true);
    SoundChannel copy = channel;
    channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 48000);
    channel->m_Paused = false;
    channel->UpdatePauseState();
    EXPECT_EQ(manager.m_Channels.Size(), 1u);
    // The delay of 48000 frames and the sound's 48000 frames end at 96000, so 1024 more carry the
    // voice past its end.
    std::vector<float> out = kit.Render(48000 * 2 + 1024);
    EXPECT_EQ(kittest::FirstNonZeroFrame(out), 48000);
    EXPECT_TRUE(channel);
    // Rendering to the end leaves the channel valid; this update runs the end callback that
    // deletes the voice.
    kit.system->update();
    EXPECT_FALSE(channel);
    EXPECT_TRUE(copy.IsNull());
    EXPECT_EQ(manager.m_Channels.Size(), 0u);
}

TEST_F(SoundTest, CallbacksOfChannelsWithAnotherTagAreIgnored)
{
    SoundHandle handle = manager.GetHandle(OneSecond(), 0, FMOD_LOOP_OFF | FMOD_2D, 0, &clip);
    FMOD::Sound* sound = handle.GetInstance()->m_Sound;
    FMOD::Channel* foreign = nullptr;
    kit.system->playSound(FMOD_CHANNEL_FREE, sound, true, &foreign);
    // The tag differs from the channel tag, so the callback must return without treating the user
    // data as a voice and must leave the pointer in place.
    SoundUserDataGeneric other{0x12345678u, &clip, "other"};
    foreign->setUserData(&other);
    EXPECT_EQ(
        SoundChannelInstance::FMODChannelCallback(foreign, FMOD_CHANNEL_CALLBACKTYPE_END, nullptr, nullptr),
        FMOD_OK);
    void* user = nullptr;
    foreign->getUserData(&user);
    EXPECT_EQ(user, &other);
    foreign->stop();
}
