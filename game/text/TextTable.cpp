/*
 * Splits tab-separated text into rows of cells and answers look-ups by position, by the key in a
 * row's first cell, or by a header name. Parse fills the shared row list and the other methods
 * only read it, so Ctor has to run first, as Parse clears a list that must exist. Look-ups by
 * column number give the empty text on a miss, while those that take a column name raise.
 */
#include "game/text/TextTable.h"

#include <string>

#include "platform/pravik/Cast.h"

#include "platform/pravik/Throw.h"

namespace game
{

using System::String;

void TextTable::Ctor()
{
    rows = pravik::New<System::Collections::Generic::List<Row*>>();
}

void TextTable::Parse(String* text)
{
    // The old rows go first, so a second Parse replaces the table instead of adding to it.
    rows->Clear();
    const std::string all = String::ToUtf8(pravik::NotNull(text));
    size_t lineStart = 0;
    while (true)
    {
        // Searching UTF-8 bytes works because a newline or tab byte never occurs inside a
        // multi-byte character. The text after the last newline is a row too: an empty text gives
        // one row with one empty cell.
        const size_t lineEnd = all.find('\n', lineStart);
        const std::string line =
            all.substr(lineStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart);
        auto* row = pravik::New<Row>();
        size_t cellStart = 0;
        while (true)
        {
            const size_t tab = line.find('\t', cellStart);
            row->Add(String::New(
                line.substr(cellStart, tab == std::string::npos ? std::string::npos : tab - cellStart)));
            if (tab == std::string::npos)
                break;
            cellStart = tab + 1;
        }
        rows->Add(row);
        if (lineEnd == std::string::npos)
            break;
        lineStart = lineEnd + 1;
    }
    // The width is that of row 0. With "a, b, c" as header, a row of one cell gains two empty
    // ones; a longer row keeps its extra cells, so rows can still differ in length.
    const int32_t width = get_ColumnCount();
    for (Row* row : *rows)
        while (row->get_Count() < width)
            row->Add(String::Empty());
}

int32_t TextTable::get_ColumnCount()
{
    return rows->get_Count() > 0 ? rows->get_Item(0)->get_Count() : 0;
}

TextTable::Row* TextTable::FindRow(String* key)
{
    // The scan starts at row 0, so the header row can match as well.
    for (Row* row : *rows)
        if (row->get_Count() > 0 && String::Equals(row->get_Item(0), key))
            return row;
    pravik::ThrowInvalidOperation("Sequence contains no matching element");
}

String* TextTable::GetCell(int32_t row, int32_t column)
{
    if (row < 0 || row >= rows->get_Count())
        return String::Empty();
    Row* cells = rows->get_Item(row);
    return column >= 0 && column < cells->get_Count() ? cells->get_Item(column) : String::Empty();
}

String* TextTable::GetCellByKey(String* key, int32_t column)
{
    // The first row with the key decides: if it has no such column the answer is the empty text,
    // even when a later row shares the key.
    for (Row* row : *rows)
        if (row->get_Count() > 0 && String::Equals(row->get_Item(0), key))
            return column >= 0 && column < row->get_Count() ? row->get_Item(column) : String::Empty();
    return String::Empty();
}

String* TextTable::GetCellByColumnName(int32_t row, String* name)
{
    // After Parse each row is at least as wide as the header, so an index from GetColumnIndex fits
    // any row that exists.
    return rows->get_Item(row)->get_Item(GetColumnIndex(name));
}

String* TextTable::GetCellByKeyAndName(String* key, String* name)
{
    return FindRow(key)->get_Item(GetColumnIndex(name));
}

int32_t TextTable::GetColumnIndex(String* name)
{
    if (rows->get_Count() > 0)
    {
        Row* header = rows->get_Item(0);
        // Of two columns with the same name the leftmost wins.
        for (int32_t i = 0; i < header->get_Count(); ++i)
            if (String::Equals(header->get_Item(i), name))
                return i;
    }
    pravik::ThrowInvalidOperation(String::ToUtf8(String::Format(kNoColumnFormat, name)).c_str());
}

String* TextTable::GetColumnBaseName(int32_t column)
{
    const std::string cell = String::ToUtf8(rows->get_Item(0)->get_Item(column));
    // "price_en" gives "price". Without an underscore find returns npos and the whole cell comes
    // back.
    return String::New(cell.substr(0, cell.find('_')));
}

namespace
{
pravik::FieldInfo kTextTableFields[] = {PRAVIK_FIELD(TextTable, rows, pravik::kFieldPublic)};
pravik::MethodInfo kTextTableMethods[] = {
    PRAVIK_CTOR(TextTable, kPublicMethod),
    PRAVIK_METHOD(TextTable, Parse, kPublicMethod),
    PRAVIK_METHOD(TextTable, GetRow, kPublicMethod),
    PRAVIK_METHOD(TextTable, get_RowCount, kAccessorMethod),
    PRAVIK_METHOD(TextTable, get_ColumnCount, kAccessorMethod),
    PRAVIK_METHOD(TextTable, FindRow, kPublicMethod),
    PRAVIK_METHOD(TextTable, GetCell, kPublicMethod),
    PRAVIK_METHOD(TextTable, GetCellByKey, kPublicMethod),
    PRAVIK_METHOD(TextTable, GetCellByColumnName, kPublicMethod),
    PRAVIK_METHOD(TextTable, GetCellByKeyAndName, kPublicMethod),
    PRAVIK_METHOD(TextTable, GetColumnIndex, kPublicMethod),
    PRAVIK_METHOD(TextTable, GetColumnBaseName, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TextTable, {.image = kGameImage,
                                .name = "TextTable",
                                .fields = kTextTableFields,
                                .methods = kTextTableMethods});

} // namespace game
