#pragma once
// TextTable: a tab-separated text table: a row per line, a cell per tab;
// row 0 is the header, and a row shorter than it is padded with empty cells.
// A general-purpose type of the game's image; the running game does not
// depend on it.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/String.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class TextTable final : public pravik::Object
{
    PRAVIK_OBJECT(TextTable, pravik::Object)
public:
    using Row = System::Collections::Generic::List<System::String*>;
    // The message of an unknown column name.
    static constexpr const char* kNoColumnFormat = "The table has no column \"{0}\"";

    void Ctor();

    void Parse(System::String* text);
    Row* GetRow(int32_t index) { return rows->get_Item(index); }
    int32_t get_RowCount() { return rows->get_Count(); }
    int32_t get_ColumnCount();
    // The first row whose first cell is the key; none raises the sequence
    // error.
    Row* FindRow(System::String* key);
    // The empty text when the look-up fails.
    System::String* GetCell(int32_t row, int32_t column);
    System::String* GetCellByKey(System::String* key, int32_t column);
    // Failures raise the runtime's errors.
    System::String* GetCellByColumnName(int32_t row, System::String* name);
    System::String* GetCellByKeyAndName(System::String* key, System::String* name);
    int32_t GetColumnIndex(System::String* name);
    // The header cell up to its first "_".
    System::String* GetColumnBaseName(int32_t column);

    System::Collections::Generic::List<Row*>* rows;
};

} // namespace game
