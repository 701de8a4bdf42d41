#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audiokit/AudioKitControl.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioListener.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/audio/sound/SoundManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "tests/support/TemporaryFolder.h"

// An audio manager on the kit's manual output at 48 kHz with 1000-frame
// blocks, game objects with audio components, and clips over sound banks
// written for the test; everything is destroyed afterwards.
class AudioSceneTest : public ::testing::Test
{
protected:
    static constexpr int kRate = 48000;

    void SetUp() override
    {
        audiokit::SetAutodetectOutput(m_Output);
        m_Manager = dynamic_object_cast<AudioManager>(CreateObjectOfClass(AudioManager::kClassID));
        ASSERT_NE(m_Manager, nullptr);
        SetManagerPtrInTable(kManagerAudioManager, m_Manager);
        m_Manager->m_SampleRate = kRate;
        m_Manager->m_DSPBufferSize = m_BlockFrames;
        m_Manager->OnLoaded(0);
        ASSERT_NE(m_Manager->GetFMODSystem(), nullptr);
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            if (FindLiveObjectByInstanceID(gameObject->GetInstanceID()) != nullptr)
                DestroyObjectWithChecks(gameObject, true);
        m_Objects.clear();
        for (AudioClip* clip : m_Clips)
            if (FindLiveObjectByInstanceID(clip->GetInstanceID()) != nullptr)
                DestroyObjectWithChecks(clip, true);
        m_Clips.clear();
        m_Manager->ReleaseOnMainThread();
        SetManagerPtrInTable(kManagerAudioManager, nullptr);
        DeleteObjectLocked(m_Manager);
        audiokit::ClearFaults();
        audiokit::SetTraceEnabled(false);
        audiokit::TakeTrace();
        audiokit::SetAutodetectOutput(FMOD_OUTPUTTYPE_MANUAL);
    }

    GameObject& Make(const char* name, const Vector3f& position = Vector3f())
    {
        GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        gameObject->FindTransform()->SetPosition(position);
        m_Objects.push_back(gameObject);
        return *gameObject;
    }
    template <class T> T& Add(GameObject& gameObject)
    {
        EngineString error;
        Component* component = AddComponentWithRequirements(gameObject, T::kClassID, nullptr, error);
        EXPECT_NE(component, nullptr) << error.c_str();
        return *static_cast<T*>(component);
    }
    // A listener at the origin and a 2-D source beside it that does not
    // start by itself.
    AudioSource& MakeSourceAndListener(const Vector3f& sourcePosition = Vector3f())
    {
        Add<AudioListener>(Make("listener"));
        AudioSource& source = Add<AudioSource>(Make("source", sourcePosition));
        source.SetPlayOnAwake(false);
        source.Stop(true);
        return source;
    }

    // A clip over a bank of one sound: frames of 16-bit samples all equal
    // to value, at 48 kHz.
    AudioClip& BankClip(uint32_t frames, int channels, int16_t value,
                        int loadType = AudioClip::kDecompressOnLoad)
    {
        audiokit::BankEntry entry;
        entry.channels = channels;
        entry.frequency = kRate;
        entry.data.resize(size_t(frames) * size_t(channels) * 2);
        for (size_t i = 0; i < entry.data.size() / 2; ++i)
        {
            entry.data[2 * i] = uint8_t(uint16_t(value) & 0xFF);
            entry.data[2 * i + 1] = uint8_t(uint16_t(value) >> 8);
        }
        std::vector<uint8_t> bank = audiokit::WriteSoundBank({entry});
        std::string path = m_Folder / ("bank" + std::to_string(m_Clips.size()) + ".resource");
        WriteTestFile(path, std::string(bank.begin(), bank.end()));
        auto* clip = dynamic_object_cast<AudioClip>(CreateObjectOfClass(AudioClip::kClassID));
        clip->m_Channels = channels;
        clip->m_Frequency = kRate;
        clip->m_BitsPerSample = 16;
        clip->m_Length = float(double(frames) / kRate);
        clip->m_LoadType = loadType;
        clip->m_Resource.m_Source = path.c_str();
        clip->m_Resource.m_Size = bank.size();
        clip->OnLoaded(0);
        m_Clips.push_back(clip);
        return *clip;
    }

    // The audio update of one frame, as the module object runs it.
    void Update()
    {
        m_Manager->Update();
        if (SoundManager* sounds = m_Manager->GetSoundManager())
            sounds->Update();
    }
    std::vector<float> Render(unsigned frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        audiokit::RenderManual(m_Manager->GetFMODSystem(), out.data(), frames);
        return out;
    }
    // Index of the first frame whose left sample is not zero, or -1.
    static long FirstSound(const std::vector<float>& stereo, long offset = 0)
    {
        for (size_t i = 0; i < stereo.size() / 2; ++i)
            if (stereo[2 * i] != 0.0f)
                return long(i) + offset;
        return -1;
    }
    static bool Silent(const std::vector<float>& stereo)
    {
        for (float sample : stereo)
            if (sample != 0.0f)
                return false;
        return true;
    }

    // What a fixture of its own may change before SetUp: the no-sound output
    // mixes on the kit's mixer thread instead of the test's.
    FMOD_OUTPUTTYPE m_Output = FMOD_OUTPUTTYPE_MANUAL;
    int m_BlockFrames = 1000;
    TemporaryFolder m_Folder;
    AudioManager* m_Manager = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<AudioClip*> m_Clips;
};
