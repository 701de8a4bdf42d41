#include "runtime/scripting/bindings/ScriptingBindings.h"

namespace
{
using TableGetter = ScriptingBindingTable (*)();

// One row per managed class, in case-insensitive order of the class names.
const TableGetter kBindingTables[] = {
    &GetGradientBindings,   &GetMatrix4x4Bindings, &GetQuaternionBindings,
    &GetRectOffsetBindings, &GetTextAssetBindings,
};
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
