/*
 * Gathers the binding tables of the core managed classes into one list of getters and hands that
 * list to the engine's registry. Start-up receives the registering function through the library
 * descriptor and calls it later; building the descriptor registers nothing. A static flag makes
 * repeated registration a no-op.
 */
#include "runtime/bindings/scripting/ScriptingBindings.h"

#include <iterator>

namespace
{
// One row per managed class, in case-insensitive order of the class names.
// clang-format off
const ScriptingBindingTableGetter kBindingTables[] = {
    &GetAnimationCurveBindings,
    &GetAnimatorBindings,
    &GetApplicationBindings,
    &GetAssetBundleCreateRequestBindings,
    &GetAssetBundleRequestBindings,
    &GetBehaviourBindings,
    &GetCoroutineBindings,
    &GetDebugBindings,
    &GetDebugLogHandlerBindings,
    &GetGradientBindings,
    &GetInputBindings,
    &GetMatrix4x4Bindings,
    &GetPlayerPrefsBindings,
    &GetPravikBehaviourBindings,
    &GetQuaternionBindings,
    &GetRandomBindings,
    &GetRectOffsetBindings,
    &GetScreenBindings,
    &GetScriptableObjectBindings,
    &GetSystemInfoBindings,
    &GetTextAssetBindings,
    &GetTimeBindings,
    &GetTouchScreenKeyboardBindings,
    &GetUnhandledExceptionHandlerBindings,
};
// clang-format on
} // namespace

void AddScriptingCoreBindingTables()
{
    static bool s_Added = false;
    if (s_Added)
        return;
    // Set before the tables are added, so a nested call during registration returns at once
    // instead of adding them twice.
    s_Added = true;
    AddScriptingBindingTables(kBindingTables, static_cast<int>(std::size(kBindingTables)));
}

EngineLibraryStartUp ScriptingBindingsStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kScriptingBindings, nullptr, &AddScriptingCoreBindingTables};
}
