/*
 * Checks how the sound manager opens, lists and disposes sound instances, and how samples are read
 * and written through a handle. A blocking open puts the instance in m_Loaded at once, while a
 * non-blocking one needs repeated updates of both manager and kit. Dropping the last handle moves
 * the instance to m_Disposed, which the next manager update empties. Failures are checked through
 * captured reports together with the null handle, null channel or false result that the caller
 * gets.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/audio/sound/SoundChannel.h"
#include "tests/audio/sound/SoundTestSupport.h"
#include "tests/support/ReportCapture.h"

using namespace kittest;

TEST_F(SoundTest, ABlockingOpenIsLoadedAtOnce)
{
    SoundHandle handle = manager.GetHandle(OneSecond(2), 0, FMOD_LOOP_OFF | FMOD_2D, 0, &clip);
    EXPECT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_EQ(manager.m_Loaded.Size(), 1u);
    EXPECT_EQ(handle->GetLengthPCM(), 48000u);
    EXPECT_EQ(handle->GetNumChannels(), 2);
    EXPECT_EQ(handle->GetFrequency(), 48000.0f);
}

TEST_F(SoundTest, TwoClipsOfOneResourceGetTwoInstances)
{
    StreamedResource resource = OneSecond();
    RecordingClip other;
    SoundHandle a = manager.GetHandle(resource, 0, FMOD_LOOP_OFF | FMOD_2D, 0, &clip);
    SoundHandle b = manager.GetHandle(resource, 0, FMOD_LOOP_OFF | FMOD_2D, 0, &other);
    EXPECT_NE(a.GetInstance(), b.GetInstance());
    // Instances belong to the clip that asked for them, not to the resource, so unloading one clip
    // empties its handle and leaves the other's alone.
    manager.UnloadClip(&clip);
    EXPECT_TRUE(a.IsNull());
    EXPECT_FALSE(b.IsNull());
}

TEST_F(SoundTest, AFormatErrorWithTheBankHintIsRetriedWithout)
{
    audiokit::SetTraceEnabled(true);
    SoundHandle handle = manager.GetHandle(OneSecond(), 0, FMOD_LOOP_OFF | FMOD_2D, 0, &clip);
    // The first create fails on a wave file because of the bank hint, and the second one goes
    // without the hint, which makes two calls for one open.
    int creates = 0;
    for (const std::string& call : audiokit::TakeTrace())
        creates += call.rfind("System::createSound", 0) == 0 ? 1 : 0;
    EXPECT_EQ(creates, 2);
    EXPECT_FALSE(handle.IsNull());
}

TEST_F(SoundTest, AFileThatCannotOpenLeavesNoInstanceAndOneError)
{
    ReportCapture reports;
    // These bytes form no sound header, so the retry without the hint fails as well, yet only one
    // error is reported for the whole open.
    StreamedResource resource = WriteSound(std::vector<uint8_t>(64, 0x41), "noise.wav");
    SoundHandle handle = manager.GetHandle(resource, 0, FMOD_LOOP_OFF | FMOD_2D, 0, &clip);
    EXPECT_TRUE(handle.IsNull());
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Reports()[0].message, "Error: Cannot create FMOD::Sound instance for resource " +
                                                std::string(resource.m_Source.c_str()) + ", (" +
                                                FMOD_ErrorString(FMOD_ERR_FORMAT) + ")");
    EXPECT_EQ(reports.Reports()[0].instanceID, 4242);
    EXPECT_EQ(manager.m_Loaded.Size() + manager.m_Loading.Size(), 0u);
}

TEST_F(SoundTest, ABankWithoutSubSoundsIsItsOwnSound)
{
    StreamedResource resource = WriteSound(audiokit::WriteSoundBank({}), "empty.bank");
    SoundHandle handle = manager.GetHandle(resource, 0, FMOD_LOOP_OFF | FMOD_2D, 0, &clip);
    ASSERT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateLoaded);
    // A bank with no entries has no subsound to pick, so the opened sound itself becomes m_Sound
    // and no separate container is kept in m_FSB.
    EXPECT_EQ(handle.GetInstance()->m_FSB, nullptr);
    EXPECT_NE(handle.GetInstance()->m_Sound, nullptr);
}

TEST_F(SoundTest, ASubSoundOfABankIsPlayedFromItsContainer)
{
    audiokit::BankEntry a, b;
    // The lengths of 10 and 30 frames differ so that the length shows which entry was opened:
    // index 1 must give 30.
    a.data = ConstantPCM16(10, 1, 5);
    b.data = ConstantPCM16(30, 1, 5);
    StreamedResource resource = WriteSound(audiokit::WriteSoundBank({a, b}), "two.bank");
    SoundHandle handle = manager.GetHandle(resource, 1, FMOD_LOOP_OFF | FMOD_2D | FMOD_NONBLOCKING, 0, &clip);
    EXPECT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateContainerOpening);
    UpdateUntilSettled(handle);
    ASSERT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_NE(handle.GetInstance()->m_FSB, nullptr);
    EXPECT_EQ(handle->GetLengthPCM(), 30u);
}

TEST_F(SoundTest, ASecondPlaybackOfAStreamOpensASibling)
{
    SoundHandle handle = manager.GetHandle(OneSecond(), 0, FMOD_LOOP_OFF | FMOD_2D | FMOD_CREATESTREAM,
                                           SoundHandle::kFlagOneVoicePerInstance, &clip);
    SoundHandle::Instance* first = handle.GetInstance();
    SoundChannel one = handle.CreateChannel(true);
    // The first instance already has its one voice, so this call opens a second instance and the
    // handle moves on to it.
    SoundChannel two = handle.CreateChannel(true);
    ASSERT_TRUE(one);
    ASSERT_TRUE(two);
    SoundHandle::Instance* second = handle.GetInstance();
    EXPECT_NE(first, second);
    // Siblings form a ring, so with two of them each one's next is the other.
    EXPECT_EQ(first->m_SiblingNext, second);
    EXPECT_EQ(second->m_SiblingNext, first);
    EXPECT_NE(one->GetFMODChannel(), two->GetFMODChannel());
}

TEST_F(SoundTest, AVoiceStoppedBeforeItsSoundLoadedIsNeverStartedAndTheSoundIsDisposed)
{
    SoundHandle handle =
        manager.GetHandle(OneSecond(), 0, FMOD_LOOP_OFF | FMOD_2D | FMOD_NONBLOCKING, 0, &clip);
    SoundChannel channel = handle.CreateChannel(true);
    channel->Stop();
    EXPECT_TRUE(channel->m_StoppedWhileDeferred);
    audiokit::SetTraceEnabled(true);
    // The wait is for the handle to empty, not for a loaded state: the only voice was stopped, so
    // the sound is disposed once its loading ends.
    while (!handle.IsNull())
    {
        manager.Update();
        kit.system->update();
    }
    for (const std::string& call : audiokit::TakeTrace())
        EXPECT_EQ(call.rfind("System::playSound", 0), std::string::npos) << call;
    manager.Update();
    EXPECT_TRUE(channel.IsNull());
    EXPECT_EQ(manager.m_Disposed.Size(), 0u);
}

TEST_F(SoundTest, DroppingTheLastHandleDisposesOnTheNextUpdate)
{
    SoundHandle handle = manager.GetHandle(OneSecond(), 0, FMOD_LOOP_OFF | FMOD_2D, 0, &clip);
    handle.Release();
    EXPECT_EQ(manager.m_Disposed.Size(), 1u);
    manager.Update();
    EXPECT_EQ(manager.m_Disposed.Size(), 0u);
    // One instance was waiting, so the dispose pass counts one visit.
    EXPECT_EQ(manager.m_DisposeVisited, 1u);
}

TEST_F(SoundTest, PlayingADisposedSoundIsAnError)
{
    SoundHandle handle = manager.GetHandle(OneSecond(), 0, FMOD_LOOP_OFF | FMOD_2D, 0, &clip);
    SoundHandle::Instance* instance = handle.GetInstance();
    ReportCapture reports;
    // A second handle keeps the instance referenced, so the null handle below comes from Dispose()
    // and not from the last reference going away.
    SoundHandle keep = handle;
    instance->Dispose();
    EXPECT_TRUE(handle.IsNull());
    EXPECT_TRUE(handle.CreateChannel(false).IsNull());
}

TEST_F(SoundTest, RunningOutOfChannelsWarns)
{
    SoundHandle handle = manager.GetHandle(OneSecond(), 0, FMOD_LOOP_OFF | FMOD_2D, 0, &clip);
    std::vector<SoundChannel> channels;
    ReportCapture reports;
    // The vector keeps each channel referenced and paused, so none is given back. The first 64
    // pass without a warning, and the 65th gets a null channel and the single report.
    for (int i = 0; i < 65; ++i)
        channels.push_back(handle.CreateChannel(true));
    EXPECT_TRUE(channels.back().IsNull());
    EXPECT_EQ(reports.CountContaining("Ran out of virtual channels. Sound will not be played."), 1);
}

TEST_F(SoundTest, GetDataOfMoreFramesThanTheSoundHoldsCopiesWhatThereIs)
{
    // 60 frames of 2 channels at 2 bytes make 240 bytes. Sample i holds i * 100, at most 11900,
    // which fits in 16 bits.
    std::vector<uint8_t> pcm(60 * 2 * 2);
    for (size_t i = 0; i < pcm.size() / 2; ++i)
    {
        int16_t v = int16_t(i * 100);
        std::memcpy(&pcm[i * 2], &v, 2);
    }
    SoundHandle handle =
        manager.GetHandle(WriteSound(WaveFile(pcm, 2, 48000, 16)), 0, FMOD_LOOP_OFF | FMOD_2D, 0, &clip);
    // The value -7 marks floats that were not written. 100 frames are asked for but 60 exist, so
    // data[0] to data[119] are filled and data[120] keeps its mark.
    std::vector<float> data(200, -7.0f);
    ReportCapture reports;
    EXPECT_TRUE(handle->GetData(data.data(), 100, 0));
    EXPECT_EQ(reports.CountContaining("Data longer than the AudioClip: clip. 60 sample(s) copied"), 1);
    EXPECT_EQ(data[119], 119 * 100 / 32768.0f);
    EXPECT_EQ(data[120], -7.0f);
}

TEST_F(SoundTest, SetDataClampsFullScaleAndTurnsNaNToZero)
{
    struct Case
    {
        int bits;
        float value;
        int32_t stored;
    };
    // Positive full scale is one step out of range: 1.0 * 32768 is clamped to 32767, while -1.0
    // gives -32768 exactly. For 24 bits, -0.25 * 8388608 is -2097152.
    const Case cases[] = {
        {8, 1.0f, 127},         {8, -1.0f, -128},       {16, 1.0f, 32767},
        {16, -1.0f, -32768},    {16, 0.5f, 16384},      {24, 1.0f, 8388607},
        {24, -0.25f, -2097152}, {16, std::nanf(""), 0}, {16, 3.0f, 32767},
    };
    for (const Case& c : cases)
    {
        // Room for four samples: 4 bytes at 8 bits, 8 at 16 bits and 12 at 24 bits.
        std::vector<uint8_t> pcm(size_t(4 * c.bits / 8), 0);
        SoundHandle handle = manager.GetHandle(WriteSound(WaveFile(pcm, 1, 48000, c.bits), "set.wav"), 0,
                                               FMOD_LOOP_OFF | FMOD_2D, 0, &clip);
        ASSERT_FALSE(handle.IsNull());
        float values[4] = {c.value, c.value, c.value, c.value};
        ASSERT_TRUE(handle->SetData(values, 4, 0));
        float back[4] = {};
        ASSERT_TRUE(handle->GetData(back, 4, 0));
        float scale = c.bits == 8 ? 128.0f : c.bits == 16 ? 32768.0f : 8388608.0f;
        // Exact comparison works because a stored value of at most 24 bits divided by a power of
        // two has an exact float.
        EXPECT_EQ(back[3], float(c.stored) / scale) << c.bits << " " << c.value;
        handle.Release();
        // The next round writes set.wav again, often at another depth, and this update disposes of
        // the current instance before that.
        manager.Update();
    }
}

TEST_F(SoundTest, SamplesOfUnsupportedFormatsAndStreamsAreRefused)
{
    ReportCapture reports;
    SoundHandle pcm32 =
        manager.GetHandle(WriteSound(WaveFile(std::vector<uint8_t>(16, 0), 1, 48000, 32), "int.wav"), 0,
                          FMOD_LOOP_OFF | FMOD_2D, 0, &clip);
    float data[4] = {};
    // Uncompressed 32-bit samples are refused too, with the same message as compressed ones.
    EXPECT_FALSE(pcm32->SetData(data, 4, 0));
    EXPECT_EQ(reports.CountContaining("Cannot set data on compressed samples."), 1);
    SoundHandle stream =
        manager.GetHandle(OneSecond(), 0, FMOD_LOOP_OFF | FMOD_2D | FMOD_CREATESTREAM, 0, &clip);
    EXPECT_FALSE(stream->GetData(data, 4, 0));
    EXPECT_EQ(reports.CountContaining("Cannot get data from streamed samples."), 1);
}

TEST_F(SoundTest, CompressedClipLoopPointsSkipTheDecoderDelay)
{
    clip.compression = 7;
    // The clip reports 1 second at 48000 Hz, so the loop runs from 2112 to 48000 + 2112 = 50112.
    // The wave is 60000 frames long, which keeps that end inside the sound.
    SoundHandle handle = manager.GetHandle(WriteSound(WaveFile(ConstantPCM16(60000, 1, 1), 1, 48000, 16)), 0,
                                           FMOD_LOOP_NORMAL | FMOD_2D, 0, &clip);
    unsigned start = 0, end = 0;
    handle.GetInstance()->m_Sound->getLoopPoints(&start, FMOD_TIMEUNIT_PCM, &end, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(start, 2112u);
    EXPECT_EQ(end, 48000u + 2112u);
}

TEST_F(SoundTest, TheDestructorReleasesEverySoundAndVoice)
{
    // A manager of the test's own can be destroyed while the kit and the handles live on. It goes
    // away with one looping voice playing and one sound still opening, so both cases are covered.
    auto second = std::make_unique<SoundManager>(kit.system);
    SoundHandle handle = second->GetHandle(OneSecond(), 0, FMOD_LOOP_NORMAL | FMOD_2D, 0, &clip);
    SoundChannel channel = handle.CreateChannel(false);
    SoundHandle loading =
        second->GetHandle(OneSecond(), 0, FMOD_LOOP_OFF | FMOD_2D | FMOD_NONBLOCKING, 0, &clip);
    second.reset();
    EXPECT_TRUE(channel.IsNull());
    EXPECT_TRUE(handle.IsNull());
    EXPECT_TRUE(loading.IsNull());
    // Starting at -1 shows that the kit really wrote the count of 0.
    int playing = -1;
    kit.system->getChannelsPlaying(&playing);
    EXPECT_EQ(playing, 0);
}
