#include "runtime/player/PlayerManagerClasses.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/player/BuildSettings.h"
#include "runtime/player/GraphicsSettings.h"
#include "runtime/player/InputManager.h"
#include "runtime/player/PlayerSettings.h"
#include "runtime/player/QualitySettings.h"
#include "runtime/player/RuntimeInitializeOnLoadManager.h"
#include "runtime/scene/SceneModule.h"

std::span<const EngineLibraryStartUp> PlayerEngineLibraries()
{
    static const EngineLibraryStartUp libraries[] = {
        PersistenceStartUp(),
        SceneStartUp(),
        EngineLibraryStartUp{&RegisterPlayerManagerClasses, nullptr},
    };
    return libraries;
}

void RegisterPlayerManagerClasses()
{
    RegisterClassImplementations<PlayerSettings, InputManager, BuildSettings, GraphicsSettings,
                                 QualitySettings, RuntimeInitializeOnLoadManager>();
}
