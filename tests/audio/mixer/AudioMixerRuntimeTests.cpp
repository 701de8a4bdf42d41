// The mixer's run-time side over constants the tests build, on the kit's
// manual output: the decibel and transition arithmetic, snapshots and exposed
// values, group gains, solos and mutes, the side-chain effects, suspension,
// and the mixer as an owner runs it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "runtime/audio/mixer/AudioMixerEffects.h"
#include "runtime/audio/mixer/AudioMixerRuntime.h"
#include "tests/audio/AudioSceneTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace
{
// Passing this to SetAudioMixerExposedValue drops the override, and the value goes back to what
// the snapshot gives.
constexpr float kUnset = -std::numeric_limits<float>::infinity();

// The group is an index into the description's groups and sendTarget an index into its effects.
// Fields not set here keep the defaults of Effect.
AudioMixerDescription::Effect Effect(int32_t type, uint32_t group, uint32_t sendTarget = kAudioMixerNone)
{
    AudioMixerDescription::Effect effect;
    effect.type = type;
    effect.group = group;
    effect.sendTarget = sendTarget;
    return effect;
}

// Four consecutive words, so Guid(30) and Guid(31) differ in every word although three of their
// numbers overlap.
AudioMixerGroupGUID Guid(uint32_t n)
{
    return AudioMixerGroupGUID{{n, n + 1, n + 2, n + 3}};
}

// Master (volume 0, pitch 1) with two children, "Music" (volume 2) and
// "Effects" (volume 3), and under Music "Drums" (volume 4). Snapshot 0 has
// every volume at 0 dB; snapshot 1 turns Music down to -20 dB.
AudioMixerDescription FourGroups()
{
    AudioMixerDescription description;
    // Each row is name, id, parent index, volume index and pitch index. The last two point into a
    // snapshot's values, so a new row with its own volume needs one more entry in every snapshot.
    // A parent of -1 marks the root.
    description.groups = {
        {"Master", Guid(10), -1, 0, 1},
        {"Music", Guid(20), 0, 2, kAudioMixerNone},
        {"Effects", Guid(30), 0, 3, kAudioMixerNone},
        {"Drums", Guid(40), 1, 4, kAudioMixerNone},
    };
    // Slot 1 is the master's pitch, which is a ratio and so rests at 1, while the volume slots are
    // in decibels and rest at 0.
    description.snapshots = {{1, {0.0f, 1.0f, 0.0f, 0.0f, 0.0f}, kAudioMixerTransitionLinear, {}, {}},
                             {2, {0.0f, 1.0f, -20.0f, 0.0f, 0.0f}, kAudioMixerTransitionLinear, {}, {}}};
    // Exposed parameter 0 stands for value 2, the volume of Music. There is no parameter 1, which
    // the exposed value test relies on.
    description.exposedParameters = {2};
    return description;
}

// A stereo sample of constant value on the kit, played through a group.
class ConstantVoice
{
public:
    ConstantVoice(FMOD::System* system, float value) : m_Value(value)
    {
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.numchannels = 2;
        info.defaultfrequency = 48000;
        info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
        // The length is in bytes: 48000 frames of 2 channels of 4-byte floats make 384000, one
        // second of sound.
        info.length = 48000 * 2 * 4;
        // The callback finds its value through this pointer, so the object must stay at its
        // address for as long as the sound exists.
        info.userdata = this;
        info.pcmreadcallback = [](FMOD::Sound* sound, void* data, unsigned length) -> FMOD_RESULT
        {
            void* user = nullptr;
            sound->getUserData(&user);
            // The length arrives in bytes, so a quarter of it is the number of floats. Both
            // interleaved channels get the same value, which lets a test check any sample of the
            // output.
            for (unsigned i = 0; i < length / 4; ++i)
                static_cast<float*>(data)[i] = static_cast<ConstantVoice*>(user)->m_Value;
            return FMOD_OK;
        };
        EXPECT_EQ(system->createSound(nullptr, 0x552, &info, &m_Sound), FMOD_OK);
        m_System = system;
    }
    // Tests hold the voice as a local, so the sound goes before TearDown takes the system down.
    ~ConstantVoice()
    {
        if (m_Sound != nullptr)
            m_Sound->release();
    }
    FMOD::Channel* Play(FMOD::ChannelGroup* group)
    {
        FMOD::Channel* channel = nullptr;
        // The channel starts paused so that no block is mixed before it sits in the group under
        // test. Unpausing it ahead of setChannelGroup could let the first samples past that
        // group's fader.
        EXPECT_EQ(m_System->playSound(FMOD_CHANNEL_FREE, m_Sound, true, &channel), FMOD_OK);
        if (channel != nullptr)
        {
            channel->setChannelGroup(group);
            channel->setPaused(false);
        }
        return channel;
    }

private:
    float m_Value;
    FMOD::System* m_System = nullptr;
    FMOD::Sound* m_Sound = nullptr;
};

// Holds one constant and one memory built from it, both from the same allocator. Tests that free
// or replace either by hand must leave the pointers in a state TearDown can use.
class AudioMixerTest : public AudioSceneTest
{
protected:
    void TearDown() override
    {
        // The memory goes first because destroying it still needs the constant and the system. The
        // base TearDown comes last, since System() reads from the manager.
        if (m_Constant != nullptr)
            DestroyAudioMixerMemory(m_Memory, *m_Constant, System(), m_Allocator);
        m_Memory = nullptr;
        DestroyAudioMixerConstant(m_Constant, m_Allocator);
        m_Constant = nullptr;
        AudioSceneTest::TearDown();
    }
    FMOD::System* System() const { return m_Manager->GetFMODSystem(); }
    // Overwrites both pointers without freeing what they held, so a test that calls it twice has
    // to destroy the first pair itself. Creation also runs one update, so the start snapshot's
    // values can be read without a Step.
    AudioMixerMemory& Create(const AudioMixerDescription& description, int startSnapshot = 0,
                             bool suspension = false)
    {
        m_Constant = CreateAudioMixerConstant(description, m_Allocator);
        EXPECT_NE(m_Constant, nullptr);
        m_Memory = CreateAudioMixerMemory(*m_Constant, System(), m_Allocator, startSnapshot, suspension);
        EXPECT_NE(m_Memory, nullptr);
        return *m_Memory;
    }
    // The threshold is a power, not a level in decibels; the suspension tests convert theirs with
    // AudioMixerDecibelsToPower.
    void Step(float seconds, float threshold = 0.0f)
    {
        UpdateAudioMixerMemory(*m_Constant, *m_Memory, System(), seconds, threshold);
    }
    // A null group gives an empty string, so a comparison against an expected name fails cleanly
    // instead of crashing.
    static std::string Name(FMOD::ChannelGroup* group)
    {
        char name[64] = {};
        if (group != nullptr)
            group->getName(name, sizeof(name));
        return name;
    }

    kinrova::memory::KinrovaAllocator m_Allocator{kMemAudio};
    AudioMixerConstant* m_Constant = nullptr;
    AudioMixerMemory* m_Memory = nullptr;
};

TEST(AudioMixerArithmetic, DecibelsBecomeGainsByTheFastExponential)
{
    struct Case
    {
        float decibels, gain, tolerance;
    };
    // 6.0206 dB is 20 * log10(2), hence the gain of 2, and -79.9 dB is 10^(-3.995), about
    // 1.0116e-4. The tolerances grow with the gain because the exponential is an approximation.
    // Zero tolerance marks the exact cases: unity, and silence at or below -80 dB.
    const Case cases[] = {
        {-80.0f, 0.0f, 0.0f},        {-200.0f, 0.0f, 0.0f},    {0.0f, 1.0f, 0.0f},
        {6.0206f, 2.0f, 0.002f},     {-6.0206f, 0.5f, 0.001f}, {-20.0f, 0.1f, 0.0005f},
        {-79.9f, 1.0116e-4f, 2e-6f}, {20.0f, 10.0f, 0.04f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AudioMixerDecibelsToGain(c.decibels), c.gain, c.tolerance) << c.decibels << " dB";
    EXPECT_EQ(AudioMixerDecibelsToGain(-80.0f), 0.0f) << "exactly silent";
    EXPECT_NEAR(AudioMixerDecibelsToPower(10.0f), 10.0f, 0.04f);
    // Power has no cut to silence at -80 dB as gain has: -80 / 10 gives 10^-8, which stays above
    // zero.
    EXPECT_NEAR(AudioMixerDecibelsToPower(-80.0f), 1e-8f, 1e-10f);
    // Whole powers of two come out exact; the approximation shows between them, as for 3 below.
    EXPECT_EQ(AudioMixerFastLog2(8.0f), 3.0f);
    EXPECT_NEAR(AudioMixerFastLog2(3.0f), std::log2(3.0f), 0.01f);
    EXPECT_EQ(AudioMixerFastExp2(-3.0f), 0.125f);
    EXPECT_GE(AudioMixerFastExp2(-1000.0f), 0.0f) << "clamped below";
}

TEST(AudioMixerArithmetic, TheDuckMetersTheLevelItDetectsAndTheGainItApplies)
{
    const NativeAudioEffectDefinition& duck =
        GetAudioMixerBuiltInEffect(AudioMixerBuiltInEffect::kDuckVolume).GetDefinition();
    ASSERT_NE(duck.getFloatBuffer, nullptr);
    // A side chain of 0.5 has a power of 0.25, which the meter shows as about -6.02 dB. The input
    // is all ones so that each output sample is the gain itself.
    std::vector<float> sideChain(64, 0.5f), in(64, 1.0f), out(64, 0.0f);
    AudioEffectState state{};
    state.structSize = 80;
    state.sampleRate = 48000;
    state.sideChainBuffer = sideChain.data();
    ASSERT_EQ(duck.create(&state), 0);
    float meter[2] = {};
    ASSERT_EQ(duck.getFloatBuffer(&state, "Metering", meter, 2), 0);
    EXPECT_EQ(meter[0], -std::numeric_limits<float>::infinity()) << "nothing heard yet";
    EXPECT_EQ(meter[1], 0.0f) << "unity gain";
    // No attack or release time: the envelope follows the side chain's power at once.
    duck.setFloatParameter(&state, 2, 0.0f);
    duck.setFloatParameter(&state, 3, 0.0f);
    duck.process(&state, in.data(), out.data(), 64, 1, 1);
    ASSERT_EQ(duck.getFloatBuffer(&state, "Metering", meter, 2), 0);
    EXPECT_NEAR(meter[0], 10.0f * std::log10(0.25f), 1e-4f);
    EXPECT_LT(out.back(), 1.0f) << "a side chain above the threshold ducks";
    // The last sample is compared because the meter reports the gain reached at the end of the
    // block.
    EXPECT_NEAR(meter[1], 20.0f * std::log10(out.back()), 1e-4f);
    float first = 0.0f;
    // The destination is a single float, so writing the second value regardless of the count would
    // run past it.
    ASSERT_EQ(duck.getFloatBuffer(&state, "Metering", &first, 1), 0);
    EXPECT_EQ(first, meter[0]) << "only as many values as asked for";
    duck.release(&state);
    EXPECT_EQ(duck.getFloatBuffer(&state, "Metering", meter, 2), 1) << "a released duck has no meter";
}

TEST(AudioMixerArithmetic, TheTransitionTypesMoveFromStartToTarget)
{
    struct Case
    {
        uint32_t type;
        float t, value;
    };
    // From 0 to 10.
    const Case cases[] = {
        {kAudioMixerTransitionLinear, 0.25f, 2.5f},
        {kAudioMixerTransitionSmooth, 0.5f, 5.0f},
        {kAudioMixerTransitionSmooth, 0.25f, 1.5625f},
        {kAudioMixerTransitionSmooth, 2.0f, 10.0f},
        {kAudioMixerTransitionSquared, 0.5f, 2.5f},
        {kAudioMixerTransitionSquareRoot, 0.25f, 5.0f},
        {kAudioMixerTransitionJumpAtStart, 0.0f, 0.0f},
        {kAudioMixerTransitionJumpAtStart, 0.01f, 10.0f},
        {kAudioMixerTransitionJumpAtEnd, 0.99f, 0.0f},
        {kAudioMixerTransitionJumpAtEnd, 1.0f, 10.0f},
        {6, 0.5f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AudioMixerTransitionValue(c.type, 0.0f, 10.0f, c.t), c.value)
            << "type " << c.type << " at " << c.t;
    // The table starts from 0, so its row for type 6 cannot tell the start value from a plain
    // zero. Here both ends are 4, and a zero would fail.
    EXPECT_EQ(AudioMixerTransitionValue(6, 4.0f, 4.0f, 0.5f), 4.0f) << "equal ends give the target";
}

TEST_F(AudioMixerTest, TheGroupsFormTheirTreeUnderTheMuteGroupUntilRouted)
{
    AudioMixerMemory& memory = Create(FourGroups());
    ASSERT_EQ(memory.groupCount, 4u);
    EXPECT_EQ(Name(memory.muteGroup), "MuteGroup");
    bool muted = false;
    // The group the tree hangs under is muted, so a mixer that nobody has routed makes no sound.
    memory.muteGroup->getMute(&muted);
    EXPECT_TRUE(muted);
    FMOD::ChannelGroup* parent = nullptr;
    memory.groups[0]->getParentGroup(&parent);
    EXPECT_EQ(parent, memory.muteGroup);
    memory.groups[3]->getParentGroup(&parent);
    EXPECT_EQ(parent, memory.groups[1]);
    EXPECT_EQ(Name(memory.groups[3]), "Drums");
    // Routing moves the root alone; the groups below follow because their parents stay the same.
    RouteAudioMixerOutput(memory, m_Manager->GetMasterGroup());
    memory.groups[0]->getParentGroup(&parent);
    EXPECT_EQ(parent, m_Manager->GetMasterGroup());
    EXPECT_EQ(FindAudioMixerGroupIndex(*m_Constant, Guid(30)), 2);
    EXPECT_EQ(FindAudioMixerGroupIndex(*m_Constant, Guid(31)), -1);
    EXPECT_EQ(GetAudioMixerGroupChannelGroup(*m_Constant, memory, Guid(99)), nullptr);
}

TEST_F(AudioMixerTest, AConstantCopiedElsewhereBuildsTheSameMixer)
{
    size_t size = 0;
    // The size is needed to copy the block whole. The copy comes from the same allocator, as
    // TearDown frees it like any other constant.
    AudioMixerConstant* original = CreateAudioMixerConstant(FourGroups(), m_Allocator, &size);
    ASSERT_NE(original, nullptr);
    m_Constant = static_cast<AudioMixerConstant*>(m_Allocator.Allocate(size, 16));
    std::memcpy(static_cast<void*>(m_Constant), original, size);
    // Overwriting the original before it is freed turns any pointer from the copy back into it
    // into garbage, so the reads below pass only if the constant refers to its own contents by
    // relative position.
    std::memset(static_cast<void*>(original), 0xCD, size);
    DestroyAudioMixerConstant(original, m_Allocator);
    EXPECT_STREQ(m_Constant->GetGroupName(2), "Effects");
    // An index past the four groups gives an empty name, not a null pointer.
    EXPECT_STREQ(m_Constant->GetGroupName(7), "");
    ASSERT_EQ(m_Constant->snapshots.count, 2u);
    EXPECT_EQ(m_Constant->snapshots[1].values[2], -20.0f);
    m_Memory = CreateAudioMixerMemory(*m_Constant, System(), m_Allocator, 0, false);
    ASSERT_NE(m_Memory, nullptr);
    EXPECT_EQ(Name(m_Memory->groups[1]), "Music");
}

TEST_F(AudioMixerTest, ATransitionOfNoTimeReachesItsSnapshotInTheFirstUpdate)
{
    AudioMixerMemory& memory = Create(FourGroups(), 5); // clamped to the last snapshot
    EXPECT_EQ(memory.snapshot, 1);
    EXPECT_EQ(memory.currentValues[2], -20.0f) << "the creation's update reached it";
    TransitionAudioMixerToSnapshot(memory, 0, 0.0f);
    // Even a step of zero seconds has to finish a transition of zero length, so the progress
    // cannot be a plain division of elapsed time by duration.
    Step(0.0f);
    EXPECT_EQ(memory.currentValues[2], 0.0f);
    EXPECT_FLOAT_EQ(memory.meters[1].targetGain, 1.0f);
    TransitionAudioMixerToSnapshot(memory, 1, 1.0f);
    // Half of one second from 0 dB to -20 dB gives -10 dB. The interpolation runs in decibels, and
    // the gain is converted from the result.
    Step(0.5f);
    EXPECT_FLOAT_EQ(memory.currentValues[2], -10.0f) << "linear, half way";
    EXPECT_NEAR(memory.meters[1].targetGain, AudioMixerDecibelsToGain(-10.0f), 1e-7f);
}

TEST_F(AudioMixerTest, JumpTypesHoldUntilTheEndOrJumpRightAfterTheStart)
{
    AudioMixerDescription description = FourGroups();
    description.snapshots[1].transitionType = kAudioMixerTransitionJumpAtEnd;
    // Effects (3) jumps right after the start.
    description.snapshots[1].values[3] = -40.0f;
    // The two lists run in parallel: entry 0 gives value 3 its own transition type, while the
    // other values keep the snapshot's.
    description.snapshots[1].overrideTypes = {kAudioMixerTransitionJumpAtStart};
    description.snapshots[1].overrideIndices = {3};
    AudioMixerMemory& memory = Create(description);
    TransitionAudioMixerToSnapshot(memory, 1, 1.0f);
    // The steps of 0.25, 0.5 and 0.25 add up to exactly 1 in binary floating point, so the last
    // one lands on the end and releases the held value.
    Step(0.25f);
    EXPECT_EQ(memory.currentValues[2], 0.0f);
    EXPECT_EQ(memory.currentValues[3], -40.0f);
    Step(0.5f);
    EXPECT_EQ(memory.currentValues[2], 0.0f) << "held while the transition runs";
    Step(0.25f);
    EXPECT_EQ(memory.currentValues[2], -20.0f);
}

TEST_F(AudioMixerTest, AnExposedValueOverridesTheSnapshotUntilItIsUnset)
{
    AudioMixerMemory& memory = Create(FourGroups());
    // The first argument after the memory is the exposed parameter's index, not the value's: 0
    // leads to value 2. Index 1 has no entry and is refused.
    EXPECT_TRUE(SetAudioMixerExposedValue(memory, 0, -6.0f));
    EXPECT_FALSE(SetAudioMixerExposedValue(memory, 1, -6.0f));
    Step(0.1f);
    EXPECT_EQ(memory.currentValues[2], -6.0f);
    // The flag is true for the update in which the value moved and clears in the next one.
    EXPECT_TRUE(memory.changed[2]);
    Step(0.1f);
    EXPECT_FALSE(memory.changed[2]) << "nothing new to apply";
    SetAudioMixerExposedValue(memory, 0, kUnset);
    Step(0.1f);
    EXPECT_EQ(memory.currentValues[2], 0.0f);
}

TEST_F(AudioMixerTest, AGroupAtMinusEightyDecibelsIsSilentAndPitchReachesTheGroup)
{
    AudioMixerDescription description = FourGroups();
    description.snapshots[0].values[2] = -80.0f; // Music
    description.snapshots[0].values[1] = 1.5f;   // the master's pitch
    AudioMixerMemory& memory = Create(description);
    RouteAudioMixerOutput(memory, m_Manager->GetMasterGroup());
    // Creation's own update has already set this gain, so no Step is needed before reading it.
    EXPECT_EQ(memory.meters[1].targetGain, 0.0f);
    float pitch = 0.0f;
    memory.groups[0]->getPitch(&pitch);
    EXPECT_EQ(pitch, 1.5f);

    ConstantVoice voice(System(), 0.25f);
    voice.Play(memory.groups[1]);
    Render(1000); // the fader glides down over its first block
    std::vector<float> out = Render(1000);
    EXPECT_TRUE(Silent(out));
}

TEST_F(AudioMixerTest, AGroupGainScalesItsVoicesAndTheMasterMeterSeesThem)
{
    AudioMixerDescription description = FourGroups();
    // -6.0206 dB is a gain of 0.5. Music and the master stay at unity, so a voice of 0.25 in Drums
    // leaves the mixer at 0.125.
    description.snapshots[0].values[4] = -6.0206f; // Drums at half
    AudioMixerMemory& memory = Create(description);
    RouteAudioMixerOutput(memory, m_Manager->GetMasterGroup());
    ConstantVoice voice(System(), 0.25f);
    voice.Play(memory.groups[3]);
    Render(1000);
    std::vector<float> out = Render(1000);
    EXPECT_NEAR(out[0], 0.125f, 1e-3f);
    // 1000 stereo frames make 2000 samples, so this is the last one. Together with the first it
    // shows that the fader has stopped gliding.
    EXPECT_NEAR(out[1999], 0.125f, 1e-3f);
    // The peak falls back to the level within a second; the held peak keeps
    // the first block's 0.25 for two.
    Render(kRate);
    EXPECT_NEAR(memory.meters[0].loudestPeak, 0.125f, 1e-3f);
    EXPECT_NEAR(memory.meters[0].loudestHeldPeak, 0.25f, 1e-3f);
    EXPECT_GT(memory.meters[0].loudestPower, 0.0f);
}

TEST_F(AudioMixerTest, ASoloRoutesEveryGroupOutsideItsSubtreeIntoTheMuteGroup)
{
    AudioMixerDescription description = FourGroups();
    description.groups[1].solo = true; // Music, and so Drums under it
    AudioMixerMemory& memory = Create(description);
    ApplyAudioMixerGroupMutes(*m_Constant, memory);
    EXPECT_EQ(GetAudioMixerGroupChannelGroup(*m_Constant, memory, Guid(20)), memory.groups[1]);
    EXPECT_EQ(GetAudioMixerGroupChannelGroup(*m_Constant, memory, Guid(40)), memory.groups[3]);
    EXPECT_EQ(GetAudioMixerGroupChannelGroup(*m_Constant, memory, Guid(30)), memory.muteGroup);
    // The master is the parent of the soloed group but lies outside its subtree, so a voice played
    // straight into it is muted too.
    EXPECT_EQ(GetAudioMixerGroupChannelGroup(*m_Constant, memory, Guid(10)), memory.muteGroup);

    // Without a solo a mute reaches down the tree.
    description.groups[1].solo = false;
    description.groups[1].mute = true;
    // Create replaces the pointers, so the first pair is freed here. The reference named memory is
    // dead from this point on.
    DestroyAudioMixerMemory(m_Memory, *m_Constant, System(), m_Allocator);
    DestroyAudioMixerConstant(m_Constant, m_Allocator);
    AudioMixerMemory& muted = Create(description);
    ApplyAudioMixerGroupMutes(*m_Constant, muted);
    EXPECT_EQ(GetAudioMixerGroupChannelGroup(*m_Constant, muted, Guid(40)), muted.muteGroup);
    EXPECT_EQ(GetAudioMixerGroupChannelGroup(*m_Constant, muted, Guid(30)), muted.groups[2]);
}

TEST_F(AudioMixerTest, SendsShareTheirReceiversBuffersAndASendWithoutOneIsSilent)
{
    AudioMixerDescription description = FourGroups();
    description.sideChainBuffers = 1;
    // 0: Receive on Effects; 1: Send on Music to it; 2: Send on Drums to a
    // plain unit, which has no buffer.
    description.effects = {Effect(kAudioMixerEffectReceive, 2), Effect(kAudioMixerEffectSend, 1, 0),
                           Effect(kAudioMixerEffectKitMixer, 3), Effect(kAudioMixerEffectSend, 3, 2)};
    // The capture must exist before Create, because effects are instantiated, and their messages
    // reported, during creation.
    ReportCapture reports;
    AudioMixerMemory& memory = Create(description);
    ASSERT_NE(memory.effects[0].sideChainBuffer, nullptr);
    EXPECT_NE(memory.effects[0].dsp, nullptr);
    EXPECT_EQ(memory.effects[1].sideChainBuffer, memory.effects[0].sideChainBuffer);
    EXPECT_NE(memory.effects[1].dsp, nullptr);
    EXPECT_NE(memory.effects[2].dsp, nullptr);
    EXPECT_EQ(memory.effects[3].dsp, nullptr);
    EXPECT_EQ(memory.effects[3].levels.level, 0.0f);
    EXPECT_EQ(reports.Count(), 0u) << "no message for the send without a buffer";
}

TEST_F(AudioMixerTest, MissingEffectsAreReportedByName)
{
    AudioMixerDescription description = FourGroups();
    description.pluginEffectNames = {"Nowhere Reverb"};
    // The first plugin type takes its name from entry 0 of pluginEffectNames. Type 0 fails as
    // well, and its message gives the number, not a name.
    description.effects = {Effect(kAudioMixerEffectFirstPlugin, 0), Effect(0, 1)};
    ReportCapture reports;
    AudioMixerMemory& memory = Create(description);
    EXPECT_EQ(memory.effects[0].dsp, nullptr);
    EXPECT_EQ(reports.CountContaining("Audio effect Nowhere Reverb could not be found."), 1);
    EXPECT_EQ(reports.CountContaining("AudioMixer: Instantiation of DSP effect of type 0 failed."), 1);
}

TEST_F(AudioMixerTest, AQuietMixerIsSuspendedAndAVoiceWakesItForASecondPastItsEnd)
{
    AudioMixerMemory& memory = Create(FourGroups(), 0, true);
    RouteAudioMixerOutput(memory, m_Manager->GetMasterGroup());
    FMOD::DSP* head = nullptr;
    memory.groups[0]->getDSPHead(&head);
    // -60 dB as a power is about 10^-6, the unit the update compares with.
    const float threshold = AudioMixerDecibelsToPower(-60.0f);
    auto active = [&]
    {
        bool value = false;
        head->getActive(&value);
        return value;
    };
    Step(0.02f, threshold);
    EXPECT_FALSE(active()) << "nothing plays and the master is quiet";
    // -1 marks a suspended group; an awake one holds the samples left before it may be suspended.
    EXPECT_EQ(memory.meters[0].suspensionCountdown, -1);

    ConstantVoice voice(System(), 0.25f);
    FMOD::Channel* channel = voice.Play(memory.groups[2]);
    Step(0.02f, threshold);
    EXPECT_TRUE(active()) << "woken by the playing voice";
    Step(0.02f, threshold);
    EXPECT_EQ(memory.meters[0].suspensionCountdown, kRate)
        << "a second of samples from the last audible update";
    Render(1000);
    channel->stop();
    // 1000 + (kRate - 2000) samples have now been rendered since the countdown was set, 1000 short
    // of a second. The 2000 rendered next take it 1000 past. The countdown runs on rendered
    // samples, not on the seconds given to Step.
    Render(kRate - 2000);
    Step(0.02f, threshold);
    EXPECT_TRUE(active()) << "still inside the second";
    Render(2000);
    Step(0.02f, threshold);
    EXPECT_FALSE(active());
}

TEST_F(AudioMixerTest, ThePlaybackReportsAMixerWithoutMemoryAndRoutesABadOutputToTheDevice)
{
    AudioMixerDescription description = FourGroups();
    m_Constant = CreateAudioMixerConstant(description, m_Allocator);
    AudioMixerPlayback::Settings settings;
    settings.name = "Main";
    // The three playbacks share one constant, and each builds its own memory, so m_Memory stays
    // null here. They are locals, so the chained ones are destroyed before the mixer they feed,
    // and all of them before TearDown frees the constant.
    AudioMixerPlayback main(*m_Constant, settings);
    ASSERT_NE(main.GetMemory(), nullptr);
    FMOD::ChannelGroup* parent = nullptr;
    main.GetMemory()->groups[0]->getParentGroup(&parent);
    EXPECT_EQ(parent, m_Manager->GetMasterGroup());

    AudioMixerPlayback::Settings chained;
    chained.name = "Ambience";
    chained.outputMixer = &main;
    // No group has this id, so the lookup in the output mixer fails and the playback falls back to
    // the manager's master group.
    chained.outputGroup = Guid(77);
    ReportCapture reports;
    AudioMixerPlayback ambience(*m_Constant, chained);
    EXPECT_EQ(
        reports.CountContaining("Invalid AudioMixerGroup output for mixer: Ambience, routing directly to "
                                "device output."),
        1);
    ambience.GetMemory()->groups[0]->getParentGroup(&parent);
    EXPECT_EQ(parent, m_Manager->GetMasterGroup());
    chained.outputGroup = Guid(30);
    AudioMixerPlayback intoEffects(*m_Constant, chained);
    intoEffects.GetMemory()->groups[0]->getParentGroup(&parent);
    EXPECT_EQ(parent, main.GetMemory()->groups[2]);
    intoEffects.Update(0.02f);
    intoEffects.ResumeChain();

    // A constant without groups makes no memory.
    AudioMixerDescription empty;
    AudioMixerConstant* none = CreateAudioMixerConstant(empty, m_Allocator);
    EXPECT_EQ(none, nullptr);
    AudioMixerConstant* one = CreateAudioMixerConstant(description, m_Allocator);
    // An empty description yields no constant at all, so the count is cleared in a finished one to
    // reach a playback whose memory cannot be made.
    one->groups.count = 0;
    reports.Clear();
    {
        // The inner scope ends the playback before its constant is destroyed below.
        AudioMixerPlayback broken(*one, settings);
        broken.Update(0.02f);
        EXPECT_EQ(broken.GetGroupChannelGroup(Guid(10)), nullptr);
    }
    EXPECT_EQ(reports.CountContaining("Mixer is not initialized"), 2);
    DestroyAudioMixerConstant(one, m_Allocator);
}
} // namespace

namespace
{
// The faders and meters on the kit's own mixer thread while the main thread
// moves the gains they apply.
class AudioMixerThreads : public AudioMixerTest
{
protected:
    // The constructor runs before SetUp, so the output type and block size are in place when the
    // fixture starts the system.
    AudioMixerThreads()
    {
        m_Output = FMOD_OUTPUTTYPE_NOSOUND;
        m_BlockFrames = 256;
    }
};

TEST_F(AudioMixerThreads, FadersRunOnTheMixerThreadWhileTheMainThreadMovesTheirGains)
{
    AudioMixerMemory& memory = Create(FourGroups(), 0, true);
    RouteAudioMixerOutput(memory, m_Manager->GetMasterGroup());
    ConstantVoice voice(System(), 0.25f);
    voice.Play(memory.groups[3]);
    // The mixer thread can write the peak at the same moment, so it is read through an atomic_ref;
    // a plain read would be a data race.
    auto metered = [&] { return std::atomic_ref<float>(memory.meters[0].loudestPeak).load() > 0.0f; };
    // The bound only keeps a broken kit from hanging the run.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Runs at least 50 rounds, and longer until the master has metered something, so the gains
    // keep moving while the faders work.
    for (int round = 0; !metered() || round < 50; ++round)
    {
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the mixer thread never metered";
        // The voice plays in Drums, below Music, so each change of Music's gain acts on sound that
        // is passing through.
        SetAudioMixerExposedValue(memory, 0, round % 2 == 0 ? -6.0f : kUnset);
        Step(0.01f, AudioMixerDecibelsToPower(-80.0f));
        Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Destroyed here, while the voice is still playing and the mixer thread is running, so that
    // the teardown is exercised under load too. The pointer is cleared so TearDown does not free
    // the memory twice.
    DestroyAudioMixerMemory(m_Memory, *m_Constant, System(), m_Allocator);
    m_Memory = nullptr;
}

TEST_F(AudioMixerThreads, TheDucksMeterIsReadWhileTheMixerThreadDucks)
{
    AudioMixerDescription description = FourGroups();
    description.sideChainBuffers = 1;
    description.effects = {Effect(kAudioMixerEffectDuckVolume, 1)};
    AudioMixerMemory& memory = Create(description);
    ASSERT_NE(memory.effects[0].dsp, nullptr);
    AudioEffectState* state = nullptr;
    // The effect keeps its state in the DSP's user data, which lets the test call the definition's
    // functions on the instance the mixer thread is processing.
    memory.effects[0].dsp->getUserData(reinterpret_cast<void**>(&state));
    ASSERT_NE(state, nullptr);
    const NativeAudioEffectDefinition& duck =
        GetAudioMixerBuiltInEffect(AudioMixerBuiltInEffect::kDuckVolume).GetDefinition();
    RouteAudioMixerOutput(memory, m_Manager->GetMasterGroup());
    ConstantVoice voice(System(), 0.25f);
    voice.Play(memory.groups[1]);
    float meter[2] = {-std::numeric_limits<float>::infinity(), 0.0f};
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The detected level reads minus infinity until the duck has processed a block, so a finite
    // value proves that it ran on the mixer thread.
    for (int round = 0; std::isinf(meter[0]) || round < 50; ++round)
    {
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the mixer thread never ducked";
        ASSERT_EQ(duck.getFloatBuffer(state, "Metering", meter, 2), 0);
        Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The duck can lower its input or leave it alone, so 0 dB is the highest gain it may report.
    EXPECT_LE(meter[1], 0.0f) << "the gain it applied, in decibels";
    DestroyAudioMixerMemory(m_Memory, *m_Constant, System(), m_Allocator);
    m_Memory = nullptr;
}
} // namespace
