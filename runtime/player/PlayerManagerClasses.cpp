#include "runtime/player/PlayerManagerClasses.h"

void RegisterClassImplementation_PlayerSettings();
void RegisterClassImplementation_InputManager();
void RegisterClassImplementation_BuildSettings();
void RegisterClassImplementation_GraphicsSettings();
void RegisterClassImplementation_QualitySettings();
void RegisterClassImplementation_RuntimeInitializeOnLoadManager();
void RegisterClassImplementation_TimeManager();

void RegisterPlayerManagerClasses()
{
    RegisterClassImplementation_PlayerSettings();
    RegisterClassImplementation_InputManager();
    RegisterClassImplementation_BuildSettings();
    RegisterClassImplementation_GraphicsSettings();
    RegisterClassImplementation_QualitySettings();
    RegisterClassImplementation_RuntimeInitializeOnLoadManager();
    RegisterClassImplementation_TimeManager();
}
