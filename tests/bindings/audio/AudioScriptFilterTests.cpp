// Script filters (OnAudioFilterRead) and script clip readers: what reaches
// the script, what the mix gets when a script does not write its block, and
// the same on the kit's own threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Throw.h"
#include "runtime/audio/AudioCustomFilter.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "tests/bindings/audio/AudioNativesTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace AudioTests
{

// Doubles every sample and notes the block it saw.
class Doubler final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Doubler, TavroEngine::PravikBehaviour)
public:
    // The block count goes up last, after the shape is stored, so a test that sees a new block can
    // also read the shape noted for it.
    void OnAudioFilterRead(pravik::Array<float>* data, int32_t channels)
    {
        s_Length.store(int32_t(data->Length()));
        s_Channels.store(channels);
        for (uint32_t i = 0; i < data->Length(); ++i)
            data->Data()[i] *= 2.0f;
        s_Blocks.fetch_add(1);
    }
    // Static, as the tests never hold the managed script, and atomic, as the filter may run on the
    // mixer thread while a test reads them.
    static std::atomic<int32_t> s_Length, s_Channels, s_Blocks;
};
std::atomic<int32_t> Doubler::s_Length{0}, Doubler::s_Channels{0}, Doubler::s_Blocks{0};

// Scribbles over the block, then throws.
class Thrower final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Thrower, TavroEngine::PravikBehaviour)
public:
    void OnAudioFilterRead(pravik::Array<float>* data, int32_t)
    {
        // The block is spoilt before the throw, so the output tells whether the mix took the
        // script's array or kept its own input.
        for (uint32_t i = 0; i < data->Length(); ++i)
            data->Data()[i] = 9.0f;
        pravik::ThrowInvalidOperation("filter failed");
    }
};

pravik::MethodInfo kDoublerMethods[] = {
    PRAVIK_METHOD(Doubler, OnAudioFilterRead, pravik::kMethodPrivate),
};
pravik::MethodInfo kThrowerMethods[] = {
    PRAVIK_METHOD(Thrower, OnAudioFilterRead, pravik::kMethodPrivate),
};
PRAVIK_DEFINE_CLASS(Doubler, {.image = "Tests.dll",
                              .nameSpace = "AudioTests",
                              .name = "Doubler",
                              .methods = kDoublerMethods});
PRAVIK_DEFINE_CLASS(Thrower, {.image = "Tests.dll",
                              .nameSpace = "AudioTests",
                              .name = "Thrower",
                              .methods = kThrowerMethods});

namespace
{
// 8192 of 32768: a quarter, as a 2-D mono voice puts it in both channels.
const float kQuarterInTheMiddle = 0.25f * std::sqrt(0.5f);

class AudioScriptFilters : public AudioNativesTest
{
protected:
    // Adds the script through the managed game object, as a script would, and returns the engine
    // behaviour behind it, or null if the component could not be added.
    template <class Script>::PravikBehaviour* AddScript(GameObject& gameObject)
    {
        auto* managed = Managed<TavroEngine::GameObject>(gameObject);
        auto* script = managed->AddComponent(pravik::Typeof<Script>());
        EXPECT_NE(script, nullptr);
        return script != nullptr ? static_cast<::PravikBehaviour*>(script->m_CachedPtr.m_value) : nullptr;
    }
    // A listener at the origin and a playing 2-D source whose game object
    // carries the script.
    template <class Script>::PravikBehaviour* PlayThrough()
    {
        Add<AudioListener>(Make("listener"));
        // The script goes on the game object before the source, and the update comes after Play,
        // so the filter is in place when the first block is rendered.
        GameObject& holder = Make("source");
        ::PravikBehaviour* script = AddScript<Script>(holder);
        ::AudioSource& source = Add<AudioSource>(holder);
        source.SetPlayOnAwake(false);
        source.SetClip(&BankClip(kRate, 1, 8192));
        source.Play(0.0);
        Update();
        return script;
    }
};

class AudioScriptFilterBlocks : public AudioScriptFilters
{
protected:
    // With blocks of 1024 frames, a render of 1024 frames calls the script exactly once. The size
    // is set in the constructor because it must stand before SetUp runs.
    AudioScriptFilterBlocks() { m_BlockFrames = 1024; }
};

TEST_F(AudioScriptFilterBlocks, ADoublingFilterDoublesTheBlockItIsGiven)
{
    // The counters are static and keep what earlier tests left in them.
    Doubler::s_Blocks = 0;
    PlayThrough<Doubler>();
    std::vector<float> out = Render(1024);
    // The voice gives about 0.177 on each side, so the doubled value is about 0.354. The first and
    // the last of the 2048 samples are checked, to show that the whole block was written back.
    EXPECT_NEAR(out[0], 2.0f * kQuarterInTheMiddle, 1e-6f);
    EXPECT_NEAR(out[2047], 2.0f * kQuarterInTheMiddle, 1e-6f);
    EXPECT_EQ(Doubler::s_Blocks.load(), 1);
    EXPECT_EQ(Doubler::s_Channels.load(), 2);
    EXPECT_EQ(Doubler::s_Length.load(), 2048) << "1024 frames of 2 channels";
}

TEST_F(AudioScriptFilters, ADisabledFilterPassesItsInputOn)
{
    ::PravikBehaviour* script = PlayThrough<Doubler>();
    ASSERT_NE(script, nullptr);
    // Disabling the behaviour takes the script out of the path but not the sound: the input passes
    // on unchanged and the block count stays at 0.
    script->SetEnabled(false);
    Doubler::s_Blocks = 0;
    std::vector<float> out = Render(1000);
    EXPECT_NEAR(out[0], kQuarterInTheMiddle, 1e-6f);
    EXPECT_EQ(Doubler::s_Blocks.load(), 0);
    script->SetEnabled(true);
    // Enabling takes effect on the next render, with no update in between.
    out = Render(1000);
    EXPECT_NEAR(out[0], 2.0f * kQuarterInTheMiddle, 1e-6f);
}

TEST_F(AudioScriptFilters, AThrowingFilterIsLoggedAndPassesItsInputOn)
{
    ReportCapture reports;
    ::PravikBehaviour* script = PlayThrough<Thrower>();
    ASSERT_NE(script, nullptr);
    std::vector<float> out = Render(1000);
    // The script left 9.0 in its array, so hearing the plain input shows that the array is dropped
    // when the script throws.
    EXPECT_NEAR(out[0], kQuarterInTheMiddle, 1e-6f) << "not the script's scribbles";
    EXPECT_NEAR(out[1999], kQuarterInTheMiddle, 1e-6f);
    EXPECT_TRUE(reports.Contains("filter failed"));
}

TEST_F(AudioScriptFilters, AFilterStartsBypassedUntilItsBehaviourIsAdded)
{
    GameObject& holder = Make("filtered");
    ::PravikBehaviour* script = AddScript<Doubler>(holder);
    ASSERT_NE(script, nullptr);
    // Built by hand from the behaviour alone, with nothing to switch it on, so its bypass flag
    // still has its first value.
    AudioCustomFilter filter(script);
    ASSERT_NE(filter.GetDSP(), nullptr);
    bool bypass = false;
    filter.GetDSP()->getBypass(&bypass);
    EXPECT_TRUE(bypass);
}

// ---- on the kit's own threads ----------------------------------------------------

class AudioScriptThreads : public AudioScriptFilters
{
protected:
    // Swaps the manual output for one where the kit's own threads do the mixing, so blocks arrive
    // without any Render call. The tests therefore wait for counters to move and compare no
    // samples.
    AudioScriptThreads()
    {
        m_Output = FMOD_OUTPUTTYPE_NOSOUND;
        m_BlockFrames = 256;
    }
    // Runs audio frames until done answers true. The bound only keeps a
    // broken kit from hanging the run; a working one gets there at once.
    template <class Done> void UpdateUntil(Done done)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done())
        {
            // A failed assertion leaves this helper only; the calling test goes on with its next
            // line.
            ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the kit's thread never got there";
            Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(AudioScriptThreads, AFilterRunsOnTheMixerThreadWhileItsBehaviourIsToggledAndDestroyed)
{
    Doubler::s_Blocks = 0;
    ::PravikBehaviour* script = PlayThrough<Doubler>();
    ASSERT_NE(script, nullptr);
    auto blocks = [] { return Doubler::s_Blocks.load(); };
    for (int round = 0; round < 4; ++round)
    {
        const int seen = blocks();
        // Waits for at least three more blocks, so the filter is known to be running again before
        // each new toggle.
        UpdateUntil([&] { return blocks() > seen + 2; });
        script->SetEnabled(false);
        Update();
        script->SetEnabled(true);
    }
    GameObject* holder = script->GetGameObjectPtr();
    // Destroys the script together with its source while the mixer may be inside the filter. The
    // update after it lets the audio side run once more without them.
    DestroyObjectWithChecks(holder, true);
    Update();
    // There is no value to compare: the test passes by getting here without a crash or a hang.
    SUCCEED();
}

std::atomic<int> g_StreamReads{0};
void CountingReader(pravik::Array<float>* data)
{
    for (uint32_t i = 0; i < data->Length(); ++i)
        data->Data()[i] = 0.5f;
    // Counts calls and not samples, and only after the block is filled, so a counted read is a
    // finished one.
    g_StreamReads.fetch_add(1);
}

TEST_F(AudioScriptThreads, AStreamedScriptClipIsReadOnTheStreamThreadUntilItStops)
{
    using Reader = TavroEngine::AudioClip::PCMReaderCallback;
    g_StreamReads = 0;
    // Streaming is on, so the reader is called again and again as playback goes on. The source
    // loops, so the reads do not end after the four seconds.
    TavroEngine::AudioClip* clip =
        TavroEngine::AudioClip::Create(System::String::New("streamed"), 4 * kRate, 1, kRate, true,
                                       pravik::NewDelegate<Reader, &CountingReader>(), nullptr);
    ASSERT_NE(clip, nullptr);
    ::AudioClip* native = Native(clip);
    m_Clips.push_back(native);
    ASSERT_NE(native->GetSoundHandle().GetInstance(), nullptr);
    EXPECT_EQ(native->GetSoundHandle().GetInstance()->m_Mode, FMOD_MODE(0x4D2));
    ::AudioSource& source = MakeSourceAndListener();
    source.SetClip(native);
    source.SetLoop(true);
    source.Play(0.0);
    // Taken after Play, so reads made while the clip was created or started do not count towards
    // the wait.
    const int atStart = g_StreamReads.load();
    UpdateUntil([&] { return g_StreamReads.load() > atStart + 3; });
    // The source is stopped and updated before its clip is destroyed, so no voice still plays from
    // the stream when the reader's clip goes away.
    source.Stop(true);
    Update();
    DestroyObjectWithChecks(native, true);
    Update();
    SUCCEED();
}

} // namespace
} // namespace AudioTests
