/*
 * Clips registered targets to the overlap of this mask's rectangle and those of the rectangle
 * masks above it. Enabling registers the mask with RectClipperRegistry and tells the clippables
 * below, and targets join and leave through AddClipTarget and RemoveClipTarget. ApplyClipping then
 * does the work: it refreshes the list of masks if a flag asks for it, intersects their
 * rectangles, passes on a changed result and has the targets judge their culling. Two flags carry
 * the pending work between calls, one for a stale mask list and one for a changed set of targets.
 */
#include "managed/ui/masking/RectMask2D.h"

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/masking/MaskHierarchyUtility.h"
#include "managed/ui/masking/MaskingInterfaces.h"
#include "managed/ui/utility/SharedListPool.h"
#include "platform/pravik/Reflection.h"

namespace TavroEngine::UI
{

namespace
{
// RunInEditMode lets the component run in the editor outside play mode, so clipping shows while a
// layout is being built.
const pravik::AttributeDecl kRectMaskAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("UI/2D Rect Mask"), 13),
    PRAVIK_ATTRIBUTE(RunInEditMode),
    PRAVIK_ATTRIBUTE(UniqueComponentAttribute),
    PRAVIK_ATTRIBUTE(RequiresComponentAttribute, pravik::Typeof<RectTransform>()),
};
const pravik::ClassGetter kRectMaskInterfaces[] = {&pravik::ClassOf<IRectClipper>,
                                                   &pravik::ClassOf<ICanvasHitFilter>};
pravik::FieldInfo kMeasurerFields[] = {
    PRAVIK_FIELD(CanvasRectMeasurer, m_WorldCorners, pravik::kFieldPrivate),
    PRAVIK_FIELD(CanvasRectMeasurer, m_CanvasCorners, pravik::kFieldPrivate),
};
pravik::MethodInfo kMeasurerMethods[] = {
    PRAVIK_CTOR(CanvasRectMeasurer, kUiPublicMethod),
    PRAVIK_METHOD(CanvasRectMeasurer, CanvasRect, kUiPublicMethod),
};
pravik::FieldInfo kRectMaskFields[] = {
    PRAVIK_FIELD(RectMask2D, m_Measurer, pravik::kFieldPrivate),
    PRAVIK_FIELD(RectMask2D, m_RectTransform, pravik::kFieldPrivate),
    PRAVIK_FIELD(RectMask2D, m_ClipTargets, pravik::kFieldPrivate),
    PRAVIK_FIELD(RectMask2D, m_ShouldRecalculateClipRects, pravik::kFieldPrivate),
    PRAVIK_FIELD(RectMask2D, m_Clippers, pravik::kFieldPrivate),
    PRAVIK_FIELD(RectMask2D, m_LastClipRectCanvasSpace, pravik::kFieldPrivate),
    PRAVIK_FIELD(RectMask2D, m_LastValidClipRect, pravik::kFieldPrivate),
    PRAVIK_FIELD(RectMask2D, m_ForceClip, pravik::kFieldPrivate),
};
pravik::MethodInfo kRectMaskMethods[] = {
    PRAVIK_CTOR(RectMask2D, pravik::kMethodFamily),
    PRAVIK_METHOD(RectMask2D, get_canvasRect, kUiAccessor),
    PRAVIK_METHOD(RectMask2D, get_rectTransform, kUiAccessor),
    PRAVIK_METHOD(RectMask2D, OnEnable, kUiHookMethod),
    PRAVIK_METHOD(RectMask2D, OnDisable, kUiHookMethod),
    PRAVIK_METHOD(RectMask2D, OnTransformParentChanged, kUiHookMethod),
    PRAVIK_METHOD(RectMask2D, OnCanvasHierarchyChanged, kUiHookMethod),
    PRAVIK_METHOD(RectMask2D, IsHitLocationValid, kUiVirtualMethod),
    PRAVIK_METHOD(RectMask2D, AddClipTarget, kUiPublicMethod),
    PRAVIK_METHOD(RectMask2D, RemoveClipTarget, kUiPublicMethod),
    PRAVIK_METHOD(RectMask2D, ApplyClipping, kUiVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(CanvasRectMeasurer, {.image = kUiImage,
                                         .nameSpace = "TavroEngine.UI",
                                         .name = "CanvasRectMeasurer",
                                         .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                         .fields = kMeasurerFields,
                                         .methods = kMeasurerMethods});
PRAVIK_DEFINE_CLASS(RectMask2D, {.image = kUiImage,
                                 .nameSpace = "TavroEngine.UI",
                                 .name = "RectMask2D",
                                 .interfaces = kRectMaskInterfaces,
                                 .fields = kRectMaskFields,
                                 .methods = kRectMaskMethods,
                                 .attributes = kRectMaskAttributes});

void CanvasRectMeasurer::Ctor()
{
    pravik::Object::Ctor();
    // One slot for each corner. Both arrays are overwritten by the next CanvasRect call, so they
    // hold nothing worth reading between calls.
    m_WorldCorners = pravik::Array<Vector3>::New(4);
    m_CanvasCorners = pravik::Array<Vector3>::New(4);
}

Rect CanvasRectMeasurer::CanvasRect(RectTransform* transform, Canvas* canvas)
{
    // Without a canvas there is no space to measure in, so the result is an empty rectangle at the
    // origin.
    if (!TavroEngine::Object::op_Implicit(canvas))
        return Rect(0.0f, 0.0f, 0.0f, 0.0f);
    transform->GetWorldCorners(m_WorldCorners);
    Transform* space = canvas->get_transform();
    Vector3* world = m_WorldCorners->Data();
    Vector3* local = m_CanvasCorners->Data();
    // World corners are brought into the canvas's local space, so rectangles measured against the
    // same canvas can be compared and intersected directly.
    for (int32_t i = 0; i < 4; ++i)
        local[i] = space->InverseTransformPoint(world[i]);
    // Corners 0 and 2 lie opposite each other: 0 gives the position and the difference gives the
    // size. Corners (-50, -20) and (50, 20) become x -50, y -20, width 100, height 40. This takes
    // the sides to run along the canvas axes.
    return Rect(local[0].x, local[0].y, local[2].x - local[0].x, local[2].y - local[0].y);
}

void RectMask2D::Ctor()
{
    EventSystems::UIComponentBase::Ctor();
    m_Measurer = pravik::New<CanvasRectMeasurer>();
    m_ClipTargets = pravik::New<System::Collections::Generic::List<IRectClippable*>>();
    m_Clippers = pravik::New<System::Collections::Generic::List<RectMask2D*>>();
    // Start value for the comparison in ApplyClipping: a first clip that differs from this empty
    // rectangle counts as changed and is sent out.
    m_LastClipRectCanvasSpace = Rect(0.0f, 0.0f, 0.0f, 0.0f);
}

Rect RectMask2D::get_canvasRect()
{
    Canvas* outermost = nullptr;
    {
        // The last entry is the outermost canvas, unlike the stencil walk, which may stop at a
        // nearer one that overrides sorting. Masks under one outermost canvas thus share one
        // coordinate space. With no canvas the pointer stays null and the measurer returns its
        // empty rectangle.
        PooledList<Canvas*> canvases;
        GetComponentsInParent<Canvas>(false, canvases.get());
        if (canvases->get_Count() > 0)
            outermost = canvases->get_Item(canvases->get_Count() - 1);
    }
    return m_Measurer->CanvasRect(get_rectTransform(), outermost);
}

RectTransform* RectMask2D::get_rectTransform()
{
    if (m_RectTransform == nullptr)
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

void RectMask2D::OnEnable()
{
    EventSystems::UIComponentBase::OnEnable();
    // OnDisable emptied m_Clippers, so a mask that is switched on again has to collect the list
    // anew before it can intersect anything.
    m_ShouldRecalculateClipRects = true;
    RectClipperRegistry::AddClipper(this);
    // Comes last, when the flag is set and the mask is registered, so clippables that respond at
    // once meet a mask ready for use.
    MaskHierarchyUtility::NotifyRectMaskChanged(this);
}

void RectMask2D::OnDisable()
{
    EventSystems::UIComponentBase::OnDisable();
    // The targets are dropped here without being told. Telling them is left to the notification at
    // the end, which reaches the clippables below through the hierarchy and not through this list.
    m_ClipTargets->Clear();
    m_Clippers->Clear();
    RectClipperRegistry::RemoveClipper(this);
    MaskHierarchyUtility::NotifyRectMaskChanged(this);
}

void RectMask2D::OnTransformParentChanged()
{
    EventSystems::UIComponentBase::OnTransformParentChanged();
    // A new parent can mean other masks above. The flag defers the search to the next
    // ApplyClipping, so several moves in between cost one walk.
    m_ShouldRecalculateClipRects = true;
}

void RectMask2D::OnCanvasHierarchyChanged()
{
    EventSystems::UIComponentBase::OnCanvasHierarchyChanged();
    // Canvas changes mark the list stale in the same way; the collecting itself waits for
    // ApplyClipping.
    m_ShouldRecalculateClipRects = true;
}

bool RectMask2D::IsHitLocationValid(Vector2 screenPoint, Camera* eventCamera)
{
    // A disabled mask clips nothing, so it must not turn away hits either.
    if (!IsActiveAndEnabled())
        return true;
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), screenPoint, eventCamera);
}

void RectMask2D::AddClipTarget(IRectClippable* clippable)
{
    if (clippable == nullptr)
        return;
    // Kept free of duplicates: a target listed twice would be clipped and culled twice in each
    // pass, and one Remove would leave the other entry behind.
    if (!m_ClipTargets->Contains(clippable))
        m_ClipTargets->Add(clippable);
    // The newcomer has not received the rectangle yet, and an unmoved mask would see no change to
    // send.
    m_ForceClip = true;
}

void RectMask2D::RemoveClipTarget(IRectClippable* clippable)
{
    if (clippable == nullptr)
        return;
    // Lifts the clipping from the target before it is forgotten; afterwards this mask has no way
    // to reach it. Membership is not checked, so a target that OnDisable already cleared from the
    // list is still freed of its rectangle.
    clippable->ApplyClipRect(Rect(0.0f, 0.0f, 0.0f, 0.0f), false);
    m_ClipTargets->Remove(clippable);
    m_ForceClip = true;
}

// The clip rectangle goes out only when it changed or the targets did;
// culling is judged every pass, but a target only acts on it when its
// renderer moved.
void RectMask2D::ApplyClipping()
{
    if (m_ShouldRecalculateClipRects)
    {
        // The list includes this mask itself while it is enabled, so its own rectangle takes part
        // in the intersection.
        MaskHierarchyUtility::CollectRectMasks(this, m_Clippers);
        m_ShouldRecalculateClipRects = false;
    }
    bool valid = true;
    const Rect clip = ClipRectUtility::IntersectClipRects(m_Clippers, valid);
    const Rect& last = m_LastClipRectCanvasSpace;
    // Exact comparison, with no tolerance: a width going from 100 to 100.5 is sent out. Position
    // and size are both compared, so a mask that merely moves is noticed too.
    const bool changed = clip.get_x() != last.get_x() || clip.get_y() != last.get_y() ||
                         clip.get_width() != last.get_width() || clip.get_height() != last.get_height();
    if (changed || m_ForceClip)
    {
        for (int32_t i = 0; i < m_ClipTargets->get_Count(); ++i)
            m_ClipTargets->get_Item(i)->ApplyClipRect(clip, valid);
        // Remembered after sending, as the basis for the next comparison and for the culling
        // below. The force flag is cleared here too, so one added target causes one extra send.
        m_LastClipRectCanvasSpace = clip;
        m_LastValidClipRect = valid;
        m_ForceClip = false;
    }
    // Runs outside the condition because a target can move while the clip rectangle stays the
    // same, and its visibility then has to be judged again.
    for (int32_t i = 0; i < m_ClipTargets->get_Count(); ++i)
        m_ClipTargets->get_Item(i)->UpdateCulling(m_LastClipRectCanvasSpace, m_LastValidClipRect);
}

} // namespace TavroEngine::UI
