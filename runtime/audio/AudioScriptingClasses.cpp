/*
 * Looks up the managed methods and the class that native audio calls into, and publishes them as
 * one table through an atomic pointer. The first request registers a build and a free callback and
 * builds at once. After that the callbacks replace or clear the table, and a caller gets whatever
 * pointer is current at that moment.
 */
#include "runtime/audio/AudioScriptingClasses.h"

#include <atomic>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/scripting/CoreScriptingClasses.h"
#include "runtime/scripting/ScriptingLookups.h"
#include "runtime/scripting/ScriptingManager.h"

namespace
{
// Read by kit threads (the PCM callbacks), written on the main thread.
std::atomic<AudioScriptingClasses*> g_Classes{nullptr};
bool g_CallbacksRegistered = false;

void FreeAudioScriptingClasses()
{
    AudioScriptingClasses* classes = g_Classes.exchange(nullptr);
    if (classes != nullptr)
        TavroDelete(classes, kMemScriptManager);
}

void BuildAudioScriptingClasses()
{
    // The old table goes first, so without a scripting manager the pointer stays null instead of
    // keeping lookups from an earlier setup.
    FreeAudioScriptingClasses();
    if (GetScriptingManagerPtr() == nullptr)
        return;
    auto* classes = TavroNew<AudioScriptingClasses>(kMemScriptManager);
    const char* const assembly = "TavroEngine.dll";
    classes->invokePCMReaderCallback =
        ScriptingFindMethodOrLog(assembly, "TavroEngine", "AudioClip", "InvokePCMReaderCallback_Internal");
    classes->invokePCMSetPositionCallback = ScriptingFindMethodOrLog(assembly, "TavroEngine", "AudioClip",
                                                                     "InvokePCMSetPositionCallback_Internal");
    classes->invokeOnAudioConfigurationChanged = ScriptingFindMethodOrLog(
        assembly, "TavroEngine", "AudioSettings", "InvokeOnAudioConfigurationChanged");
    classes->webCamDevice = ScriptingFindClassByName(assembly, "TavroEngine", "WebCamDevice");
    // Stored only after the four lookups are done, so a reader that loads this pointer finds their
    // results in place.
    g_Classes.store(classes);
}
} // namespace

const AudioScriptingClasses* GetAudioScriptingClasses()
{
    if (!g_CallbacksRegistered)
    {
        g_CallbacksRegistered = true;
        RegisterScriptingClassSetupCallbacks(&BuildAudioScriptingClasses, &FreeAudioScriptingClasses);
        BuildAudioScriptingClasses();
    }
    return g_Classes.load();
}
