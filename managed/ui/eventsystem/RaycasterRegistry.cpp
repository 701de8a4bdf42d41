#include "managed/ui/eventsystem/RaycasterRegistry.h"

#include "managed/ui/UiMetadata.h"

namespace TavroEngine::EventSystems
{

namespace
{
pravik::MethodInfo kRaycasterRegistryMethods[] = {
    PRAVIK_METHOD(RaycasterRegistry, Register, kUiStaticMethod),
    PRAVIK_METHOD(RaycasterRegistry, Unregister, kUiStaticMethod),
    PRAVIK_METHOD(RaycasterRegistry, All, kUiStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(RaycasterRegistry,
                    {.image = kUiImage,
                     .nameSpace = "TavroEngine.EventSystems",
                     .name = "RaycasterRegistry",
                     .flags = pravik::kTypeNotPublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .methods = kRaycasterRegistryMethods});

void RaycasterRegistry::Register(RaycasterBase* raycaster)
{
    if (!All()->Contains(raycaster))
        s_Raycasters->Add(raycaster);
}

void RaycasterRegistry::Unregister(RaycasterBase* raycaster)
{
    All()->Remove(raycaster);
}

RaycasterRegistry::RaycasterList* RaycasterRegistry::All()
{
    if (s_Raycasters == nullptr)
        s_Raycasters = pravik::New<RaycasterList>();
    return s_Raycasters;
}

} // namespace TavroEngine::EventSystems
