/*
 * Connects a drawable element to two kinds of masking. For stencil masks, the hooks and setters
 * only mark the depth and the material as dirty, and ModifyRenderMaterial later counts the masks
 * above and swaps in a stencil-testing material. For rectangle masks, UpdateRectMaskParent
 * registers the element with the mask found for it, and the clip and cull calls act on the
 * element's canvas renderer. Enabling, disabling and changes of parent or canvas refresh both
 * sides, and disabling also gives the held stencil material back.
 */
#include "managed/ui/masking/ClippableGraphic.h"

#include <algorithm>

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/engine/rendering/Material.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/masking/Mask.h"
#include "managed/ui/masking/MaskHierarchyUtility.h"
#include "managed/ui/masking/RectMask2D.h"
#include "managed/ui/masking/StencilMaterialCache.h"
#include "platform/pravik/Reflection.h"

namespace TavroEngine::UI
{

namespace
{
const pravik::AttributeDecl kNotUsedAttributes[] = {
    PRAVIK_ATTRIBUTE(System::ObsoleteAttribute, System::String::New("Not used anymore.")),
};
const pravik::AttributeDecl kNotUsedBareAttributes[] = {
    PRAVIK_ATTRIBUTE(System::ObsoleteAttribute, System::String::New("Not used anymore")),
};
const pravik::AttributeDecl kCullStateAttributes[] = {PRAVIK_ATTRIBUTE(SerializeField)};
// These are the interfaces the class inherits in C++, listed again for the runtime's type data;
// the two lists have to stay in step.
const pravik::ClassGetter kClippableInterfaces[] = {&pravik::ClassOf<IRenderMaterialModifier>,
                                                    &pravik::ClassOf<IRectClippable>,
                                                    &pravik::ClassOf<IStencilMaskable>};
// m_Maskable is marked as not serialized, so its starting value comes from the constructor, not
// from stored data.
pravik::FieldInfo kClippableFields[] = {
    PRAVIK_FIELD(ClippableGraphic, m_StencilDirty, pravik::kFieldFamily),
    PRAVIK_FIELD(ClippableGraphic, m_StencilMaterial, pravik::kFieldFamily),
    PRAVIK_FIELD(ClippableGraphic, m_ParentMask, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(ClippableGraphic, m_Maskable, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD_ATTR(ClippableGraphic, m_IncludeForMasking, pravik::kFieldFamily, kNotUsedAttributes),
    PRAVIK_FIELD_ATTR(ClippableGraphic, m_CullStateChanged, pravik::kFieldPrivate, kCullStateAttributes),
    PRAVIK_FIELD_ATTR(ClippableGraphic, m_ShouldRecalculate, pravik::kFieldFamily, kNotUsedBareAttributes),
    PRAVIK_FIELD(ClippableGraphic, m_StencilValue, pravik::kFieldFamily),
    PRAVIK_FIELD(ClippableGraphic, m_Corners, pravik::kFieldPrivate),
};
pravik::MethodInfo kClippableMethods[] = {
    PRAVIK_CTOR(ClippableGraphic, pravik::kMethodFamily),
    PRAVIK_METHOD(ClippableGraphic, get_maskable, kUiAccessor),
    PRAVIK_METHOD(ClippableGraphic, set_maskable, kUiAccessor),
    PRAVIK_METHOD(ClippableGraphic, get_cullStateChanged, kUiAccessor),
    PRAVIK_METHOD(ClippableGraphic, set_cullStateChanged, kUiAccessor),
    PRAVIK_METHOD(ClippableGraphic, ModifyRenderMaterial, kUiVirtualMethod),
    PRAVIK_METHOD(ClippableGraphic, RefreshClipping, kUiVirtualMethod),
    PRAVIK_METHOD(ClippableGraphic, ClipTargetTransform, kUiVirtualMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(ClippableGraphic, UpdateCulling, kUiVirtualMethod),
    PRAVIK_METHOD(ClippableGraphic, ApplyClipRect, kUiVirtualMethod),
    PRAVIK_METHOD(ClippableGraphic, RefreshStencil, kUiVirtualMethod),
    PRAVIK_METHOD(ClippableGraphic, SetCulled, kUiPublicMethod),
    PRAVIK_METHOD(ClippableGraphic, UpdateRectMaskParent, pravik::kMethodPrivate),
    PRAVIK_METHOD(ClippableGraphic, get_rectInRootCanvas, kUiAccessor),
    PRAVIK_METHOD_ATTR("ParentMaskStateChanged", &ClippableGraphic::ParentMaskStateChanged, kUiVirtualMethod,
                       kNotUsedAttributes),
    PRAVIK_METHOD(ClippableGraphic, OnEnable, kUiHookMethod),
    PRAVIK_METHOD(ClippableGraphic, OnDisable, kUiHookMethod),
    PRAVIK_METHOD(ClippableGraphic, OnTransformParentChanged, kUiHookMethod),
    PRAVIK_METHOD(ClippableGraphic, OnCanvasHierarchyChanged, kUiHookMethod),
};
pravik::MethodInfo kCullChangedMethods[] = {PRAVIK_CTOR(CullChangedEvent, kUiPublicMethod)};

// Both rects normalised, then strictly overlapping on all four sides.
bool Overlaps(Rect a, Rect b)
{
    // A rect with negative width or height has its xMax below its xMin. x 10 with width -40
    // becomes xMin -30 with width 40, without which the comparisons below would fail for mirrored
    // elements.
    auto normalised = [](Rect r)
    {
        const float xMin = std::min(r.get_xMin(), r.get_xMax()), xMax = std::max(r.get_xMin(), r.get_xMax());
        const float yMin = std::min(r.get_yMin(), r.get_yMax()), yMax = std::max(r.get_yMin(), r.get_yMax());
        return Rect(xMin, yMin, xMax - xMin, yMax - yMin);
    };
    a = normalised(a);
    b = normalised(b);
    // Rects that merely touch do not overlap: 0 to 10 and 10 to 20 fail the strict test. A rect of
    // zero width strictly inside the other still counts as overlapping.
    return b.get_xMax() > a.get_xMin() && b.get_xMin() < a.get_xMax() && b.get_yMax() > a.get_yMin() &&
           b.get_yMin() < a.get_yMax();
}
} // namespace

// Marked serializable because ClippableGraphic keeps an event of this type in a field with the
// serialize attribute.
PRAVIK_DEFINE_CLASS(CullChangedEvent,
                    {.image = kUiImage,
                     .nameSpace = "TavroEngine.UI",
                     .name = "CullChangedEvent",
                     .flags = pravik::kTypePublic | pravik::kTypeSerializable | pravik::kTypeSealed,
                     .methods = kCullChangedMethods});
PRAVIK_DEFINE_CLASS(ClippableGraphic, {.image = kUiImage,
                                       .nameSpace = "TavroEngine.UI",
                                       .name = "ClippableGraphic",
                                       .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                       .interfaces = kClippableInterfaces,
                                       .fields = kClippableFields,
                                       .methods = kClippableMethods});

void ClippableGraphic::Ctor()
{
    Graphic::Ctor();
    // Starting dirty makes the first ModifyRenderMaterial count the depth instead of relying on an
    // unset value.
    m_StencilDirty = true;
    m_Maskable = true;
    m_ShouldRecalculate = true;
    // SetCulled invokes the event without a null check, so every graphic gets one from the start.
    m_CullStateChanged = pravik::New<CullChangedEvent>();
    // One buffer for the four corners, reused by each rect query; its contents hold only until the
    // next query.
    m_Corners = pravik::Array<Vector3>::New(4);
}

void ClippableGraphic::set_maskable(bool value)
{
    if (value == m_Maskable)
        return;
    m_Maskable = value;
    // Both marks are needed: the material mark gets the material asked for again, and the stencil
    // flag makes that request count the depth anew instead of using the old one.
    m_StencilDirty = true;
    MarkMaterialDirty();
}

// Under v masks the graphic is drawn only where the lower v stencil bits are
// all set. A graphic that is a mask itself takes its material from the mask.
Material* ClippableGraphic::ModifyRenderMaterial(Material* baseMaterial)
{
    // The walk up the hierarchy runs once per change, not on every material request. A graphic
    // that is not maskable gets depth 0 and so keeps its base material.
    if (m_StencilDirty)
    {
        Transform* root = MaskHierarchyUtility::FindSortingRootCanvas(get_transform());
        m_StencilValue = m_Maskable ? MaskHierarchyUtility::CountStencilDepth(get_transform(), root) : 0;
        m_StencilDirty = false;
    }
    if (m_StencilValue <= 0 || GetComponent<Mask>() != nullptr)
        return baseMaterial;
    // A depth of 3 gives (1 << 3) - 1 = 7, the lowest three bits, one for each mask above. The
    // keep operation leaves the stencil contents as the masks wrote them.
    const int32_t bits = (1 << m_StencilValue) - 1;
    Material* stencil = StencilMaterialCache::AcquireStencilMaterial(baseMaterial, bits, kStencilKeep,
                                                                     kStencilEqual, 15, bits, 0);
    // The new material is acquired before the old one is released, so if both are the same cached
    // copy it stays held throughout.
    StencilMaterialCache::ReleaseStencilMaterial(m_StencilMaterial);
    m_StencilMaterial = stencil;
    return m_StencilMaterial;
}

void ClippableGraphic::UpdateCulling(Rect clipRect, bool clipRectValid)
{
    // Without movement the renderer keeps the cull state it had, and the root canvas rect is not
    // computed.
    if (!get_canvasRenderer()->get_hasMoved())
        return;
    // The two rects are compared directly, so clipRect has to be given in root canvas space. An
    // invalid clip rect means nothing is visible and culls the graphic without looking at its
    // rect.
    const bool culled = !clipRectValid || !Overlaps(clipRect, get_rectInRootCanvas());
    SetCulled(culled);
}

void ClippableGraphic::SetCulled(bool culled)
{
    CanvasRenderer* renderer = get_canvasRenderer();
    // The old state has to be read before it is overwritten. Listeners and the geometry mark then
    // follow real changes only, so repeated calls with the same value cost no rebuild.
    const bool changed = renderer->get_cull() != culled;
    renderer->set_cull(culled);
    if (!changed)
        return;
    m_CullStateChanged->Invoke(culled);
    MarkGeometryDirty();
}

void ClippableGraphic::ApplyClipRect(Rect clipRect, bool valid)
{
    // An invalid rect switches clipping off instead of leaving an earlier rect in force; hiding
    // the graphic in that case is left to UpdateCulling.
    if (valid)
        get_canvasRenderer()->EnableRectClipping(clipRect);
    else
        get_canvasRenderer()->DisableRectClipping();
}

void ClippableGraphic::RefreshStencil()
{
    m_StencilDirty = true;
    MarkMaterialDirty();
}

// Corners 0 and 2 are used as diagonal opposites, so a mirrored element gives a negative width or
// height, which Overlaps evens out. Corner 0 at (10, 5) and corner 2 at (-30, 25) give width -40
// and height 20.
Rect ClippableGraphic::get_rectInRootCanvas()
{
    get_rectTransform()->GetWorldCorners(m_Corners);
    Vector3* corners = m_Corners->Data();
    // Without a canvas the corners stay in world space.
    if (Canvas* canvas = get_canvas())
    {
        Transform* root = canvas->get_rootCanvas()->get_transform();
        for (int32_t i = 0; i < 4; ++i)
            corners[i] = root->InverseTransformPoint(corners[i]);
    }
    return Rect(corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y);
}

// A graphic that leaves its rectangle mask is shown again: nothing judges
// its culling once no mask clips it.
void ClippableGraphic::UpdateRectMaskParent()
{
    // An element that is not maskable or not active gets null here, so leaving a mask and being
    // switched off take the same path below.
    RectMask2D* parent =
        m_Maskable && IsActiveAndEnabled() ? MaskHierarchyUtility::FindRectMaskForClippable(this) : nullptr;
    if (TavroEngine::Object::op_Inequality(parent, m_ParentMask) && m_ParentMask != nullptr)
    {
        // The old mask drops the graphic before the new one takes it, and m_ParentMask changes
        // only at the end, while it is still needed to reach the old mask.
        m_ParentMask->RemoveClipTarget(this);
        SetCulled(false);
    }
    // This also runs when the mask is the same as before, so a mask can be handed a graphic it
    // already has.
    if (parent != nullptr)
        parent->AddClipTarget(this);
    m_ParentMask = parent;
}

void ClippableGraphic::OnEnable()
{
    // The base class goes first, and the mask lookup afterwards depends on the graphic counting as
    // active and enabled.
    Graphic::OnEnable();
    m_StencilDirty = true;
    UpdateRectMaskParent();
    MarkMaterialDirty();
    // With a Mask on the same object, the change concerns more than this graphic's own material,
    // so the stencil notification is sent for that mask too.
    if (Mask* mask = GetComponent<Mask>())
        MaskHierarchyUtility::NotifyStencilChanged(mask);
}

void ClippableGraphic::OnDisable()
{
    Graphic::OnDisable();
    m_StencilDirty = true;
    MarkMaterialDirty();
    // Once the graphic no longer counts as active and enabled, the lookup yields null, which takes
    // it off its mask and lifts its culling.
    UpdateRectMaskParent();
    StencilMaterialCache::ReleaseStencilMaterial(m_StencilMaterial);
    // ModifyRenderMaterial releases whatever this field holds, so keeping the pointer would give
    // the same hold back twice after the graphic is enabled again.
    m_StencilMaterial = nullptr;
    if (Mask* mask = GetComponent<Mask>())
        MaskHierarchyUtility::NotifyStencilChanged(mask);
}

void ClippableGraphic::OnTransformParentChanged()
{
    Graphic::OnTransformParentChanged();
    // An inactive graphic can skip the work, since OnEnable marks the stencil and looks up the
    // rectangle mask anyway.
    if (!IsActiveAndEnabled())
        return;
    m_StencilDirty = true;
    UpdateRectMaskParent();
    MarkMaterialDirty();
}

void ClippableGraphic::OnCanvasHierarchyChanged()
{
    Graphic::OnCanvasHierarchyChanged();
    if (!IsActiveAndEnabled())
        return;
    // The depth is counted up to the sorting root canvas, so a canvas change can alter it even if
    // the graphic's own parent stays the same.
    m_StencilDirty = true;
    UpdateRectMaskParent();
    MarkMaterialDirty();
}

} // namespace TavroEngine::UI
