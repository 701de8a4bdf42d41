#include "game/data/board/FlowShortcuts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/pravik/Cast.h"

namespace game
{

FlowField* FlowShortcuts::s_Flow = nullptr;
int32_t FlowShortcuts::s_Columns = 0;
int32_t FlowShortcuts::s_Rows = 0;

void FlowField::Ctor(int32_t rowCount, int32_t columnCount)
{
    rows = rowCount;
    columns = columnCount;
    cells = pravik::Array<TavroEngine::Vector2>::New(size_t(rowCount) * size_t(columnCount));
}

TavroEngine::Vector2 FlowField::Get(int32_t row, int32_t col)
{
    if (!Contains(row, col))
        pravik::ThrowIndexOutOfRange();
    return cells->Data()[size_t(row) * size_t(columns) + size_t(col)];
}

void FlowField::Set(int32_t row, int32_t col, TavroEngine::Vector2 value)
{
    if (!Contains(row, col))
        pravik::ThrowIndexOutOfRange();
    cells->Data()[size_t(row) * size_t(columns) + size_t(col)] = value;
}

bool FlowField::HasFlow(int32_t row, int32_t col)
{
    return !TavroEngine::Vector2::op_Equality(Get(row, col), TavroEngine::Vector2::get_zero());
}

namespace
{
// Which cells of the field being built have flow, row-major, and the
// running counts of cells without flow along each row and each column: the
// build asks thousands of line tests of one field, and these answer a
// rectangle or a straight run of cells in a few reads.
std::vector<uint8_t> s_HasFlow;
std::vector<int32_t> s_RowCounts;    // [row * (columns + 1) + c]: cells 0..c-1 of the row without flow
std::vector<int32_t> s_ColumnCounts; // [col * (rows + 1) + r]
std::vector<int32_t> s_AreaCounts;   // [(r) * (columns + 1) + c]: the rectangle of rows < r, columns < c

bool CellHasFlow(int32_t row, int32_t col)
{
    return s_HasFlow[size_t(row) * size_t(FlowShortcuts::s_Columns) + size_t(col)] != 0;
}

bool CellOnBoard(int32_t row, int32_t col)
{
    return row >= 0 && col >= 0 && row < FlowShortcuts::s_Rows && col < FlowShortcuts::s_Columns;
}

// A flow component rounded away from zero to a whole cell step.
int32_t CellStep(float v)
{
    return int32_t(v < 0.0f ? std::floor(v) : std::ceil(v));
}

void CountCellsWithoutFlow()
{
    const int32_t rows = FlowShortcuts::s_Rows, columns = FlowShortcuts::s_Columns;
    const size_t w = size_t(columns) + 1, h = size_t(rows) + 1;
    s_RowCounts.assign(size_t(rows) * w, 0);
    s_ColumnCounts.assign(size_t(columns) * h, 0);
    s_AreaCounts.assign(h * w, 0);
    for (int32_t r = 0; r < rows; ++r)
    {
        for (int32_t c = 0; c < columns; ++c)
        {
            const int32_t none = CellHasFlow(r, c) ? 0 : 1;
            s_RowCounts[size_t(r) * w + size_t(c) + 1] = s_RowCounts[size_t(r) * w + size_t(c)] + none;
            s_ColumnCounts[size_t(c) * h + size_t(r) + 1] = s_ColumnCounts[size_t(c) * h + size_t(r)] + none;
            s_AreaCounts[(size_t(r) + 1) * w + size_t(c) + 1] =
                s_AreaCounts[size_t(r) * w + size_t(c) + 1] + s_AreaCounts[(size_t(r) + 1) * w + size_t(c)] -
                s_AreaCounts[size_t(r) * w + size_t(c)] + none;
        }
    }
}

// Cells without flow in rows r0..r1 and columns c0..c1 (inclusive, any order).
int32_t CountInRectangle(int32_t r0, int32_t c0, int32_t r1, int32_t c1)
{
    if (r0 > r1)
        std::swap(r0, r1);
    if (c0 > c1)
        std::swap(c0, c1);
    const size_t w = size_t(FlowShortcuts::s_Columns) + 1;
    return s_AreaCounts[(size_t(r1) + 1) * w + size_t(c1) + 1] -
           s_AreaCounts[size_t(r0) * w + size_t(c1) + 1] - s_AreaCounts[(size_t(r1) + 1) * w + size_t(c0)] +
           s_AreaCounts[size_t(r0) * w + size_t(c0)];
}

// IsLineOpen's answer from the counts. The walk visits, for each value of
// its minor coordinate, one run of major coordinates, and tests besides the
// cell after the run on its own line and the cell before the next run on the
// next line (the corner a step cuts); its end cell goes untested. A run is
// one subtraction of running counts, so a line costs its minor length.
bool IsLineOpenByRuns(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const bool steep = std::abs(x1 - x0) < std::abs(y1 - y0);
    if (steep)
    {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    if (x1 < x0)
    {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int32_t dX = x1 - x0, dY = std::abs(y1 - y0), yStep = y0 < y1 ? 1 : -1;
    if (dX == 0)
        return true; // the start is the end
    const int32_t majorCount = steep ? FlowShortcuts::s_Rows : FlowShortcuts::s_Columns;
    const int32_t minorCount = steep ? FlowShortcuts::s_Columns : FlowShortcuts::s_Rows;
    const size_t w = size_t(FlowShortcuts::s_Columns) + 1, h = size_t(FlowShortcuts::s_Rows) + 1;
    // The walk steps to the next line where 2 x error first reaches dX: the
    // run on line m ends before ceil((2m + 1) dX / 2dY), kept as a quotient
    // and remainder that grow by 2dX / 2dY at each line.
    const int32_t divisor = 2 * dY;
    int32_t quotient = 0, remainder = 0, quotientStep = 0, remainderStep = 0;
    if (dY > 0)
    {
        quotient = (dX + divisor - 1) / divisor;
        remainder = (dX + divisor - 1) % divisor;
        quotientStep = (2 * dX) / divisor;
        remainderStep = (2 * dX) % divisor;
    }
    int32_t first = 0; // the run's first offset along the major axis
    for (int32_t m = 0; m <= dY; ++m)
    {
        const int32_t y = y0 + yStep * m;
        const bool last = m == dY;
        const int32_t end = last ? dX - 1 : quotient - 1;
        int32_t from = x0 + first - (m > 0 ? 1 : 0), to = x0 + end + (last ? 0 : 1);
        from = std::max(from, 0);
        to = std::min(to, majorCount - 1);
        if (from <= to && y >= 0 && y < minorCount)
        {
            const int32_t blocked = steep ? s_ColumnCounts[size_t(y) * h + size_t(to) + 1] -
                                                s_ColumnCounts[size_t(y) * h + size_t(from)]
                                          : s_RowCounts[size_t(y) * w + size_t(to) + 1] -
                                                s_RowCounts[size_t(y) * w + size_t(from)];
            if (blocked != 0)
                return false;
        }
        first = end + 1;
        quotient += quotientStep;
        remainder += remainderStep;
        if (remainder >= divisor)
        {
            remainder -= divisor;
            ++quotient;
        }
    }
    return true;
}

// The same answer, first from the rectangle the line spans: none of its
// cells without flow (but the untested end) means the line is open.
bool IsLineOpenFast(int32_t col0, int32_t row0, int32_t col1, int32_t row1)
{
    int32_t blocked = CountInRectangle(row0, col0, row1, col1);
    // The end stays untested unless the walk runs from it (it swaps ends).
    const bool steep = std::abs(col1 - col0) < std::abs(row1 - row0);
    const bool fromEnd = steep ? row1 < row0 : col1 < col0;
    if (!fromEnd && !CellHasFlow(row1, col1))
        --blocked;
    return blocked == 0 || IsLineOpenByRuns(col0, row0, col1, row1);
}
} // namespace

namespace
{
// Where the flow leads from each cell: its run (the cells after it, in a
// row, that lie on the board and have flow; none for a cell whose flow leads
// into a circle) and, for each k, the 2^k-th cell of the run with the
// bounding box of the run's first 2^k cells. Boxes that grow with the run
// let a walk take the longest stretch whose box holds no cell without flow
// (every line from the start into such a box is open) in a few looks.
constexpr uint8_t kUnknown = 0, kOnStack = 1, kDone = 2, kCircles = 3;
struct Box
{
    int16_t minRow, maxRow, minColumn, maxColumn;
};
std::vector<uint8_t> s_State;
std::vector<int32_t> s_RunLength;
std::vector<int32_t> s_Chain;
std::vector<std::vector<int32_t>> s_Jump; // [k][cell]: the 2^k-th cell of its run, -1 past its end
std::vector<std::vector<Box>> s_Boxes;    // [k][cell]: the box of the run's first 2^k cells
std::vector<Box> s_RunBox;                // [cell]: the box of its whole run
std::vector<int32_t> s_RunLast;           // [cell]: its run's last cell

void FindRuns(const std::vector<int32_t>& rowStep, const std::vector<int32_t>& columnStep)
{
    const int32_t rows = FlowShortcuts::s_Rows, columns = FlowShortcuts::s_Columns, cells = rows * columns;
    s_State.assign(size_t(cells), kUnknown);
    s_RunLength.assign(size_t(cells), 0);
    if (s_Jump.empty())
    {
        s_Jump.resize(1);
        s_Boxes.resize(1);
    }
    s_Jump[0].assign(size_t(cells), -1);
    s_Boxes[0].resize(size_t(cells));
    s_RunBox.resize(size_t(cells));
    s_RunLast.assign(size_t(cells), -1);
    // The next cell along the flow when it is on the board with flow, else -1.
    auto next = [&](int32_t cell)
    {
        const int32_t r = cell / columns + rowStep[size_t(cell)],
                      c = cell % columns + columnStep[size_t(cell)];
        if (r < 0 || c < 0 || r >= rows || c >= columns ||
            !s_HasFlow[size_t(r) * size_t(columns) + size_t(c)])
            return -1;
        return r * columns + c;
    };
    int32_t longest = 0;
    for (int32_t start = 0; start < cells; ++start)
    {
        if (!s_HasFlow[size_t(start)] || s_State[size_t(start)] != kUnknown)
            continue;
        // Down the flow to a cell already known, or the run's end.
        s_Chain.clear();
        uint8_t ending = kDone;
        for (int32_t here = start;;)
        {
            s_State[size_t(here)] = kOnStack;
            s_Chain.push_back(here);
            const int32_t after = next(here);
            if (after < 0)
                break;
            const uint8_t state = s_State[size_t(after)];
            if (state == kOnStack || state == kCircles)
            {
                ending = kCircles;
                break;
            }
            if (state == kDone)
                break;
            here = after;
        }
        for (size_t n = s_Chain.size(); n-- > 0;)
        {
            const int32_t cell = s_Chain[n];
            s_State[size_t(cell)] = ending;
            if (ending == kCircles)
                continue;
            const int32_t after = next(cell);
            if (after < 0)
                continue;
            s_RunLength[size_t(cell)] = s_RunLength[size_t(after)] + 1;
            longest = std::max(longest, s_RunLength[size_t(cell)]);
            s_Jump[0][size_t(cell)] = after;
            const int16_t r = int16_t(after / columns), c = int16_t(after % columns);
            s_Boxes[0][size_t(cell)] = Box{r, r, c, c};
            if (s_RunLength[size_t(after)] == 0)
            {
                s_RunBox[size_t(cell)] = Box{r, r, c, c};
                s_RunLast[size_t(cell)] = after;
            }
            else
            {
                const Box& rest = s_RunBox[size_t(after)];
                s_RunBox[size_t(cell)] = Box{std::min(rest.minRow, r), std::max(rest.maxRow, r),
                                             std::min(rest.minColumn, c), std::max(rest.maxColumn, c)};
                s_RunLast[size_t(cell)] = s_RunLast[size_t(after)];
            }
        }
    }
    size_t levels = 1;
    while ((int32_t(1) << levels) <= longest)
        ++levels;
    if (s_Jump.size() < levels)
    {
        s_Jump.resize(levels);
        s_Boxes.resize(levels);
    }
    for (size_t k = 1; k < levels; ++k)
    {
        const std::vector<int32_t>& lowerJump = s_Jump[k - 1];
        const std::vector<Box>& lowerBox = s_Boxes[k - 1];
        std::vector<int32_t>& jump = s_Jump[k];
        std::vector<Box>& box = s_Boxes[k];
        jump.assign(size_t(cells), -1);
        box.resize(size_t(cells));
        const int32_t span = int32_t(1) << k;
        for (int32_t cell = 0; cell < cells; ++cell)
        {
            if (s_RunLength[size_t(cell)] < span)
                continue;
            const int32_t middle = lowerJump[size_t(cell)];
            jump[size_t(cell)] = lowerJump[size_t(middle)];
            const Box& a = lowerBox[size_t(cell)];
            const Box& b = lowerBox[size_t(middle)];
            box[size_t(cell)] = Box{std::min(a.minRow, b.minRow), std::max(a.maxRow, b.maxRow),
                                    std::min(a.minColumn, b.minColumn), std::max(a.maxColumn, b.maxColumn)};
        }
    }
}

} // namespace

FlowField* FlowShortcuts::Build(FlowField* flow)
{
    auto* table = pravik::New<FlowField>(pravik::NotNull(flow)->rows, flow->columns);
    BuildInto(flow, table);
    return table;
}

void FlowShortcuts::BuildInto(FlowField* flow, FlowField* table)
{
    s_Flow = pravik::NotNull(flow);
    s_Rows = flow->rows;
    s_Columns = flow->columns;
    if (pravik::NotNull(table)->rows != s_Rows || table->columns != s_Columns)
        pravik::ThrowArgument("The shortcut table is not the size of its flow field.", "table");
    const TavroEngine::Vector2* cells = flow->cells->Data();
    TavroEngine::Vector2* shortcuts = table->cells->Data();
    const size_t count = size_t(s_Rows) * size_t(s_Columns);
    s_HasFlow.assign(count, 0);
    for (size_t i = 0; i < count; ++i)
        s_HasFlow[i] = TavroEngine::Vector2::op_Equality(cells[i], TavroEngine::Vector2::get_zero()) ? 0 : 1;
    CountCellsWithoutFlow();
    // Each cell's next cell along the flow, as (row step, column step).
    static std::vector<int32_t> rowStep, columnStep; // main thread only: kept for their room
    rowStep.resize(count);
    columnStep.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        rowStep[i] = CellStep(cells[i].y);
        columnStep[i] = CellStep(cells[i].x);
    }
    FindRuns(rowStep, columnStep);
    for (int32_t h = 0; h < s_Rows; ++h)
    {
        for (int32_t j = 0; j < s_Columns; ++j)
        {
            const size_t i = size_t(h) * size_t(s_Columns) + size_t(j);
            if (!s_HasFlow[i])
            {
                shortcuts[i] = TavroEngine::Vector2(0.0f, 0.0f);
                continue;
            }
            int32_t f = h + rowStep[i], k = j + columnStep[i];
            int32_t bestRow = f, bestColumn = k;
            if (s_State[i] == kCircles)
            {
                // A flow without a circle passes each cell once at most; the
                // bound keeps a circling one from holding the walk forever.
                int32_t steps = s_Rows * s_Columns;
                while (steps-- > 0 && f >= 0 && k >= 0 && f < s_Rows && k < s_Columns &&
                       IsLineOpenFast(j, h, k, f))
                {
                    bestRow = f;
                    bestColumn = k;
                    const size_t e = size_t(f) * size_t(s_Columns) + size_t(k);
                    if (!s_HasFlow[e])
                        break;
                    f += rowStep[e];
                    k += columnStep[e];
                }
                shortcuts[i] = TavroEngine::Vector2(float(bestColumn), float(bestRow));
                continue;
            }
            // The walk stands on `here` (the start, then the last cell whose
            // line was open) and goes down its run. A box of run cells that,
            // with the start, holds no cell without flow has every line
            // into it open: the walk passes it whole.
            auto freeWith = [&](const Box& box)
            {
                return CountInRectangle(std::min(int32_t(box.minRow), h), std::min(int32_t(box.minColumn), j),
                                        std::max(int32_t(box.maxRow), h),
                                        std::max(int32_t(box.maxColumn), j)) == 0;
            };
            int32_t here = int32_t(i);
            for (;;)
            {
                const int32_t length = s_RunLength[size_t(here)];
                if (length > 0 && freeWith(s_RunBox[size_t(here)]))
                {
                    here = s_RunLast[size_t(here)];
                }
                else if (length > 0 && freeWith(s_Boxes[0][size_t(here)]))
                {
                    // Longer and longer stretches while they are free, then
                    // back down through the shorter ones.
                    int32_t level = 1;
                    while ((int32_t(1) << level) <= length && freeWith(s_Boxes[size_t(level)][size_t(here)]))
                        ++level;
                    here = s_Jump[size_t(level - 1)][size_t(here)];
                    for (int32_t lower = level - 2; lower >= 0; --lower)
                    {
                        if (s_RunLength[size_t(here)] >= (int32_t(1) << lower) &&
                            freeWith(s_Boxes[size_t(lower)][size_t(here)]))
                            here = s_Jump[size_t(lower)][size_t(here)];
                    }
                }
                if (here != int32_t(i))
                {
                    bestRow = here / s_Columns;
                    bestColumn = here % s_Columns;
                }
                // The next cell: off the board, or a line of its own to test.
                f = here / s_Columns + rowStep[size_t(here)];
                k = here % s_Columns + columnStep[size_t(here)];
                if (f < 0 || k < 0 || f >= s_Rows || k >= s_Columns || !IsLineOpenFast(j, h, k, f))
                    break;
                bestRow = f;
                bestColumn = k;
                here = f * s_Columns + k;
                if (!s_HasFlow[size_t(here)])
                    break;
            }
            shortcuts[i] = TavroEngine::Vector2(float(bestColumn), float(bestRow));
        }
    }
}

bool FlowShortcuts::IsLineOpen(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    pravik::NotNull(s_Flow);
    const bool steep = std::abs(x1 - x0) < std::abs(y1 - y0);
    if (steep)
    {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    if (x1 < x0)
    {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // (X, Y) is (column, row), or (row, column) when steep.
    auto onBoard = [&](int32_t x, int32_t y) { return steep ? CellOnBoard(x, y) : CellOnBoard(y, x); };
    auto hasFlow = [&](int32_t x, int32_t y)
    { return onBoard(x, y) && (steep ? CellHasFlow(x, y) : CellHasFlow(y, x)); };
    const int32_t dX = x1 - x0, dY = std::abs(y1 - y0);
    const int32_t yStep = y0 < y1 ? 1 : -1;
    int32_t error = 0, y = y0;
    for (int32_t x = x0; x <= x1; ++x)
    {
        if (x == x1 && y == y1)
            return true;
        if (!hasFlow(x, y))
            return false;
        error += dY;
        if (2 * error >= dX)
        {
            if (onBoard(x + 1, y) && !hasFlow(x + 1, y))
                return false;
            if (onBoard(x, y + yStep) && !hasFlow(x, y + yStep))
                return false;
            y += yStep;
            error -= dX;
        }
    }
    return true;
}

namespace
{
pravik::FieldInfo kFlowFieldFields[] = {
    PRAVIK_FIELD(FlowField, rows, pravik::kFieldPublic),
    PRAVIK_FIELD(FlowField, columns, pravik::kFieldPublic),
    PRAVIK_FIELD(FlowField, cells, pravik::kFieldPublic),
};
pravik::MethodInfo kFlowFieldMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<void (FlowField::*)(int32_t, int32_t)>(&FlowField::Ctor),
                     kPublicMethod | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(FlowField, Get, kPublicMethod),
    PRAVIK_METHOD(FlowField, Set, kPublicMethod),
};
pravik::MethodInfo kFlowShortcutsMethods[] = {
    PRAVIK_METHOD(FlowShortcuts, Build, kStaticMethod),
    PRAVIK_METHOD(FlowShortcuts, IsLineOpen, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(FlowField, {.image = kGameImage,
                                .name = "FlowField",
                                .fields = kFlowFieldFields,
                                .methods = kFlowFieldMethods});
PRAVIK_DEFINE_CLASS(FlowShortcuts,
                    {.image = kGameImage, .name = "FlowShortcuts", .methods = kFlowShortcutsMethods});

} // namespace game
