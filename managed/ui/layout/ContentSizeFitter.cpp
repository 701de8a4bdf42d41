/*
 * Resizes the component's own rect, one axis at a time, to a size that LayoutMeasure works out. A
 * changed setting, enabling or a resize leads to MarkDirty, which only queues a rebuild; the size
 * itself is written later, when the layout pass calls the two Apply methods. The horizontal one
 * has to run first, because it empties the tracker that both axes then fill. Disabling empties the
 * tracker too and queues one last rebuild.
 */
#include "managed/ui/layout/ContentSizeFitter.h"

#include "managed/engine/core/Attributes.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/layout/LayoutMeasure.h"
#include "managed/ui/layout/LayoutRebuildRequest.h"
#include "managed/ui/utility/PropertySetter.h"

namespace TavroEngine::UI
{

namespace
{
// The numbers repeat those of SizeFitMode in the header, so the two lists have to change together.
const pravik::EnumValue kFitModeNames[] = {{"None", 0}, {"Minimum", 1}, {"Preferred", 2}};
const pravik::AttributeDecl kFitterSerialized[] = {PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kFitterAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("Layout/Content Size Fitter"), 141),
    PRAVIK_ATTRIBUTE(RequiresComponentAttribute, pravik::Typeof<RectTransform>()),
};
const pravik::ClassGetter kFitterInterfaces[] = {&pravik::ClassOf<ILayoutSelfDriver>};
// The two fit modes are saved with the component. The rect and the tracker are runtime state,
// which is looked up or refilled while running, and so are marked as not serialized.
pravik::FieldInfo kFitterFields[] = {
    PRAVIK_FIELD_ATTR(ContentSizeFitter, m_WidthFit, pravik::kFieldFamily, kFitterSerialized),
    PRAVIK_FIELD_ATTR(ContentSizeFitter, m_HeightFit, pravik::kFieldFamily, kFitterSerialized),
    PRAVIK_FIELD(ContentSizeFitter, m_Rect, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(ContentSizeFitter, m_Tracker, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};
pravik::MethodInfo kFitterMethods[] = {
    PRAVIK_CTOR(ContentSizeFitter, pravik::kMethodFamily),
    PRAVIK_METHOD(ContentSizeFitter, get_widthFit, kUiAccessor),
    PRAVIK_METHOD(ContentSizeFitter, set_widthFit, kUiAccessor),
    PRAVIK_METHOD(ContentSizeFitter, get_heightFit, kUiAccessor),
    PRAVIK_METHOD(ContentSizeFitter, set_heightFit, kUiAccessor),
    PRAVIK_METHOD(ContentSizeFitter, ApplyHorizontalLayout, kUiVirtualMethod),
    PRAVIK_METHOD(ContentSizeFitter, ApplyVerticalLayout, kUiVirtualMethod),
    PRAVIK_METHOD(ContentSizeFitter, FitAlongAxis, pravik::kMethodPrivate),
    PRAVIK_METHOD(ContentSizeFitter, get_rectTransform, pravik::kMethodPrivate | pravik::kMethodSpecialName),
    PRAVIK_METHOD(ContentSizeFitter, OnEnable, kUiHookMethod),
    PRAVIK_METHOD(ContentSizeFitter, OnDisable, kUiHookMethod),
    PRAVIK_METHOD(ContentSizeFitter, OnRectTransformDimensionsChange, kUiHookMethod),
    PRAVIK_METHOD(ContentSizeFitter, MarkDirty, pravik::kMethodFamily),
};

} // namespace

PRAVIK_DEFINE_ENUM(SizeFitMode, {.image = kUiImage,
                                 .nameSpace = "TavroEngine.UI",
                                 .name = "SizeFitMode",
                                 .enumBase = &pravik::ClassOf<int32_t>,
                                 .enumValues = kFitModeNames});
PRAVIK_DEFINE_CLASS(ContentSizeFitter, {.image = kUiImage,
                                        .nameSpace = "TavroEngine.UI",
                                        .name = "ContentSizeFitter",
                                        .interfaces = kFitterInterfaces,
                                        .fields = kFitterFields,
                                        .methods = kFitterMethods,
                                        .attributes = kFitterAttributes});

void ContentSizeFitter::Ctor()
{
    m_WidthFit = SizeFitMode::None;
    m_HeightFit = SizeFitMode::None;
    EventSystems::UIComponentBase::Ctor();
}

void ContentSizeFitter::set_widthFit(SizeFitMode value)
{
    // Assigning the value already held costs nothing: a rebuild is requested just when the mode
    // really changes.
    if (PropertySetter::SetValueIfChanged(m_WidthFit, value))
        MarkDirty();
}

void ContentSizeFitter::set_heightFit(SizeFitMode value)
{
    if (PropertySetter::SetValueIfChanged(m_HeightFit, value))
        MarkDirty();
}

RectTransform* ContentSizeFitter::get_rectTransform()
{
    // The engine's own object test is used rather than a comparison with nullptr, so a rect that
    // has been destroyed counts as missing and is looked up again.
    if (!TavroEngine::Object::op_Implicit(m_Rect))
        m_Rect = GetComponent<RectTransform>();
    return m_Rect;
}

void ContentSizeFitter::ApplyHorizontalLayout()
{
    // Cleared once per run, before either axis is fitted. Clearing again in the vertical pass
    // would drop the width entry this pass has just added.
    m_Tracker.Clear();
    FitAlongAxis(0);
}

void ContentSizeFitter::FitAlongAxis(int32_t axis)
{
    const SizeFitMode mode = axis == 0 ? m_WidthFit : m_HeightFit;
    // Leaves before the tracker is touched, so an axis that is not fitted is not claimed as driven
    // either.
    if (mode == SizeFitMode::None)
        return;
    RectTransform* rect = get_rectTransform();
    // Claims the size of this one axis; the other axis is claimed by its own pass, if it is fitted
    // at all.
    m_Tracker.Add(this, rect, axis == 0 ? DrivenRectValues::kSizeDeltaX : DrivenRectValues::kSizeDeltaY);
    const float size = mode == SizeFitMode::Minimum ? LayoutMeasure::MinimumSizeOf(rect, axis)
                                                    : LayoutMeasure::PreferredSizeOf(rect, axis);
    // The cast relies on RectTransform::Axis numbering horizontal as 0 and vertical as 1, like the
    // axis argument here.
    rect->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

void ContentSizeFitter::MarkDirty()
{
    // A mode changed while inactive is still stored; the request skipped here is made up for by
    // OnEnable.
    if (!IsActiveAndEnabled())
        return;
    LayoutRebuildRequest::RequestLayoutRebuild(get_rectTransform());
}

void ContentSizeFitter::OnEnable()
{
    EventSystems::UIComponentBase::OnEnable();
    MarkDirty();
}

void ContentSizeFitter::OnDisable()
{
    m_Tracker.Clear();
    // Makes the request directly instead of through MarkDirty, whose active test could drop it
    // while the component is being disabled. The tracker is emptied first, so the rebuild no
    // longer finds the size claimed by this component.
    LayoutRebuildRequest::RequestLayoutRebuild(get_rectTransform());
    EventSystems::UIComponentBase::OnDisable();
}

void ContentSizeFitter::OnRectTransformDimensionsChange()
{
    // A size set from outside on a fitted axis does not stay, since the change itself asks for a
    // new fit.
    MarkDirty();
}

} // namespace TavroEngine::UI
