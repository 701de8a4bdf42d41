#include "runtime/scene/SceneModule.h"

#include "runtime/scene/ComponentRequirements.h"

void RegisterClassImplementation_GameObject();
void RegisterClassImplementation_Component();
void RegisterClassImplementation_Transform();
void RegisterClassImplementation_RectTransform();

void RegisterSceneClasses()
{
    RegisterClassImplementation_GameObject();
    RegisterClassImplementation_Component();
    RegisterClassImplementation_Transform();
    RegisterClassImplementation_RectTransform();
}

void CleanupSceneStatics()
{
    CleanupComponentRequirements();
}
