/*
 * Creates managed float arrays and keeps two of them, one for PCM and one for filters, alive
 * through garbage collector handles for reuse. Allocate and Free take both locks themselves,
 * whereas the getters take none and rely on the caller holding the matching one.
 */
#include "runtime/audio/AudioScriptBuffers.h"

#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingManager.h"

ScriptingArrayPtr NewManagedFloatArray(uint32_t length)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingClassPtr single = manager != nullptr ? manager->GetCoreScriptingClasses().single : nullptr;
    if (single == nullptr)
        return nullptr;
    return ScriptingNewArray(single, sizeof(float), length);
}

AudioScriptBuffers::AudioScriptBuffers() = default;

AudioScriptBuffers::~AudioScriptBuffers()
{
    Free();
}

void AudioScriptBuffers::Allocate(uint32_t filterLength)
{
    // Free takes the two locks in this same order, filter first, so the two methods cannot
    // deadlock against each other.
    AutoLock filter(m_FilterLock);
    AutoLock pcm(m_PCMLock);
    ScriptingGCHandleFree(m_PCMHandle);
    ScriptingGCHandleFree(m_FilterHandle);
    m_PCMArray = NewManagedFloatArray(kPCMArrayLength);
    m_PCMHandle =
        m_PCMArray != nullptr ? ScriptingGCHandleNew(reinterpret_cast<ScriptingObjectPtr>(m_PCMArray)) : 0;
    // A failed allocation records length 0, keeping the length in step with the null array.
    m_PCMLength = m_PCMArray != nullptr ? kPCMArrayLength : 0;
    m_FilterArray = filterLength > 0 ? NewManagedFloatArray(filterLength) : nullptr;
    m_FilterHandle = m_FilterArray != nullptr
                         ? ScriptingGCHandleNew(reinterpret_cast<ScriptingObjectPtr>(m_FilterArray))
                         : 0;
    m_FilterLength = m_FilterArray != nullptr ? filterLength : 0;
}

void AudioScriptBuffers::Free()
{
    AutoLock filter(m_FilterLock);
    AutoLock pcm(m_PCMLock);
    ScriptingGCHandleFree(m_PCMHandle);
    ScriptingGCHandleFree(m_FilterHandle);
    m_PCMHandle = m_FilterHandle = 0;
    m_PCMArray = m_FilterArray = nullptr;
    m_PCMLength = m_FilterLength = 0;
}

ScriptingArrayPtr AudioScriptBuffers::GetPCMArray(uint32_t length)
{
    if (m_PCMArray != nullptr && m_PCMLength == length)
        return m_PCMArray;
    return NewManagedFloatArray(length);
}

ScriptingArrayPtr AudioScriptBuffers::GetFilterArray(uint32_t length)
{
    if (m_FilterArray != nullptr && m_FilterLength == length)
        return m_FilterArray;
    // With a shared array of 1024 floats, a request for 512 lands here and leaves the shared one
    // untouched. No handle is made for the new array, so the caller must keep it reachable.
    return NewManagedFloatArray(length);
}
