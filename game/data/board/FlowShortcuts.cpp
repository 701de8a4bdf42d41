#include "game/data/board/FlowShortcuts.h"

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
// Which cells of the field being built have flow, row-major: the line test
// reads it for every cell it crosses, which the build asks of it thousands of
// times per field.
std::vector<uint8_t> s_HasFlow;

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
} // namespace

FlowField* FlowShortcuts::Build(FlowField* flow)
{
    s_Flow = pravik::NotNull(flow);
    s_Rows = flow->rows;
    s_Columns = flow->columns;
    auto* table = pravik::New<FlowField>(s_Rows, s_Columns);
    const TavroEngine::Vector2* cells = flow->cells->Data();
    s_HasFlow.assign(size_t(s_Rows) * size_t(s_Columns), 0);
    for (size_t i = 0; i < s_HasFlow.size(); ++i)
        s_HasFlow[i] = TavroEngine::Vector2::op_Equality(cells[i], TavroEngine::Vector2::get_zero()) ? 0 : 1;
    for (int32_t h = 0; h < s_Rows; ++h)
    {
        for (int32_t j = 0; j < s_Columns; ++j)
        {
            if (!CellHasFlow(h, j))
                continue;
            TavroEngine::Vector2 d = cells[size_t(h) * size_t(s_Columns) + size_t(j)];
            int32_t f = h + CellStep(d.y), k = j + CellStep(d.x);
            TavroEngine::Vector2 best = TavroEngine::Vector2(float(k), float(f));
            // A flow without a circle passes each cell once at most; the
            // bound keeps a circling one from holding the build forever.
            int32_t steps = s_Rows * s_Columns;
            while (steps-- > 0 && f >= 0 && k >= 0 && f < s_Rows && k < s_Columns && IsLineOpen(j, h, k, f))
            {
                best = TavroEngine::Vector2(float(k), float(f));
                if (!CellHasFlow(f, k))
                    break;
                TavroEngine::Vector2 e = cells[size_t(f) * size_t(s_Columns) + size_t(k)];
                f += CellStep(e.y);
                k += CellStep(e.x);
            }
            table->Set(h, j, best);
        }
    }
    return table;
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
