#include "runtime/player/PlayerManagerClasses.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/player/AssetBundleBuildHooks.h"
#include "runtime/player/BuildSettings.h"
#include "runtime/player/GraphicsSettings.h"
#include "runtime/player/InputManager.h"
#include "runtime/player/PlayerSettings.h"
#include "runtime/player/QualitySettings.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/player/TimeManager.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"

std::span<const EngineLibraryStartUp> PlayerEngineLibraries()
{
    static const EngineLibraryStartUp libraries[] = {
        PersistenceStartUp(),
        SceneStartUp(),
        ScriptingStartUp(),
        EngineLibraryStartUp{&RegisterPlayerManagerClasses, &InstallAssetBundleBuildHooks},
    };
    return libraries;
}

void RegisterPlayerManagerClasses()
{
    RegisterClassImplementations<PlayerSettings, InputManager, BuildSettings, GraphicsSettings,
                                 QualitySettings, ResourceManager, TimeManager>();
}
