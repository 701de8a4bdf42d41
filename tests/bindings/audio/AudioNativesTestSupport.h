#pragma once
// The audio scene of tests/audio (a manager on the kit's manual output at
// 48 kHz) with the script manager loaded as the player loads it, the audio
// module published, and the managed counterparts of the engine objects.
#include <gtest/gtest.h>

#include <string>

#include "managed/engine/audio/AudioClip.h"
#include "managed/engine/audio/AudioSource.h"
#include "platform/pravik/Pravik.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/audio/AudioSceneTestSupport.h"

class AudioNativesTest : public AudioSceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    template <class T> static T* Managed(Object& object)
    {
        return pravik::Cast<T>(reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(&object)));
    }
    TavroEngine::AudioSource* SourceWrapper(::AudioSource& source)
    {
        return Managed<TavroEngine::AudioSource>(source);
    }
    // The engine clip behind a managed one.
    static ::AudioClip* Native(TavroEngine::AudioClip* clip)
    {
        return static_cast<::AudioClip*>(clip->m_CachedPtr.m_value);
    }
    // The 1-second DSP-clock start the voice of a source waits for.
    static uint64_t StartTick(const ::AudioSource& source);

    TemporaryFolder m_ManagerFolder;
    bool m_CreatedModule = false;
};
