// Sources and listeners on the manual output: starts on the DSP clock,
// pauses, distance attenuation and reverb sends, routing and the setters.
#include <cmath>
#include <random>

#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "tests/audio/AudioSceneTestSupport.h"
#include "tests/support/CorruptedFiles.h"
#include "tests/support/ReportCapture.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace AudioSourceTests
{
namespace
{
// Gives 0 both for a voice at its first frame and for a source without a voice, so a test that
// expects 0 has to know from elsewhere that a voice exists.
unsigned Position(const AudioSource& source)
{
    unsigned position = 0;
    if (SoundChannelInstance* channel = source.GetMainChannel().Get())
        channel->GetPositionPCM(&position);
    return position;
}

// A null group gives an empty name, so a missing parent shows up as a failed comparison and not as
// a crash.
std::string GroupName(FMOD::ChannelGroup* group)
{
    char name[64] = {};
    if (group != nullptr)
        group->getName(name, sizeof(name));
    return name;
}
} // namespace

TEST_F(AudioSceneTest, AnAbsoluteStartIsSilentBeforeItsTickAndTheEndReleasesTheVoice)
{
    AudioSource& source = MakeSourceAndListener();
    source.SetClip(&BankClip(kRate, 1, 16384));
    source.Play(1.0); // one second on the DSP time line, from tick 0
    EXPECT_TRUE(source.IsPlaying());
    // Play only records the wish; this update creates the voice and gives it its start tick.
    Update();
    EXPECT_TRUE(source.HasScheduledStart());
    // Renders exactly up to tick 48000, so the first audible frame has to be frame 0 of the next
    // render.
    std::vector<float> before = Render(kRate);
    EXPECT_TRUE(Silent(before));
    std::vector<float> after = Render(1024);
    EXPECT_EQ(FirstSound(after), 0);
    // The sample 16384 is 0.5 of full scale, and a centred mono voice reaches each side at the
    // square root of 0.5, which gives about 0.354.
    EXPECT_NEAR(after[0], 0.5f * std::sqrt(0.5f), 1e-6f) << "a 2-D mono voice in the middle";
    // Together with the 1024 frames before, this passes the end of the 48000-frame clip. The voice
    // is removed by the update that follows, not by the mixer.
    Render(kRate);
    Update();
    EXPECT_TRUE(source.GetMainChannel().IsNull()) << "the end deletes the voice";
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FALSE(source.HasScheduledStart());
}

TEST_F(AudioSceneTest, ADelayCountsFromTheClockOfTheUpdateThatStartsIt)
{
    AudioSource& source = MakeSourceAndListener();
    source.SetClip(&BankClip(kRate, 1, 16384));
    // Moves the clock to 4000 before Play, so a delay counted from tick 0 would give a different
    // result.
    Render(4000);
    source.Play(-1.0);
    Update();
    unsigned hi = 0, lo = 0;
    ASSERT_NE(source.GetMainChannel().Get(), nullptr);
    // The kit returns the 64-bit start tick as two 32-bit halves, which are joined for the
    // comparison.
    source.GetMainChannel()->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    EXPECT_EQ((uint64_t(hi) << 32 | lo), 4000u + kRate);
    // The offset of 4000 turns an index in this render into a clock tick: the first sound is at
    // frame 48000, which is tick 52000. The extra 1000 frames let the render reach it.
    EXPECT_EQ(FirstSound(Render(kRate + 1000), 4000), 4000 + kRate);
}

TEST_F(AudioSceneTest, AListenerPauseMovesTheScheduleAddsItsTicksAndResumesWhereItStopped)
{
    AudioSource& source = MakeSourceAndListener();
    source.SetClip(&BankClip(2 * kRate, 1, 16384));
    source.Play(1.0);
    Update();
    // Two seconds are rendered and the sound begins after one, so the voice is one second into its
    // two-second clip when the pause comes.
    EXPECT_EQ(FirstSound(Render(2 * kRate)), kRate);
    m_Manager->SetListenerPause(true);
    // The mixer's clock runs on for 96000 ticks while the voice stands still.
    EXPECT_TRUE(Silent(Render(2 * kRate)));
    EXPECT_EQ(Position(source), unsigned(kRate)) << "paused one second in";
    m_Manager->SetListenerPause(false);
    EXPECT_EQ(m_Manager->GetPausedDSPTicks(), uint64_t(2 * kRate));
    std::vector<float> resumed = Render(1000);
    EXPECT_EQ(FirstSound(resumed), 0);
    // The voice goes on from 48000 where it stopped, plus the 1000 frames just rendered.
    EXPECT_EQ(Position(source), unsigned(kRate) + 1000u);
    unsigned hi = 0, lo = 0;
    source.GetMainChannel()->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    // The start was at tick 48000 and moves by the 96000 paused ticks to 144000, which keeps clock
    // and position in step.
    EXPECT_EQ((uint64_t(hi) << 32 | lo), uint64_t(3 * kRate)) << "the start moved by the paused span";

    // A source that ignores the listener's pause keeps playing through it.
    source.SetIgnoreListenerPause(true);
    m_Manager->SetListenerPause(true);
    // The clip still has sound here: 49000 of its 96000 frames have been played.
    EXPECT_EQ(FirstSound(Render(1000)), 0);
    m_Manager->SetListenerPause(false);
}

TEST_F(AudioSceneTest, PlayOnAPausedSourceResumesAndOnAPlayingOneRestarts)
{
    AudioSource& source = MakeSourceAndListener();
    source.SetClip(&BankClip(2 * kRate, 1, 16384));
    source.Play(0.0);
    Update();
    Render(4000);
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    // Kept to tell the two cases apart: resuming has to leave this same voice in place, while a
    // restart begins again from frame 0.
    SoundChannelInstance* voice = source.GetMainChannel().Get();
    source.Play(0.0);
    // Checked before any Update, so resuming takes effect inside Play itself.
    EXPECT_EQ(source.GetMainChannel().Get(), voice) << "resumed, not restarted";
    EXPECT_EQ(Position(source), 4000u);
    // The source is playing now, so this call asks for a new start, which takes effect in the
    // update below. Nothing is rendered in between, so the position is exactly 0.
    source.Play(0.0);
    Update();
    EXPECT_EQ(Position(source), 0u) << "a playing source starts over";
}

TEST_F(AudioSceneTest, OneShotsPlayBesideTheMainVoiceAndGoWhenTheyEnd)
{
    AudioSource& source = MakeSourceAndListener();
    AudioClip& shot = BankClip(2048, 1, 8192);
    source.PlayOneShot(&shot, 0.5f);
    EXPECT_EQ(source.GetOneShotCount(), 1);
    // The main voice has no clip at all, so a running one-shot is enough to make the source count
    // as playing.
    EXPECT_TRUE(source.IsPlaying());
    std::vector<float> out = Render(1024);
    // The sample 8192 is 0.25 of full scale; times the volume scale 0.5 and the centre pan this
    // gives about 0.088.
    EXPECT_NEAR(out[0], 0.25f * 0.5f * std::sqrt(0.5f), 1e-6f) << "the volume scale applies";
    // 1024 + 2048 frames pass the end of the 2048-frame clip, and the update then drops the
    // one-shot.
    Render(2048);
    Update();
    EXPECT_EQ(source.GetOneShotCount(), 0);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSceneTest, ASourceWithoutClipOrFilterPlaysNothingAndSaysNothing)
{
    AudioSource& source = MakeSourceAndListener();
    ReportCapture reports;
    source.Play(0.0);
    EXPECT_TRUE(source.GetMainChannel().IsNull());
    // Having nothing to play is an ordinary state and stays silent, while playing a disabled
    // source below is reported.
    EXPECT_EQ(reports.Count(), 0u);
    source.SetEnabled(false);
    source.Play(0.0);
    EXPECT_TRUE(reports.Contains("Can not play a disabled audio source"));
}

TEST_F(AudioSceneTest, AttenuationFollowsTheRolloffModeAndDistanceToTheActiveListener)
{
    struct Case
    {
        int mode;
        float minDistance, maxDistance, distance, gain;
    };
    // Logarithmic gain is the minimum distance over the distance, 1 / 4 = 0.25, and stays at 1
    // inside the minimum, even at distance 0. Linear gain falls from the minimum to the maximum
    // distance: (10 - 2.5) / 10 = 0.75, and 0 beyond it. Equal distances leave no span to divide
    // by and give 1 here. An unknown mode such as 7 gives 1 as well.
    const Case cases[] = {
        {AudioSource::kRolloffLogarithmic, 1.0f, 500.0f, 4.0f, 0.25f},
        {AudioSource::kRolloffLogarithmic, 1.0f, 500.0f, 0.5f, 1.0f},
        {AudioSource::kRolloffLogarithmic, 2.0f, 500.0f, 0.0f, 1.0f},
        {AudioSource::kRolloffLinear, 0.0f, 10.0f, 2.5f, 0.75f},
        {AudioSource::kRolloffLinear, 3.0f, 3.0f, 1.0f, 1.0f},
        {AudioSource::kRolloffLinear, 0.0f, 10.0f, 20.0f, 0.0f},
        {AudioSource::kRolloffCustom, 1.0f, 8.0f, 4.0f, 0.5f},
        {7, 1.0f, 10.0f, 5.0f, 1.0f},
    };
    Add<AudioListener>(Make("listener"));
    for (const Case& c : cases)
    {
        AudioSource& source = Add<AudioSource>(Make("source", Vector3f(0, 0, c.distance)));
        source.SetPlayOnAwake(false);
        source.SetRolloffMode(c.mode);
        // The minimum is set first, because SetMaxDistance raises a value below the current
        // minimum.
        source.SetMinDistance(c.minDistance);
        source.SetMaxDistance(c.maxDistance);
        // Called directly, without Play: the attenuation is worked out even when the source has no
        // voice.
        source.Update3D();
        EXPECT_FLOAT_EQ(source.GetAttenuation(), c.gain)
            << "mode " << c.mode << " at " << c.distance << " between " << c.minDistance << " and "
            << c.maxDistance;
    }
    // The rolloff scale stretches what lies past the minimum distance.
    m_Manager->m_RolloffScale = 2.0f;
    AudioSource& scaled = Add<AudioSource>(Make("scaled", Vector3f(0, 0, 3)));
    scaled.Update3D();
    // With a minimum of 1, the 2 units past it count double: 1 / (1 + 2 * 2) = 0.2.
    EXPECT_FLOAT_EQ(scaled.GetAttenuation(), 0.2f);
}

TEST_F(AudioSceneTest, TheListenerEnabledLastIsTheOneDistancesAreMeasuredTo)
{
    AudioListener& first = Add<AudioListener>(Make("first", Vector3f(0, 0, 0)));
    AudioListener& second = Add<AudioListener>(Make("second", Vector3f(0, 0, 10)));
    EXPECT_EQ(m_Manager->GetActiveListener(), static_cast<AudioManagedListener*>(&second));
    AudioSource& source = Add<AudioSource>(Make("source", Vector3f(0, 0, 12)));
    source.Update3D();
    // The second listener stands at 10 and the source at 12, so the distance is 2 and the gain 1 /
    // 2. Measured to the first listener it would be 1 / 12.
    EXPECT_FLOAT_EQ(source.GetAttenuation(), 0.5f);
    // Disabling the active listener hands the role back to the one enabled before it.
    second.SetEnabled(false);
    EXPECT_EQ(m_Manager->GetActiveListener(), static_cast<AudioManagedListener*>(&first));
    source.Update3D();
    EXPECT_FLOAT_EQ(source.GetAttenuation(), 1.0f / 12.0f);
}

TEST_F(AudioSceneTest, TheReverbSendBecomesARoomLevelInMillibels)
{
    struct Case
    {
        float mix;
        int room;
    };
    // Up to 1 the level is 2000 * log10(mix): 0.1 gives -2000 and 0.01 gives -4000. Zero and
    // negative mixes have no logarithm and take the floor of -10000. Above 1 the level climbs much
    // faster: 1.1 gives 1000, where the logarithm would give about 83.
    const Case cases[] = {{1.1f, 1000},    {0.01f, -4000}, {0.0f, -10000},
                          {-1.0f, -10000}, {1.0f, 0},      {0.1f, -2000}};
    for (const Case& c : cases)
        EXPECT_EQ(AudioSource::ReverbRoomLevel(c.mix), c.room) << c.mix;
    AudioSource& source = MakeSourceAndListener();
    source.SetClip(&BankClip(kRate, 1, 100));
    // Changes the first key of the curve in place, so the send that Update3D reads is 1.1 and the
    // expected room level 1000.
    source.GetReverbZoneMixCurve().GetKeys()[0].value = 1.1f;
    source.Play(0.0);
    Update();
    FMOD_REVERB_CHANNELPROPERTIES properties{};
    source.GetMainChannel()->getReverbProperties(&properties);
    EXPECT_EQ(properties.Room, 1000);
    // Bypassing sends the floor value to the voice at the next Update3D instead of leaving the old
    // level standing.
    source.SetBypassReverbZones(true);
    source.Update3D();
    source.GetMainChannel()->getReverbProperties(&properties);
    EXPECT_EQ(properties.Room, -10000);
}

TEST_F(AudioSceneTest, AFailedStepOfTheSpatialUpdateIsReportedInTheSourcesTermsAndTheRestGoesOn)
{
    struct Case
    {
        const char* operation;
        const char* call;
    };
    const Case cases[] = {
        {"Channel::set3DPanLevel", "channel->set3DPanLevel (spatialBlendLevel)"},
        {"Channel::set3DSpread", "channel->set3DSpread (spread * 360.0f)"},
        {"Channel::setPan", "channel->setPan (stereoPan)"},
        {"Channel::getReverbProperties", "channel->getReverbProperties (&props)"},
        {"Channel::setReverbProperties", "channel->setReverbProperties(&props)"},
    };
    AudioSource& source = MakeSourceAndListener();
    source.SetClip(&BankClip(kRate, 1, 100));
    source.GetReverbZoneMixCurve().GetKeys()[0].value = 1.1f;
    source.Play(0.0);
    Update();
    // The steps under test are calls on the voice, so without one the cases below would mean
    // nothing.
    ASSERT_NE(source.GetMainChannel().Get(), nullptr);
    for (const Case& c : cases)
    {
        // Fails one call only, so the remaining steps of the same Update3D and the next case run
        // normally.
        audiokit::InjectFault(c.operation, FMOD_ERR_INTERNAL, 1);
        ReportCapture reports;
        source.Update3D();
        const std::string expected =
            std::string(" : Error executing ") + c.call + " (" + FMOD_ErrorString(FMOD_ERR_INTERNAL) + ")";
        int found = 0;
        // Counts the reports that start with the source's own file name and hold the failed call.
        // Other reports are let through, but this one has to come exactly once.
        for (const ReportCapture::Report& report : reports.Reports())
            if (report.message.rfind("Runtime/Audio/AudioSource(", 0) == 0 &&
                report.message.find(expected) != std::string::npos)
                ++found;
        EXPECT_EQ(found, 1) << c.call;
    }
    FMOD_REVERB_CHANNELPROPERTIES properties{};
    source.GetMainChannel()->getReverbProperties(&properties);
    EXPECT_EQ(properties.Room, 1000) << "every update after a failed one sets the send again";
}

TEST_F(AudioSceneTest, RoutingFollowsTheTwoListenerFlagsAndBypassSkipsTheWetGroup)
{
    struct Case
    {
        bool bypassListenerEffects, ignoreListenerVolume;
        const char* parent;
    };
    // The first flag picks between the FX and NoFX groups, the second between using and ignoring
    // the listener volume.
    const Case cases[] = {{false, false, "FX_UseVol"},
                          {false, true, "FX_IgnoreVol"},
                          {true, false, "NoFX_UseVol"},
                          {true, true, "NoFX_IgnoreVol"}};
    AudioSource& source = MakeSourceAndListener();
    source.SetClip(&BankClip(kRate, 1, 100));
    source.Play(0.0);
    for (const Case& c : cases)
    {
        source.SetBypassListenerEffects(c.bypassListenerEffects);
        source.SetIgnoreListenerVolume(c.ignoreListenerVolume);
        FMOD::ChannelGroup* parent = nullptr;
        source.GetWetGroup()->getParentGroup(&parent);
        EXPECT_EQ(GroupName(parent), c.parent);
        // Normally the voice's path runs from the dry group through the wet group to the manager's
        // group.
        source.GetDryGroup()->getParentGroup(&parent);
        EXPECT_EQ(GroupName(parent), "ASrcWetGroup");
        // Bypassing the source's effects hangs the dry group straight under the manager's group,
        // so the sound no longer passes the wet group.
        source.SetBypassEffects(true);
        source.GetDryGroup()->getParentGroup(&parent);
        EXPECT_EQ(GroupName(parent), c.parent);
        // Undone at once, so the next case again finds the dry group under the wet one.
        source.SetBypassEffects(false);
    }
    // The listener volume reaches only the sources that do not ignore it.
    m_Manager->m_Volume = 0.5f;
    // Loading again is what carries the changed volume to the manager's groups.
    m_Manager->OnLoaded(0);
    source.SetBypassListenerEffects(false);
    source.SetIgnoreListenerVolume(false);
    Update();
    Render(1000);
    std::vector<float> used = Render(1000);
    source.SetIgnoreListenerVolume(true);
    std::vector<float> ignored = Render(1000);
    // The clip holds one constant sample, so blocks rendered at different times can be compared.
    // With a listener volume of 0.5, the source that ignores it is twice as loud.
    EXPECT_NEAR(used[0] * 2.0f, ignored[0], 1e-7f);
}

TEST_F(AudioSceneTest, SettersClampAndRefuseWhatNoVoiceCanTake)
{
    AudioSource& source = MakeSourceAndListener();
    source.SetVolume(2.0f);
    EXPECT_EQ(source.GetVolume(), 1.0f);
    source.SetPriority(-3);
    EXPECT_EQ(source.GetPriority(), 0);
    source.SetDopplerLevel(9.0f);
    EXPECT_EQ(source.GetDopplerLevel(), 5.0f);
    source.SetMinDistance(-1.0f);
    EXPECT_EQ(source.GetMinDistance(), 0.0f);
    source.SetMinDistance(5.0f);
    // A maximum below the minimum is raised to it, so the range can be empty but not reversed.
    source.SetMaxDistance(2.0f);
    EXPECT_EQ(source.GetMaxDistance(), 5.0f);
    source.SetPan(-4.0f);
    EXPECT_EQ(source.GetPan(), -1.0f);
    source.SetSpatialBlend(3.0f);
    EXPECT_EQ(source.GetSpatialBlend(), 1.0f);
    source.SetSpread(90.0f);
    EXPECT_FLOAT_EQ(source.GetSpread(), 90.0f);
    // Setting a plain spread replaces the whole curve by a single key, so it no longer varies with
    // distance.
    EXPECT_EQ(source.GetSpreadCurve().GetKeyCount(), 1);

    ReportCapture reports;
    source.SetPitch(2.0f);
    // Infinity and NaN are refused and not clamped, so the last good pitch, 2, stays in place.
    source.SetPitch(INFINITY);
    source.SetPitch(NAN);
    EXPECT_EQ(source.GetPitch(), 2.0f);
    EXPECT_TRUE(reports.Contains("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"));
    EXPECT_TRUE(reports.Contains("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"));
    AudioClip& compressed = BankClip(kRate, 1, 100, AudioClip::kCompressedInMemory);
    // The bank itself holds plain 16-bit samples, so the format is set by hand to make the source
    // treat the clip as compressed.
    compressed.m_CompressionFormat = 1;
    source.SetClip(&compressed);
    source.SetPitch(-1.0f);
    // Refused, not clamped: such a clip cannot play backwards, and the former pitch stays.
    EXPECT_EQ(source.GetPitch(), 2.0f);
    EXPECT_TRUE(reports.Contains("Attempt to set pitch to a negative value"));
    AudioClip& plain = BankClip(kRate, 1, 100);
    source.SetClip(&plain);
    source.SetPitch(-1.0f);
    EXPECT_EQ(source.GetPitch(), -1.0f) << "an uncompressed clip plays backwards";
}

TEST_F(AudioSceneTest, TimeIsThePositionOverTheClipRate)
{
    AudioSource& source = MakeSourceAndListener();
    EXPECT_EQ(source.GetTime(), 0.0f) << "no clip";
    AudioClip& clip = BankClip(2 * kRate, 1, 100);
    source.SetClip(&clip);
    // There is no voice yet, so the source stores the position itself: 0.5 s at 48000 is sample
    // 24000.
    source.SetTime(0.5f);
    EXPECT_EQ(source.GetTimeSamples(), unsigned(kRate / 2));
    source.Play(0.0);
    Update();
    EXPECT_EQ(Position(source), unsigned(kRate / 2)) << "play starts from the stored position";
    Render(kRate / 4);
    // A quarter of a second has been rendered. The tolerance of 1024 frames, about 0.021 s, allows
    // for a position that moves on in blocks.
    EXPECT_NEAR(source.GetTime(), 0.5f + 0.25f, 1024.0f / kRate);
    // A clip that cannot tell its rate gives no time rather than a division by zero.
    clip.m_Frequency = 0;
    EXPECT_EQ(source.GetTime(), 0.0f);
}

TEST_F(AudioSceneTest, StoredSourcesReadBackAndDamagedOnesTakeUsableValues)
{
    AudioSource& source = MakeSourceAndListener();
    source.SetVolume(0.5f);
    source.SetPitch(1.25f);
    source.SetMinDistance(2.0f);
    source.SetMaxDistance(40.0f);
    source.SetRolloffMode(AudioSource::kRolloffLinear);
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    writer.AddEngineObject(1, source);
    dynamic_array<uint8_t> file(kMemTempAlloc);
    ASSERT_TRUE(writer.Write(file));
    // Reads a file image into a new source and checks it. A file that does not open returns false,
    // which is a proper outcome for damaged bytes; one that does open has to end up with usable
    // values.
    auto read = [&](const uint8_t* bytes, uint64_t size, bool expectSame)
    {
        int32_t result = 0;
        SerializedFile* opened = OpenSerializedFileFromMemory(bytes, size, 0, result);
        if (opened == nullptr)
            return false;
        auto* copy = dynamic_object_cast<AudioSource>(CreateObjectOfClass(AudioSource::kClassID));
        Object* targets[1] = {copy};
        ReadEveryObjectInto(*opened, targets, 1);
        opened->Release();
        // Brings values read from the file back into range. The checks below hold for damaged
        // files only because this runs first.
        copy->CheckConsistency();
        // Exact values are asked only of the undamaged file, since a flipped bit can turn a volume
        // into another valid one.
        if (expectSame)
        {
            EXPECT_FLOAT_EQ(copy->GetVolume(), 0.5f);
            EXPECT_FLOAT_EQ(copy->GetPitch(), 1.25f);
            EXPECT_FLOAT_EQ(copy->GetMinDistance(), 2.0f);
            EXPECT_FLOAT_EQ(copy->GetMaxDistance(), 40.0f);
            EXPECT_EQ(copy->GetRolloffMode(), AudioSource::kRolloffLinear);
        }
        for (float value : {copy->GetVolume(), copy->GetPitch(), copy->GetMinDistance(),
                            copy->GetMaxDistance(), copy->GetDopplerLevel(), copy->GetPan()})
            EXPECT_TRUE(std::isfinite(value));
        EXPECT_GE(copy->GetVolume(), 0.0f);
        EXPECT_LE(copy->GetVolume(), 1.0f);
        // The setters keep this order, but reading fills the fields without them, so it is checked
        // again here.
        EXPECT_GE(copy->GetMaxDistance(), copy->GetMinDistance());
        EXPECT_GT(copy->GetRolloffCurve().GetKeyCount(), 0);
        DestroyObjectWithChecks(copy, true);
        return true;
    };
    // The undamaged file has to read back first; otherwise the damaged runs would pass merely
    // because nothing opens.
    ASSERT_TRUE(read(file.data(), file.size(), true));
    auto damaged = [&](const uint8_t* bytes, uint64_t size) { return read(bytes, size, false); };
    OpenEveryTruncation(file, damaged, "source");
    // The fixed seed gives the same bit flips on each run, so a failure can be repeated.
    std::mt19937 random(82);
    EXPECT_GT(OpenBitFlippedCopies(file, damaged, random, 200), 0);
}
} // namespace AudioSourceTests
