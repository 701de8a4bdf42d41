/*
 * Resizes its own rect to hold a width-to-height ratio. Changed settings and enabling go through
 * MarkDirty, and a change of the rect's dimensions goes straight to UpdateAspectRect, which does
 * the sizing while the component is active. Each such pass drops the earlier claims in m_Tracker,
 * claims what the current mode drives and then writes the rect. For the two parent modes, helpers
 * turn a wanted size into a size delta relative to the anchors.
 */
#include "managed/ui/layout/AspectRatioFitter.h"

#include "managed/engine/core/Attributes.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/layout/LayoutRebuildRequest.h"
#include "managed/ui/utility/PropertySetter.h"

namespace TavroEngine::UI
{

namespace
{
// The numbers repeat those of AspectFitMode in the header, so the two lists have to change
// together.
const pravik::EnumValue kAspectModeNames[] = {{"None", 0},
                                              {"WidthDrivesHeight", 1},
                                              {"HeightDrivesWidth", 2},
                                              {"FitInsideParent", 3},
                                              {"CoverParent", 4}};
const pravik::AttributeDecl kAspectSerialized[] = {PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kAspectAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("Layout/Aspect Ratio Fitter"), 142),
    PRAVIK_ATTRIBUTE(RequiresComponentAttribute, pravik::Typeof<RectTransform>()),
};
const pravik::ClassGetter kAspectInterfaces[] = {&pravik::ClassOf<ILayoutSelfDriver>};
// Only the mode and the ratio are saved; the rect and the tracker are marked as not serialized and
// are built up again at run time.
pravik::FieldInfo kAspectFields[] = {
    PRAVIK_FIELD_ATTR(AspectRatioFitter, m_AspectFitMode, pravik::kFieldPrivate, kAspectSerialized),
    PRAVIK_FIELD_ATTR(AspectRatioFitter, m_AspectRatio, pravik::kFieldPrivate, kAspectSerialized),
    PRAVIK_FIELD(AspectRatioFitter, m_Rect, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(AspectRatioFitter, m_Tracker, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};
pravik::MethodInfo kAspectMethods[] = {
    PRAVIK_CTOR(AspectRatioFitter, pravik::kMethodFamily),
    PRAVIK_METHOD(AspectRatioFitter, get_aspectFitMode, kUiAccessor),
    PRAVIK_METHOD(AspectRatioFitter, set_aspectFitMode, kUiAccessor),
    PRAVIK_METHOD(AspectRatioFitter, get_aspectRatio, kUiAccessor),
    PRAVIK_METHOD(AspectRatioFitter, set_aspectRatio, kUiAccessor),
    PRAVIK_METHOD(AspectRatioFitter, ApplyHorizontalLayout, kUiVirtualMethod),
    PRAVIK_METHOD(AspectRatioFitter, ApplyVerticalLayout, kUiVirtualMethod),
    PRAVIK_METHOD(AspectRatioFitter, UpdateAspectRect, pravik::kMethodPrivate),
    PRAVIK_METHOD(AspectRatioFitter, get_rectTransform, pravik::kMethodPrivate | pravik::kMethodSpecialName),
    PRAVIK_METHOD(AspectRatioFitter, OnEnable, kUiHookMethod),
    PRAVIK_METHOD(AspectRatioFitter, OnDisable, kUiHookMethod),
    PRAVIK_METHOD(AspectRatioFitter, OnRectTransformDimensionsChange, kUiHookMethod),
    PRAVIK_METHOD(AspectRatioFitter, MarkDirty, pravik::kMethodFamily),
};

} // namespace

PRAVIK_DEFINE_ENUM(AspectFitMode, {.image = kUiImage,
                                   .nameSpace = "TavroEngine.UI",
                                   .name = "AspectFitMode",
                                   .enumBase = &pravik::ClassOf<int32_t>,
                                   .enumValues = kAspectModeNames});
PRAVIK_DEFINE_CLASS(AspectRatioFitter, {.image = kUiImage,
                                        .nameSpace = "TavroEngine.UI",
                                        .name = "AspectRatioFitter",
                                        .interfaces = kAspectInterfaces,
                                        .fields = kAspectFields,
                                        .methods = kAspectMethods,
                                        .attributes = kAspectAttributes});

void AspectRatioFitter::Ctor()
{
    m_AspectFitMode = AspectFitMode::None;
    m_AspectRatio = 1.0f;
    EventSystems::UIComponentBase::Ctor();
}

void AspectRatioFitter::set_aspectFitMode(AspectFitMode value)
{
    if (PropertySetter::SetValueIfChanged(m_AspectFitMode, value))
        MarkDirty();
}

void AspectRatioFitter::set_aspectRatio(float value)
{
    // The value is guarded before it is compared. Setting 0 twice stores 0.001 the first time and
    // changes nothing the second time.
    if (PropertySetter::SetValueIfChanged(m_AspectRatio, Guarded(value)))
        MarkDirty();
}

RectTransform* AspectRatioFitter::get_rectTransform()
{
    if (!TavroEngine::Object::op_Implicit(m_Rect))
        m_Rect = GetComponent<RectTransform>();
    return m_Rect;
}

void AspectRatioFitter::MarkDirty()
{
    // The resize happens at once rather than being queued. UpdateAspectRect repeats this test
    // because the dimension hook calls it directly.
    if (!IsActiveAndEnabled())
        return;
    UpdateAspectRect();
}

void AspectRatioFitter::OnEnable()
{
    EventSystems::UIComponentBase::OnEnable();
    MarkDirty();
}

void AspectRatioFitter::OnDisable()
{
    // The claims on the rect are dropped before the rebuild is requested. No size is written back
    // here.
    m_Tracker.Clear();
    LayoutRebuildRequest::RequestLayoutRebuild(get_rectTransform());
    EventSystems::UIComponentBase::OnDisable();
}

void AspectRatioFitter::OnRectTransformDimensionsChange()
{
    // Sizing the rect may itself change its dimensions. In WidthDrivesHeight the height depends on
    // the width alone, so a repeated pass arrives at the same height.
    UpdateAspectRect();
}

// A ratio of 0 loaded from data is read as the smallest ratio, as the
// setter would have stored it.
void AspectRatioFitter::UpdateAspectRect()
{
    if (!IsActiveAndEnabled())
        return;
    // Clearing comes before the switch so that a change of mode gives up the old axis, and None
    // ends with nothing claimed.
    m_Tracker.Clear();
    RectTransform* rect = get_rectTransform();
    const float ratio = Guarded(m_AspectRatio);
    switch (m_AspectFitMode)
    {
    case AspectFitMode::WidthDrivesHeight:
        m_Tracker.Add(this, rect, DrivenRectValues::kSizeDeltaY);
        // A width of 200 at ratio 2 gives a height of 100.
        rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, rect->get_rect().get_width() / ratio);
        break;
    case AspectFitMode::HeightDrivesWidth:
        m_Tracker.Add(this, rect, DrivenRectValues::kSizeDeltaX);
        // A height of 100 at ratio 2 gives a width of 200.
        rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal,
                                        rect->get_rect().get_height() * ratio);
        break;
    case AspectFitMode::FitInsideParent:
    case AspectFitMode::CoverParent:
    {
        m_Tracker.Add(this, rect, DrivenRectValues::kPlacement);
        // The anchors are stretched over the parent before the size is worked out, because
        // SizeDeltaForSize reads them back.
        rect->set_anchorMin(Vector2(0.0f, 0.0f));
        rect->set_anchorMax(Vector2(1.0f, 1.0f));
        rect->set_anchoredPosition(Vector2(0.0f, 0.0f));
        const Vector2 parent = GetParentRectSize();
        Vector2 sizeDelta(0.0f, 0.0f);
        // The first test asks whether a rect of the parent's full height is narrower than the
        // parent. In a 400 by 200 parent at ratio 1 it is (200 < 400), so FitInsideParent sets
        // sizeDelta.x to 200 - 400 = -200 for a 200 by 200 rect, and CoverParent sets sizeDelta.y
        // to 400 - 200 = 200 for 400 by 400. At ratio 4 the test fails and the modes swap
        // branches: fitting gives 400 by 100.
        if ((parent.y * ratio < parent.x) != (m_AspectFitMode == AspectFitMode::FitInsideParent))
            sizeDelta.y = SizeDeltaForSize(parent.x / ratio, 1);
        else
            sizeDelta.x = SizeDeltaForSize(parent.y * ratio, 0);
        rect->set_sizeDelta(sizeDelta);
        break;
    }
    default:
        break;
    }
}

float AspectRatioFitter::SizeDeltaForSize(float size, int32_t axis)
{
    RectTransform* rect = get_rectTransform();
    // The share of the parent that the anchors span already counts towards the size. For a size of
    // 300 in a parent of 400 with anchors at 0.25 and 0.75, the delta is 300 - 400 * 0.5 = 100.
    const float span = rect->get_anchorMax().get_Item(axis) - rect->get_anchorMin().get_Item(axis);
    return size - GetParentRectSize().get_Item(axis) * span;
}

Vector2 AspectRatioFitter::GetParentRectSize()
{
    auto* parent = pravik::As<RectTransform>(get_rectTransform()->get_parent());
    // Without a live RectTransform as parent the size counts as zero, and the two parent modes
    // then write a size delta of (0, 0).
    if (!TavroEngine::Object::op_Implicit(parent))
        return Vector2(0.0f, 0.0f);
    return parent->get_rect().get_size();
}

} // namespace TavroEngine::UI
