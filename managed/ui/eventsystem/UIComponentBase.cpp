/*
 * Describes UIComponentBase to the Pravik runtime by pairing member functions from the header with
 * the names they are called by, then handing that table to the class definition. Nearly all the
 * hooks have empty bodies, so the behaviour comes from the components that override them.
 */
#include "managed/ui/eventsystem/UIComponentBase.h"

#include "managed/ui/UiMetadata.h"

namespace TavroEngine::EventSystems
{

namespace
{

// In slot order; the engine looks the hooks up by these names.
pravik::MethodInfo kUIComponentBaseMethods[] = {
    PRAVIK_CTOR(UIComponentBase, pravik::kMethodFamily),
    PRAVIK_METHOD(UIComponentBase, Awake, kUiHookMethod),
    PRAVIK_METHOD(UIComponentBase, OnEnable, kUiHookMethod),
    PRAVIK_METHOD(UIComponentBase, Start, kUiHookMethod),
    PRAVIK_METHOD(UIComponentBase, OnDisable, kUiHookMethod),
    PRAVIK_METHOD(UIComponentBase, OnDestroy, kUiHookMethod),
    PRAVIK_METHOD(UIComponentBase, IsActiveAndEnabled, kUiVirtualMethod),
    PRAVIK_METHOD(UIComponentBase, OnRectTransformDimensionsChange, kUiHookMethod),
    PRAVIK_METHOD(UIComponentBase, OnBeforeTransformParentChanged, kUiHookMethod),
    PRAVIK_METHOD(UIComponentBase, OnTransformParentChanged, kUiHookMethod),
    PRAVIK_METHOD(UIComponentBase, OnDidApplyAnimationProperties, kUiHookMethod),
    PRAVIK_METHOD(UIComponentBase, OnCanvasGroupChanged, kUiHookMethod),
    PRAVIK_METHOD(UIComponentBase, OnCanvasHierarchyChanged, kUiHookMethod),
    PRAVIK_METHOD(UIComponentBase, HasBeenDestroyed, kUiPublicMethod),
};
} // namespace

// The class is abstract, so it serves as a base and is not created itself. This descriptor learns
// its methods from kUIComponentBaseMethods alone, so a hook added to the header needs an entry
// there too.
PRAVIK_DEFINE_CLASS(UIComponentBase, {.image = kUiImage,
                                      .nameSpace = "TavroEngine.EventSystems",
                                      .name = "UIComponentBase",
                                      .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                      .methods = kUIComponentBaseMethods});

} // namespace TavroEngine::EventSystems
