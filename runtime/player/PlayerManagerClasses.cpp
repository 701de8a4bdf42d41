#include "runtime/player/PlayerManagerClasses.h"

#include "runtime/scripting/ScriptingClasses.h"

void RegisterClassImplementation_PlayerSettings();
void RegisterClassImplementation_InputManager();
void RegisterClassImplementation_BuildSettings();
void RegisterClassImplementation_GraphicsSettings();
void RegisterClassImplementation_QualitySettings();

void RegisterPlayerManagerClasses()
{
    RegisterClassImplementation_PlayerSettings();
    RegisterClassImplementation_InputManager();
    RegisterClassImplementation_BuildSettings();
    RegisterClassImplementation_GraphicsSettings();
    RegisterClassImplementation_QualitySettings();
    RegisterScriptingClasses();
}
