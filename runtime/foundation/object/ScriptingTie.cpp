/*
 * Holds the process-wide tie to the managed runtime and the list of binding tables fed to it. The
 * pointer starts at a do-nothing tie, so GetScriptingTie can hand out a reference at any time.
 * Subsystems add their tables first; RegisterAllBindings then passes the entries to whichever tie
 * is installed at that moment.
 */
#include "runtime/foundation/object/ScriptingTie.h"

#include "runtime/foundation/logging/Logging.h"

namespace
{
ScriptingTie g_NullScriptingTie;
ScriptingTie* g_ScriptingTie = &g_NullScriptingTie;

struct BindingTable
{
    const ScriptingBindingEntry* entries;
    int count;
};
constexpr int kMaxBindingTables = 128;
BindingTable g_BindingTables[kMaxBindingTables];
int g_BindingTableCount = 0;
bool g_BindingsRegistered = false;
} // namespace

ScriptingTie::~ScriptingTie() = default;

ScriptingGCHandle ScriptingTie::GCHandleNew(ScriptingObjectPtr)
{
    return 0;
}

void ScriptingTie::GCHandleFree(ScriptingGCHandle) {}

ScriptingObjectPtr ScriptingTie::GCHandleGetTarget(ScriptingGCHandle)
{
    return nullptr;
}

void ScriptingTie::ObjectClearCachedPtr(ScriptingObjectPtr) {}

void ScriptingTie::AddInternalCall(const char*, const void*) {}

ScriptingTie& GetScriptingTie()
{
    return *g_ScriptingTie;
}

void SetScriptingTie(ScriptingTie* tie)
{
    g_ScriptingTie = tie != nullptr ? tie : &g_NullScriptingTie;
}

bool AddScriptingBindingTable(const ScriptingBindingEntry* entries, int count)
{
    if (g_BindingTableCount >= kMaxBindingTables)
    {
        ErrorString("Scripting binding registration failed: too many binding tables.");
        return false;
    }
    // Only the pointer and count are stored, so the entries are read again on each later walk.
    g_BindingTables[g_BindingTableCount++] = {entries, count};
    return true;
}

void RegisterAllBindings()
{
    if (g_BindingsRegistered)
        return;
    // The flag is set whichever tie is installed, so the real tie must be in place and every table
    // added before the first call. A table added later is still seen by VisitScriptingBindings but
    // never reaches the tie.
    g_BindingsRegistered = true;
    ScriptingTie& tie = GetScriptingTie();
    for (int t = 0; t < g_BindingTableCount; ++t)
        for (int i = 0; i < g_BindingTables[t].count; ++i)
            tie.AddInternalCall(g_BindingTables[t].entries[i].name, g_BindingTables[t].entries[i].function);
}

void VisitScriptingBindings(void (*visit)(const ScriptingBindingEntry& entry, void* userData), void* userData)
{
    for (int t = 0; t < g_BindingTableCount; ++t)
        for (int i = 0; i < g_BindingTables[t].count; ++i)
            visit(g_BindingTables[t].entries[i], userData);
}
