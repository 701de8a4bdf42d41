/*
 * Registers the scene classes and packs that function with the message table builder for engine
 * start-up.
 */
#include "runtime/scene/SceneModule.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/ComponentRequirements.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/RectTransform.h"
#include "runtime/scene/TagManager.h"
#include "runtime/scene/Transform.h"

void RegisterSceneClasses()
{
    RegisterClassImplementations<GameObject, Component, Transform, RectTransform, Behaviour,
                                 DelayedCallManager, TagManager>();
}

EngineLibraryStartUp SceneStartUp()
{
    // Only the two function addresses are handed over here; neither function runs until the
    // receiver of the struct calls it.
    return EngineLibraryStartUp{EngineLibrary::kScene, &RegisterSceneClasses, &BuildMessageHandlerTables};
}

void CleanupSceneStatics()
{
    CleanupComponentRequirements();
}
