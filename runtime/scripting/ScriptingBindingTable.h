#pragma once

#include "runtime/foundation/object/ScriptingTie.h"

// The natives of one managed engine class, in the order the class declares
// them. Each library of natives (runtime/bindings/<module>) hands its tables
// to the engine's binding registry from its row of the start-up list; the
// order of the tables carries no meaning (the runtime keys its map by name).
struct ScriptingBindingTable
{
    const ScriptingBindingEntry* entries;
    int count;
};

using ScriptingBindingTableGetter = ScriptingBindingTable (*)();
// Adds each getter's table to the engine's binding registry.
void AddScriptingBindingTables(const ScriptingBindingTableGetter* getters, int count);
