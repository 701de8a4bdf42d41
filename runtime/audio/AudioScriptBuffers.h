#pragma once

#include <cstdint>

#include "runtime/foundation/threads/Mutex.h"
#include "runtime/scripting/ScriptingTypes.h"

// The managed float arrays that script clip readers and script filters fill,
// kept between calls so that a block of the usual size costs no managed
// allocation; each array has its lock, held for the whole call that uses it.
// Kit threads take the locks while the kit's own lock is held, so the main
// thread never calls the kit while it holds one of them.
class AudioScriptBuffers
{
public:
    static constexpr uint32_t kPCMArrayLength = 4096;

    AudioScriptBuffers();
    ~AudioScriptBuffers();
    AudioScriptBuffers(const AudioScriptBuffers&) = delete;
    AudioScriptBuffers& operator=(const AudioScriptBuffers&) = delete;

    // (Re)makes both shared arrays, the filter array of filterLength floats;
    // nothing while the managed runtime has no float class.
    void Allocate(uint32_t filterLength);
    void Free();

    Mutex& GetFilterLock() { return m_FilterLock; }
    Mutex& GetPCMLock() { return m_PCMLock; }
    // Under the matching lock: the shared array when it has length floats,
    // else a new array of that length (null without a managed runtime).
    ScriptingArrayPtr GetPCMArray(uint32_t length);
    ScriptingArrayPtr GetFilterArray(uint32_t length);
    uint32_t GetFilterArrayLength() const { return m_FilterLength; }

private:
    ScriptingArrayPtr m_PCMArray = nullptr;
    ScriptingGCHandle m_PCMHandle = 0;
    uint32_t m_PCMLength = 0;
    ScriptingArrayPtr m_FilterArray = nullptr;
    ScriptingGCHandle m_FilterHandle = 0;
    uint32_t m_FilterLength = 0;
    Mutex m_FilterLock;
    Mutex m_PCMLock;
};

// A new managed float array of length elements, or null without a runtime.
ScriptingArrayPtr NewManagedFloatArray(uint32_t length);
