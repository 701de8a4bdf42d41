#include "runtime/scripting/InternalCallRegistration.h"

#include "platform/pravik/Pravik.h"
#include "runtime/foundation/object/ScriptingTie.h"

void ScriptingAddInternalCall(const char* name, const void* function)
{
    pravik_add_internal_call(name, function);
}

void RegisterAllInternalCalls()
{
    // Every table the libraries of natives added at start-up reaches the
    // runtime through the tie the bridge installed.
    RegisterAllBindings();
}
