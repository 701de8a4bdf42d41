/*
 * Registers the layout group base with the runtime and implements what its subclasses share:
 * gathering children, turning padding and alignment into offsets, placing a child on one axis and
 * asking for rebuilds. In a rebuild, the base form of MeasureHorizontalInput refills the child
 * list, subclasses store their totals through SetAxisTotals, and they then place children with
 * AlignedStartOffset and PlaceChildAlongAxis. The list and the totals stay as they are until they
 * are next written, so the vertical passes can use the list gathered by the horizontal measure. A
 * changed property, child or animated value leads to a queued request, not to a layout on the
 * spot.
 */
#include "managed/ui/layout/LayoutGroupBase.h"

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/GameObject.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/layout/LayoutRebuildRequest.h"
#include "managed/ui/utility/ComponentQuery.h"
#include "managed/ui/utility/SharedListPool.h"

namespace TavroEngine::UI
{

namespace
{

const pravik::AttributeDecl kPaddingAttributes[] = {PRAVIK_ATTRIBUTE(SerializeField)};
// Data saved under the name m_Alignment loads into m_ChildAlignment through the second attribute;
// without it such data would lose its alignment.
const pravik::AttributeDecl kAlignmentAttributes[] = {
    PRAVIK_ATTRIBUTE(SerializeField),
    PRAVIK_ATTRIBUTE(Serialization::FormerlySerializedAsAttribute, System::String::New("m_Alignment")),
};
const pravik::AttributeDecl kGroupAttributes[] = {
    PRAVIK_ATTRIBUTE(RequiresComponentAttribute, pravik::Typeof<RectTransform>()),
    PRAVIK_ATTRIBUTE(UniqueComponentAttribute),
};
const pravik::ClassGetter kGroupInterfaces[] = {&pravik::ClassOf<ILayoutSizeSource>,
                                                &pravik::ClassOf<ILayoutGroupDriver>};
// The fields with this flag are worked out again at run time, by the measure passes or on first
// use, so saving them would only store stale results.
constexpr uint16_t kNotSerialized = pravik::kFieldPrivate | pravik::kFieldNotSerialized;
pravik::FieldInfo kGroupFields[] = {
    PRAVIK_FIELD_ATTR(LayoutGroupBase, m_Padding, pravik::kFieldFamily, kPaddingAttributes),
    PRAVIK_FIELD_ATTR(LayoutGroupBase, m_ChildAlignment, pravik::kFieldFamily, kAlignmentAttributes),
    PRAVIK_FIELD(LayoutGroupBase, m_Rect, kNotSerialized),
    PRAVIK_FIELD(LayoutGroupBase, m_Tracker, pravik::kFieldFamily | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(LayoutGroupBase, m_TotalMinimumSize, kNotSerialized),
    PRAVIK_FIELD(LayoutGroupBase, m_TotalPreferredSize, kNotSerialized),
    PRAVIK_FIELD(LayoutGroupBase, m_TotalFlexibleSize, kNotSerialized),
    PRAVIK_FIELD(LayoutGroupBase, m_LayoutChildren, kNotSerialized),
};
// AlignedStartOffset is overloaded, so its entry needs a cast to pick the form with two arguments;
// the form that takes the group's size has no entry in this table.
pravik::MethodInfo kGroupMethods[] = {
    PRAVIK_CTOR(LayoutGroupBase, pravik::kMethodFamily),
    PRAVIK_METHOD(LayoutGroupBase, get_padding, kUiAccessor),
    PRAVIK_METHOD(LayoutGroupBase, set_padding, kUiAccessor),
    PRAVIK_METHOD(LayoutGroupBase, get_childAlignment, kUiAccessor),
    PRAVIK_METHOD(LayoutGroupBase, set_childAlignment, kUiAccessor),
    PRAVIK_METHOD(LayoutGroupBase, MeasureHorizontalInput, kUiVirtualMethod),
    PRAVIK_METHOD(LayoutGroupBase, MeasureVerticalInput, kUiAbstractMethod),
    PRAVIK_METHOD(LayoutGroupBase, MinimumWidth, kUiVirtualMethod),
    PRAVIK_METHOD(LayoutGroupBase, PreferredWidth, kUiVirtualMethod),
    PRAVIK_METHOD(LayoutGroupBase, FlexibleWidth, kUiVirtualMethod),
    PRAVIK_METHOD(LayoutGroupBase, MinimumHeight, kUiVirtualMethod),
    PRAVIK_METHOD(LayoutGroupBase, PreferredHeight, kUiVirtualMethod),
    PRAVIK_METHOD(LayoutGroupBase, FlexibleHeight, kUiVirtualMethod),
    PRAVIK_METHOD(LayoutGroupBase, LayoutPriority, kUiVirtualMethod),
    PRAVIK_METHOD(LayoutGroupBase, ApplyHorizontalLayout, kUiAbstractMethod),
    PRAVIK_METHOD(LayoutGroupBase, ApplyVerticalLayout, kUiAbstractMethod),
    PRAVIK_METHOD(LayoutGroupBase, TotalMinimumSize, pravik::kMethodFamily),
    PRAVIK_METHOD(LayoutGroupBase, TotalPreferredSize, pravik::kMethodFamily),
    PRAVIK_METHOD(LayoutGroupBase, TotalFlexibleSize, pravik::kMethodFamily),
    PRAVIK_METHOD(LayoutGroupBase, SetAxisTotals, pravik::kMethodFamily),
    PRAVIK_METHOD_AS(
        "AlignedStartOffset",
        static_cast<float (LayoutGroupBase::*)(int32_t, float)>(&LayoutGroupBase::AlignedStartOffset),
        pravik::kMethodFamily),
    PRAVIK_METHOD(LayoutGroupBase, PlaceChildAlongAxis, pravik::kMethodFamily),
    PRAVIK_METHOD(LayoutGroupBase, IsLayoutRoot, pravik::kMethodPrivate),
    PRAVIK_METHOD(LayoutGroupBase, CollectLayoutChildren, pravik::kMethodPrivate),
    PRAVIK_METHOD(LayoutGroupBase, get_layoutChildren, pravik::kMethodFamily | pravik::kMethodSpecialName),
    PRAVIK_METHOD(LayoutGroupBase, get_rectTransform, pravik::kMethodFamily | pravik::kMethodSpecialName),
    PRAVIK_METHOD(LayoutGroupBase, MarkDirty, pravik::kMethodFamily),
    PRAVIK_METHOD(LayoutGroupBase, OnEnable, kUiHookMethod),
    PRAVIK_METHOD(LayoutGroupBase, OnDisable, kUiHookMethod),
    PRAVIK_METHOD(LayoutGroupBase, OnDidApplyAnimationProperties, kUiHookMethod),
    PRAVIK_METHOD(LayoutGroupBase, OnRectTransformDimensionsChange, kUiHookMethod),
    PRAVIK_METHOD(LayoutGroupBase, OnTransformChildrenChanged, kUiHookMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(LayoutGroupBase, {.image = kUiImage,
                                      .nameSpace = "TavroEngine.UI",
                                      .name = "LayoutGroupBase",
                                      .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                      .interfaces = kGroupInterfaces,
                                      .fields = kGroupFields,
                                      .methods = kGroupMethods,
                                      .attributes = kGroupAttributes});

void LayoutGroupBase::Ctor()
{
    // The fields are filled before the base constructor runs, in the order managed field
    // initialisers follow, so whatever the base constructor reaches finds them set.
    m_Padding = pravik::New<RectOffset>();
    m_LayoutChildren = pravik::New<ChildList>();
    m_TotalMinimumSize = Vector2(0.0f, 0.0f);
    m_TotalPreferredSize = Vector2(0.0f, 0.0f);
    m_TotalFlexibleSize = Vector2(0.0f, 0.0f);
    EventSystems::UIComponentBase::Ctor();
    // The offsets read the padding without a null check, so it must exist once construction ends.
    if (m_Padding == nullptr)
        m_Padding = pravik::New<RectOffset>();
}

RectTransform* LayoutGroupBase::get_rectTransform()
{
    // The conversion is false for a destroyed object as well as for null; a plain null test would
    // keep handing out a destroyed transform.
    if (!TavroEngine::Object::op_Implicit(m_Rect))
        m_Rect = GetComponent<RectTransform>();
    return m_Rect;
}

// The width getters read x and the height getters y of these same vectors, so axis 0 feeds the
// widths and axis 1 the heights. The other axis is left alone: after the horizontal measure the
// heights are still those of the previous rebuild.
void LayoutGroupBase::SetAxisTotals(float minimum, float preferred, float flexible, int32_t axis)
{
    m_TotalMinimumSize.set_Item(axis, minimum);
    m_TotalPreferredSize.set_Item(axis, preferred);
    m_TotalFlexibleSize.set_Item(axis, flexible);
}

float LayoutGroupBase::PaddingAlong(int32_t axis)
{
    return static_cast<float>(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
}

float LayoutGroupBase::AlignedStartOffset(int32_t axis, float requiredSpace)
{
    return AlignedStartOffset(axis, requiredSpace, SizeAlong(axis));
}

float LayoutGroupBase::AlignedStartOffset(int32_t axis, float requiredSpace, float groupSize)
{
    const float required = requiredSpace + PaddingAlong(axis);
    const float surplus = groupSize - required;
    const int32_t alignment = static_cast<int32_t>(m_ChildAlignment);
    // The alignment counts three columns to a row, so the remainder gives the column and the
    // quotient the row, each halved to 0, 0.5 or 1. A value of 7 gives 7 % 3 = 1, so 0.5 across,
    // and 7 / 3 = 2, so 1 down.
    const float fraction = static_cast<float>(axis == 0 ? alignment % 3 : alignment / 3) * 0.5f;
    const float nearPadding = static_cast<float>(axis == 0 ? m_Padding->get_left() : m_Padding->get_top());
    // With a group 200 wide, 100 required, padding 10 left and 20 right and a fraction of 0.5, the
    // surplus is 70 and the block starts at 10 + 35 = 45. In a group only 100 wide the surplus is
    // -30 and the start is 10 - 15 = -5.
    return nearPadding + surplus * fraction;
}

void LayoutGroupBase::PlaceChildAlongAxis(RectTransform* child, int32_t axis, float position, float size)
{
    if (!TavroEngine::Object::op_Implicit(child))
        return;
    // The note covers both axes although this call sets one, as the other axis is placed by its
    // own pass.
    m_Tracker.Add(this, child, DrivenRectValues::kPlacement);
    // Setting inset and size from an edge also moves the child's anchors to that edge, so the
    // position holds whatever anchors the child had before.
    child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top,
                                         position, size);
}

// Looks at the direct parent only. With no parent, or no group driver on it, this group has to ask
// for its own rebuild when its size changes.
bool LayoutGroupBase::IsLayoutRoot()
{
    Transform* parent = get_transform()->get_parent();
    if (!TavroEngine::Object::op_Implicit(parent))
        return true;
    PooledList<Component*> groups;
    GetComponentsImplementing<ILayoutGroupDriver>(parent, groups.get());
    return groups->get_Count() == 0;
}

// Exclusions count whether or not they are enabled: an element taken out
// of the layout stays out until it says otherwise.
void LayoutGroupBase::CollectLayoutChildren()
{
    // The list is refilled in place, so a pointer taken from get_layoutChildren shows the new
    // children too.
    m_LayoutChildren->Clear();
    // The ranges below index into the snapshot and need an open scope. A rebuild already holds
    // one; this one also covers calls from elsewhere.
    const ComponentSnapshot::Scope snapshot;
    const ComponentSnapshot::Range children = ComponentSnapshot::ChildrenOf(get_rectTransform());
    for (int32_t i = 0; i < children.count; ++i)
    {
        auto* child = ComponentSnapshot::PartAt<RectTransform>(children.start + i);
        // A child that is destroyed, has no rect transform or is inactive in the hierarchy takes
        // up no room.
        if (!TavroEngine::Object::op_Implicit(child) || !child->get_gameObject()->get_activeInHierarchy())
            continue;
        const ComponentSnapshot::Range range = ComponentSnapshot::Of(child);
        bool excluded = false;
        bool takesPart = false;
        // One exclusion that does not ignore layout is enough to keep the child in, and it ends
        // the loop. Answers of true and false keep the child, a lone true drops it, and a child
        // without exclusions takes part.
        for (int32_t e = 0; !takesPart && e < range.count; ++e)
        {
            // The component is tested for destruction before it is viewed as an interface, so
            // IgnoresLayout is not called on a dead object.
            auto* exclusion = TavroEngine::Object::op_Implicit(ComponentSnapshot::At(range.start + e))
                                  ? ComponentSnapshot::PartAt<ILayoutExclusion>(range.start + e)
                                  : nullptr;
            if (exclusion == nullptr)
                continue;
            excluded = true;
            takesPart = !exclusion->IgnoresLayout();
        }
        if (takesPart || !excluded)
            m_LayoutChildren->Add(child);
    }
    // Old notes go before the subclass places anything, so children that have left the group no
    // longer count as driven by it.
    m_Tracker.Clear();
}

void LayoutGroupBase::MarkDirty()
{
    if (!IsActiveAndEnabled())
        return;
    LayoutRebuildRequest::RequestLayoutRebuild(get_rectTransform());
}

void LayoutGroupBase::OnEnable()
{
    EventSystems::UIComponentBase::OnEnable();
    MarkDirty();
}

void LayoutGroupBase::OnDisable()
{
    m_Tracker.Clear();
    // The request is made directly because the active check in MarkDirty could drop it while the
    // group is being disabled, and groups above still have to close the gap.
    LayoutRebuildRequest::RequestLayoutRebuild(get_rectTransform());
    EventSystems::UIComponentBase::OnDisable();
}

// Animation writes the fields without going through the setters, so there is no comparison to rely
// on and the group is marked each time.
void LayoutGroupBase::OnDidApplyAnimationProperties()
{
    MarkDirty();
}

// A nested group's size comes from the group above it, which rebuilds it.
void LayoutGroupBase::OnRectTransformDimensionsChange()
{
    EventSystems::UIComponentBase::OnRectTransformDimensionsChange();
    if (IsLayoutRoot())
        MarkDirty();
}

// The list itself is not touched here; the next horizontal measure gathers it anew.
void LayoutGroupBase::OnTransformChildrenChanged()
{
    MarkDirty();
}

} // namespace TavroEngine::UI
