#include "runtime/scripting/ScriptingClasses.h"

void RegisterClassImplementation_TextAsset();
void RegisterClassImplementation_PravikManager();
void RegisterClassImplementation_RuntimeInitializeOnLoadManager();

void RegisterScriptingClasses()
{
    RegisterClassImplementation_TextAsset();
    RegisterClassImplementation_PravikManager();
    RegisterClassImplementation_RuntimeInitializeOnLoadManager();
}
