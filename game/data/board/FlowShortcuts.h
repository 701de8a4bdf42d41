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

    int32_t rows;
    int32_t columns;
    pravik::Array<TavroEngine::Vector2>* cells;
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
    // BuildInto. With afterLast the build before this one is taken to be of
    // a field that mostly steps as this one does (the next leg of one
    // recomputation), and what it found is kept for the cells whose lines
    // the two fields leave alike; the table is the same either way.
    static void BuildAfter(FlowField* flow, FlowField* table, bool afterLast);
    // Whether the cell line from the first cell to the second crosses no cell
    // without flow, never cutting a corner (its end cell is not tested).
    static bool IsLineOpen(int32_t column0, int32_t row0, int32_t column1, int32_t row1);

    static FlowField* s_Flow;
    static int32_t s_Columns;
    static int32_t s_Rows;
};

} // namespace game
