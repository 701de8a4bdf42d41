#pragma once
// FlowShortcuts: turns a flow field (one step direction per cell toward a
// route's targets) into a shortcut table: for every cell, the farthest cell
// along the flow that a straight line reaches without crossing a cell that
// has no flow, so that units head straight there instead of zig-zagging.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Array.h"

namespace game
{

// A grid of vectors indexed [row, column], row-major: a flow field (x the
// column step, y the row step; zero where the cell has no flow) or a
// shortcut table ((column, row) of each cell's shortcut cell).
class FlowField final : public pravik::Object
{
    PRAVIK_OBJECT(FlowField, pravik::Object)
public:
    void Ctor(int32_t rowCount, int32_t columnCount);

    // Outside the grid: IndexOutOfRangeException.
    TavroEngine::Vector2 Get(int32_t row, int32_t col);
    void Set(int32_t row, int32_t col, TavroEngine::Vector2 value);
    bool Contains(int32_t row, int32_t col) { return row >= 0 && col >= 0 && row < rows && col < columns; }
    // No flow: the squared length below the engine's vector equality bound.
    bool HasFlow(int32_t row, int32_t col);
    // A shortcut table made by FlowShortcuts::BuildOnAsk works out an entry
    // the first time Get reads it. FillAll works out the entries left, for a
    // reader of `cells` itself; StopFilling forgets them (the field is about
    // to be written anew).
    void FillAll();
    bool IsFilling() const { return m_Unfilled > 0; }
    void StopFilling() { m_Unfilled = 0; }

    int32_t rows;
    int32_t columns;
    pravik::Array<TavroEngine::Vector2>* cells;

private:
    friend class FlowShortcuts;
    // Works out an entry still to be worked out.
    void FillCell(size_t cell);
    uint64_t& UnfilledWord(size_t cell)
    {
        return m_Lines->Data()[size_t(rows) + size_t(columns) + (cell >> 6)];
    }
    static uint64_t UnfilledBit(size_t cell) { return uint64_t(1) << (cell & 63); }

    // What the entries still to be worked out read, taken from the flow when
    // the table was made, so that the flow may be written again meanwhile:
    // each cell's next cell along the flow (-1 where a walk ends: no flow, or
    // a step off the board), both as row * 64 + column, and as bits the cells
    // without flow of each row, then of each column, then the cells still to
    // be worked out (by cell index).
    pravik::Array<int32_t>* m_Next = nullptr;
    pravik::Array<uint64_t>* m_Lines = nullptr;
    int32_t m_Unfilled = 0; // 0: every entry of `cells` stands
};

class FlowShortcuts final : public pravik::Object
{
    PRAVIK_OBJECT(FlowShortcuts, pravik::Object)
public:
    // Keeps the field for the line test while it builds.
    static FlowField* Build(FlowField* flow);
    // The same table written into `table`, a field of the flow's size (the
    // board's recomputation reuses the tables of the one before).
    static void BuildInto(FlowField* flow, FlowField* table);
    // The same table, each entry worked out when it is first read (a board's
    // units ask for few of its cells between two recomputations), on boards
    // of up to 64 cells a side; a larger one is built at once. The static
    // state is left as Build leaves it.
    static void BuildOnAsk(FlowField* flow, FlowField* table);
    // Whether the cell line from the first cell to the second crosses no cell
    // without flow, never cutting a corner (its end cell is not tested).
    static bool IsLineOpen(int32_t column0, int32_t row0, int32_t column1, int32_t row1);

    static FlowField* s_Flow;
    static int32_t s_Columns;
    static int32_t s_Rows;
};

} // namespace game
