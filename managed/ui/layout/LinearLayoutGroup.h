#pragma once
// Children in a row or a column, sharing the space by their minimum,
// preferred and flexible sizes: short space shrinks them from preferred
// towards minimum, extra space goes to the flexible ones, and the row moves
// with the alignment only when nothing is flexible and it fits.
#include "managed/ui/layout/LayoutGroupBase.h"
#include "managed/ui/layout/LayoutMeasure.h"
#include "platform/pravik/Array.h"

namespace TavroEngine::UI
{

class LinearLayoutGroup : public LayoutGroupBase
{
    PRAVIK_OBJECT(LinearLayoutGroup, LayoutGroupBase)
public:
    void Ctor();

    float get_spacing() { return m_Spacing; }
    void set_spacing(float value) { SetFieldAndMarkDirty(m_Spacing, value); }
    bool get_expandChildWidth() { return m_ExpandChildWidth; }
    void set_expandChildWidth(bool value) { SetFieldAndMarkDirty(m_ExpandChildWidth, value); }
    bool get_expandChildHeight() { return m_ExpandChildHeight; }
    void set_expandChildHeight(bool value) { SetFieldAndMarkDirty(m_ExpandChildHeight, value); }

    // The main axis is the one where (axis == 1) equals `vertical`.
    void MeasureAlongAxis(int32_t axis, bool vertical);
    void PlaceChildrenAlongAxis(int32_t axis, bool vertical);

    float m_Spacing;
    bool m_ExpandChildWidth;  // every child's flexible width counts as at least 1
    bool m_ExpandChildHeight; // likewise for heights
    // The children's sizes on one axis as its measurement found them, three
    // floats a child, so that the placement uses the sizes the totals were
    // made of without asking every child again; grown, never shrunk.
    pravik::Array<float>* m_MeasuredSizes;
    int32_t m_MeasuredAxis;  // -1: none
    int32_t m_MeasuredCount; // children measured

private:
    // The flexible size raised to 1 by the axis's expand flag.
    LayoutAxisSizes SizesOf(RectTransform* child, int32_t axis);
    LayoutAxisSizes MeasuredSizesOf(int32_t index, int32_t axis);
};

class HorizontalLayoutGroup : public LinearLayoutGroup
{
    PRAVIK_OBJECT(HorizontalLayoutGroup, LinearLayoutGroup)
public:
    void Ctor() { LinearLayoutGroup::Ctor(); }

    void MeasureHorizontalInput() override;
    void MeasureVerticalInput() override { MeasureAlongAxis(1, false); }
    void ApplyHorizontalLayout() override { PlaceChildrenAlongAxis(0, false); }
    void ApplyVerticalLayout() override { PlaceChildrenAlongAxis(1, false); }
};

class VerticalLayoutGroup : public LinearLayoutGroup
{
    PRAVIK_OBJECT(VerticalLayoutGroup, LinearLayoutGroup)
public:
    void Ctor() { LinearLayoutGroup::Ctor(); }

    void MeasureHorizontalInput() override;
    void MeasureVerticalInput() override { MeasureAlongAxis(1, true); }
    void ApplyHorizontalLayout() override { PlaceChildrenAlongAxis(0, true); }
    void ApplyVerticalLayout() override { PlaceChildrenAlongAxis(1, true); }
};

} // namespace TavroEngine::UI
