#include "managed/ui/eventsystem/UIComponentBase.h"

#include "managed/ui/UiMetadata.h"

namespace TavroEngine::EventSystems
{

namespace
{
constexpr uint16_t kHook = pravik::kMethodFamily | pravik::kMethodVirtual;

// In slot order; the engine looks the hooks up by these names.
pravik::MethodInfo kUIComponentBaseMethods[] = {
    PRAVIK_CTOR(UIComponentBase, pravik::kMethodFamily),
    PRAVIK_METHOD(UIComponentBase, Awake, kHook),
    PRAVIK_METHOD(UIComponentBase, OnEnable, kHook),
    PRAVIK_METHOD(UIComponentBase, Start, kHook),
    PRAVIK_METHOD(UIComponentBase, OnDisable, kHook),
    PRAVIK_METHOD(UIComponentBase, OnDestroy, kHook),
    PRAVIK_METHOD(UIComponentBase, IsActiveAndEnabled, kUiVirtualMethod),
    PRAVIK_METHOD(UIComponentBase, OnRectTransformDimensionsChange, kHook),
    PRAVIK_METHOD(UIComponentBase, OnBeforeTransformParentChanged, kHook),
    PRAVIK_METHOD(UIComponentBase, OnTransformParentChanged, kHook),
    PRAVIK_METHOD(UIComponentBase, OnDidApplyAnimationProperties, kHook),
    PRAVIK_METHOD(UIComponentBase, OnCanvasGroupChanged, kHook),
    PRAVIK_METHOD(UIComponentBase, OnCanvasHierarchyChanged, kHook),
    PRAVIK_METHOD(UIComponentBase, HasBeenDestroyed, kUiPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(UIComponentBase, {.image = kUiImage,
                                      .nameSpace = "TavroEngine.EventSystems",
                                      .name = "UIComponentBase",
                                      .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                      .methods = kUIComponentBaseMethods});

} // namespace TavroEngine::EventSystems
