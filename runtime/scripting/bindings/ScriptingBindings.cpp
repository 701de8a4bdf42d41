#include "runtime/scripting/bindings/ScriptingBindings.h"

namespace
{
using TableGetter = ScriptingBindingTable (*)();

// One row per managed class, in case-insensitive order of the class names.
// clang-format off
const TableGetter kBindingTables[] = {
    &GetAnimationCurveBindings,
    &GetApplicationBindings,
    &GetAssetBundleCreateRequestBindings,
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
    s_Added = true;
    for (TableGetter getter : kBindingTables)
    {
        ScriptingBindingTable table = getter();
        AddScriptingBindingTable(table.entries, table.count);
    }
}
