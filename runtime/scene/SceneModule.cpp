#include "runtime/scene/SceneModule.h"

#include "runtime/scene/ComponentRequirements.h"

void RegisterClassImplementation_GameObject();
void RegisterClassImplementation_Component();
void RegisterClassImplementation_Transform();
void RegisterClassImplementation_RectTransform();
void RegisterClassImplementation_Behaviour();
void RegisterClassImplementation_DelayedCallManager();
void RegisterClassImplementation_TagManager();

void RegisterSceneClasses()
{
    RegisterClassImplementation_GameObject();
    RegisterClassImplementation_Component();
    RegisterClassImplementation_Transform();
    RegisterClassImplementation_RectTransform();
    RegisterClassImplementation_Behaviour();
    RegisterClassImplementation_DelayedCallManager();
    RegisterClassImplementation_TagManager();
}

void CleanupSceneStatics()
{
    CleanupComponentRequirements();
}
