#include "managed/ui/masking/MaskHierarchyUtility.h"

#include "managed/engine/core/Component.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/math/RectTransform.h"
#include "managed/engine/math/Transform.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/graphics/Graphic.h"
#include "managed/ui/masking/Mask.h"
#include "managed/ui/masking/MaskingInterfaces.h"
#include "managed/ui/utility/SharedListPool.h"

namespace TavroEngine::UI
{

namespace
{
pravik::MethodInfo kMaskHierarchyMethods[] = {
    PRAVIK_METHOD(MaskHierarchyUtility, NotifyStencilChanged, kUiStaticMethod),
    PRAVIK_METHOD(MaskHierarchyUtility, NotifyRectMaskChanged, kUiStaticMethod),
    PRAVIK_METHOD(MaskHierarchyUtility, FindSortingRootCanvas, kUiStaticMethod),
    PRAVIK_METHOD(MaskHierarchyUtility, CountStencilDepth, kUiStaticMethod),
};
pravik::MethodInfo kStencilMaskableMethods[] = {
    PRAVIK_METHOD(IStencilMaskable, RefreshStencil, kUiAbstractMethod),
};
pravik::MethodInfo kRectClippableMethods[] = {
    PRAVIK_METHOD(IRectClippable, RefreshClipping, kUiAbstractMethod),
    PRAVIK_METHOD(IRectClippable, ClipTargetTransform, kUiAbstractMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(IRectClippable, UpdateCulling, kUiAbstractMethod),
    PRAVIK_METHOD(IRectClippable, ApplyClipRect, kUiAbstractMethod),
};

bool IsLive(TavroEngine::Object* target)
{
    return TavroEngine::Object::op_Implicit(target);
}

template <typename I, void (I::*kRefresh)()> void NotifyBelow(Component* mask)
{
    PooledList<Component*> components;
    mask->GetComponentsInChildren<Component>(false, components.get());
    GameObject* own = mask->get_gameObject();
    for (int32_t i = 0; i < components->get_Count(); ++i)
    {
        Component* component = components->get_Item(i);
        if (!IsLive(component) || component->get_gameObject() == own)
            continue;
        if (auto* target = pravik::As<I>(component))
            (target->*kRefresh)();
    }
}
} // namespace

PRAVIK_DEFINE_CLASS(MaskHierarchyUtility,
                    {.image = kUiImage,
                     .nameSpace = "TavroEngine.UI",
                     .name = "MaskHierarchyUtility",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .methods = kMaskHierarchyMethods});
PRAVIK_DEFINE_CLASS(IStencilMaskable, {.image = kUiImage,
                                       .nameSpace = "TavroEngine.UI",
                                       .name = "IStencilMaskable",
                                       .methods = kStencilMaskableMethods});
PRAVIK_DEFINE_CLASS(IRectClippable, {.image = kUiImage,
                                     .nameSpace = "TavroEngine.UI",
                                     .name = "IRectClippable",
                                     .methods = kRectClippableMethods});

void MaskHierarchyUtility::NotifyStencilChanged(Component* mask)
{
    NotifyBelow<IStencilMaskable, &IStencilMaskable::RefreshStencil>(mask);
}

void MaskHierarchyUtility::NotifyRectMaskChanged(Component* mask)
{
    NotifyBelow<IRectClippable, &IRectClippable::RefreshClipping>(mask);
}

Transform* MaskHierarchyUtility::FindSortingRootCanvas(Transform* start)
{
    PooledList<Canvas*> canvases;
    start->GetComponentsInParent<Canvas>(false, canvases.get());
    const int32_t count = canvases->get_Count();
    if (count == 0)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (canvases->get_Item(i)->get_overrideSorting())
            return canvases->get_Item(i)->get_transform();
    return canvases->get_Item(count - 1)->get_transform();
}

int32_t MaskHierarchyUtility::CountStencilDepth(Transform* transform, Transform* stopAt)
{
    if (TavroEngine::Object::op_Equality(transform, stopAt))
        return 0;
    int32_t depth = 0;
    PooledList<Mask*> masks;
    for (Transform* t = transform->get_parent(); IsLive(t); t = t->get_parent())
    {
        t->GetComponents<Mask>(masks.get());
        for (int32_t i = 0; i < masks->get_Count(); ++i)
        {
            Mask* mask = masks->get_Item(i);
            if (IsLive(mask) && mask->IsActiveAndEnabled() && mask->get_maskGraphic() != nullptr &&
                mask->get_maskGraphic()->IsActiveAndEnabled())
            {
                ++depth;
                break;
            }
        }
        if (TavroEngine::Object::op_Equality(t, stopAt))
            break;
    }
    return depth;
}

} // namespace TavroEngine::UI
