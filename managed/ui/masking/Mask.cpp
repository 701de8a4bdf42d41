/*
 * Makes the graphic on an object act as a stencil mask by replacing its render material.
 * ModifyRenderMaterial counts the masks above, takes two stencil copies of the base material from
 * StencilMaterialCache, returns one to draw the graphic and gives the other to the canvas renderer
 * as the pop material that takes the mark away again. OnEnable, OnDisable and the visibility
 * setter mark the graphic's material dirty, and the first two also tell the elements below that
 * their depth changed. The mask owns one cache reference for each of its two stored materials, so
 * a release must go with clearing or replacing the field.
 */
#include "managed/ui/masking/Mask.h"

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/engine/rendering/Material.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/graphics/Graphic.h"
#include "managed/ui/masking/MaskHierarchyUtility.h"
#include "managed/ui/masking/MaskingInterfaces.h"
#include "managed/ui/masking/StencilMaterialCache.h"
#include "platform/pravik/Reflection.h"
#include "platform/pravik/Throw.h"

namespace TavroEngine::UI
{

namespace
{
// Data stored under the key m_ShowGraphic still fills this field; without the second attribute
// that setting would be lost and the constructor's true would stand.
const pravik::AttributeDecl kRenderMaskGraphicAttributes[] = {
    PRAVIK_ATTRIBUTE(SerializeField),
    PRAVIK_ATTRIBUTE(Serialization::FormerlySerializedAsAttribute, System::String::New("m_ShowGraphic")),
};
// The required RectTransform is the one get_rectTransform looks up and hit tests use.
const pravik::AttributeDecl kMaskAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("UI/Mask"), 13),
    PRAVIK_ATTRIBUTE(RequiresComponentAttribute, pravik::Typeof<RectTransform>()),
    PRAVIK_ATTRIBUTE(UniqueComponentAttribute),
};
const pravik::AttributeDecl kMaskEnabledAttributes[] = {
    PRAVIK_ATTRIBUTE(System::ObsoleteAttribute, System::String::New("use Mask.enabled instead")),
};
const pravik::AttributeDecl kMaskNotUsedAttributes[] = {
    PRAVIK_ATTRIBUTE(System::ObsoleteAttribute, System::String::New("Not used anymore.")),
};
const pravik::ClassGetter kMaskInterfaces[] = {&pravik::ClassOf<ICanvasHitFilter>,
                                               &pravik::ClassOf<IRenderMaterialModifier>};
// SerializeField sits on m_RenderMaskGraphic alone. The two cached components and the two
// materials are run-time state, looked up or acquired again when needed.
pravik::FieldInfo kMaskFields[] = {
    PRAVIK_FIELD(Mask, m_RectTransform, pravik::kFieldPrivate),
    PRAVIK_FIELD_ATTR(Mask, m_RenderMaskGraphic, pravik::kFieldPrivate, kRenderMaskGraphicAttributes),
    PRAVIK_FIELD(Mask, m_MaskGraphic, pravik::kFieldPrivate),
    PRAVIK_FIELD(Mask, m_MaskMaterial, pravik::kFieldPrivate),
    PRAVIK_FIELD(Mask, m_UnmaskMaterial, pravik::kFieldPrivate),
};
pravik::MethodInfo kMaskMethods[] = {
    PRAVIK_CTOR(Mask, pravik::kMethodFamily),
    PRAVIK_METHOD(Mask, get_rectTransform, kUiAccessor),
    PRAVIK_METHOD(Mask, get_renderMaskGraphic, kUiAccessor),
    PRAVIK_METHOD(Mask, set_renderMaskGraphic, kUiAccessor),
    PRAVIK_METHOD(Mask, get_maskGraphic, kUiAccessor),
    PRAVIK_METHOD_ATTR("MaskEnabled", &Mask::MaskEnabled, kUiVirtualMethod, kMaskEnabledAttributes),
    PRAVIK_METHOD_ATTR("OnSiblingGraphicEnabledDisabled", &Mask::OnSiblingGraphicEnabledDisabled,
                       kUiVirtualMethod, kMaskNotUsedAttributes),
    PRAVIK_METHOD(Mask, OnEnable, kUiHookMethod),
    PRAVIK_METHOD(Mask, OnDisable, kUiHookMethod),
    PRAVIK_METHOD(Mask, IsHitLocationValid, kUiVirtualMethod),
    PRAVIK_METHOD(Mask, ModifyRenderMaterial, kUiVirtualMethod),
};

} // namespace

PRAVIK_DEFINE_CLASS(Mask, {.image = kUiImage,
                           .nameSpace = "TavroEngine.UI",
                           .name = "Mask",
                           .interfaces = kMaskInterfaces,
                           .fields = kMaskFields,
                           .methods = kMaskMethods,
                           .attributes = kMaskAttributes});

void Mask::Ctor()
{
    EventSystems::UIComponentBase::Ctor();
    // Visible by default, which ModifyRenderMaterial turns into colour mask 15.
    m_RenderMaskGraphic = true;
}

RectTransform* Mask::get_rectTransform()
{
    if (m_RectTransform == nullptr)
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

void Mask::set_renderMaskGraphic(bool value)
{
    // An unchanged value leaves the material alone and spares a rebuild.
    if (m_RenderMaskGraphic == value)
        return;
    // Stored before the graphic is marked dirty, because ModifyRenderMaterial reads this field to
    // choose the colour mask.
    m_RenderMaskGraphic = value;
    if (get_maskGraphic() != nullptr)
        get_maskGraphic()->MarkMaterialDirty();
}

Graphic* Mask::get_maskGraphic()
{
    // A found graphic is kept, but a failed lookup is not remembered: while the field is null the
    // next call searches again, so a graphic added later is still picked up.
    if (m_MaskGraphic == nullptr)
        m_MaskGraphic = GetComponent<Graphic>();
    return m_MaskGraphic;
}

// No bool ever comes back: a call ends in the exception.
bool Mask::MaskEnabled()
{
    pravik::ThrowNotSupported("use Mask.enabled instead");
}

void Mask::OnEnable()
{
    EventSystems::UIComponentBase::OnEnable();
    if (Graphic* graphic = get_maskGraphic())
    {
        // Asks the renderer for the extra draw after the children, the one that uses the unmask
        // material.
        graphic->get_canvasRenderer()->set_hasPopInstruction(true);
        graphic->MarkMaterialDirty();
    }
    // Elements below now have a different number of masks above them. The mask's own object is
    // skipped by this call, which is why its graphic was marked dirty separately.
    MaskHierarchyUtility::NotifyStencilChanged(this);
}

void Mask::OnDisable()
{
    EventSystems::UIComponentBase::OnDisable();
    if (Graphic* graphic = get_maskGraphic())
    {
        graphic->MarkMaterialDirty();
        graphic->get_canvasRenderer()->set_hasPopInstruction(false);
        // The renderer lets go of its pop material before the release below, which may destroy
        // that very copy.
        graphic->get_canvasRenderer()->set_popMaterialCount(0);
    }
    StencilMaterialCache::ReleaseStencilMaterial(m_MaskMaterial);
    // Nulled because the reference is spent. ModifyRenderMaterial releases whatever this field
    // holds, and a second release of one reference could destroy a copy that another mask still
    // shares.
    m_MaskMaterial = nullptr;
    StencilMaterialCache::ReleaseStencilMaterial(m_UnmaskMaterial);
    m_UnmaskMaterial = nullptr;
    MaskHierarchyUtility::NotifyStencilChanged(this);
}

bool Mask::IsHitLocationValid(Vector2 screenPoint, Camera* eventCamera)
{
    // A mask that is off accepts every point, so it does not block hits it no longer clips.
    if (!IsActiveAndEnabled())
        return true;
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), screenPoint, eventCamera);
}

// A new material is taken before the one it replaces is given back, so an
// unchanged setting keeps its shared copy alive.
Material* Mask::ModifyRenderMaterial(Material* baseMaterial)
{
    Graphic* graphic = get_maskGraphic();
    if (!TavroEngine::Object::op_Implicit(graphic) || !IsActiveAndEnabled())
        return baseMaterial;
    Transform* root = MaskHierarchyUtility::FindSortingRootCanvas(get_transform());
    // The count starts at the parent, so this mask is not part of it: an outermost mask gets 0,
    // one inside two others gets 2.
    const int32_t depth = MaskHierarchyUtility::CountStencilDepth(get_transform(), root);
    // Depth 7 takes bit 128, the highest in an eight-bit stencil value; depth 8 would need 256.
    // Past the limit the graphic is drawn with its plain material and masks nothing.
    if (depth >= kMaxDepth)
    {
        Debug::LogError(
            System::String::New("A stencil mask is nested deeper than the eight masks supported."),
            get_gameObject());
        return baseMaterial;
    }
    // 15 writes all four colour channels; 0 writes none, so the graphic marks the stencil without
    // being seen.
    const int32_t colour = m_RenderMaskGraphic ? 15 : 0;
    Material* mask;
    Material* unmask;
    if (depth == 0)
    {
        // Nothing lies above, so no test is needed: the graphic writes 1 wherever it draws, and
        // the pop copy writes zero over the same area.
        mask = StencilMaterialCache::AcquireStencilMaterial(baseMaterial, 1, kStencilReplace, kStencilAlways,
                                                            colour);
        unmask =
            StencilMaterialCache::AcquireStencilMaterial(baseMaterial, 1, kStencilZero, kStencilAlways, 0);
    }
    else
    {
        // At depth 2, bit is 4 and bit - 1 is 3, the bits of the two masks above. The mask copy
        // has id 7, read mask 3 and write mask 7: it passes where both lower bits are set and
        // stores 7 there.
        const int32_t bit = 1 << depth;
        mask = StencilMaterialCache::AcquireStencilMaterial(baseMaterial, bit | (bit - 1), kStencilReplace,
                                                            kStencilEqual, colour, bit - 1, bit | (bit - 1));
        graphic->get_canvasRenderer()->set_hasPopInstruction(true);
        // The pop copy makes the same test on the lower bits but stores bit - 1. At depth 2 it
        // turns 7 back into 3, removing this mask's bit and leaving those of the masks above.
        unmask = StencilMaterialCache::AcquireStencilMaterial(baseMaterial, bit - 1, kStencilReplace,
                                                              kStencilEqual, 0, bit - 1, bit | (bit - 1));
    }
    StencilMaterialCache::ReleaseStencilMaterial(m_MaskMaterial);
    m_MaskMaterial = mask;
    StencilMaterialCache::ReleaseStencilMaterial(m_UnmaskMaterial);
    m_UnmaskMaterial = unmask;
    // The count is set first so that index 0 exists when the material is assigned.
    graphic->get_canvasRenderer()->set_popMaterialCount(1);
    graphic->get_canvasRenderer()->SetPopMaterial(m_UnmaskMaterial, 0);
    return m_MaskMaterial;
}

} // namespace TavroEngine::UI
