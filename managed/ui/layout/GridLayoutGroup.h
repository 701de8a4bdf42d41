#pragma once
// Children in equal cells, filled row by row or column by column from one
// corner, the block of used cells aligned inside the padded rect. Its
// counts come from a fixed number of columns or rows, or from what fits.
#include <algorithm>

#include "managed/engine/core/SerializationCallbackReceiver.h"
#include "managed/ui/layout/LayoutGroupBase.h"

namespace TavroEngine::UI
{

enum class GridStartCorner : int32_t
{
    TopLeft = 0,
    TopRight = 1,
    BottomLeft = 2,
    BottomRight = 3,
};
PRAVIK_ENUM(GridStartCorner);

enum class GridFillAxis : int32_t
{
    RowsFirst = 0,
    ColumnsFirst = 1,
};
PRAVIK_ENUM(GridFillAxis);

enum class GridConstraint : int32_t
{
    Free = 0,
    FixedColumns = 1,
    FixedRows = 2,
};
PRAVIK_ENUM(GridConstraint);

class GridLayoutGroup : public LayoutGroupBase, public ISerializationCallbackReceiver
{
    PRAVIK_OBJECT(GridLayoutGroup, LayoutGroupBase)
public:
    void Ctor();

    GridStartCorner get_originCorner() { return m_OriginCorner; }
    void set_originCorner(GridStartCorner value) { SetFieldAndMarkDirty(m_OriginCorner, value); }
    GridFillAxis get_fillAxis() { return m_FillAxis; }
    void set_fillAxis(GridFillAxis value) { SetFieldAndMarkDirty(m_FillAxis, value); }
    Vector2 get_cellSize() { return m_CellSize; }
    void set_cellSize(Vector2 value) { SetFieldAndMarkDirty(m_CellSize, value); }
    Vector2 get_cellSpacing() { return m_CellSpacing; }
    void set_cellSpacing(Vector2 value) { SetFieldAndMarkDirty(m_CellSpacing, value); }
    GridConstraint get_constraint() { return m_Constraint; }
    void set_constraint(GridConstraint value) { SetFieldAndMarkDirty(m_Constraint, value); }
    int32_t get_fixedLineCount() { return m_FixedLineCount; }
    // At least 1.
    void set_fixedLineCount(int32_t value);

    void MeasureHorizontalInput() override;
    void MeasureVerticalInput() override;
    void ApplyHorizontalLayout() override { PlaceCellsAlongAxis(0); }
    void ApplyVerticalLayout() override { PlaceCellsAlongAxis(1); }
    void PlaceCellsAlongAxis(int32_t axis);

    void OnBeforeSerialize() override {}
    // A stored line count below 1 would divide by zero.
    void OnAfterDeserialize() override;

    GridStartCorner m_OriginCorner;
    GridFillAxis m_FillAxis;
    Vector2 m_CellSize;
    Vector2 m_CellSpacing;
    GridConstraint m_Constraint;
    int32_t m_FixedLineCount;

private:
    // Cells that fit on the axis; as many as any count when a cell and its
    // spacing take no room.
    int32_t CellsThatFit(int32_t axis, float size);
    int32_t LineCount() { return std::max(1, m_FixedLineCount); }
};

} // namespace TavroEngine::UI
