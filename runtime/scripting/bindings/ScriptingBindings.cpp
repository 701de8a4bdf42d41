/*
 * Registers the binding tables of the scripting bridge's managed classes with the engine. The list
 * holds getters, so each table is fetched only when registration runs. The bridge's entry point
 * guards against a second run and hands the list to the general loop, which accepts a list of
 * getters from other callers too.
 */
#include "runtime/scripting/bindings/ScriptingBindings.h"

#include <iterator>

namespace
{
using TableGetter = ScriptingBindingTableGetter;

// One row per managed class, in case-insensitive order of the class names.
// clang-format off
const TableGetter kBindingTables[] = {
    &GetAnimationCurveBindings,
    &GetAnimatorBindings,
    &GetApplicationBindings,
    &GetAssetBundleCreateRequestBindings,
    &GetAssetBundleRequestBindings,
    &GetAsyncOperationBindings,
    &GetBehaviourBindings,
    &GetComponentBindings,
    &GetCoroutineBindings,
    &GetDebugBindings,
    &GetDebugLogHandlerBindings,
    &GetGameObjectBindings,
    &GetGradientBindings,
    &GetInputBindings,
    &GetMatrix4x4Bindings,
    &GetObjectBindings,
    &GetPlayerPrefsBindings,
    &GetPravikBehaviourBindings,
    &GetQuaternionBindings,
    &GetRandomBindings,
    &GetRectOffsetBindings,
    &GetRectTransformBindings,
    &GetResourcesBindings,
    &GetSceneBindings,
    &GetSceneManagerBindings,
    &GetScreenBindings,
    &GetScriptableObjectBindings,
    &GetSystemInfoBindings,
    &GetTextAssetBindings,
    &GetTimeBindings,
    &GetTouchScreenKeyboardBindings,
    &GetTransformBindings,
    &GetUnhandledExceptionHandlerBindings,
};
// clang-format on
} // namespace

void AddScriptingBridgeBindingTables()
{
    static bool s_Added = false;
    if (s_Added)
        return;
    // Guards this list only; AddScriptingBindingTables called directly adds its tables each time.
    s_Added = true;
    AddScriptingBindingTables(kBindingTables, static_cast<int>(std::size(kBindingTables)));
}

void AddScriptingBindingTables(const ScriptingBindingTableGetter* getters, int count)
{
    // A count of 0 adds nothing and leaves getters unread.
    for (int i = 0; i < count; ++i)
    {
        ScriptingBindingTable table = getters[i]();
        AddScriptingBindingTable(table.entries, table.count);
    }
}
