#include "runtime/player/PlayerManagerClasses.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/player/BuildSettings.h"
#include "runtime/player/GraphicsSettings.h"
#include "runtime/player/InputManager.h"
#include "runtime/player/PlayerSettings.h"
#include "runtime/player/QualitySettings.h"
#include "runtime/player/RuntimeInitializeOnLoadManager.h"

void RegisterPlayerManagerClasses()
{
    RegisterClassImplementations<PlayerSettings, InputManager, BuildSettings, GraphicsSettings,
                                 QualitySettings, RuntimeInitializeOnLoadManager>();
}
