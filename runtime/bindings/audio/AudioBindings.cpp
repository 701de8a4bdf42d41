/*
 * Registers the managed audio tables and carries audio configuration changes over to managed code.
 * The start-up step adds the tables once and installs a handler object in the audio manager. When
 * that handler is called, it invokes the managed notice, and an exception thrown there ends in the
 * log.
 */
#include "runtime/bindings/audio/AudioBindings.h"

#include <iterator>

#include "runtime/audio/AudioManager.h"
#include "runtime/audio/AudioScriptingClasses.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingExceptionLog.h"

namespace
{
class ManagedAudioConfigurationChanges final : public IAudioConfigurationChanges
{
public:
    void ConfigurationChanged(bool deviceWasChanged) override
    {
        InvokeManagedAudioConfigurationChanged(deviceWasChanged);
    }
};
// Has static lifetime because the audio manager is given its address.
ManagedAudioConfigurationChanges g_ManagedAudioConfigurationChanges;

// The order in which the names register: the clip's, the listener's, the source's.
// clang-format off
const ScriptingBindingTableGetter kBindingTables[] = {
    &GetAudioClipBindings,
    &GetAudioListenerBindings,
    &GetAudioSourceBindings,
};
// clang-format on

void AddAudioBindingTables()
{
    static bool s_Added = false;
    if (s_Added)
        return;
    s_Added = true;
    AddScriptingBindingTables(kBindingTables, static_cast<int>(std::size(kBindingTables)));
    AudioManager::SetConfigurationChangeHandler(&g_ManagedAudioConfigurationChanges);
}
} // namespace

void InvokeManagedAudioConfigurationChanged(bool deviceWasChanged)
{
    const AudioScriptingClasses* classes = GetAudioScriptingClasses();
    // Without the managed classes or the method, the notice is dropped silently.
    if (classes == nullptr || classes->invokeOnAudioConfigurationChanged == nullptr)
        return;
    bool argument = deviceWasChanged;
    // The array holds the bool's address, not its value, so the local must live until the invoke
    // returns.
    void* arguments[1] = {&argument};
    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvokeMethod(classes->invokeOnAudioConfigurationChanged, nullptr, arguments, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0);
}

EngineLibraryStartUp AudioBindingsStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kAudioBindings, nullptr, &AddAudioBindingTables};
}
