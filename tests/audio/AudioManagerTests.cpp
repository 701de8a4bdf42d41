/*
 * Runs an AudioManager on the kit's manual output, where the mixer moves on by the frames a test
 * renders, so DSP ticks can be compared exactly. The fixture creates and registers the manager but
 * leaves it unstarted: a test first changes settings or injects kit faults, then calls Start, and
 * afterwards reads the manager's state, the kit's objects or the captured reports. The kit's
 * faults, trace and driver count, the configuration handler and the plug-in provider are global,
 * so they have to be put back before the next test. The last tests call native effect wrappers
 * directly, with a hand-made DSP state.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/audiokit/AudioKitControl.h"
#include "runtime/audio/AudioEffectWrapper.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/sound/AudioKitReport.h"
#include "runtime/audio/sound/SoundManager.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "tests/support/ReportCapture.h"

namespace
{
// A source that records what the manager asks of it.
struct RecordingSource : AudioManagedSource
{
    void FixedUpdate() override { ++fixedUpdates; }
    void Update() override { ++updates; }
    void Update3D() override { ++updates3D; }
    void UpdatePauseState() override { ++pauseUpdates; }
    void ScheduleStart(uint64_t tick) override { scheduled.push_back(tick); }
    // Counts forced calls only, so an expected 1 means one forced update, however many unforced
    // ones came with it.
    void UpdateEffectActivity(bool force) override { effectUpdates += force ? 1 : 0; }
    void ReleaseForRebuild() override { ++releases; }
    void RebuildAfterReinitialize() override { ++rebuilds; }
    int fixedUpdates = 0, updates = 0, updates3D = 0, pauseUpdates = 0, effectUpdates = 0, releases = 0,
        rebuilds = 0;
    std::vector<uint64_t> scheduled;
};

struct AudioManagerTest : ::testing::Test
{
    // Stops short of OnLoaded, so no FMOD system exists yet and a test can still change the fields
    // that start-up reads.
    void SetUp() override
    {
        audiokit::SetAutodetectOutput(FMOD_OUTPUTTYPE_MANUAL);
        manager = static_cast<AudioManager*>(CreateObjectOfClass(AudioManager::kClassID));
        SetManagerPtrInTable(kManagerAudioManager, manager);
        manager->m_SampleRate = 48000;
        // With blocks of 1000 frames, renders such as 3000 or 96000 are whole numbers of blocks.
        manager->m_DSPBufferSize = 1000;
    }
    void TearDown() override
    {
        // The FMOD system goes first, while the manager is still registered; only then is the
        // table entry cleared and the object deleted.
        manager->ReleaseOnMainThread();
        SetManagerPtrInTable(kManagerAudioManager, nullptr);
        DeleteObjectLocked(manager);
        audiokit::ClearFaults();
        audiokit::SetTraceEnabled(false);
        // The returned trace is dropped on purpose: taking it empties the record, so the next test
        // begins without old calls.
        audiokit::TakeTrace();
        // The handler is static and outlives the manager, so it would otherwise be called in later
        // tests.
        AudioManager::SetConfigurationChangeHandler(nullptr);
    }
    // The first call builds the system. A second call on a running manager applies changed
    // settings, and rebuilds only if a build setting differs.
    void Start() { manager->OnLoaded(0); }
    std::vector<float> Render(unsigned frames)
    {
        // Two floats for each frame, left and right interleaved: 3000 frames need 6000 floats.
        std::vector<float> out(size_t(frames) * 2);
        audiokit::RenderManual(manager->GetFMODSystem(), out.data(), frames);
        return out;
    }
    static std::string GroupName(FMOD::ChannelGroup* group)
    {
        // The zeroed buffer makes a failed getName give an empty string, which then fails the
        // comparison instead of reading stray bytes.
        char name[64] = {};
        group->getName(name, sizeof(name));
        return name;
    }
    AudioManager* manager = nullptr;
};
} // namespace

TEST_F(AudioManagerTest, DefaultsAndClamps)
{
    manager->Reset();
    EXPECT_EQ(manager->m_Volume, 1.0f);
    EXPECT_EQ(manager->m_DefaultSpeakerMode, 2);
    EXPECT_EQ(manager->m_VirtualVoiceCount, 512);
    EXPECT_EQ(manager->m_RealVoiceCount, 32);
    EXPECT_TRUE(manager->m_VirtualizeEffects);
    EXPECT_FALSE(manager->m_DisableAudio);
    // Each value from here on lies outside its range, and CheckConsistency moves it to the nearest
    // bound: a volume of 3 becomes 1, a rolloff scale of -1 becomes 0, and 300 real voices become
    // 255. Zero virtual voices become 1, so at least one is left.
    manager->m_Volume = 3.0f;
    manager->m_RolloffScale = -1.0f;
    manager->m_DopplerFactor = 11.0f;
    manager->m_DefaultSpeakerMode = 9;
    manager->m_SampleRate = 200000;
    manager->m_DSPBufferSize = 9000;
    manager->m_VirtualVoiceCount = 0;
    manager->m_RealVoiceCount = 300;
    manager->CheckConsistency();
    EXPECT_EQ(manager->m_Volume, 1.0f);
    EXPECT_EQ(manager->m_RolloffScale, 0.0f);
    EXPECT_EQ(manager->m_DopplerFactor, 10.0f);
    EXPECT_EQ(manager->m_DefaultSpeakerMode, 7);
    EXPECT_EQ(manager->m_SampleRate, 96000);
    EXPECT_EQ(manager->m_DSPBufferSize, 8192);
    EXPECT_EQ(manager->m_VirtualVoiceCount, 1);
    EXPECT_EQ(manager->m_RealVoiceCount, 255);
}

TEST_F(AudioManagerTest, DisabledAudioMakesNoKitCall)
{
    manager->m_DisableAudio = true;
    // Switched on right before Start, so the trace holds nothing but what start-up itself asks of
    // the kit.
    audiokit::SetTraceEnabled(true);
    Start();
    EXPECT_TRUE(audiokit::TakeTrace().empty());
    EXPECT_EQ(manager->GetFMODSystem(), nullptr);
    EXPECT_EQ(manager->GetDSPClock(), 0u);
    EXPECT_EQ(manager->GetNumOutputDrivers(), 0);
    // Nothing is compared here: the update only has to return with no FMOD system behind it.
    manager->Update();
}

TEST_F(AudioManagerTest, StartUpBuildsTheFourGroupsUnderTheMaster)
{
    Start();
    ASSERT_NE(manager->GetFMODSystem(), nullptr);
    EXPECT_EQ(GroupName(manager->GetChannelGroup_FX_IgnoreVolume()), "FX_IgnoreVol");
    EXPECT_EQ(GroupName(manager->GetChannelGroup_FX_UseVolume()), "FX_UseVol");
    EXPECT_EQ(GroupName(manager->GetChannelGroup_NoFX_IgnoreVolume()), "NoFX_IgnoreVol");
    EXPECT_EQ(GroupName(manager->GetChannelGroup_NoFX_UseVolume()), "NoFX_UseVol");
    // The groups form two chains, and in each the group that uses the volume is a child of the one
    // that ignores it. A volume set on the child therefore leaves the parent's other inputs alone.
    FMOD::ChannelGroup* parent = nullptr;
    manager->GetChannelGroup_FX_UseVolume()->getParentGroup(&parent);
    EXPECT_EQ(parent, manager->GetChannelGroup_FX_IgnoreVolume());
    manager->GetChannelGroup_NoFX_UseVolume()->getParentGroup(&parent);
    EXPECT_EQ(parent, manager->GetChannelGroup_NoFX_IgnoreVolume());
    manager->GetChannelGroup_FX_IgnoreVolume()->getParentGroup(&parent);
    EXPECT_EQ(parent, manager->GetMasterGroup());
    ASSERT_NE(manager->GetSoundManager(), nullptr);
    EXPECT_EQ(GetSoundManager(), manager->GetSoundManager());
    // The master DSP counts what the mixer mixed.
    uint64_t before = GetAudioDSPClockState().dspTick;
    Render(3000);
    // Only the difference is checked, so it does not matter where the clock stood after start-up.
    // Three blocks of 1000 frames give 3000 ticks.
    EXPECT_EQ(GetAudioDSPClockState().dspTick - before, 3000u);
    EXPECT_EQ(GetAudioDSPClockState().sampleRate, 48000u);
    EXPECT_EQ(GetAudioDSPClockState().dspBufferLength, 1000u);
}

TEST_F(AudioManagerTest, TheListenerVolumeReachesOnlyTheUseVolumeGroups)
{
    // Set before Start, because start-up is what carries the volume to the groups here.
    manager->m_Volume = 0.25f;
    Start();
    float volume = 0;
    manager->GetChannelGroup_FX_UseVolume()->getVolume(&volume);
    EXPECT_EQ(volume, 0.25f);
    manager->GetChannelGroup_NoFX_UseVolume()->getVolume(&volume);
    EXPECT_EQ(volume, 0.25f);
    // The parent has to stay at 1. If it also took 0.25, a sound in the child group would be heard
    // at 0.25 * 0.25 = 0.0625.
    manager->GetChannelGroup_FX_IgnoreVolume()->getVolume(&volume);
    EXPECT_EQ(volume, 1.0f);
    EXPECT_EQ(manager->GetAppliedVolume(), 0.25f);
}

TEST_F(AudioManagerTest, ASpeakerModeAboveTheDriversBecomesStereoButSevenIsKept)
{
    // Mode 5 is more than the manual output's driver offers, so start-up is expected to choose
    // stereo without a refused kit call.
    manager->m_DefaultSpeakerMode = 5;
    Start();
    FMOD_SPEAKERMODE mode{};
    manager->GetFMODSystem()->getSpeakerMode(&mode);
    EXPECT_EQ(mode, FMOD_SPEAKERMODE_STEREO);
    // The running system is released first, so the second Start builds a new one with mode 7.
    manager->ReleaseOnMainThread();
    manager->m_DefaultSpeakerMode = 7;
    Start();
    manager->GetFMODSystem()->getSpeakerMode(&mode);
    EXPECT_EQ(mode, FMOD_SPEAKERMODE(7));
}

TEST_F(AudioManagerTest, ARefusedSpeakerModeFallsBackToStereoWithAWarning)
{
    manager->m_DefaultSpeakerMode = 7;
    // The count of 1 makes only the first setSpeakerMode call fail. The fallback to stereo uses
    // the same operation and has to get through.
    audiokit::InjectFault("System::setSpeakerMode", FMOD_ERR_INVALID_SPEAKER, 1);
    ReportCapture reports;
    Start();
    EXPECT_TRUE(
        reports.Contains("FMOD could not set speaker mode to the one specified in the project settings. "
                         "Falling back to stereo."));
    FMOD_SPEAKERMODE mode{};
    manager->GetFMODSystem()->getSpeakerMode(&mode);
    EXPECT_EQ(mode, FMOD_SPEAKERMODE_STEREO);
}

TEST_F(AudioManagerTest, AnUnsupportedSampleRateSilentlyUsesTheCurrentOne)
{
    audiokit::InjectFault("System::setSoftwareFormat", FMOD_ERR_INVALID_PARAM, 1);
    ReportCapture reports;
    Start();
    ASSERT_NE(manager->GetFMODSystem(), nullptr);
    // No report at all is allowed, unlike the speaker mode fallback, which warns.
    EXPECT_EQ(reports.Count(), 0u);
}

TEST_F(AudioManagerTest, AFailedOutputInitIsRetriedOnceWithoutSound)
{
    // One failure hits the first init; the second attempt, on the null output, succeeds.
    audiokit::InjectFault("System::init", FMOD_ERR_OUTPUT_INIT, 1);
    ReportCapture reports;
    Start();
    EXPECT_TRUE(reports.Contains(
        "FMOD failed to initialize the output device, attempting to initialize the null output."));
    ASSERT_NE(manager->GetFMODSystem(), nullptr);
    FMOD_OUTPUTTYPE output{};
    manager->GetFMODSystem()->getOutput(&output);
    EXPECT_EQ(output, FMOD_OUTPUTTYPE_NOSOUND);
}

TEST_F(AudioManagerTest, AnOutputThatNeverStartsDisablesAudioForGood)
{
    // Two failures use up the first init and its retry on the null output, so no attempt is left.
    audiokit::InjectFault("System::init", FMOD_ERR_OUTPUT_INIT, 2);
    ReportCapture reports;
    Start();
    EXPECT_EQ(manager->GetFMODSystem(), nullptr);
    // The manager sets the flag itself. With it set, a later start makes no kit call, as in
    // DisabledAudioMakesNoKitCall.
    EXPECT_TRUE(manager->m_DisableAudio);
    EXPECT_TRUE(reports.Contains(std::string("FMOD failed to initialize ... ") +
                                 FMOD_ErrorString(FMOD_ERR_OUTPUT_INIT)));
    EXPECT_EQ(manager->GetLastErrorCode(), FMOD_ERR_OUTPUT_INIT);
}

TEST_F(AudioManagerTest, AFailedStepOfTheReverbRoutingIsReportedAndEndsIt)
{
    struct Case
    {
        const char* operation;
        int skip; // the calls of the operation that succeed first
        const char* call;
    };
    // The last two cases fail the same operation. A skip of 1 lets the first getInput succeed, so
    // the failure lands on the second one, one step deeper in the routing.
    const Case cases[] = {
        {"DSP::getOutput", 0, "dspMaster->getOutput(0, &dspMasterParent, NULL)"},
        {"DSP::getInput", 0, "dspMaster->getInput(0, &dspTarget, NULL)"},
        {"DSP::getInput", 1, "dspTarget->getInput(0, &dspTarget, NULL)"},
    };
    // The first start runs without faults; each case then goes through the routing again by way of
    // ReinitializeFMOD.
    Start();
    for (const Case& c : cases)
    {
        audiokit::InjectFault(c.operation, FMOD_ERR_INTERNAL, 1, c.skip);
        // Reached only when the failed step did not end the routing.
        audiokit::InjectFault("DSP::getNumInputs", FMOD_ERR_INTERNAL, -1);
        ReportCapture reports;
        manager->ReinitializeFMOD();
        // Cleared before the checks, so that the getNumInputs fault, which is not expected to be
        // used up, cannot reach the next case.
        audiokit::ClearFaults();
        ASSERT_NE(manager->GetFMODSystem(), nullptr)
            << c.call << ": a routing failure does not stop start-up";
        // Exactly one report proves that the routing ended at the failed step. Had it gone on, the
        // getNumInputs fault would have added a second.
        ASSERT_EQ(reports.Count(), 1u) << c.call;
        const ReportCapture::Report report = reports.Reports()[0];
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. What stands between the parentheses after the file name is not compared.
        EXPECT_EQ(report.message.rfind("Runtime/Audio/AudioManager(", 0), 0u) << report.message;
        EXPECT_NE(report.message.find(std::string(") : Error executing ") + c.call + " (" +
                                      FMOD_ErrorString(FMOD_ERR_INTERNAL) + ")"),
                  std::string::npos)
            << report.message;
        EXPECT_EQ(report.mode, kLogModeKitCall);
    }
}

TEST_F(AudioManagerTest, APauseOfTwoSecondsAddsItsTicks)
{
    Start();
    // Moves the clock off zero first, so the expected 96000 can only be the length of the pause
    // and not the clock value at its end, 106000.
    Render(10000);
    manager->SetPlayerPause(true);
    Render(96000);
    manager->SetPlayerPause(false);
    EXPECT_EQ(manager->GetPausedDSPTicks(), 96000u);
    manager->SetListenerPause(true);
    // The player pause is already lifted, so only the listener pause counts here. Passing true
    // leaves the listener pause out of the answer.
    EXPECT_TRUE(manager->IsPaused(false));
    EXPECT_FALSE(manager->IsPaused(true));
}

TEST_F(AudioManagerTest, PendingStartsBecomeDSPClockTicks)
{
    Start();
    RecordingSource now, absolute, delayed;
    // The renders bring the clock to 2000 + 48000 + 2000 = 52000 ticks, of which 48000 passed
    // while paused.
    Render(2000);
    manager->SetPlayerPause(true);
    Render(48000);
    manager->SetPlayerPause(false);
    Render(2000);
    // The sign of the start time picks the case: zero starts at once, a positive value is a moment
    // on the DSP time line in seconds, and a negative value is a delay from now.
    manager->AddPendingStart(now, 0.0);
    manager->AddPendingStart(absolute, 1.5);
    manager->AddPendingStart(delayed, -0.5);
    manager->Update();
    // An immediate start gets no ScheduleStart call, not one with the current tick.
    EXPECT_TRUE(now.scheduled.empty());
    ASSERT_EQ(absolute.scheduled.size(), 1u);
    // 1.5 s is tick 72000 on a time line that stands still during pauses. The 48000 paused ticks
    // are added to reach the mixer's clock, which ran on: 120000.
    EXPECT_EQ(absolute.scheduled[0], 72000u + 48000u);
    ASSERT_EQ(delayed.scheduled.size(), 1u);
    // A delay counts from the present clock, which already contains the pause, so no paused ticks
    // are added: 52000 + 24000 = 76000.
    EXPECT_EQ(delayed.scheduled[0], 52000u + 24000u);
    for (RecordingSource* source : {&now, &absolute, &delayed})
    {
        EXPECT_EQ(source->updates3D, 1);
        EXPECT_GE(source->pauseUpdates, 1);
        // The update moves a source from the pending list to the list of running sources, so it is
        // in one of them and not in both.
        EXPECT_TRUE(source->m_SourceNode.IsInList());
        EXPECT_FALSE(source->m_PendingStartNode.IsInList());
        // The sources live on the stack, so they leave the manager's lists before they go out of
        // scope.
        manager->RemoveSource(*source);
    }
}

TEST_F(AudioManagerTest, OnlyTheFiveBuildSettingsRebuild)
{
    Start();
    RecordingSource source;
    manager->AddSource(source);
    FMOD::ChannelGroup* before = manager->GetChannelGroup_FX_UseVolume();
    // Not a build setting: loading again forces one effect update on the source and leaves the
    // FMOD system as it is.
    manager->m_VirtualizeEffects = false;
    manager->OnLoaded(0);
    EXPECT_EQ(source.effectUpdates, 1);
    EXPECT_EQ(source.rebuilds, 0);
    // A build setting: the source has to release its kit objects before the old system goes and
    // rebuild them on the new one, each exactly once.
    manager->m_RealVoiceCount = 16;
    manager->OnLoaded(0);
    EXPECT_EQ(source.releases, 1);
    EXPECT_EQ(source.rebuilds, 1);
    EXPECT_NE(manager->GetFMODSystem(), nullptr);
    EXPECT_NE(manager->GetChannelGroup_FX_UseVolume(), nullptr);
    (void)before;
    manager->RemoveSource(source);
}

namespace
{
int g_Depth = 0;
int g_Calls = 0;
// Marks and dispatches another change while the outer dispatch is still running, so each call goes
// one level deeper until the manager refuses.
void ChangeAgain(bool)
{
    ++g_Calls;
    ++g_Depth;
    AudioManager& manager = GetAudioManager();
    manager.MarkConfigurationChanged(false);
    manager.DispatchConfigurationChanged();
    --g_Depth;
}
class NestedChange final : public IAudioConfigurationChanges
{
public:
    void ConfigurationChanged(bool deviceWasChanged) override { ChangeAgain(deviceWasChanged); }
};
// The manager keeps a pointer to the handler until TearDown clears it, after the test body has
// ended, so the handler cannot be a local of the test.
NestedChange g_NestedChange;
// Counts 10 for a changed device, 1 for any other change.
class CountedChange final : public IAudioConfigurationChanges
{
public:
    // One sum tells both number and kind: 10 is a single device change, 11 would be a device
    // change and another change.
    void ConfigurationChanged(bool deviceWasChanged) override { g_Calls += deviceWasChanged ? 10 : 1; }
};
CountedChange g_CountedChange;
} // namespace

TEST_F(AudioManagerTest, AThirdNestedConfigurationChangeIsRefused)
{
    Start();
    g_Calls = 0;
    AudioManager::SetConfigurationChangeHandler(&g_NestedChange);
    ReportCapture reports;
    manager->MarkConfigurationChanged(true);
    manager->DispatchConfigurationChanged();
    // The dispatch below makes call 1, its nested dispatch makes call 2, and the dispatch nested
    // in that one is refused.
    EXPECT_EQ(g_Calls, 2);
    EXPECT_EQ(
        reports.CountContaining("It appears that OnAudioConfigurationChanged is being called recursively and "
                                "therefore the calls have been aborted after two recursions."),
        1);
}

TEST_F(AudioManagerTest, ADeviceListChangeOnTheDefaultDeviceRebuildsTheSystem)
{
    Start();
    g_Calls = 0;
    AudioManager::SetConfigurationChangeHandler(&g_CountedChange);
    ReportCapture reports;
    // The signal alone rebuilds nothing; the manager acts on it in its next Update.
    audiokit::SignalDeviceListChanged(manager->GetFMODSystem());
    manager->Update();
    EXPECT_TRUE(
        reports.Contains("Default audio device was changed, but the audio system failed to initialize it "
                         "(No errors.). Attempting to reset sound system."));
    // The same update rebuilds the system and tells of the new configuration.
    EXPECT_EQ(g_Calls, 1);
    EXPECT_NE(manager->GetFMODSystem(), nullptr);
}

TEST_F(AudioManagerTest, ADeviceListChangeKeepsAChosenDeviceAndDispatches)
{
    // Set before Start, so that the system sees two drivers and the second can be chosen.
    audiokit::SetReportedDriverCount(2);
    Start();
    FMOD_GUID second{};
    // A null name with length 0 asks for the identifier alone.
    manager->GetFMODSystem()->getDriverInfo(1, nullptr, 0, &second);
    ASSERT_TRUE(manager->SetOutputDevice(&second));
    // Runs before the counting handler is installed, so a change left pending by SetOutputDevice
    // cannot enter the count.
    manager->Update();
    g_Calls = 0;
    AudioManager::SetConfigurationChangeHandler(&g_CountedChange);
    audiokit::SignalDeviceListChanged(manager->GetFMODSystem());
    manager->Update();
    // Exactly one call, with true: the chosen device stays, so the handler is told and no rebuild
    // adds a 1.
    EXPECT_EQ(g_Calls, 10);
    // The driver count belongs to the kit and TearDown does not touch it, so the test puts it
    // back.
    audiokit::SetReportedDriverCount(1);
}

TEST_F(AudioManagerTest, OutputDevicesAreFoundByIdentifier)
{
    audiokit::SetReportedDriverCount(3);
    Start();
    EXPECT_EQ(manager->GetNumOutputDrivers(), 3);
    FMOD_GUID third{};
    manager->GetFMODSystem()->getDriverInfo(2, nullptr, 0, &third);
    EXPECT_TRUE(manager->SetOutputDevice(&third));
    int driver = -1;
    manager->GetFMODSystem()->getDriver(&driver);
    EXPECT_EQ(driver, 2);
    FMOD_GUID unknown{};
    // An identifier that none of the three drivers has: the call reports false instead of picking
    // some other device.
    unknown.Data1 = 7;
    EXPECT_FALSE(manager->SetOutputDevice(&unknown));
    // A null identifier means the default device, which is driver 0.
    EXPECT_TRUE(manager->SetOutputDevice(nullptr));
    manager->GetFMODSystem()->getDriver(&driver);
    EXPECT_EQ(driver, 0);
    audiokit::SetReportedDriverCount(1);
}

// Native effect wrappers ----------------------------------------------------

namespace
{
// Holds the first side-chain sample the process callback saw. It is global because a lambda used
// as a plain function pointer cannot capture.
int g_Processed = 0;
// Points to definitions that are locals of a test, so the entries are good only while that test
// runs.
std::vector<NativeAudioEffectDefinition*> g_Definitions;
// Two plug-ins offering the same definitions.
class TwoPluginsOfTheSameDefinitions final : public IAudioPluginDefinitions
{
public:
    int GetPluginCount() override { return 2; }
    // Hands out the vector's own storage, so the pointer holds until g_Definitions is next
    // assigned. The plug-in index is ignored, which makes both plug-ins offer the same list.
    int GetDefinitions(int, NativeAudioEffectDefinition*** definitions) override
    {
        *definitions = g_Definitions.data();
        return int(g_Definitions.size());
    }
};
TwoPluginsOfTheSameDefinitions g_TwoPlugins;

NativeAudioEffectDefinition MakeDefinition(const char* name, uint64_t flags)
{
    // Zeroing leaves the callbacks null, which the effect without process relies on.
    NativeAudioEffectDefinition definition{};
    definition.structSize = 136;
    definition.parameterStructSize = 64;
    definition.flags = flags;
    std::strncpy(definition.name, name, 31);
    return definition;
}
} // namespace

TEST_F(AudioManagerTest, PluginsOfOneEffectNameShareAWrapperAndTheSpatializerIsFoundByName)
{
    NativeAudioEffectDefinition echo = MakeDefinition("Echo", 0), space = MakeDefinition("Space", 2);
    g_Definitions = {&echo, &space};
    SetAudioPluginDefinitions(&g_TwoPlugins);
    Start();
    int count = 0;
    manager->GetEffectWrappers(count);
    // Two plug-ins with two definitions each make four offers, but one wrapper for each name: 2.
    EXPECT_EQ(count, 2);
    manager->m_SpatializerPlugin = "Echo";
    // Echo has a wrapper but not the flag value 2 that Space carries, so the name alone does not
    // make it a spatializer.
    EXPECT_EQ(manager->FindSpatializerWrapper(), nullptr);
    manager->m_SpatializerPlugin = "Space";
    ASSERT_NE(manager->FindSpatializerWrapper(), nullptr);
    EXPECT_STREQ(manager->FindSpatializerWrapper()->GetName(), "Space");
    g_Definitions = {&space};
    manager->GetEffectWrappers(count);
    // The plug-ins are asked again on each call, so the wrapper of a definition no longer offered
    // drops out of the count.
    EXPECT_EQ(count, 1);
    // Taken back while echo and space still exist, since the provider hands out pointers to them.
    SetAudioPluginDefinitions(nullptr);
}

TEST_F(AudioManagerTest, AnEffectWithoutProcessLeavesTheBufferAndAnswersZero)
{
    Start();
    NativeAudioEffectDefinition silent = MakeDefinition("Silent", 0);
    AudioEffectWrapper* wrapper = AudioEffectWrapper::Create(silent);
    FMOD::DSP* dsp = wrapper->Instantiate(manager->GetFMODSystem(), nullptr, nullptr, nullptr);
    ASSERT_NE(dsp, nullptr);
    void* user = nullptr;
    dsp->getUserData(&user);
    auto* state = static_cast<AudioEffectState*>(user);
    EXPECT_EQ(state->structSize, 80u);
    EXPECT_EQ(state->hostAPIVersion, 0x10300u);
    // Built by hand from the DSP and its user data, so the read callback can be called directly
    // without the mixer.
    FMOD_DSP_STATE kitState{dsp, state, 0};
    // Output starts at 9, a value unlike the input, so both a cleared and a copied buffer would
    // show.
    float in[4] = {1, 2, 3, 4}, out[4] = {9, 9, 9, 9};
    EXPECT_EQ(wrapper->GetDescription().read(&kitState, in, out, 2, 2, 2), FMOD_OK);
    EXPECT_EQ(out[0], 9.0f);
    // The DSP was made by the wrapper, so it is released before the wrapper.
    dsp->release();
    wrapper->Release();
}

TEST_F(AudioManagerTest, ASideChainIsClearedUnlessItsProducerKeptUp)
{
    Start();
    NativeAudioEffectDefinition target = MakeDefinition("Target", 1);
    g_Processed = 0;
    // Notes what the side chain holds at the moment of processing, which is after any clearing of
    // stale samples and before the clearing that follows use.
    target.process = [](AudioEffectState* state, float*, float*, unsigned, int, int) -> int
    {
        g_Processed = int(state->sideChainBuffer[0]);
        return 0;
    };
    AudioEffectWrapper* wrapper = AudioEffectWrapper::Create(target);
    // Four frames of two channels, the block size passed to the read calls below.
    float sideChain[8] = {5, 5, 5, 5, 5, 5, 5, 5};
    FMOD::DSP* dsp = wrapper->Instantiate(manager->GetFMODSystem(), nullptr, sideChain, nullptr);
    void* user = nullptr;
    dsp->getUserData(&user);
    auto* state = static_cast<AudioEffectState*>(user);
    FMOD_DSP_STATE kitState{dsp, state, 0};
    float in[8] = {}, out[8] = {};
    // The clock moved by two blocks: a block was skipped, the samples are stale.
    GetAudioDSPClockState().dspTick = 8;
    // Set by hand so that the distance is exactly 8 - 0 = 8 ticks, against a block of 4 frames.
    state->previousDSPTick = 0;
    wrapper->GetDescription().read(&kitState, in, out, 4, 2, 2);
    EXPECT_EQ(g_Processed, 0);
    // One block on: the samples are fresh, used, then cleared.
    std::fill(std::begin(sideChain), std::end(sideChain), 5.0f);
    // The first read has moved previousDSPTick up to 8, so the distance is now 12 - 8 = 4, exactly
    // one block.
    GetAudioDSPClockState().dspTick = 12;
    wrapper->GetDescription().read(&kitState, in, out, 4, 2, 2);
    EXPECT_EQ(g_Processed, 5);
    // Cleared after use, so samples of this block cannot be heard again in the next.
    EXPECT_EQ(sideChain[0], 0.0f);
    // The DSP's state points at the local sideChain array, so the DSP has to go before the array
    // does.
    dsp->release();
    wrapper->Release();
}
