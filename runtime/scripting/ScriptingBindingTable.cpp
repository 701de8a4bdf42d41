/*
 * Runs the getters in array order, one table each; a zero count adds nothing.
 */
#include "runtime/scripting/ScriptingBindingTable.h"

void AddScriptingBindingTables(const ScriptingBindingTableGetter* getters, int count)
{
    for (int i = 0; i < count; ++i)
    {
        ScriptingBindingTable table = getters[i]();
        AddScriptingBindingTable(table.entries, table.count);
    }
}
