#include "game/board/FlowShortcuts.h"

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
    const size_t cell = size_t(row) * size_t(columns) + size_t(col);
    if (m_Unfilled > 0 && (UnfilledWord(cell) & UnfilledBit(cell)) != 0)
        FillCell(cell);
    return cells->Data()[cell];
}

void FlowField::Set(int32_t row, int32_t col, TavroEngine::Vector2 value)
{
    if (!Contains(row, col))
        pravik::ThrowIndexOutOfRange();
    const size_t cell = size_t(row) * size_t(columns) + size_t(col);
    // What is set stands: the entry is no longer to be worked out.
    if (m_Unfilled > 0 && (UnfilledWord(cell) & UnfilledBit(cell)) != 0)
    {
        UnfilledWord(cell) &= ~UnfilledBit(cell);
        --m_Unfilled;
    }
    cells->Data()[cell] = value;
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
std::vector<int32_t> s_AreaCounts;   // [r * s_AreaStride + c]: the rectangle of rows < r, columns < c
// A board of fewer than 64 columns lays its rows 64 apart, a shift.
constexpr int32_t kNarrowStride = 64;
int32_t s_AreaStride = 0;
// On a board of up to 64 cells a side, the cells without flow of each row
// and each column as bits, which test a run of cells in one read.
constexpr int32_t kBitSpan = 64;
std::vector<uint64_t> s_RowBits, s_ColumnBits;
bool s_HasBits = false;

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
    // Truncated, then one further out unless it was whole: floor and ceil
    // without their library calls (a build makes two a cell).
    const int32_t truncated = int32_t(v);
    if (float(truncated) == v)
        return truncated;
    return v < 0.0f ? truncated - 1 : truncated + 1;
}

void CountCellsWithoutFlow()
{
    const int32_t rows = FlowShortcuts::s_Rows, columns = FlowShortcuts::s_Columns;
    const size_t w = size_t(columns) + 1, h = size_t(rows) + 1;
    s_HasBits = rows <= kBitSpan && columns <= kBitSpan;
    s_AreaStride = columns < kNarrowStride ? kNarrowStride : columns + 1;
    const size_t stride = size_t(s_AreaStride);
    // With the bits a run of cells is one read: the running counts along
    // rows and columns are kept for larger boards only.
    s_RowCounts.assign(s_HasBits ? 0 : size_t(rows) * w, 0);
    s_ColumnCounts.assign(s_HasBits ? 0 : size_t(columns) * h, 0);
    s_AreaCounts.resize(h * stride);
    s_RowBits.assign(s_HasBits ? size_t(rows) : 0, 0);
    s_ColumnBits.assign(s_HasBits ? size_t(columns) : 0, 0);
    int32_t* area = s_AreaCounts.data();
    std::fill(area, area + w, 0);
    const uint8_t* hasFlow = s_HasFlow.data();
    for (int32_t r = 0; r < rows; ++r)
    {
        int32_t* below = area + size_t(r) * stride;
        int32_t* here = below + stride;
        here[0] = 0;
        int32_t along = 0; // cells without flow in this row so far
        uint64_t rowBits = 0;
        for (int32_t c = 0; c < columns; ++c)
        {
            const int32_t none = hasFlow[size_t(r) * size_t(columns) + size_t(c)] ? 0 : 1;
            along += none;
            here[c + 1] = below[c + 1] + along;
            if (s_HasBits)
            {
                rowBits |= uint64_t(none) << c;
                s_ColumnBits[size_t(c)] |= uint64_t(none) << r;
            }
            else
            {
                s_RowCounts[size_t(r) * w + size_t(c) + 1] = s_RowCounts[size_t(r) * w + size_t(c)] + none;
                s_ColumnCounts[size_t(c) * h + size_t(r) + 1] =
                    s_ColumnCounts[size_t(c) * h + size_t(r)] + none;
            }
        }
        if (s_HasBits)
            s_RowBits[size_t(r)] = rowBits;
    }
}

// Cells without flow in rows r0..r1 and columns c0..c1 (inclusive, any order).
int32_t CountInRectangle(int32_t r0, int32_t c0, int32_t r1, int32_t c1)
{
    if (r0 > r1)
        std::swap(r0, r1);
    if (c0 > c1)
        std::swap(c0, c1);
    const size_t w = size_t(s_AreaStride);
    return s_AreaCounts[(size_t(r1) + 1) * w + size_t(c1) + 1] -
           s_AreaCounts[size_t(r0) * w + size_t(c1) + 1] - s_AreaCounts[(size_t(r1) + 1) * w + size_t(c0)] +
           s_AreaCounts[size_t(r0) * w + size_t(c0)];
}

// The walk of IsLineOpen, for a line of major length dX > 0 and minor
// length dY: for each value m of its minor coordinate it tests one run of
// major offsets (from the line's first cell), with besides the cell after
// the run on its own line and the cell before the next run on the next line
// (the corner a step cuts); its end cell goes untested. `visit(m, from, to)`
// gets each run, inclusive; false stops the walk and is the answer.
template <typename Visit> bool EachRun(int32_t dX, int32_t dY, Visit visit)
{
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
    int32_t first = 0;
    for (int32_t m = 0; m <= dY; ++m)
    {
        const bool last = m == dY;
        const int32_t end = last ? dX - 1 : quotient - 1;
        if (!visit(m, first - (m > 0 ? 1 : 0), end + (last ? 0 : 1)))
            return false;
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

// The runs of the lines a board of up to 64 cells a side draws with fewer
// than kMaskLines lines, as bits from the line's first cell: most lines of a
// build, each then tested in a read a line.
constexpr int32_t kMaskLines = 8;
const std::vector<uint64_t>& RunMasks() // [(dX * kMaskLines + dY) * kMaskLines + m]
{
    static const std::vector<uint64_t> masks = []
    {
        std::vector<uint64_t> made(size_t(kBitSpan) * kMaskLines * kMaskLines, 0);
        for (int32_t dX = 1; dX < kBitSpan; ++dX)
        {
            for (int32_t dY = 0; dY < kMaskLines && dY <= dX; ++dY)
            {
                EachRun(dX, dY,
                        [&](int32_t m, int32_t from, int32_t to)
                        {
                            uint64_t& mask = made[size_t((dX * kMaskLines + dY) * kMaskLines + m)];
                            for (int32_t x = from; x <= to; ++x)
                                mask |= uint64_t(1) << x;
                            return true;
                        });
            }
        }
        return made;
    }();
    return masks;
}

// IsLineOpen's answer from the counts, or the bits, a run at a time, so a
// line costs its minor length.
[[gnu::noinline]] bool IsLineOpenByRuns(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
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
    if (s_HasBits && dY < kMaskLines)
    {
        const uint64_t* lines = steep ? s_ColumnBits.data() : s_RowBits.data();
        const uint64_t* masks = RunMasks().data() + size_t((dX * kMaskLines + dY) * kMaskLines);
        for (int32_t m = 0; m <= dY; ++m)
            if (((lines[size_t(y0 + yStep * m)] >> x0) & masks[m]) != 0)
                return false;
        return true;
    }
    const int32_t majorCount = steep ? FlowShortcuts::s_Rows : FlowShortcuts::s_Columns;
    const int32_t minorCount = steep ? FlowShortcuts::s_Columns : FlowShortcuts::s_Rows;
    const size_t w = size_t(FlowShortcuts::s_Columns) + 1, h = size_t(FlowShortcuts::s_Rows) + 1;
    return EachRun(dX, dY,
                   [&](int32_t m, int32_t first, int32_t last)
                   {
                       const int32_t y = y0 + yStep * m;
                       const int32_t from = std::max(x0 + first, 0), to = std::min(x0 + last, majorCount - 1);
                       if (from > to || y < 0 || y >= minorCount)
                           return true;
                       if (s_HasBits)
                       {
                           const uint64_t line = steep ? s_ColumnBits[size_t(y)] : s_RowBits[size_t(y)];
                           const uint64_t run = to - from == 63
                                                    ? ~uint64_t(0)
                                                    : ((uint64_t(1) << (to - from + 1)) - 1) << from;
                           return (line & run) == 0;
                       }
                       const int32_t blocked = steep ? s_ColumnCounts[size_t(y) * h + size_t(to) + 1] -
                                                           s_ColumnCounts[size_t(y) * h + size_t(from)]
                                                     : s_RowCounts[size_t(y) * w + size_t(to) + 1] -
                                                           s_RowCounts[size_t(y) * w + size_t(from)];
                       return blocked == 0;
                   });
}

// IsLineOpenByRuns where the build asks it most, on a board's bits, in line
// with the walk that asks: a line of a few minor steps reads its runs from
// the table, a longer one works them out as the walk of EachRun does.
const uint64_t* s_RunMasks = nullptr;
// The same on any field's bits (`rowBits`, `columnBits`: its cells without
// flow), both ends on the board.
[[gnu::always_inline]] inline bool IsLineOpenOnBits(const uint64_t* rowBits, const uint64_t* columnBits,
                                                    int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const int32_t adx = std::abs(x1 - x0), ady = std::abs(y1 - y0);
    const bool steep = adx < ady;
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
    const int32_t dX = x1 - x0, dY = steep ? adx : ady;
    if (dX == 0)
        return true; // the start is the end
    const int32_t yStep = y0 < y1 ? 1 : -1;
    const uint64_t* lines = (steep ? columnBits : rowBits) + y0;
    uint64_t crossed = 0;
    if (dY < kMaskLines)
    {
        const uint64_t* masks = s_RunMasks + size_t((dX * kMaskLines + dY) * kMaskLines);
        for (int32_t m = 0; m <= dY; ++m)
            crossed |= (lines[yStep * m] >> x0) & masks[m];
        return crossed == 0;
    }
    // Both ends lie on the board, and so does every run between them: the
    // runs need no clipping. A run from..to is the bits (2 << to) - (1 << from),
    // which wraps to the right bits when to is 63.
    const int32_t divisor = 2 * dY;
    int32_t quotient = (dX + divisor - 1) / divisor, remainder = (dX + divisor - 1) % divisor;
    const int32_t quotientStep = (2 * dX) / divisor, remainderStep = (2 * dX) % divisor;
    int32_t from = 0;
    for (int32_t m = 0; m < dY; ++m)
    {
        const int32_t to = quotient; // the run's end and the corner cell after it
        crossed |= (lines[yStep * m] >> x0) & ((uint64_t(2) << to) - (uint64_t(1) << from));
        from = quotient - 1; // the corner cell before the next run
        quotient += quotientStep;
        remainder += remainderStep;
        if (remainder >= divisor)
        {
            remainder -= divisor;
            ++quotient;
        }
    }
    crossed |= (lines[yStep * dY] >> x0) & ((uint64_t(1) << dX) - (uint64_t(1) << from));
    return crossed == 0;
}

[[gnu::always_inline]] inline bool IsLineOpenByBits(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (!s_HasBits)
        return IsLineOpenByRuns(x0, y0, x1, y1);
    return IsLineOpenOnBits(s_RowBits.data(), s_ColumnBits.data(), x0, y0, x1, y1);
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

FlowField* FlowShortcuts::Build(FlowField* flow)
{
    auto* table = pravik::New<FlowField>(pravik::NotNull(flow)->rows, flow->columns);
    BuildInto(flow, table);
    return table;
}

namespace
{
// The flow as a forest: every cell with flow hangs under its next cell when
// that lies on the board; the roots are the cells the walks end on (no flow,
// or a next cell off the board). A depth-first visit keeps the way from the
// root to the cell it stands on as a stack, so each cell's walk reads its
// cells in order from there, with no step followed cell by cell. Cells the
// visit never reaches lead into a circle.
//
// The stack also keeps, for every run of kRun depths from a multiple of
// kRun, the box the run's cells span so far: a walk first asks whether the
// box of its own cell and a whole run holds no cell without flow, which
// passes the run's lines in one read, and tests them one by one only when
// it does not.
constexpr int32_t kRun = 4;
static_assert((kRun & (kRun - 1)) == 0, "runs start at multiples of a power of two");
struct Box
{
    int32_t row0, col0, row1, col1;
};
// A cell on the visit's stack: the cell, the next of its children to visit
// (-1: none left), and its place on the board.
struct Frame
{
    int32_t cell, child, row, col;
    // How many steps from here toward the root go on one row or one column,
    // one cell at a time, the same way as this cell's own step (0: its step
    // is not such a step).
    int32_t straight;
};
struct Forest
{
    std::vector<int32_t> next;       // [cell]: the next cell on the board, or -1
    std::vector<int32_t> firstChild; // [cell]: the first cell whose next it is, or -1
    std::vector<int32_t> sibling;    // [cell]: the next cell of the same next cell, or -1
    std::vector<Frame> way;          // the visit's stack, root first
    std::vector<Box> runBox;         // [depth]: the box of the stack's cells from depth - depth % kRun
    std::vector<uint8_t> reached;
};
Forest s_Forest; // main thread only: kept for its room

// The walk of the cell way[depth] over way[depth - 1] .. way[0]: the
// farthest cell before the first line that is not open, or its first step.
template <bool Narrow> int32_t WalkTheWay(const Forest& forest, int32_t depth)
{
    const Frame* way = forest.way.data();
    const int32_t h = way[depth].row, j = way[depth].col;
    const size_t w = Narrow ? size_t(kNarrowStride) : size_t(s_AreaStride);
    const int32_t* area = s_AreaCounts.data();
    const int32_t* areaPast = area + w + 1; // (r + 1, c + 1) at r * w + c
    auto blockedIn = [&](int32_t r0, int32_t c0, int32_t r1, int32_t c1)
    {
        const int32_t* top = areaPast + size_t(r1) * w;
        const int32_t* bottom = area + size_t(r0) * w;
        return top[c1] - bottom[c1 + 1] - top[c0 - 1] + bottom[c0];
    };
    // The line along the straight stretch the walk starts with crosses its
    // cells alone, all with flow but a root, which may lack it: the walk
    // starts past the stretch, short of the root.
    const int32_t past = std::max(depth - way[depth].straight, 1);
    int32_t best = past < depth ? past : -1;
    int32_t d = past < depth ? past - 1 : depth - 1;
    while (d >= 0)
    {
        const int32_t first = d & ~(kRun - 1); // the run's lowest depth
        const Box& run = forest.runBox[size_t(d)];
        if (blockedIn(std::min(run.row0, h), std::min(run.col0, j), std::max(run.row1, h),
                      std::max(run.col1, j)) == 0)
        {
            best = first;
            d = first - 1;
            continue;
        }
        for (; d >= first; --d)
        {
            // A root without flow counts in its box: its line is then
            // tested, which leaves it out as IsLineOpen does.
            const int32_t f = way[d].row, k = way[d].col;
            if (blockedIn(std::min(h, f), std::min(j, k), std::max(h, f), std::max(j, k)) != 0 &&
                !IsLineOpenByBits(j, h, k, f))
                return best;
            best = d;
        }
    }
    return best;
}
} // namespace

void FlowShortcuts::BuildOnAsk(FlowField* flow, FlowField* table)
{
    if (pravik::NotNull(table)->rows != pravik::NotNull(flow)->rows || table->columns != flow->columns)
        pravik::ThrowArgument("The shortcut table is not the size of its flow field.", "table");
    if (flow->rows > kBitSpan || flow->columns > kBitSpan)
    {
        BuildInto(flow, table);
        return;
    }
    s_Flow = flow;
    s_Rows = flow->rows;
    s_Columns = flow->columns;
    s_RunMasks = RunMasks().data();
    const int32_t rows = s_Rows, columns = s_Columns, count = rows * columns;
    const size_t words = size_t(rows) + size_t(columns) + (size_t(count) + 63) / 64;
    const size_t places = size_t(rows) * size_t(kBitSpan);
    if (table->m_Next == nullptr || table->m_Next->Length() != places)
        table->m_Next = pravik::Array<int32_t>::New(uint32_t(places));
    if (table->m_Lines == nullptr || table->m_Lines->Length() != words)
        table->m_Lines = pravik::Array<uint64_t>::New(uint32_t(words));
    uint64_t* rowBits = table->m_Lines->Data();
    uint64_t* columnBits = rowBits + rows;
    uint64_t* unfilled = columnBits + columns;
    std::fill(rowBits, rowBits + words, 0);
    const TavroEngine::Vector2* steps = flow->cells->Data();
    TavroEngine::Vector2* shortcuts = table->cells->Data();
    int32_t* next = table->m_Next->Data();
    // IsLineOpen reads the cells with flow of the field built last.
    s_HasFlow.resize(size_t(count));
    uint8_t* hasFlow = s_HasFlow.data();
    int32_t left = 0;
    for (int32_t r = 0, i = 0; r < rows; ++r)
    {
        for (int32_t c = 0; c < columns; ++c, ++i)
        {
            const int32_t place = r * kBitSpan + c;
            next[place] = -1;
            hasFlow[i] =
                TavroEngine::Vector2::op_Equality(steps[i], TavroEngine::Vector2::get_zero()) ? 0 : 1;
            if (!hasFlow[i])
            {
                rowBits[r] |= uint64_t(1) << c;
                columnBits[c] |= uint64_t(1) << r;
                shortcuts[i] = TavroEngine::Vector2(0.0f, 0.0f);
                continue;
            }
            const int32_t f = r + CellStep(steps[i].y), k = c + CellStep(steps[i].x);
            if (f < 0 || k < 0 || f >= rows || k >= columns)
            {
                // A first step off the board is the shortcut.
                shortcuts[i] = TavroEngine::Vector2(float(k), float(f));
                continue;
            }
            next[place] = f * kBitSpan + k;
            unfilled[i >> 6] |= uint64_t(1) << (i & 63);
            ++left;
        }
    }
    table->m_Unfilled = left;
}

void FlowField::FillCell(size_t cell)
{
    const uint64_t* rowBits = m_Lines->Data();
    const uint64_t* columnBits = rowBits + rows;
    UnfilledWord(cell) &= ~UnfilledBit(cell);
    --m_Unfilled;
    // Build's walk: along the flow from the first step, the last cell before
    // the first line that is not open, bounded, as a flow without a circle
    // passes each cell once at most.
    //
    // A line stays inside the box of its two ends, which the box of every
    // cell walked so far holds: while that box holds no cell without flow,
    // each line is open without a test. It grows a step at a time, so
    // keeping it costs a read of a row or column of bits where it grows.
    const int32_t* next = m_Next->Data();
    const int32_t h = int32_t(cell) / columns, j = int32_t(cell) % columns;
    static_assert(kBitSpan == 64, "a place is its row shifted by 6 and its column");
    int32_t row0 = h, row1 = h, col0 = j, col1 = j;
    bool clear = true; // the box holds no cell without flow
    // Bits col0..col1 of a row, rows row0..row1 of a column (2 << 63 wraps to the right bits).
    auto span = [](int32_t from, int32_t to) { return (uint64_t(2) << to) - (uint64_t(1) << from); };
    int32_t best = next[h * kBitSpan + j];
    for (int32_t at = best, steps = rows * columns; steps-- > 0;)
    {
        const int32_t f = at >> 6, k = at & 63;
        if (clear)
        {
            const int32_t newRow0 = std::min(row0, f), newRow1 = std::max(row1, f);
            const int32_t newCol0 = std::min(col0, k), newCol1 = std::max(col1, k);
            uint64_t crossed = 0;
            for (int32_t r = newRow0; r < row0; ++r)
                crossed |= rowBits[r] & span(newCol0, newCol1);
            for (int32_t r = row1 + 1; r <= newRow1; ++r)
                crossed |= rowBits[r] & span(newCol0, newCol1);
            for (int32_t c = newCol0; c < col0; ++c)
                crossed |= columnBits[c] & span(newRow0, newRow1);
            for (int32_t c = col1 + 1; c <= newCol1; ++c)
                crossed |= columnBits[c] & span(newRow0, newRow1);
            row0 = newRow0;
            row1 = newRow1;
            col0 = newCol0;
            col1 = newCol1;
            clear = crossed == 0;
        }
        if (!clear && !IsLineOpenOnBits(rowBits, columnBits, j, h, k, f))
            break;
        best = at;
        at = next[at];
        if (at < 0)
            break;
    }
    cells->Data()[cell] = TavroEngine::Vector2(float(best & 63), float(best >> 6));
}

void FlowField::FillAll()
{
    if (m_Unfilled == 0)
        return;
    const size_t count = size_t(rows) * size_t(columns);
    const uint64_t* unfilled = m_Lines->Data() + size_t(rows) + size_t(columns);
    // FillCell clears only the bit of its own cell.
    for (size_t word = 0; word * 64 < count; ++word)
        for (uint64_t bits = unfilled[word]; bits != 0; bits &= bits - 1)
            FillCell(word * 64 + size_t(__builtin_ctzll(bits)));
}

void FlowShortcuts::BuildInto(FlowField* flow, FlowField* table)
{
    s_Flow = pravik::NotNull(flow);
    s_Rows = flow->rows;
    s_Columns = flow->columns;
    if (pravik::NotNull(table)->rows != s_Rows || table->columns != s_Columns)
        pravik::ThrowArgument("The shortcut table is not the size of its flow field.", "table");
    table->StopFilling();
    const TavroEngine::Vector2* cells = flow->cells->Data();
    TavroEngine::Vector2* shortcuts = table->cells->Data();
    const int32_t rows = s_Rows, columns = s_Columns, count = s_Rows * s_Columns;
    s_HasFlow.resize(size_t(count));
    uint8_t* hasFlow = s_HasFlow.data();
    // Each cell's next cell along the flow, as (row step, column step).
    static std::vector<int32_t> rowStep, columnStep; // main thread only: kept for their room
    rowStep.resize(size_t(count));
    columnStep.resize(size_t(count));
    Forest& forest = s_Forest;
    forest.next.resize(size_t(count));
    forest.firstChild.assign(size_t(count), -1);
    forest.sibling.resize(size_t(count));
    int32_t* next = forest.next.data();
    int32_t* firstChild = forest.firstChild.data();
    int32_t* sibling = forest.sibling.data();
    for (int32_t r = 0, i = 0; r < rows; ++r)
    {
        for (int32_t c = 0; c < columns; ++c, ++i)
        {
            hasFlow[i] =
                TavroEngine::Vector2::op_Equality(cells[i], TavroEngine::Vector2::get_zero()) ? 0 : 1;
            const int32_t dr = CellStep(cells[i].y), dc = CellStep(cells[i].x);
            rowStep[size_t(i)] = dr;
            columnStep[size_t(i)] = dc;
            const int32_t f = r + dr, k = c + dc;
            next[i] = -1;
            if (hasFlow[i] && f >= 0 && k >= 0 && f < rows && k < columns)
            {
                const int32_t parent = f * columns + k;
                next[i] = parent;
                sibling[i] = firstChild[parent];
                firstChild[parent] = i;
            }
        }
    }
    CountCellsWithoutFlow();
    s_RunMasks = RunMasks().data();
    const bool narrow = s_AreaStride == kNarrowStride;
    forest.way.resize(size_t(count));
    forest.runBox.resize(size_t(count));
    forest.reached.assign(size_t(count), 0);
    Frame* way = forest.way.data();
    Box* runBox = forest.runBox.data();
    uint8_t* reached = forest.reached.data();
    for (int32_t rootRow = 0, root = 0; rootRow < rows; ++rootRow)
    {
        for (int32_t rootColumn = 0; rootColumn < columns; ++rootColumn, ++root)
        {
            if (next[root] >= 0)
                continue;
            // A root with flow steps off the board: that step is its shortcut.
            shortcuts[root] = hasFlow[root]
                                  ? TavroEngine::Vector2(float(rootColumn + columnStep[size_t(root)]),
                                                         float(rootRow + rowStep[size_t(root)]))
                                  : TavroEngine::Vector2(0.0f, 0.0f);
            reached[root] = 1;
            if (firstChild[root] < 0)
                continue;
            int32_t depth = 0;
            way[0] = Frame{root, firstChild[root], rootRow, rootColumn, 0};
            runBox[0] = Box{rootRow, rootColumn, rootRow, rootColumn};
            while (depth >= 0)
            {
                Frame& top = way[depth];
                const int32_t child = top.child;
                if (child < 0)
                {
                    --depth;
                    continue;
                }
                top.child = sibling[child];
                reached[child] = 1;
                // The child steps onto its parent: its cell is the parent's less that step.
                const int32_t row = top.row - rowStep[size_t(child)];
                const int32_t col = top.col - columnStep[size_t(child)];
                ++depth;
                const int32_t dr = rowStep[size_t(child)], dc = columnStep[size_t(child)];
                const bool unit = std::abs(dr) + std::abs(dc) == 1;
                const bool same =
                    depth >= 2 && dr == rowStep[size_t(top.cell)] && dc == columnStep[size_t(top.cell)];
                way[depth] =
                    Frame{child, firstChild[child], row, col, unit ? 1 + (same ? top.straight : 0) : 0};
                if ((depth & (kRun - 1)) == 0)
                    runBox[depth] = Box{row, col, row, col};
                else
                {
                    const Box& below = runBox[depth - 1];
                    runBox[depth] = Box{std::min(below.row0, row), std::min(below.col0, col),
                                        std::max(below.row1, row), std::max(below.col1, col)};
                }
                const int32_t best =
                    narrow ? WalkTheWay<true>(forest, depth) : WalkTheWay<false>(forest, depth);
                const Frame& at = way[best >= 0 ? best : depth - 1];
                shortcuts[child] = TavroEngine::Vector2(float(at.col), float(at.row));
            }
        }
    }
    for (int32_t i = 0; i < count; ++i)
    {
        if (reached[i])
            continue;
        // Into a circle: the walk cell by cell, bounded, since a flow without
        // a circle passes each cell once at most.
        const int32_t h = i / columns, j = i % columns;
        int32_t f = h + rowStep[size_t(i)], k = j + columnStep[size_t(i)];
        int32_t bestRow = f, bestColumn = k;
        int32_t steps = count;
        while (steps-- > 0 && CellOnBoard(f, k) && IsLineOpenFast(j, h, k, f))
        {
            bestRow = f;
            bestColumn = k;
            const size_t e = size_t(f) * size_t(columns) + size_t(k);
            if (!hasFlow[e])
                break;
            f += rowStep[e];
            k += columnStep[e];
        }
        shortcuts[i] = TavroEngine::Vector2(float(bestColumn), float(bestRow));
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
