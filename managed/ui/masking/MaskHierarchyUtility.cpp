/*
 * Walks the transform hierarchy for both kinds of mask. Upward, it finds the canvas at which
 * stencil counting stops, counts the stencil masks on the way there, and gathers the rectangle
 * masks that apply to an element or to another mask. Downward, it tells the elements under a
 * changed mask to refresh themselves. It keeps no state between calls: results come from the
 * hierarchy as it stands, so a caller that stores one must ask again after a change.
 */
#include "managed/ui/masking/MaskHierarchyUtility.h"

#include "managed/engine/core/Component.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/graphics/Graphic.h"
#include "managed/ui/masking/Mask.h"
#include "managed/ui/masking/MaskingInterfaces.h"
#include "managed/ui/masking/RectMask2D.h"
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
    PRAVIK_METHOD(MaskHierarchyUtility, FindRectMaskForClippable, kUiStaticMethod),
    PRAVIK_METHOD(MaskHierarchyUtility, CollectRectMasks, kUiStaticMethod),
};
// The two interfaces that masks call on other elements are registered here, beside the utility
// that calls their refresh methods.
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

// A disabled rectangle mask clips nothing: the graphics below it look past
// it, or they would stay clipped by a mask that no longer runs.
bool IsClipping(RectMask2D* mask)
{
    // The enabled test is separate because the component search filters on active objects, and an
    // active object can still carry a disabled mask.
    return IsLive(mask) && mask->IsActiveAndEnabled();
}

template <typename I, void (I::*kRefresh)()> void NotifyBelow(Component* mask)
{
    // The components are gathered before any is called, so the loop runs over its own list and not
    // over the live hierarchy.
    PooledList<Component*> components;
    mask->GetComponentsInChildren<Component>(false, components.get());
    GameObject* own = mask->get_gameObject();
    for (int32_t i = 0; i < components->get_Count(); ++i)
    {
        Component* component = components->get_Item(i);
        // Tested at its turn and not up front, since a refresh called earlier in this loop may
        // have destroyed a later component. Components beside the mask on its own object are
        // passed over.
        if (!IsLive(component) || component->get_gameObject() == own)
            continue;
        if (auto* target = pravik::As<I>(component))
            (target->*kRefresh)();
    }
}
} // namespace

// Abstract and sealed together is how .NET metadata describes a static class: it can be neither
// created nor derived from.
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
    // The list runs from the nearest canvas outward, so the first match is the nearest one with
    // its own sorting. With canvases A (outer), B (overriding) and C (inner), a start below C
    // gives B.
    for (int32_t i = 0; i < count; ++i)
        if (canvases->get_Item(i)->get_overrideSorting())
            return canvases->get_Item(i)->get_transform();
    return canvases->get_Item(count - 1)->get_transform();
}

int32_t MaskHierarchyUtility::CountStencilDepth(Transform* transform, Transform* stopAt)
{
    // An element that is itself the stopping point has nothing to count; without this test the
    // walk would start above stopAt and never meet it.
    if (TavroEngine::Object::op_Equality(transform, stopAt))
        return 0;
    int32_t depth = 0;
    PooledList<Mask*> masks;
    // Starts at the parent, so a mask on the transform itself is not counted. If stopAt is null or
    // not an ancestor, the walk runs on to the top of the hierarchy.
    for (Transform* t = transform->get_parent(); IsLive(t); t = t->get_parent())
    {
        t->GetComponents<Mask>(masks.get());
        for (int32_t i = 0; i < masks->get_Count(); ++i)
        {
            Mask* mask = masks->get_Item(i);
            // A mask without an enabled graphic draws nothing into the stencil, so counting it
            // would make elements below test for a bit that was never written.
            if (IsLive(mask) && mask->IsActiveAndEnabled() && mask->get_maskGraphic() != nullptr &&
                mask->get_maskGraphic()->IsActiveAndEnabled())
            {
                ++depth;
                // One object adds one level at most, however many masks it carries.
                break;
            }
        }
        // Tested after the masks of t were counted, so a mask on the canvas object itself is
        // included.
        if (TavroEngine::Object::op_Equality(t, stopAt))
            break;
    }
    return depth;
}

RectMask2D* MaskHierarchyUtility::FindRectMaskForClippable(IRectClippable* clippable)
{
    RectTransform* target = clippable->ClipTargetTransform();
    PooledList<RectMask2D*> masks;
    target->GetComponentsInParent<RectMask2D>(false, masks.get());
    // Takes the first mask that clips, relying on the nearest-first order; a disabled one is
    // stepped over in favour of the next one out.
    for (int32_t i = 0; i < masks->get_Count(); ++i)
        if (IsClipping(masks->get_Item(i)))
            return masks->get_Item(i);
    return nullptr;
}

void MaskHierarchyUtility::CollectRectMasks(RectMask2D* clipper,
                                            System::Collections::Generic::List<RectMask2D*>* masks)
{
    masks->Clear();
    clipper->GetComponentsInParent<RectMask2D>(false, masks);
    // Runs backwards because RemoveAt shifts the later items down. With A, B, C and B disabled, C
    // is checked at 2, B removed at 1, and C moves to 1, already checked; the order of the rest is
    // kept.
    for (int32_t i = masks->get_Count() - 1; i >= 0; --i)
        if (!IsClipping(masks->get_Item(i)))
            masks->RemoveAt(i);
}

} // namespace TavroEngine::UI
