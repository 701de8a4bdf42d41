// The audio natives behind the managed engine classes on the real audio
// module: their names and order, the start values the play calls hand the
// source, what they refuse, and the script clips they make.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "managed/engine/core/Binding.h"
#include "runtime/foundation/object/ScriptingTie.h"
#include "tests/bindings/audio/AudioNativesTestSupport.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/support/ReportCapture.h"

namespace AudioBindingsTests
{
namespace
{
using managed_tests::RaisedMessage;
using ManagedClip = TavroEngine::AudioClip;
using ManagedSource = TavroEngine::AudioSource;

// Collects the registered native names of the audio classes, in the order the visitor hands them
// out. The order is kept because the first test compares whole lists, so a swapped pair fails as
// surely as a missing name.
std::vector<std::string> AudioBindingNames()
{
    std::vector<std::string> names;
    // The callback captures nothing, so the result vector travels through the user pointer and is
    // cast back inside.
    VisitScriptingBindings(
        [](const ScriptingBindingEntry& entry, void* user)
        {
            std::string name = entry.name;
            // Searching backwards from position 0 can only match at the very start, so this is a
            // prefix test. A name that holds the text further in is left out.
            if (name.rfind("TavroEngine.Audio", 0) == 0)
                static_cast<std::vector<std::string>*>(user)->push_back(name);
        },
        &names);
    return names;
}

// Pins the registration table itself: adding, removing or moving an audio native means changing
// this list in step.
TEST(AudioBindingTable, TheSixtyOneNamesRegisterInTheirOrder)
{
    // The list is built in three parts: 29 names written out here, 15 properties with a getter and
    // a setter each, and 2 helpers at the end. That is 29 + 30 + 2 = 61.
    std::vector<std::string> expected = {"AudioClip::get_samples",
                                         "AudioClip::get_channels",
                                         "AudioClip::get_frequency",
                                         "AudioClip::get_loadState",
                                         "AudioClip::GetData",
                                         "AudioClip::SetData",
                                         "AudioClip::Construct_Internal",
                                         "AudioClip::Init_Internal",
                                         "AudioListener::get_volume",
                                         "AudioSource::get_volume",
                                         "AudioSource::set_volume",
                                         "AudioSource::get_pitch",
                                         "AudioSource::set_pitch",
                                         "AudioSource::get_time",
                                         "AudioSource::set_time",
                                         "AudioSource::get_timeSamples",
                                         "AudioSource::set_timeSamples",
                                         "AudioSource::get_clip",
                                         "AudioSource::set_clip",
                                         "AudioSource::Play",
                                         "AudioSource::PlayDelayed",
                                         "AudioSource::PlayScheduled",
                                         "AudioSource::SetScheduledStartTime",
                                         "AudioSource::SetScheduledEndTime",
                                         "AudioSource::Stop",
                                         "AudioSource::INTERNAL_CALL_Pause",
                                         "AudioSource::get_isPlaying",
                                         "AudioSource::INTERNAL_CALL_ReadPlayback",
                                         "AudioSource::PlayOneShot"};
    // These properties register as pairs, the getter directly before its setter, so "loop" yields
    // get_loop and then set_loop.
    for (const char* property :
         {"loop", "ignoreListenerVolume", "playOnAwake", "ignoreListenerPause", "velocityUpdateMode",
          "panStereo", "spatialBlend", "bypassEffects", "dopplerLevel", "spread", "priority", "mute",
          "minDistance", "maxDistance", "rolloffMode"})
    {
        expected.push_back(std::string("AudioSource::get_") + property);
        expected.push_back(std::string("AudioSource::set_") + property);
    }
    expected.push_back("AudioSource::GetOutputDataHelper");
    expected.push_back("AudioSource::GetSpectrumDataHelper");
    // The common prefix is added last. "AudioClip::get_samples" becomes
    // "TavroEngine.AudioClip::get_samples", the form in which AudioBindingNames returns it.
    for (std::string& name : expected)
        name = "TavroEngine." + name;
    // Checks the list built here before it is compared, so a slip in the expectation shows as a
    // wrong count and not as a long list difference.
    ASSERT_EQ(expected.size(), 61u);
    EXPECT_EQ(AudioBindingNames(), expected);
}

// Looks from the managed side, where the test above looks at the native table: each audio slot in
// the wrappers' linked list must find a native under its full name. A misspelling on either side
// leaves the slot unresolved.
TEST(AudioBindingTable, EveryManagedAudioWrapperResolves)
{
    int checked = 0;
    for (TavroEngine::BindingSlot* slot = TavroEngine::BindingSlot::First(); slot; slot = slot->Next())
    {
        std::string_view name = slot->GetFullName();
        if (!name.starts_with("TavroEngine.Audio"))
            continue;
        EXPECT_NE(pravik_resolve_internal_call(slot->GetFullName()), nullptr) << name;
        ++checked;
    }
    // Without the count, an empty slot list would pass, as the loop would check nothing.
    EXPECT_EQ(checked, 61);
}

// The optional delay counts samples at 44100 per second whatever the output rate, so 44100 means
// one second, which is kRate ticks on the DSP clock. The start is reckoned from the update that
// follows the call and not from the call itself.
TEST_F(AudioNativesTest, PlayWithASampleDelayWarnsAndStartsASecondAfterTheUpdate)
{
    ::AudioSource& source = MakeSourceAndListener();
    source.SetClip(&BankClip(kRate, 1, 16384));
    ManagedSource* managed = SourceWrapper(source);
    ReportCapture reports;
    managed->Play(44100);
    EXPECT_EQ(reports.CountContaining("Delayed playback via the optional argument of Play is deprecated. Use "
                                      "PlayDelayed instead!"),
              1);
    EXPECT_EQ(reports.Reports().front().instanceID, source.GetInstanceID());
    // The clock moves on 2000 ticks between the call and the update. A start reckoned at the call
    // would miss these ticks and land on kRate alone.
    Render(2000);
    Update();
    EXPECT_EQ(StartTick(source), 2000u + kRate);

    // Dropping the earlier warning lets the next check see only what the second Play reports.
    reports.Clear();
    managed->Stop();
    managed->Play();
    EXPECT_FALSE(reports.Contains("deprecated")) << "no delay, no warning";
}

// PlayDelayed takes seconds from now and PlayScheduled an absolute time on the DSP clock. The same
// clock position is used for each case so that the two readings can be told apart.
TEST_F(AudioNativesTest, TheStartValuesOfTheDelayedAndScheduledPlays)
{
    struct Case
    {
        const char* call;
        double argument;
        uint64_t tick; // after an update at tick 1000
    };
    // With the clock at 1000, a delay of 0.5 gives 1000 + kRate / 2, while a schedule of 1.0 gives
    // kRate, with no 1000 added. Negative values and a schedule of zero are already past and start
    // at once.
    const Case cases[] = {
        {"PlayDelayed", -2.0, 1000},  {"PlayDelayed", 0.5, 1000 + kRate / 2}, {"PlayScheduled", -5.0, 1000},
        {"PlayScheduled", 0.0, 1000}, {"PlayScheduled", 1.0, kRate},
    };
    Add<AudioListener>(Make("listener"));
    // The clock is moved once, before the loop. Nothing in the loop renders, so each source is
    // started at tick 1000.
    Render(1000);
    for (const Case& c : cases)
    {
        ::AudioSource& source = Add<AudioSource>(Make("source"));
        // Keeps the source from starting by itself, so the start tick can only come from the call
        // under test.
        source.SetPlayOnAwake(false);
        source.SetClip(&BankClip(kRate, 1, 16384));
        ManagedSource* managed = SourceWrapper(source);
        if (std::string(c.call) == "PlayDelayed")
            managed->PlayDelayed(float(c.argument));
        else
            managed->PlayScheduled(c.argument);
        Update();
        const uint64_t tick = StartTick(source);
        // A source that starts at once may carry any tick up to the present, including the 0 that
        // StartTick gives when no start was set. Later starts must match exactly.
        EXPECT_TRUE(tick == c.tick || (c.tick == 1000 && tick <= 1000))
            << c.call << "(" << c.argument << ") starts at " << tick;
        // A source counts as playing while its start still lies ahead, as in the cases of 0.5 and
        // 1.0 seconds.
        EXPECT_TRUE(managed->get_isPlaying());
    }
}

TEST_F(AudioNativesTest, PitchRefusesInfinityAndNaNWithTheirWarnings)
{
    ::AudioSource& source = MakeSourceAndListener();
    ManagedSource* managed = SourceWrapper(source);
    // A known finite pitch goes in first. Reading 1.5 back after each refusal shows that the bad
    // value was dropped and not clamped or stored.
    managed->set_pitch(1.5f);
    struct Case
    {
        float pitch;
        const char* warning;
    };
    const Case cases[] = {
        {std::numeric_limits<float>::infinity(),
         "Attempt to set pitch to infinite value from script ignored!"},
        {-std::numeric_limits<float>::infinity(),
         "Attempt to set pitch to infinite value from script ignored!"},
        {std::numeric_limits<float>::quiet_NaN(), "Attempt to set pitch to NaN value from script ignored!"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the counts apart, so each refused value must give
        // exactly one report of its own.
        ReportCapture reports;
        managed->set_pitch(c.pitch);
        EXPECT_EQ(reports.CountContaining(c.warning), 1) << c.warning;
        // The total is checked beside the text, so an infinite pitch that also set off the NaN
        // warning would fail here.
        EXPECT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Reports().front().mode, uint32_t(kLogModeWarningWithPosition));
        EXPECT_EQ(reports.Reports().front().instanceID, source.GetInstanceID());
        EXPECT_FLOAT_EQ(managed->get_pitch(), 1.5f);
    }
}

// Sets values through the managed wrapper and reads them back partly from the engine object and
// partly through the managed getters. Several values lie out of range on purpose, to show that the
// source's own limits apply to scripts too.
TEST_F(AudioNativesTest, PropertiesReachTheSourceThroughItsSetters)
{
    ::AudioSource& source = MakeSourceAndListener();
    ManagedSource* managed = SourceWrapper(source);
    managed->set_volume(2.0f); // the source clamps
    managed->set_panStereo(-0.25f);
    managed->set_spatialBlend(0.75f);
    // Above the upper limit: 9 comes back as 5 below. The priority of 300 likewise comes back as
    // 256.
    managed->set_dopplerLevel(9.0f);
    managed->set_spread(90.0f);
    managed->set_priority(300);
    managed->set_minDistance(3.0f);
    // Must follow the minimum. With the minimum at 3 already, a maximum of 2 is raised to 3; the
    // order of the two calls is what puts the limit to the test.
    managed->set_maxDistance(2.0f);
    managed->set_loop(true);
    managed->set_mute(true);
    managed->set_bypassEffects(true);
    managed->set_ignoreListenerVolume(true);
    managed->set_ignoreListenerPause(true);
    managed->set_playOnAwake(true);
    // The enums are passed by number, and the checks below compare numbers as well, so the managed
    // value must reach the engine unchanged.
    managed->set_velocityUpdateMode(TavroEngine::AudioVelocityUpdateMode(1));
    managed->set_rolloffMode(TavroEngine::AudioRolloffMode(1));
    EXPECT_FLOAT_EQ(source.GetVolume(), 1.0f);
    EXPECT_FLOAT_EQ(managed->get_panStereo(), -0.25f);
    EXPECT_FLOAT_EQ(managed->get_spatialBlend(), 0.75f);
    EXPECT_FLOAT_EQ(managed->get_dopplerLevel(), 5.0f);
    EXPECT_FLOAT_EQ(managed->get_spread(), 90.0f);
    EXPECT_EQ(managed->get_priority(), 256);
    EXPECT_FLOAT_EQ(managed->get_minDistance(), 3.0f);
    EXPECT_FLOAT_EQ(managed->get_maxDistance(), 3.0f) << "never below the minimum";
    EXPECT_TRUE(source.GetLoop() && source.GetMute() && source.GetBypassEffects());
    EXPECT_TRUE(source.GetIgnoreListenerVolume() && source.GetIgnoreListenerPause() &&
                source.GetPlayOnAwake());
    EXPECT_EQ(source.GetVelocityUpdateMode(), 1);
    EXPECT_EQ(int(managed->get_rolloffMode()), 1);
    // These three flags were read from the engine object above. Reading them again through the
    // wrapper covers the managed getters too.
    EXPECT_TRUE(managed->get_loop() && managed->get_mute() && managed->get_bypassEffects());
}

TEST_F(AudioNativesTest, ClipsPassBothWaysAndPlayOneShotIgnoresANullClip)
{
    ::AudioSource& source = MakeSourceAndListener();
    ManagedSource* managed = SourceWrapper(source);
    EXPECT_EQ(managed->get_clip(), nullptr);
    ::AudioClip& clip = BankClip(kRate, 1, 16384);
    // Wrappers keep their identity: the getter below must return this same pointer, not a second
    // wrapper for the same clip.
    ManagedClip* managedClip = Managed<ManagedClip>(clip);
    managed->set_clip(managedClip);
    EXPECT_EQ(source.GetClip(), &clip);
    EXPECT_EQ(managed->get_clip(), managedClip);
    // Null is a valid clip here and clears the source, whereas a null clip given to PlayOneShot is
    // skipped without a report.
    managed->set_clip(nullptr);
    EXPECT_EQ(source.GetClip(), nullptr);

    ReportCapture reports;
    managed->PlayOneShot(nullptr, 1.0f);
    EXPECT_EQ(source.GetOneShotCount(), 0);
    EXPECT_EQ(reports.Count(), 0u);
    // The same call with a real clip raises the count, which shows that the zero above came from
    // the null and not from a call that does nothing.
    managed->PlayOneShot(managedClip, 0.5f);
    EXPECT_EQ(source.GetOneShotCount(), 1);
}

// The one read of a source's playback answers as its three reads do in
// every state of the source: no clip, stopped at a position, playing,
// paused and played again, waiting for a delayed start, with a one-shot.
TEST_F(AudioNativesTest, ThePlaybackReadAnswersAsTheThreeReads)
{
    ::AudioSource& source = MakeSourceAndListener();
    ManagedSource* managed = SourceWrapper(source);
    ManagedClip* managedClip = Managed<ManagedClip>(BankClip(kRate, 1, 16384));
    // What the read must overwrite: a clip the source never has.
    ManagedClip* stranger = Managed<ManagedClip>(BankClip(kRate, 1, 512));
    // Compares the combined read with the three separate getters and returns whether the source
    // plays. The caller can then also pin the expected state, since four reads that agree could
    // still all be wrong.
    auto expectSame = [managed, stranger](const char* what)
    {
        // Both outputs start with values that cannot be right, a foreign clip and position -1. A
        // read that leaves one of them unwritten, say when the source has no clip, fails the
        // comparison.
        ManagedClip* clip = stranger;
        int32_t position = -1;
        const bool playing = managed->ReadPlayback(clip, position);
        EXPECT_EQ(playing, managed->get_isPlaying()) << what;
        EXPECT_EQ(clip, managed->get_clip()) << what;
        EXPECT_EQ(position, managed->get_timeSamples()) << what;
        return playing;
    };
    EXPECT_FALSE(expectSame("without a clip"));
    managed->set_clip(managedClip);
    // A position other than zero on a stopped source, so that a read which answers 0 whenever
    // nothing plays is caught.
    managed->set_timeSamples(1200);
    EXPECT_FALSE(expectSame("stopped at a position"));
    managed->Play();
    EXPECT_TRUE(expectSame("playing"));
    managed->Pause();
    EXPECT_FALSE(expectSame("paused"));
    managed->Play();
    EXPECT_TRUE(expectSame("played again"));
    managed->Stop();
    // No update runs before the check, so the source must count as playing as soon as the delayed
    // start is asked for.
    managed->PlayDelayed(2.0f);
    EXPECT_TRUE(expectSame("waiting to start"));
    managed->Stop();
    EXPECT_FALSE(expectSame("stopped again"));
    managed->PlayOneShot(managedClip, 0.5f);
    EXPECT_TRUE(expectSame("with a one-shot"));
    managed->Pause();
    // Only the agreement of the reads is checked here; whether a paused one-shot counts as playing
    // is left open.
    expectSame("a one-shot paused");
}

TEST_F(AudioNativesTest, ADestroyedReceiverRaisesBeforeAnythingHappens)
{
    ::AudioSource& source = MakeSourceAndListener();
    // Both wrappers are taken while their engine objects live. They outlast the destruction below,
    // and that leaves a managed receiver with no engine object behind it.
    ManagedSource* managed = SourceWrapper(source);
    ::AudioClip& clip = BankClip(100, 1, 1);
    ManagedClip* managedClip = Managed<ManagedClip>(clip);
    DestroyObjectWithChecks(&source, true);
    DestroyObjectWithChecks(&clip, true);
    ReportCapture reports;
    // The delay is there on purpose: a live source would warn about it, so the empty report list
    // below proves that the receiver is checked before the warning.
    EXPECT_EQ(RaisedMessage([&] { managed->Play(44100); }, "NullReferenceException"), "");
    EXPECT_EQ(RaisedMessage([&] { managed->get_volume(); }, "NullReferenceException"), "");
    EXPECT_EQ(RaisedMessage([&] { managedClip->get_samples(); }, "NullReferenceException"), "");
    EXPECT_EQ(reports.Count(), 0u) << "not even the deprecation warning";
}

// A clip without data is not an exception for the script: both calls return false and report the
// clip by name. A bad offset or an empty array raises instead, as the next test shows.
TEST_F(AudioNativesTest, GetDataOfAClipWithoutChannelsReportsAndLeavesTheArray)
{
    // Made directly by class and never given a sound or a shape, so it has no channels.
    auto* clip = dynamic_object_cast<::AudioClip>(CreateObjectOfClass(::AudioClip::kClassID));
    m_Clips.push_back(clip);
    clip->SetName("empty");
    ManagedClip* managed = Managed<ManagedClip>(*clip);
    auto* data = pravik::Array<float>::New(4);
    // A marker in the middle of the array. It must survive the failed read, which shows that the
    // array is neither filled nor cleared.
    data->Data()[2] = 7.0f;
    ReportCapture reports;
    EXPECT_FALSE(managed->GetData(data, 0));
    EXPECT_EQ(reports.CountContaining("AudioClip.GetData failed; AudioClip empty contains no data"), 1);
    EXPECT_EQ(reports.Reports().front().instanceID, clip->GetInstanceID());
    EXPECT_EQ(data->Data()[2], 7.0f);
    EXPECT_FALSE(managed->SetData(data, 0));
    EXPECT_EQ(reports.CountContaining("AudioClip.SetData failed; AudioClip empty contains no data"), 1);
}

TEST_F(AudioNativesTest, SetDataRefusesAnOffsetOutsideTheClipAndAnEmptyArray)
{
    // Offsets count frames across both channels, so the valid ones for this clip run from 0 to
    // 999.
    ManagedClip* clip = ManagedClip::Create(System::String::New("data"), 1000, 2, kRate, false);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->get_samples(), 1000);
    // Twenty floats are 10 frames of 2 channels. Written at offset 990 they end at frame 1000,
    // exactly the end of the clip, so nothing wraps or is cut.
    auto* block = pravik::Array<float>::New(20);
    // Each sample has its own value, from 0 to 19/32, so samples that are shifted or have their
    // channels swapped show up in the comparison.
    for (uint32_t i = 0; i < block->Length(); ++i)
        block->Data()[i] = float(i) / 32.0f;
    const char* kOffset = "AudioClip.SetData failed; invalid offsetSamples";
    // 1000 is the first offset past the end and -1 the last one before the start, so both edges of
    // the range are covered.
    EXPECT_EQ(RaisedMessage([&] { clip->SetData(block, 1000); }, "ArgumentException"), kOffset);
    EXPECT_EQ(RaisedMessage([&] { clip->SetData(block, -1); }, "ArgumentException"), kOffset);
    // The offset 0 is valid here, so the message can only be about the array.
    EXPECT_EQ(RaisedMessage([&] { clip->SetData(pravik::Array<float>::New(0), 0); }, "ArgumentException"),
              "AudioClip.SetData failed; invalid data");

    EXPECT_TRUE(clip->SetData(block, 990));
    auto* back = pravik::Array<float>::New(20);
    EXPECT_TRUE(clip->GetData(back, 990));
    for (uint32_t i = 0; i < back->Length(); ++i)
        EXPECT_FLOAT_EQ(back->Data()[i], block->Data()[i]) << i;
}

TEST_F(AudioNativesTest, CreateMakesAScriptClipOfTheGivenShape)
{
    ManagedClip* clip = ManagedClip::Create(System::String::New("c"), 44100, 1, 44100, false);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->get_samples(), 44100);
    EXPECT_EQ(clip->get_channels(), 1);
    EXPECT_EQ(clip->get_frequency(), 44100);
    // 2 is the managed value for a loaded sound, as the mapping test below pins. A clip made by a
    // script is ready without any update.
    EXPECT_EQ(int(clip->get_loadState()), 2);
    ::AudioClip* native = Native(clip);
    ASSERT_NE(native, nullptr);
    m_Clips.push_back(native);
    EXPECT_STREQ(native->GetName(), "c");
    ASSERT_NE(native->GetSoundHandle().GetInstance(), nullptr);
    // Compares the whole mode word of a clip that is not streamed. The streamed clip in the script
    // filter tests has a different one.
    EXPECT_EQ(native->GetSoundHandle().GetInstance()->m_Mode, FMOD_MODE(0x552));
}

TEST_F(AudioNativesTest, TheLoadStateOfTheSoundMapsOntoTheManagedOne)
{
    ManagedClip* clip = ManagedClip::Create(System::String::New("states"), 100, 1, kRate, false);
    ASSERT_NE(clip, nullptr);
    m_Clips.push_back(Native(clip));
    SoundHandle::Instance* instance = Native(clip)->GetSoundHandle().GetInstance();
    ASSERT_NE(instance, nullptr);
    // Pairs of sound state and managed state. Both opening states fold into 1, as a script sees
    // only that loading goes on, and a number outside the known states, here 9, falls back to 0.
    const int kMapped[][2] = {{SoundHandle::kLoadStateContainerOpening, 1},
                              {SoundHandle::kLoadStateSoundOpening, 1},
                              {SoundHandle::kLoadStateLoaded, 2},
                              {SoundHandle::kLoadStateFailed, 3},
                              {9, 0}};
    for (const auto& pair : kMapped)
    {
        // The state is written straight into the sound, so each mapping is tested without bringing
        // about a real load or failure.
        instance->m_LoadState = pair[0];
        EXPECT_EQ(int(clip->get_loadState()), pair[1]) << "sound state " << pair[0];
    }
    // The last row left 9 in the sound, so the true state is put back before the fixture tears
    // down.
    instance->m_LoadState = SoundHandle::kLoadStateLoaded;
}

TEST_F(AudioNativesTest, AClipWhoseSoundFailsWhileLoadingEndsWithoutSound)
{
    const std::string path = m_Folder / "broken.resource";
    // The bytes form no sound container, so the load starts normally and fails only when the
    // loader reads them.
    WriteTestFile(path, std::string(256, 'x'));
    auto* clip = dynamic_object_cast<::AudioClip>(CreateObjectOfClass(::AudioClip::kClassID));
    m_Clips.push_back(clip);
    // The fields a loaded asset would bring are filled in by hand. The size matches the 256 bytes
    // written, so it is the content that fails and not a short read.
    clip->m_Channels = 1;
    clip->m_Frequency = kRate;
    clip->m_BitsPerSample = 16;
    clip->m_Length = 1.0f;
    clip->m_PreloadAudioData = true;
    clip->m_LoadInBackground = true;
    clip->m_Resource.m_Source = path.c_str();
    clip->m_Resource.m_Size = 256;
    // Starts the load; with preloading and background loading both set, the call returns while the
    // loader thread still works.
    clip->OnLoaded(0);
    ManagedClip* managed = Managed<ManagedClip>(*clip);
    // Needed for the checks at the end: a load that never started would also show state 0 and no
    // sound, and the test would pass without testing anything.
    ASSERT_NE(clip->GetLoadState(), SoundHandle::kLoadStateNone);
    // The loader thread decides; each update looks at what it decided, and
    // a sound that failed is disposed in the update that sees it fail.
    while (clip->GetLoadState() == SoundHandle::kLoadStateContainerOpening ||
           clip->GetLoadState() == SoundHandle::kLoadStateSoundOpening)
    {
        EXPECT_EQ(int(managed->get_loadState()), 1);
        Update();
    }
    // Not 3, the failed state: the update that sees the failure also disposes of the sound, so the
    // script finds a clip with nothing loaded.
    EXPECT_EQ(int(managed->get_loadState()), 0);
    EXPECT_TRUE(clip->GetSoundHandle().IsNull());
}

// A script clip whose reader writes 0.5 into every sample.
struct HalfReader
{
    // Static because the delegate is built from the function's address as a template argument,
    // which leaves no room for captured state.
    static void Read(pravik::Array<float>* data)
    {
        for (uint32_t i = 0; i < data->Length(); ++i)
            data->Data()[i] = 0.5f;
    }
};

TEST_F(AudioNativesTest, AScheduledScriptClipIsSilentBeforeItsTimeAndSoundsFromIt)
{
    using Reader = ManagedClip::PCMReaderCallback;
    // Two seconds long, so there is still sound to hear after the second of silence before the
    // start.
    ManagedClip* clip = ManagedClip::Create(System::String::New("half"), 2 * kRate, 1, kRate, false,
                                            pravik::NewDelegate<Reader, &HalfReader::Read>(), nullptr);
    ASSERT_NE(clip, nullptr);
    m_Clips.push_back(Native(clip));
    ::AudioSource& source = MakeSourceAndListener();
    ManagedSource* managed = SourceWrapper(source);
    managed->set_clip(clip);
    // An absolute clock time. Nothing has been rendered yet, so the start falls at tick kRate.
    managed->PlayScheduled(1.0);
    Update();
    // Covers ticks 0 to kRate - 1, the last one before the start. A voice that began a single
    // frame early would break the silence.
    std::vector<float> before = Render(kRate);
    EXPECT_TRUE(Silent(before));
    std::vector<float> after = Render(1000);
    // The first frame of this block is tick kRate itself, so index 0 means that the start is exact
    // to the sample.
    EXPECT_EQ(FirstSound(after), 0);
    // Half amplitude times the square root of one half is about 0.354, the share each side gets
    // from a centred mono voice.
    EXPECT_NEAR(after[0], 0.5f * std::sqrt(0.5f), 1e-6f) << "a 2-D mono voice in the middle";
}

TEST_F(AudioNativesTest, TheListenerVolumeIsTheAppliedOne)
{
    EXPECT_FLOAT_EQ(TavroEngine::AudioListener::get_volume(), 1.0f);
    // Writes the wanted volume only. The getter follows the applied volume, so the comparison
    // comes after an update.
    m_Manager->m_Volume = 0.25f;
    Update();
    EXPECT_FLOAT_EQ(TavroEngine::AudioListener::get_volume(), m_Manager->GetAppliedVolume());
}

// Global because the handler is a plain function bound at compile time and cannot carry a
// reference to a local list.
std::vector<bool> g_Changes;
void OnChanged(bool deviceWasChanged)
{
    g_Changes.push_back(deviceWasChanged);
}

TEST_F(AudioNativesTest, AConfigurationChangeReachesTheManagedHandler)
{
    using Handler = TavroEngine::AudioSettings::AudioOutputChangedHandler;
    g_Changes.clear();
    TavroEngine::AudioSettings::OnAudioConfigurationChanged = pravik::NewDelegate<Handler, &OnChanged>();
    // Marking and dispatching are separate steps. Each flag is dispatched before the next is
    // marked, so the handler runs once for each, first with true and then with false.
    m_Manager->MarkConfigurationChanged(true);
    m_Manager->DispatchConfigurationChanged();
    m_Manager->MarkConfigurationChanged(false);
    m_Manager->DispatchConfigurationChanged();
    // The handler is static and would outlive this test, so it is cleared before later tests can
    // set it off.
    TavroEngine::AudioSettings::OnAudioConfigurationChanged = nullptr;
    EXPECT_EQ(g_Changes, (std::vector<bool>{true, false}));
}

} // namespace
} // namespace AudioBindingsTests
