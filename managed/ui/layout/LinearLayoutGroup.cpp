/*
 * Measures and places the children of a row or a column, one axis at a time. A horizontal and a
 * vertical group share the same two routines and differ only in the `vertical` flag they pass,
 * which decides whether an axis lines children up or treats each one alone. Measuring leaves
 * totals and per-child sizes behind, and placement turns them into positions, so an axis has to be
 * measured before it is placed. The horizontal measurement comes first of all, because it collects
 * the child list that the later passes index.
 */
#include "managed/ui/layout/LinearLayoutGroup.h"

#include <algorithm>

#include "managed/engine/core/Attributes.h"
#include "managed/engine/math/Mathf.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/layout/LayoutMeasure.h"

namespace TavroEngine::UI
{

namespace
{
const pravik::AttributeDecl kLinearSerialized[] = {PRAVIK_ATTRIBUTE(SerializeField)};
// The spacing and expand flags carry the serialize attribute, while the three measurement fields
// are marked as not serialized: they are scratch data that the next measurement fills again.
pravik::FieldInfo kLinearFields[] = {
    PRAVIK_FIELD_ATTR(LinearLayoutGroup, m_Spacing, pravik::kFieldFamily, kLinearSerialized),
    PRAVIK_FIELD_ATTR(LinearLayoutGroup, m_ExpandChildWidth, pravik::kFieldFamily, kLinearSerialized),
    PRAVIK_FIELD_ATTR(LinearLayoutGroup, m_ExpandChildHeight, pravik::kFieldFamily, kLinearSerialized),
    PRAVIK_FIELD(LinearLayoutGroup, m_MeasuredSizes, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(LinearLayoutGroup, m_MeasuredAxis, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(LinearLayoutGroup, m_MeasuredCount, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};
pravik::MethodInfo kLinearMethods[] = {
    PRAVIK_CTOR(LinearLayoutGroup, pravik::kMethodFamily),
    PRAVIK_METHOD(LinearLayoutGroup, get_spacing, kUiAccessor),
    PRAVIK_METHOD(LinearLayoutGroup, set_spacing, kUiAccessor),
    PRAVIK_METHOD(LinearLayoutGroup, get_expandChildWidth, kUiAccessor),
    PRAVIK_METHOD(LinearLayoutGroup, set_expandChildWidth, kUiAccessor),
    PRAVIK_METHOD(LinearLayoutGroup, get_expandChildHeight, kUiAccessor),
    PRAVIK_METHOD(LinearLayoutGroup, set_expandChildHeight, kUiAccessor),
    PRAVIK_METHOD(LinearLayoutGroup, MeasureAlongAxis, pravik::kMethodFamily),
    PRAVIK_METHOD(LinearLayoutGroup, PlaceChildrenAlongAxis, pravik::kMethodFamily),
};
// Both groups declare the same overrides, so one macro keeps their method tables alike; an
// override added to just one group no longer fits it.
#define TAVRO_LINEAR_GROUP_METHODS(Group)                                                                    \
    PRAVIK_CTOR(Group, pravik::kMethodFamily),                                                               \
        PRAVIK_METHOD(Group, MeasureHorizontalInput, kUiVirtualMethod),                                      \
        PRAVIK_METHOD(Group, MeasureVerticalInput, kUiVirtualMethod),                                        \
        PRAVIK_METHOD(Group, ApplyHorizontalLayout, kUiVirtualMethod),                                       \
        PRAVIK_METHOD(Group, ApplyVerticalLayout, kUiVirtualMethod)
pravik::MethodInfo kHorizontalMethods[] = {TAVRO_LINEAR_GROUP_METHODS(HorizontalLayoutGroup)};
pravik::MethodInfo kVerticalMethods[] = {TAVRO_LINEAR_GROUP_METHODS(VerticalLayoutGroup)};
#undef TAVRO_LINEAR_GROUP_METHODS
const pravik::AttributeDecl kHorizontalAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("Layout/Horizontal Layout Group"), 150),
};
const pravik::AttributeDecl kVerticalAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("Layout/Vertical Layout Group"), 151),
};

// Below the minimum gives the minimum, else above the maximum the maximum:
// the minimum wins when the two cross.
float ClampToRange(float value, float minimum, float maximum)
{
    if (value < minimum)
        return minimum;
    return value > maximum ? maximum : value;
}
} // namespace

PRAVIK_DEFINE_CLASS(LinearLayoutGroup, {.image = kUiImage,
                                        .nameSpace = "TavroEngine.UI",
                                        .name = "LinearLayoutGroup",
                                        .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                        .fields = kLinearFields,
                                        .methods = kLinearMethods});
PRAVIK_DEFINE_CLASS(HorizontalLayoutGroup, {.image = kUiImage,
                                            .nameSpace = "TavroEngine.UI",
                                            .name = "HorizontalLayoutGroup",
                                            .methods = kHorizontalMethods,
                                            .attributes = kHorizontalAttributes});
PRAVIK_DEFINE_CLASS(VerticalLayoutGroup, {.image = kUiImage,
                                          .nameSpace = "TavroEngine.UI",
                                          .name = "VerticalLayoutGroup",
                                          .methods = kVerticalMethods,
                                          .attributes = kVerticalAttributes});

void LinearLayoutGroup::Ctor()
{
    // The fields are filled before the base constructor runs, so code reached from there finds
    // them set.
    m_Spacing = 0.0f;
    m_ExpandChildWidth = true;
    m_ExpandChildHeight = true;
    m_MeasuredSizes = nullptr;
    // -1 matches neither axis 0 nor axis 1, so a placement before the first measurement asks the
    // children directly and leaves the null array alone.
    m_MeasuredAxis = -1;
    m_MeasuredCount = 0;
    LayoutGroupBase::Ctor();
}

LayoutAxisSizes LinearLayoutGroup::SizesOf(RectTransform* child, int32_t axis)
{
    LayoutAxisSizes sizes = LayoutMeasure::AxisSizesOf(child, axis);
    const bool expand = axis == 0 ? m_ExpandChildWidth : m_ExpandChildHeight;
    // Expansion only raises the value: a flexible size of 0 becomes 1 and takes part in sharing
    // extra space, while a size of 3 stays 3 and keeps its larger share.
    if (expand)
        sizes.flexible = std::max(sizes.flexible, 1.0f);
    return sizes;
}

// Measured on this axis for these children: the same sizes again; else
// asked afresh.
LayoutAxisSizes LinearLayoutGroup::MeasuredSizesOf(int32_t index, int32_t axis)
{
    // Only axis and count are compared, not the children themselves. A list collected again with
    // the same count would pass this test, which is why collecting is followed at once by a new
    // measurement.
    if (m_MeasuredAxis != axis || m_MeasuredCount != m_LayoutChildren->get_Count())
        return SizesOf(m_LayoutChildren->get_Item(index), axis);
    // Child i owns the floats from i * 3 on, in the order minimum, preferred, flexible, just as
    // MeasureAlongAxis writes them. Child 2 starts at index 6.
    const float* sizes = m_MeasuredSizes->Data() + index * 3;
    return {sizes[0], sizes[1], sizes[2]};
}

// On the main axis the children's sizes add up, on the other axis the largest child decides. Both
// kinds of total include the padding, so an empty group measures exactly its padding.
void LinearLayoutGroup::MeasureAlongAxis(int32_t axis, bool vertical)
{
    const float padding = PaddingAlong(axis);
    // A column has its main axis where axis is 1, a row where axis is 0; both cases make the two
    // sides of this comparison equal.
    const bool mainAxis = (axis == 1) == vertical;
    float totalMinimum = padding;
    float totalPreferred = padding;
    float totalFlexible = 0.0f;
    const int32_t count = m_LayoutChildren->get_Count();
    // The array may be longer than needed after children have left, so its length says nothing
    // about how many entries are current; m_MeasuredCount does.
    if (m_MeasuredSizes == nullptr || static_cast<int32_t>(m_MeasuredSizes->Length()) < count * 3)
        m_MeasuredSizes = pravik::Array<float>::New(count * 3);
    // The old entries are overwritten from here on. No axis counts as measured until the loop is
    // through, so a half-filled array is not taken for a finished one.
    m_MeasuredAxis = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        const LayoutAxisSizes sizes = SizesOf(m_LayoutChildren->get_Item(i), axis);
        float* measured = m_MeasuredSizes->Data() + i * 3;
        measured[0] = sizes.minimum;
        measured[1] = sizes.preferred;
        measured[2] = sizes.flexible;
        const float minimum = sizes.minimum;
        const float preferred = sizes.preferred;
        const float flexible = sizes.flexible;
        if (mainAxis)
        {
            // Each child brings one spacing, one more than there are gaps; the surplus is taken
            // off after the loop. With padding 10, spacing 5 and three children of minimum 20, the
            // sum is 10 + 3 * 25 = 85, then 80.
            totalMinimum += minimum + m_Spacing;
            totalPreferred += preferred + m_Spacing;
            totalFlexible += flexible;
        }
        else
        {
            totalMinimum = std::max(minimum + padding, totalMinimum);
            totalPreferred = std::max(preferred + padding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        }
    }
    m_MeasuredAxis = axis;
    m_MeasuredCount = count;
    // Without children no spacing was added, and taking one off would push the totals below the
    // padding.
    if (mainAxis && count > 0)
    {
        totalMinimum -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    // Placement interpolates from the minimum total to the preferred one, so the preferred total
    // must not be the smaller.
    totalPreferred = std::max(totalMinimum, totalPreferred);
    SetAxisTotals(totalMinimum, totalPreferred, totalFlexible, axis);
}

void LinearLayoutGroup::PlaceChildrenAlongAxis(int32_t axis, bool vertical)
{
    const float size = SizeAlong(axis);
    const int32_t count = m_LayoutChildren->get_Count();
    // Across the main axis each child is sized and aligned by itself, without regard to its
    // siblings or the group's totals.
    if ((axis == 1) != vertical)
    {
        const float inner = size - PaddingAlong(axis);
        for (int32_t i = 0; i < count; ++i)
        {
            const LayoutAxisSizes sizes = MeasuredSizesOf(i, axis);
            // A flexible child may fill the inner space, another stops at its preferred size, and
            // neither goes below its minimum. With size 100 and padding 20, inner is 80: a child
            // with minimum 10 and preferred 50 gets 50, or 80 if flexible, and a minimum of 90
            // gives 90 even though it overflows.
            const float space =
                ClampToRange(inner, sizes.minimum, sizes.flexible > 0.0f ? size : sizes.preferred);
            PlaceChildAlongAxis(m_LayoutChildren->get_Item(i), axis, AlignedStartOffset(axis, space, size),
                                space);
        }
        return;
    }

    const float totalMinimum = TotalMinimumSize(axis);
    const float totalPreferred = TotalPreferredSize(axis);
    const float totalFlexible = TotalFlexibleSize(axis);
    float position = static_cast<float>(axis == 0 ? m_Padding->get_left() : m_Padding->get_top());
    // Alignment matters only if space is left over that no child takes. The padding is subtracted
    // because the offset is asked for the children's space alone, as in the branch above.
    if (totalFlexible == 0.0f && totalPreferred < size)
        position = AlignedStartOffset(axis, totalPreferred - PaddingAlong(axis), size);
    float towardsPreferred = 0.0f;
    // Equal totals would divide by zero; the factor then stays 0 and children start from their
    // minimum. With totals 100 and 200 and a size of 150 it is 0.5, so a child with minimum 20 and
    // preferred 60 gets 40. Below the minimum total it clamps to 0 and the children overrun the
    // group.
    if (totalMinimum != totalPreferred)
        towardsPreferred = Mathf::Clamp01((size - totalMinimum) / (totalPreferred - totalMinimum));
    float perFlexible = 0.0f;
    // Space beyond the preferred total is split by flexible weight. Size 300, preferred 200 and a
    // flexible total of 4 give 25 per unit, so a child of weight 2 grows by 50.
    if (size > totalPreferred && totalFlexible > 0.0f)
        perFlexible = (size - totalPreferred) / totalFlexible;
    for (int32_t i = 0; i < count; ++i)
    {
        const LayoutAxisSizes sizes = MeasuredSizesOf(i, axis);
        const float childSize = sizes.minimum + (sizes.preferred - sizes.minimum) * towardsPreferred +
                                sizes.flexible * perFlexible;
        PlaceChildAlongAxis(m_LayoutChildren->get_Item(i), axis, position, childSize);
        position += childSize + m_Spacing;
    }
}

void HorizontalLayoutGroup::MeasureHorizontalInput()
{
    // The vertical passes reuse this list, so it has to be current before anything is measured.
    CollectLayoutChildren();
    MeasureAlongAxis(0, false);
}

void VerticalLayoutGroup::MeasureHorizontalInput()
{
    CollectLayoutChildren();
    MeasureAlongAxis(0, true);
}

} // namespace TavroEngine::UI
