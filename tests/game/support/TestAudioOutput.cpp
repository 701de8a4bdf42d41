/*
 * Runs an audio manager on FMOD's manual output for the length of a test. Start and Stop form a
 * pair: Start records the manager and whether it had to create the audio module, and Stop undoes
 * just that, so a module that existed beforehand survives.
 */
#include "tests/game/support/TestAudioOutput.h"

#include "platform/audiokit/AudioKitControl.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/AudioModule.h"
#include "runtime/audio/AudioModuleInterface.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/DestroyObject.h"

AudioManager* TestAudioOutput::Start(int sampleRate, int blockFrames)
{
    if (GetAudioModule() == nullptr)
    {
        CreateAudioModule();
        m_CreatedModule = true;
    }
    audiokit::SetAutodetectOutput(FMOD_OUTPUTTYPE_MANUAL);
    m_Manager = dynamic_object_cast<AudioManager>(CreateObjectOfClass(AudioManager::kClassID));
    if (m_Manager == nullptr)
        return nullptr;
    SetManagerPtrInTable(kManagerAudioManager, m_Manager);
    // Both overrides go in before OnLoaded; zero or a negative value leaves the manager's own
    // setting.
    if (sampleRate > 0)
        m_Manager->m_SampleRate = sampleRate;
    if (blockFrames > 0)
        m_Manager->m_DSPBufferSize = blockFrames;
    m_Manager->OnLoaded(0);
    return m_Manager;
}

void TestAudioOutput::Stop()
{
    if (m_Manager)
    {
        m_Manager->ReleaseOnMainThread();
        // The table entry is cleared before the delete, so the table never holds a dangling
        // pointer.
        SetManagerPtrInTable(kManagerAudioManager, nullptr);
        DeleteObjectLocked(m_Manager);
        m_Manager = nullptr;
    }
    audiokit::ClearFaults();
    if (m_CreatedModule)
        DestroyAudioModule();
    m_CreatedModule = false;
}
