#include "runtime/scripting/InternalCallRegistration.h"

#include "platform/pravik/Pravik.h"
#include "runtime/foundation/object/ScriptingTie.h"
#include "runtime/scripting/bindings/ScriptingBindings.h"

void ScriptingAddInternalCall(const char* name, const void* function)
{
    pravik_add_internal_call(name, function);
}

void RegisterAllInternalCalls()
{
    AddScriptingBridgeBindingTables();
    // Every table reaches the runtime through the tie the bridge installed.
    RegisterAllBindings();
}
