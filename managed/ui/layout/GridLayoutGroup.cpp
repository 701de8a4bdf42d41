/*
 * Works out how many columns and rows a grid needs, reports the size they take and places each
 * child in its cell. MeasureHorizontalInput has to come first, because it gathers the child list
 * that the other passes read without refreshing. The vertical measure needs the final width, as a
 * free grid gets its row count from the columns that fit. The horizontal apply pass sets just
 * anchors and cell sizes; the vertical one then sets positions on both axes.
 */
#include "managed/ui/layout/GridLayoutGroup.h"

#include <climits>
#include <cmath>

#include "managed/engine/core/Attributes.h"
#include "managed/ui/UiMetadata.h"

namespace TavroEngine::UI
{

namespace
{
// The numbers carry meaning: PlaceCellsAlongAxis takes the remainder by 2 as the right side and
// the quotient as the bottom. BottomLeft is 2, so it gives 0 and 1. Renumbering the corners would
// break that split.
const pravik::EnumValue kCornerNames[] = {
    {"TopLeft", 0}, {"TopRight", 1}, {"BottomLeft", 2}, {"BottomRight", 3}};
const pravik::EnumValue kFillAxisNames[] = {{"RowsFirst", 0}, {"ColumnsFirst", 1}};
const pravik::EnumValue kConstraintNames[] = {{"Free", 0}, {"FixedColumns", 1}, {"FixedRows", 2}};

const pravik::AttributeDecl kGridSerialized[] = {PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kGridAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("Layout/Grid Layout Group"), 152),
};
const pravik::ClassGetter kGridInterfaces[] = {&pravik::ClassOf<ISerializationCallbackReceiver>};
pravik::FieldInfo kGridFields[] = {
    PRAVIK_FIELD_ATTR(GridLayoutGroup, m_OriginCorner, pravik::kFieldFamily, kGridSerialized),
    PRAVIK_FIELD_ATTR(GridLayoutGroup, m_FillAxis, pravik::kFieldFamily, kGridSerialized),
    PRAVIK_FIELD_ATTR(GridLayoutGroup, m_CellSize, pravik::kFieldFamily, kGridSerialized),
    PRAVIK_FIELD_ATTR(GridLayoutGroup, m_CellSpacing, pravik::kFieldFamily, kGridSerialized),
    PRAVIK_FIELD_ATTR(GridLayoutGroup, m_Constraint, pravik::kFieldFamily, kGridSerialized),
    PRAVIK_FIELD_ATTR(GridLayoutGroup, m_FixedLineCount, pravik::kFieldFamily, kGridSerialized),
};
pravik::MethodInfo kGridMethods[] = {
    PRAVIK_CTOR(GridLayoutGroup, pravik::kMethodFamily),
    PRAVIK_METHOD(GridLayoutGroup, get_originCorner, kUiAccessor),
    PRAVIK_METHOD(GridLayoutGroup, set_originCorner, kUiAccessor),
    PRAVIK_METHOD(GridLayoutGroup, get_fillAxis, kUiAccessor),
    PRAVIK_METHOD(GridLayoutGroup, set_fillAxis, kUiAccessor),
    PRAVIK_METHOD(GridLayoutGroup, get_cellSize, kUiAccessor),
    PRAVIK_METHOD(GridLayoutGroup, set_cellSize, kUiAccessor),
    PRAVIK_METHOD(GridLayoutGroup, get_cellSpacing, kUiAccessor),
    PRAVIK_METHOD(GridLayoutGroup, set_cellSpacing, kUiAccessor),
    PRAVIK_METHOD(GridLayoutGroup, get_constraint, kUiAccessor),
    PRAVIK_METHOD(GridLayoutGroup, set_constraint, kUiAccessor),
    PRAVIK_METHOD(GridLayoutGroup, get_fixedLineCount, kUiAccessor),
    PRAVIK_METHOD(GridLayoutGroup, set_fixedLineCount, kUiAccessor),
    PRAVIK_METHOD(GridLayoutGroup, MeasureHorizontalInput, kUiVirtualMethod),
    PRAVIK_METHOD(GridLayoutGroup, MeasureVerticalInput, kUiVirtualMethod),
    PRAVIK_METHOD(GridLayoutGroup, ApplyHorizontalLayout, kUiVirtualMethod),
    PRAVIK_METHOD(GridLayoutGroup, ApplyVerticalLayout, kUiVirtualMethod),
    PRAVIK_METHOD(GridLayoutGroup, PlaceCellsAlongAxis, pravik::kMethodPrivate),
    PRAVIK_METHOD(GridLayoutGroup, OnBeforeSerialize, kUiVirtualMethod),
    PRAVIK_METHOD(GridLayoutGroup, OnAfterDeserialize, kUiVirtualMethod),
};

// Saturates instead of overflowing: a tiny cell makes huge counts.
int32_t ToCount(float value)
{
    // Written as a negated test so that NaN, which fails every ordered comparison, enters this
    // branch too and gives 0. Casting NaN or an out of range float to an integer is undefined in
    // C++, so both must be caught before the cast.
    if (!(value < 2147483647.0f))
        return value != value ? 0 : INT32_MAX;
    if (value < -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t CeilToCount(float value)
{
    return ToCount(std::ceil(value));
}

// Below 1 gives 1, else above the maximum the maximum.
int32_t ClampCount(int32_t value, int32_t maximum)
{
    if (value < 1)
        return 1;
    // Not std::clamp, which requires the lower bound not to exceed the upper. An empty grid passes
    // a maximum of 0: a value of 0 then gives 1, while a value of 5 gives 0.
    return value > maximum ? maximum : value;
}
} // namespace

PRAVIK_DEFINE_ENUM(GridStartCorner, {.image = kUiImage,
                                     .nameSpace = "TavroEngine.UI",
                                     .name = "GridStartCorner",
                                     .enumBase = &pravik::ClassOf<int32_t>,
                                     .enumValues = kCornerNames});
PRAVIK_DEFINE_ENUM(GridFillAxis, {.image = kUiImage,
                                  .nameSpace = "TavroEngine.UI",
                                  .name = "GridFillAxis",
                                  .enumBase = &pravik::ClassOf<int32_t>,
                                  .enumValues = kFillAxisNames});
PRAVIK_DEFINE_ENUM(GridConstraint, {.image = kUiImage,
                                    .nameSpace = "TavroEngine.UI",
                                    .name = "GridConstraint",
                                    .enumBase = &pravik::ClassOf<int32_t>,
                                    .enumValues = kConstraintNames});
PRAVIK_DEFINE_CLASS(GridLayoutGroup, {.image = kUiImage,
                                      .nameSpace = "TavroEngine.UI",
                                      .name = "GridLayoutGroup",
                                      .interfaces = kGridInterfaces,
                                      .fields = kGridFields,
                                      .methods = kGridMethods,
                                      .attributes = kGridAttributes});

void GridLayoutGroup::Ctor()
{
    m_OriginCorner = GridStartCorner::TopLeft;
    m_FillAxis = GridFillAxis::RowsFirst;
    m_CellSize = Vector2(100.0f, 100.0f);
    m_CellSpacing = Vector2(0.0f, 0.0f);
    m_Constraint = GridConstraint::Free;
    // Has no effect while the constraint is Free; it is there for a switch to fixed columns or
    // rows.
    m_FixedLineCount = 2;
    LayoutGroupBase::Ctor();
}

void GridLayoutGroup::set_fixedLineCount(int32_t value)
{
    // Limited before it is stored, so 0 or -3 is handled as a request for 1.
    SetFieldAndMarkDirty(m_FixedLineCount, std::max(1, value));
}

void GridLayoutGroup::OnAfterDeserialize()
{
    // Loaded data is written straight to the field and bypasses the setter, so the same limit is
    // applied again here.
    m_FixedLineCount = std::max(1, m_FixedLineCount);
}

int32_t GridLayoutGroup::CellsThatFit(int32_t axis, float size)
{
    const float step = m_CellSize.get_Item(axis) + m_CellSpacing.get_Item(axis);
    // A spacing negative enough to cancel the cell size would make the division below meaningless,
    // so the count is left unbounded and callers limit it by the number of children.
    if (step <= 0.0f)
        return INT32_MAX;
    // One spacing is added because n cells have n - 1 gaps. With a size of 320, no padding, cells
    // of 100 and spacing of 10, 330 / 110 gives 3; without it 320 / 110 would give 2. The 0.001
    // keeps a rounding error from losing a cell that fits exactly, and a rect too small for one
    // cell still gets 1.
    return std::max(
        1, ToCount(std::floor((size - PaddingAlong(axis) + m_CellSpacing.get_Item(axis) + 0.001f) / step)));
}

void GridLayoutGroup::MeasureHorizontalInput()
{
    CollectLayoutChildren();
    const float n = static_cast<float>(m_LayoutChildren->get_Count());
    int32_t minimumColumns;
    int32_t preferredColumns;
    switch (m_Constraint)
    {
    case GridConstraint::FixedColumns:
        minimumColumns = preferredColumns = LineCount();
        break;
    case GridConstraint::FixedRows:
        // Rounds up so that a part-filled column counts: 7 children in 3 rows give 2.33 and so 3
        // columns. Taking off 0.001 keeps an exact 6 / 3 at 2 even if the quotient comes out a
        // hair too large.
        minimumColumns = preferredColumns = CeilToCount(n / static_cast<float>(LineCount()) - 0.001f);
        break;
    default:
        // A free grid can shrink to a single column but prefers a roughly square shape: 10
        // children have a root of about 3.16, so 4 columns are preferred.
        minimumColumns = 1;
        preferredColumns = CeilToCount(std::sqrt(n));
        break;
    }
    const float padding = PaddingAlong(0);
    const float step = m_CellSize.x + m_CellSpacing.x;
    // Each step includes a spacing, so the one after the last column is taken off: 3 columns of
    // 100 with spacing of 10 give 330 - 10 = 320, plus padding.
    SetAxisTotals(padding + step * static_cast<float>(minimumColumns) - m_CellSpacing.x,
                  padding + step * static_cast<float>(preferredColumns) - m_CellSpacing.x, -1.0f, 0);
}

void GridLayoutGroup::MeasureVerticalInput()
{
    const float n = static_cast<float>(m_LayoutChildren->get_Count());
    int32_t rows;
    switch (m_Constraint)
    {
    case GridConstraint::FixedRows:
        rows = LineCount();
        break;
    case GridConstraint::FixedColumns:
        rows = CeilToCount(n / static_cast<float>(LineCount()) - 0.001f);
        break;
    default:
        // Uses the width the rect has now, so a width changed after this point would leave the row
        // count out of date. When the fit is unbounded the quotient is tiny and rounds up to one
        // row.
        rows = CeilToCount(n / static_cast<float>(CellsThatFit(0, SizeAlong(0))));
        break;
    }
    const float size =
        PaddingAlong(1) + (m_CellSize.y + m_CellSpacing.y) * static_cast<float>(rows) - m_CellSpacing.y;
    // Minimum and preferred are the same, because the column count is settled by now and the rows
    // cannot be packed into less height.
    SetAxisTotals(size, size, -1.0f, 1);
}

// Widths and anchors in the horizontal pass; every position in the
// vertical one, when both sizes are known.
void GridLayoutGroup::PlaceCellsAlongAxis(int32_t axis)
{
    const int32_t n = m_LayoutChildren->get_Count();
    if (axis == 0)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            RectTransform* child = m_LayoutChildren->get_Item(i);
            if (!TavroEngine::Object::op_Implicit(child))
                continue;
            m_Tracker.Add(this, child, DrivenRectValues::kPlacement);
            // With both anchors on one point, sizeDelta is the full size of the child; anchors set
            // apart would add a share of the parent's size to it.
            child->set_anchorMin(Vector2(0.0f, 1.0f));
            child->set_anchorMax(Vector2(0.0f, 1.0f));
            child->set_sizeDelta(m_CellSize);
        }
        return;
    }

    // Even the x positions have to wait for this pass: when columns are filled first, the height
    // decides how many cells go in a column, and so which column a child lands in.
    const Vector2 size = get_rectTransform()->get_rect().get_size();
    int32_t columns;
    int32_t rows;
    switch (m_Constraint)
    {
    case GridConstraint::FixedColumns:
        columns = LineCount();
        rows = CeilToCount(static_cast<float>(n) / static_cast<float>(columns) - 0.001f);
        break;
    case GridConstraint::FixedRows:
        rows = LineCount();
        columns = CeilToCount(static_cast<float>(n) / static_cast<float>(rows) - 0.001f);
        break;
    default:
        // The whole rect size is passed, as CellsThatFit takes off the padding itself. Either
        // count may be far above the number of children and is cut down below.
        columns = CellsThatFit(0, size.x);
        rows = CellsThatFit(1, size.y);
        break;
    }
    // More lines than a thousandth of the children round the other count
    // down to 0; a line still holds one cell.
    const int32_t cornerX = static_cast<int32_t>(m_OriginCorner) % 2;
    const int32_t cornerY = static_cast<int32_t>(m_OriginCorner) / 2;
    int32_t perLine;
    int32_t actualX;
    int32_t actualY;
    if (m_FillAxis == GridFillAxis::RowsFirst)
    {
        perLine = std::max(1, columns);
        // Counts the columns really used, so that alignment works on the visible block: 2 children
        // where 5 columns fit give 2. For 5 children in 3 columns, the next line gives 2 rows if
        // at least 2 fit.
        actualX = ClampCount(columns, n);
        actualY = ClampCount(rows, CeilToCount(static_cast<float>(n) / static_cast<float>(perLine)));
    }
    else
    {
        perLine = std::max(1, rows);
        actualY = ClampCount(rows, n);
        actualX = ClampCount(columns, CeilToCount(static_cast<float>(n) / static_cast<float>(perLine)));
    }
    // Here the gaps are counted directly, one fewer than the cells: 3 columns of 100 with spacing
    // of 10 take 300 + 20 = 320.
    const float requiredX =
        static_cast<float>(actualX) * m_CellSize.x + static_cast<float>(actualX - 1) * m_CellSpacing.x;
    const float requiredY =
        static_cast<float>(actualY) * m_CellSize.y + static_cast<float>(actualY - 1) * m_CellSpacing.y;
    const float startX = AlignedStartOffset(0, requiredX);
    const float startY = AlignedStartOffset(1, requiredY);
    for (int32_t i = 0; i < n; ++i)
    {
        // With rows first and 3 per line, child 4 gets x = 1 and y = 1, the middle of the second
        // row. Columns first swaps the two formulas.
        int32_t x = m_FillAxis == GridFillAxis::RowsFirst ? i % perLine : i / perLine;
        int32_t y = m_FillAxis == GridFillAxis::RowsFirst ? i / perLine : i % perLine;
        // Mirrors within the used columns, not within all that would fit, so the block stays where
        // it was aligned. With 3 used columns, x of 0 becomes 2, and a part-filled last row starts
        // from the right.
        if (cornerX == 1)
            x = actualX - 1 - x;
        if (cornerY == 1)
            y = actualY - 1 - y;
        RectTransform* child = m_LayoutChildren->get_Item(i);
        PlaceChildAlongAxis(child, 0, startX + (m_CellSize.x + m_CellSpacing.x) * static_cast<float>(x),
                            m_CellSize.x);
        PlaceChildAlongAxis(child, 1, startY + (m_CellSize.y + m_CellSpacing.y) * static_cast<float>(y),
                            m_CellSize.y);
    }
}

} // namespace TavroEngine::UI
