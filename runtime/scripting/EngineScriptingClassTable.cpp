#include "runtime/scripting/EngineScriptingClassTable.h"

#include <new>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/scripting/CoreScriptingClasses.h"
#include "runtime/scripting/ScriptingLookups.h"

namespace
{
constexpr const char* kEngineAssembly = "TavroEngine.dll";

EngineScriptingClassTable* g_Table = nullptr;

void FillTable(EngineScriptingClassTable& table)
{
#define TAVRO_CLASS_ENTRY(field, nameSpace, className, lookup)                                               \
    table.field = EngineEntryLookup::lookup == EngineEntryLookup::Silent                                     \
                      ? ScriptingFindClassByName(kEngineAssembly, nameSpace, className)                      \
                      : ScriptingFindClassOrLog(kEngineAssembly, nameSpace, className);
#define TAVRO_METHOD_ENTRY(field, nameSpace, className, methodName, lookup)                                  \
    table.field = EngineEntryLookup::lookup == EngineEntryLookup::Silent                                     \
                      ? ScriptingFindMethodByNames(kEngineAssembly, nameSpace, className, methodName)        \
                      : ScriptingFindMethodOrLog(kEngineAssembly, nameSpace, className, methodName);
    TAVRO_ENGINE_SCRIPTING_CLASS_TABLE(TAVRO_CLASS_ENTRY, TAVRO_METHOD_ENTRY)
#undef TAVRO_CLASS_ENTRY
#undef TAVRO_METHOD_ENTRY
}
} // namespace

const EngineScriptingClassTable& GetEngineScriptingClassTable()
{
    if (g_Table != nullptr)
        return *g_Table;
    BuildEngineScriptingClassTable();
    // Every later run of the setup list builds a fresh table.
    RegisterScriptingClassSetupCallbacks(&BuildEngineScriptingClassTable, &FreeEngineScriptingClassTable);
    return *g_Table;
}

void BuildEngineScriptingClassTable()
{
    // The new table becomes current before its lookups run.
    EngineScriptingClassTable* previous = g_Table;
    g_Table = TavroNew<EngineScriptingClassTable>(kMemScriptManager);
    FillTable(*g_Table);
    // Readers on the loading thread may still hold the previous table; it stays
    // (the player builds a table once or twice per run).
    (void)previous;
}

void FreeEngineScriptingClassTable()
{
    TavroDelete(g_Table, kMemScriptManager);
    g_Table = nullptr;
}

bool HasEngineScriptingClassTable()
{
    return g_Table != nullptr;
}
