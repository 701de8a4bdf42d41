/*
 * Steps the sound manager through simulated frames, with one static number as the source of real
 * time. SetUp adds a time manager and a manually rendered audio output to the base fixture, and
 * TearDown takes them away after the scene. Clip writes a bank file and loads a clip from it.
 * Frame advances the clock and then mixes the same span of audio, so playback keeps step with game
 * logic.
 */
#include "tests/game/plugins/sound/SoundSceneTest.h"

#include <vector>

#include "managed/engine/audio/AudioClip.h"
#include "platform/audiokit/AudioKitControl.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioListener.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/settings/TimeManager.h"

double SoundSceneTest::s_Now = 0.0;

namespace
{
double TestClock()
{
    return SoundSceneTest::s_Now;
}
class TestClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return TestClock(); }
};
TestClockTime g_TestClockTime;
} // namespace

void SoundSceneTest::SetUp()
{
    GameSceneTest::SetUp();
    SoundDeck::SoundManager::Instance = nullptr;
    s_Now = 0.0;
    // The clock is installed and back at zero before the time manager is made, so ResetTime starts
    // from 0 and not from a time an earlier test reached.
    SetTimeManagerClock(&g_TestClockTime);
    m_Clock = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
    SetManagerPtrInTable(kManagerTimeManager, m_Clock);
    m_Clock->ResetTime(true);
    m_Time = m_Clock->GetCurTime();

    m_Audio = m_Output.Start(kRate, 256);
    ASSERT_NE(m_Audio, nullptr);
    ASSERT_NE(m_Audio->GetFMODSystem(), nullptr);
    MakeGameObject("listener")->AddComponent<TavroEngine::AudioListener>();
}

void SoundSceneTest::TearDown()
{
    SoundDeck::SoundManager::Instance = nullptr;
    // The scene goes first, while the output still runs. The time manager leaves the table before
    // it is deleted, so the table holds no dangling pointer.
    GameSceneTest::TearDown();
    m_Output.Stop();
    SetManagerPtrInTable(kManagerTimeManager, nullptr);
    DeleteObjectLocked(m_Clock);
    SetTimeManagerClock(nullptr);
}

SoundDeck::SoundManager* SoundSceneTest::Manager()
{
    return SoundDeck::SoundManager::get_Instance();
}

TavroEngine::AudioClip* SoundSceneTest::Clip(const char* name, float seconds)
{
    // Rounded to the nearest frame: 0.5 s at 8000 Hz is 4000 frames, or 8000 bytes of 16-bit mono.
    const uint32_t frames = uint32_t(seconds * kRate + 0.5f);
    audiokit::BankEntry entry;
    entry.channels = 1;
    entry.frequency = kRate;
    entry.data.resize(size_t(frames) * 2);
    for (size_t i = 0; i < frames; ++i)
    {
        entry.data[2 * i] = 0x00;
        entry.data[2 * i + 1] = 0x20;
    }
    std::vector<uint8_t> bank = audiokit::WriteSoundBank({entry});
    std::string path = m_Banks / ("bank" + std::to_string(m_BankCount++) + ".resource");
    WriteTestFile(path, std::string(bank.begin(), bank.end()));
    auto* clip = dynamic_object_cast<::AudioClip>(CreateObjectOfClass(::AudioClip::kClassID));
    clip->m_Channels = 1;
    clip->m_Frequency = kRate;
    clip->m_BitsPerSample = 16;
    clip->m_Length = float(double(frames) / kRate);
    clip->m_LoadType = ::AudioClip::kDecompressOnLoad;
    clip->m_Resource.m_Source = path.c_str();
    clip->m_Resource.m_Size = bank.size();
    clip->SetName(name);
    clip->OnLoaded(0);
    return pravik::Cast<TavroEngine::AudioClip>(
        reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(clip)));
}

void SoundSceneTest::Frame(double seconds)
{
    s_Now += seconds;
    m_Clock->Update();
    m_Time = m_Clock->GetCurTime();
    m_Calls->Update(kDelayedCallFixedTime);
    // Reading Instance directly, not through get_Instance, keeps a frame from asking for a manager
    // the test has not reached yet.
    if (SoundDeck::SoundManager* manager = SoundDeck::SoundManager::Instance)
        if (TavroEngine::Object::op_Implicit(manager))
            manager->Update();
    EndFrame();
    const unsigned frames = unsigned(seconds * kRate + 0.5);
    // A step of 0.02 s is 160 frames, or 320 floats at two per frame; the spare two keep the
    // buffer non-empty for a zero step.
    std::vector<float> out(size_t(frames) * 2 + 2);
    if (frames > 0)
        audiokit::RenderManual(m_Audio->GetFMODSystem(), out.data(), frames);
    m_Audio->Update();
}

void SoundSceneTest::SetTimeScale(float scale)
{
    m_Clock->SetTimeScale(scale);
}
