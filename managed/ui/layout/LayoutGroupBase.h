#pragma once
// What every layout group shares: padding kept free inside the group's
// rect, the alignment of the children's block, the children that take part,
// the totals the group reports as its own size (so groups nest) and the
// placement of one child on one axis. Subclasses measure and place.
#include <cstdint>

#include "managed/engine/core/RectTransform.h"
#include "managed/engine/imgui/GUIStyle.h"
#include "managed/engine/math/RectOffset.h"
#include "managed/engine/math/Vector2.h"
#include "managed/ui/eventsystem/UIComponentBase.h"
#include "managed/ui/layout/LayoutInterfaces.h"
#include "managed/ui/utility/PropertySetter.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine::UI
{

class LayoutGroupBase : public EventSystems::UIComponentBase,
                        public ILayoutSizeSource,
                        public ILayoutGroupDriver
{
    PRAVIK_OBJECT(LayoutGroupBase, EventSystems::UIComponentBase)
public:
    using ChildList = System::Collections::Generic::List<RectTransform*>;

    void Ctor();

    RectOffset* get_padding() { return m_Padding; }
    void set_padding(RectOffset* value) { SetFieldAndMarkDirty(m_Padding, value); }
    TextAnchor get_childAlignment() { return m_ChildAlignment; }
    void set_childAlignment(TextAnchor value) { SetFieldAndMarkDirty(m_ChildAlignment, value); }

    // The base form collects the children; subclasses then measure.
    void MeasureHorizontalInput() override { CollectLayoutChildren(); }
    void MeasureVerticalInput() override = 0;
    void ApplyHorizontalLayout() override = 0;
    void ApplyVerticalLayout() override = 0;
    float MinimumWidth() override { return m_TotalMinimumSize.x; }
    float PreferredWidth() override { return m_TotalPreferredSize.x; }
    float FlexibleWidth() override { return m_TotalFlexibleSize.x; }
    float MinimumHeight() override { return m_TotalMinimumSize.y; }
    float PreferredHeight() override { return m_TotalPreferredSize.y; }
    float FlexibleHeight() override { return m_TotalFlexibleSize.y; }
    int32_t LayoutPriority() override { return 0; }

    // Axis 0 is horizontal, 1 vertical.
    float TotalMinimumSize(int32_t axis) { return m_TotalMinimumSize.get_Item(axis); }
    float TotalPreferredSize(int32_t axis) { return m_TotalPreferredSize.get_Item(axis); }
    float TotalFlexibleSize(int32_t axis) { return m_TotalFlexibleSize.get_Item(axis); }
    void SetAxisTotals(float minimum, float preferred, float flexible, int32_t axis);
    // From the left (axis 0) or top (axis 1) edge; the space excludes the
    // padding. Too little room shifts the block out on both sides.
    float AlignedStartOffset(int32_t axis, float requiredSpace);
    // The same in a group of the given size along the axis, for placing many
    // children without asking the rect for it each time.
    float AlignedStartOffset(int32_t axis, float requiredSpace, float groupSize);
    // The child's near edge `position` from the parent's left or top edge.
    void PlaceChildAlongAxis(RectTransform* child, int32_t axis, float position, float size);
    // Nothing above drives this group's rect.
    bool IsLayoutRoot();
    void CollectLayoutChildren();
    ChildList* get_layoutChildren() { return m_LayoutChildren; }
    RectTransform* get_rectTransform();

    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override;
    void OnRectTransformDimensionsChange() override;
    void OnTransformChildrenChanged();

    RectOffset* m_Padding;
    TextAnchor m_ChildAlignment;
    RectTransform* m_Rect; // found on first use and again once destroyed
    DrivenTransformTracker m_Tracker;
    Vector2 m_TotalMinimumSize;
    Vector2 m_TotalPreferredSize;
    Vector2 m_TotalFlexibleSize;
    ChildList* m_LayoutChildren;

    void MarkDirty();

protected:
    template <typename T> void SetFieldAndMarkDirty(T& field, T value)
    {
        bool changed;
        if constexpr (std::is_pointer_v<T>)
            changed = PropertySetter::SetReferenceIfChanged(field, value);
        else
            changed = PropertySetter::SetValueIfChanged(field, value);
        if (changed)
            MarkDirty();
    }
    // Left + right for axis 0, top + bottom for axis 1.
    float PaddingAlong(int32_t axis);
    float SizeAlong(int32_t axis) { return get_rectTransform()->get_rect().get_size().get_Item(axis); }
};

} // namespace TavroEngine::UI
