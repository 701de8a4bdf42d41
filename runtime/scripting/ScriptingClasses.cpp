/*
 * Lists the bridge's engine classes in one registration call and wraps that function in the
 * start-up row, so the classes are supplied when the start-up runs the row's callback.
 */
#include "runtime/scripting/ScriptingClasses.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/RuntimeInitializeOnLoadManager.h"

void RegisterScriptingClasses()
{
    RegisterClassImplementations<PravikBehaviour, PravikScript, PravikManager,
                                 RuntimeInitializeOnLoadManager>();
}

EngineLibraryStartUp ScriptingStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kScripting, &RegisterScriptingClasses, nullptr};
}
