// The checks of one game document. The player reads its documents with the
// managed runtime's JSON reader, whose rules these follow: a member names a
// field in any letter case (the last such member is the one kept), integer
// fields take whole numbers within their range, text fields text or null,
// lists JSON arrays or null, and a value of the wrong kind fails the whole
// document. What the player's board builder needs of a level and of the tile
// sets comes on top. Every fault is reported at the value it is about.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/databuilder/content/GameContent.h"

namespace
{
using Json = nlohmann::ordered_json;

// ---- where a value is

// One step from a value into it: a member's name or a list index.
struct Step
{
    std::string member;
    size_t index = 0;
    bool isIndex = false;
};
using Path = std::vector<Step>;

Path Then(const Path& path, const std::string& member)
{
    Path next = path;
    next.push_back({member, 0, false});
    return next;
}

Path Then(const Path& path, size_t index)
{
    Path next = path;
    next.push_back({std::string(), index, true});
    return next;
}

// As the player's reader names a place: "decorations[0].col".
std::string Named(const Path& path)
{
    std::string name;
    for (const Step& step : path)
    {
        if (step.isIndex)
            name += "[" + std::to_string(step.index) + "]";
        else
            name += (name.empty() ? "" : ".") + step.member;
    }
    return name.empty() ? std::string("the document") : name;
}

// A byte offset of a text as "line:column", both from 1.
std::string Position(const std::string& text, size_t byte)
{
    byte = std::min(byte, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < byte; ++i)
    {
        if (text[i] == '\n')
        {
            ++line;
            column = 1;
        }
        else
            ++column;
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t SkipSpace(const std::string& text, size_t at)
{
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    return at;
}

// From a string's opening quote to just past its closing one.
size_t SkipString(const std::string& text, size_t at)
{
    for (++at; at < text.size(); ++at)
    {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '"')
            return at + 1;
    }
    return text.size();
}

// From a value's first byte to just past it.
size_t SkipValue(const std::string& text, size_t at)
{
    if (at >= text.size())
        return at;
    if (text[at] == '"')
        return SkipString(text, at);
    if (text[at] != '{' && text[at] != '[')
    {
        while (at < text.size() && !IsSpace(text[at]) && text[at] != ',' && text[at] != ']' &&
               text[at] != '}')
            ++at;
        return at;
    }
    int depth = 0;
    while (at < text.size())
    {
        const char c = text[at];
        if (c == '"')
        {
            at = SkipString(text, at);
            continue;
        }
        if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && --depth == 0)
            return at + 1;
        ++at;
    }
    return at;
}

// Where the value at the path starts in a text that parsed; where the walk
// stopped when the path leads nowhere. A member given twice is found where it
// is given last, as that is the one kept.
size_t OffsetOf(const std::string& text, const Path& path)
{
    size_t at = SkipSpace(text, 0);
    for (const Step& step : path)
    {
        if (at >= text.size())
            return at;
        if (!step.isIndex && text[at] == '{')
        {
            size_t found = at;
            at = SkipSpace(text, at + 1);
            while (at < text.size() && text[at] == '"')
            {
                const size_t keyEnd = SkipString(text, at);
                const Json key = Json::parse(text.begin() + std::ptrdiff_t(at),
                                             text.begin() + std::ptrdiff_t(keyEnd), nullptr, false);
                at = SkipSpace(text, SkipSpace(text, keyEnd) + 1);
                if (key.is_string() && key.get_ref<const std::string&>() == step.member)
                    found = at;
                at = SkipSpace(text, SkipValue(text, at));
                if (at < text.size() && text[at] == ',')
                    at = SkipSpace(text, at + 1);
            }
            at = found;
        }
        else if (step.isIndex && text[at] == '[')
        {
            at = SkipSpace(text, at + 1);
            for (size_t i = 0; i < step.index && at < text.size(); ++i)
            {
                at = SkipSpace(text, SkipValue(text, at));
                if (at < text.size() && text[at] == ',')
                    at = SkipSpace(text, at + 1);
            }
        }
        else
            return at;
    }
    return at;
}

// Where the nesting of arrays and objects first goes deeper than the limit,
// strings passed over; npos when it never does.
size_t TooDeepAt(const std::string& text)
{
    int depth = 0;
    for (size_t at = 0; at < text.size();)
    {
        const char c = text[at];
        if (c == '"')
        {
            at = SkipString(text, at);
            continue;
        }
        if ((c == '{' || c == '[') && ++depth > kMaxDocumentDepth)
            return at;
        if (c == '}' || c == ']')
            --depth;
        ++at;
    }
    return std::string::npos;
}

// The parser's own reason, without its exception's name and place.
std::string Reason(const std::string& what)
{
    std::string reason = what;
    if (reason.rfind("[json.exception.", 0) == 0 && reason.find("] ") != std::string::npos)
        reason = reason.substr(reason.find("] ") + 2);
    if (reason.rfind("parse error", 0) == 0 && reason.find(": ") != std::string::npos)
        reason = reason.substr(reason.find(": ") + 2);
    return reason;
}

// Takes the first fault of a parse with its place: the exceptions of a DOM
// parse other than the syntax errors carry none.
class FaultCatcher final : public nlohmann::json_sax<Json>
{
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& token, const Json::exception& failure) override
    {
        // The place is the byte after the token the parser stopped on.
        offset = position >= token.size() ? position - token.size() : 0;
        reason = Reason(failure.what());
        return false;
    }

    size_t offset = 0;
    std::string reason;
};

// ---- the checks' frame

class DocumentCheck
{
public:
    DocumentCheck(const GameDocument& document, std::string& error) : m_Document(document), m_Error(error) {}

    bool Fail(const Path& path, const std::string& what)
    {
        return FailAt(OffsetOf(m_Document.text, path), what);
    }
    bool FailAt(size_t offset, const std::string& what)
    {
        m_Error = m_Document.file + ":" + Position(m_Document.text, offset) + ": " + what;
        return false;
    }

    bool Parse(Json& parsed)
    {
        const size_t deep = TooDeepAt(m_Document.text);
        if (deep != std::string::npos)
            return FailAt(deep,
                          "the document nests deeper than " + std::to_string(kMaxDocumentDepth) + " levels");
        try
        {
            parsed = Json::parse(m_Document.text);
            return true;
        }
        catch (const Json::parse_error& failure)
        {
            return FailAt(failure.byte == 0 ? 0 : failure.byte - 1, Reason(failure.what()));
        }
        catch (const Json::exception& failure)
        {
            // A number too large for a double, among others: the parse runs
            // again to find where.
            FaultCatcher catcher;
            if (Json::sax_parse(m_Document.text, &catcher))
                return FailAt(0, Reason(failure.what()));
            return FailAt(catcher.offset, catcher.reason);
        }
    }

    const GameDocument& m_Document;
    std::string& m_Error;
};

// ---- the kinds of value the player's reader takes

// A shape of value: whole numbers and numbers, booleans, texts, trap kinds (a
// kind's name or number), lists, records (an object read into a class) and
// tables keyed by text or by whole numbers. A nullable value may also be
// null, as a reference may.
struct Field;
struct Shape
{
    enum Kind
    {
        kInteger,
        kNumber,
        kBoolean,
        kText,
        kTrapKind,
        kList,
        kRecord,
        kTextTable,
        kIntegerTable,
    };
    Kind kind;
    bool nullable = true;
    const Shape* element = nullptr; // of a list or table
    const Field* fields = nullptr;  // of a record
    size_t fieldCount = 0;
};
struct Field
{
    const char* name;
    const Shape* shape;
};

template <size_t N> Shape Record(const Field (&fields)[N], bool nullable)
{
    return Shape{Shape::kRecord, nullable, nullptr, fields, N};
}

const Shape kInteger{Shape::kInteger, false};
const Shape kNumber{Shape::kNumber, false};
const Shape kBoolean{Shape::kBoolean, false};
const Shape kText{Shape::kText};
const Shape kName{Shape::kText, false}; // a text that must be there
const Shape kTrapKind{Shape::kTrapKind, false};
const Shape kRows{Shape::kList, true, &kText};
const Shape kRoutes{Shape::kList, true, &kRows};
const Shape kCheckpoints{Shape::kIntegerTable, true, &kRows};

const Field kDecorationFields[] = {
    {"type", &kInteger}, {"row", &kInteger}, {"col", &kInteger}, {"rotation", &kInteger}};
const Shape kDecoration = Record(kDecorationFields, false);
const Shape kDecorations{Shape::kList, true, &kDecoration};
const Field kRailFields[] = {{"startRow", &kInteger},
                             {"startCol", &kInteger},
                             {"endRow", &kInteger},
                             {"endCol", &kInteger},
                             {"interval", &kNumber}};
const Shape kRail = Record(kRailFields, false);
const Shape kRails{Shape::kList, true, &kRail};
const Field kPitFields[] = {
    {"left", &kInteger},         {"bottom", &kInteger},   {"right", &kInteger},         {"top", &kInteger},
    {"isRepeatable", &kBoolean}, {"effectID", &kInteger}, {"sacrificeCount", &kInteger}};
const Shape kPit = Record(kPitFields, false);
const Shape kPits{Shape::kList, true, &kPit};
const Field kPrebuiltFields[] = {{"row", &kInteger},
                                 {"col", &kInteger},
                                 {"type", &kTrapKind},
                                 {"tier", &kInteger},
                                 {"direction", &kInteger}};
const Shape kPrebuilt = Record(kPrebuiltFields, false);
const Shape kPrebuilts{Shape::kList, true, &kPrebuilt};
const Field kLevelFields[] = {{"title", &kText},
                              {"startGold", &kInteger},
                              {"route", &kRoutes},
                              {"field", &kRows},
                              {"tileset", &kText},
                              {"decorations", &kDecorations},
                              {"rails", &kRails},
                              {"checkpoints", &kCheckpoints},
                              {"freeBarricadeCount", &kInteger},
                              {"sacrificialPits", &kPits},
                              {"prebuiltTraps", &kPrebuilts}};
const Shape kLevel = Record(kLevelFields, true);

const Shape kNames{Shape::kList, true, &kName};
const Shape kGroups{Shape::kTextTable, true, &kNames};
const Shape kNumberedGroups{Shape::kIntegerTable, true, &kNames};
const Field kFloorFields[] = {{"name", &kName}, {"rotationEnabled", &kBoolean}};
const Shape kFloorSprite = Record(kFloorFields, false);
const Shape kFloor{Shape::kList, true, &kFloorSprite};
const Shape kTexts{Shape::kTextTable, true, &kText};
const Field kTilesetFields[] = {
    {"floor", &kFloor}, {"gate", &kNumberedGroups}, {"entrance", &kNumberedGroups},
    {"wall", &kGroups}, {"abyss", &kGroups},        {"obstacle", &kNames},
    {"rail", &kGroups}, {"spikedwall", &kGroups},   {"fluid", &kTexts}};
const Shape kTileset = Record(kTilesetFields, false);
const Shape kTilesets{Shape::kTextTable, false, &kTileset};

bool SameIgnoringCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
    {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

// The member the reader fills a field from: the last whose name is the
// field's in any letter case; null when there is none.
const Json* Member(const Json& record, const char* field, std::string* key = nullptr)
{
    const Json* found = nullptr;
    for (const auto& [name, value] : record.items())
    {
        if (SameIgnoringCase(name, field))
        {
            found = &value;
            if (key != nullptr)
                *key = name;
        }
    }
    return found;
}

std::string Described(const Json& value)
{
    switch (value.type())
    {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case Json::value_t::string:
        return "a text";
    case Json::value_t::array:
        return "a list";
    case Json::value_t::object:
        return "an object";
    default:
        return value.dump();
    }
}

bool IsInteger32(const Json& value)
{
    if (value.is_number_integer())
        return value.is_number_unsigned()
                   ? value.get<uint64_t>() <= uint64_t(INT32_MAX)
                   : value.get<int64_t>() >= INT32_MIN && value.get<int64_t>() <= INT32_MAX;
    if (!value.is_number_float())
        return false;
    const double number = value.get<double>();
    return std::floor(number) == number && number >= double(INT32_MIN) && number <= double(INT32_MAX);
}

int32_t Integer32(const Json& value)
{
    return value.is_number_float() ? int32_t(value.get<double>()) : int32_t(value.get<int64_t>());
}

// A table key read as a whole number, as the reader reads a key of an
// integer-keyed table: decimal digits, a minus sign first perhaps.
bool IsIntegerKey(const std::string& key, int32_t& number)
{
    if (key.empty() || key.size() > 11)
        return false;
    int64_t value = 0;
    size_t i = key[0] == '-' ? 1 : 0;
    if (i == key.size())
        return false;
    for (; i < key.size(); ++i)
    {
        if (key[i] < '0' || key[i] > '9')
            return false;
        value = value * 10 + (key[i] - '0');
    }
    value = key[0] == '-' ? -value : value;
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    number = int32_t(value);
    return true;
}

// Whether the value is one the reader takes as the shape; the first that is
// not is reported. The walk follows the shape, so it is as deep as the shape.
bool CheckShape(DocumentCheck& check, const Json& value, const Shape& shape, const Path& path)
{
    auto refuse = [&](const char* wanted)
    { return check.Fail(path, Named(path) + " is " + Described(value) + ", not " + wanted); };
    if (value.is_null() && shape.nullable)
        return true;
    switch (shape.kind)
    {
    case Shape::kInteger:
        return IsInteger32(value) || refuse("a whole number from -2147483648 to 2147483647");
    case Shape::kNumber:
        return value.is_number() || refuse("a number");
    case Shape::kBoolean:
        return value.is_boolean() || refuse("true or false");
    case Shape::kText:
        return value.is_string() || refuse("a text");
    case Shape::kTrapKind:
        return value.is_string() || IsInteger32(value) || refuse("a trap kind's name or number");
    case Shape::kList:
        if (!value.is_array())
            return refuse("a list");
        for (size_t i = 0; i < value.size(); ++i)
            if (!CheckShape(check, value[i], *shape.element, Then(path, i)))
                return false;
        return true;
    case Shape::kRecord:
        if (!value.is_object())
            return refuse("an object");
        for (const auto& [key, member] : value.items())
            for (size_t i = 0; i < shape.fieldCount; ++i)
                if (SameIgnoringCase(key, shape.fields[i].name) &&
                    !CheckShape(check, member, *shape.fields[i].shape, Then(path, key)))
                    return false;
        return true;
    case Shape::kTextTable:
    case Shape::kIntegerTable:
        if (!value.is_object())
            return refuse("an object");
        for (const auto& [key, member] : value.items())
        {
            int32_t number = 0;
            if (shape.kind == Shape::kIntegerTable && !IsIntegerKey(key, number))
                return check.Fail(Then(path, key),
                                  "the key \"" + key + "\" of " + Named(path) +
                                      " is not a whole number from -2147483648 to 2147483647");
            if (!CheckShape(check, member, *shape.element, Then(path, key)))
                return false;
        }
        return true;
    }
    return true;
}

// ---- levels

// A board cell's value, or -1 for a glyph that is no hexadecimal digit.
int32_t HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The oriented pieces and the spiked walls, which stand on cells of their own.
bool IsPieceGlyph(char c)
{
    for (char piece : {'>', '^', '<', 'v', 'w', 'x', 'y', 'z'})
        if (c == piece)
            return true;
    return false;
}

// A route marker's number, or -1 for text that is not one to seven
// hexadecimal digits.
int64_t MarkerValue(const std::string& marker)
{
    if (marker.empty() || marker.size() > 7)
        return -1;
    int64_t value = 0;
    for (char c : marker)
    {
        if (HexValue(c) < 0)
            return -1;
        value = value * 16 + HexValue(c);
    }
    return value;
}

// Entrance (10-15) and exit (7-9) cells are where routes start and end.
bool IsRouteEnd(int32_t value)
{
    return value >= 7 && value <= 15;
}

class LevelCheck
{
public:
    LevelCheck(DocumentCheck& check, const Json& level, const KnownNames& known)
        : m_Check(check), m_Level(level), m_Known(known)
    {
    }

    bool Run()
    {
        std::string fieldKey;
        if (!m_Level.is_object() || Member(m_Level, "field", &fieldKey) == nullptr)
            return m_Check.FailAt(0, "a level has no \"field\"");
        if (!CheckShape(m_Check, m_Level, kLevel, Path()))
            return false;
        m_FieldPath = Then(Path(), fieldKey);
        return Board() && Checkpoints() && Routes() && Tileset() && Pits() && Prebuilt();
    }

private:
    // Rows of one length, the last row the board's row 0, each cell a glyph.
    bool Board()
    {
        const Json& field = *Member(m_Level, "field");
        if (!field.is_array() || field.empty() || !field[0].is_string())
            return m_Check.Fail(m_FieldPath, "\"field\" is not a list of rows");
        m_Columns = field[0].get_ref<const std::string&>().size();
        m_Rows = field.size();
        if (!Grid(field, "field", m_FieldPath))
            return false;
        for (size_t row = 0; row < m_Rows; ++row)
        {
            const std::string& cells = field[row].get_ref<const std::string&>();
            for (size_t column = 0; column < cells.size(); ++column)
            {
                const char glyph = cells[column];
                if (HexValue(glyph) < 0 && !IsPieceGlyph(glyph))
                    return m_Check.Fail(Then(m_FieldPath, row), "field row " + std::to_string(row) +
                                                                    " column " + std::to_string(column) +
                                                                    " is not a cell glyph");
                if (IsRouteEnd(HexValue(glyph)))
                    m_RouteEnds.insert(HexValue(glyph));
            }
        }
        return true;
    }

    // A grid of rows as long as the board's first; as many as the board's
    // when rows is given.
    bool Grid(const Json& grid, const std::string& name, const Path& path, size_t rows = 0)
    {
        if (!grid.is_array() || grid.empty())
            return m_Check.Fail(path, name + " is not a list of rows");
        for (size_t row = 0; row < grid.size(); ++row)
        {
            if (!grid[row].is_string())
                return m_Check.Fail(Then(path, row), name + " row " + std::to_string(row) + " is not a text");
            const size_t cells = grid[row].get_ref<const std::string&>().size();
            if (cells != m_Columns)
                return m_Check.Fail(Then(path, row), name + " row " + std::to_string(row) + " has " +
                                                         std::to_string(cells) + " cells, not " +
                                                         std::to_string(m_Columns));
        }
        if (rows != 0 && grid.size() != rows)
            return m_Check.Fail(path, name + " has " + std::to_string(grid.size()) + " rows, not " +
                                          std::to_string(rows));
        return true;
    }

    bool Checkpoints()
    {
        std::string key;
        const Json* checkpoints = Member(m_Level, "checkpoints", &key);
        if (checkpoints == nullptr || checkpoints->is_null())
            return true;
        const Path path = Then(Path(), key);
        for (const auto& [number, grid] : checkpoints->items())
        {
            if (!Grid(grid, "checkpoint " + number, Then(path, number), m_Rows))
                return false;
            int32_t value = 0;
            IsIntegerKey(number, value);
            m_Masks.insert(value);
        }
        return true;
    }

    // One to three markers each, [start], [start, end] or [start,
    // checkpoint, end]: the start and the end name entrances and exits of
    // the board, the checkpoint a mask no other route takes.
    bool Routes()
    {
        std::string key;
        const Json* routes = Member(m_Level, "route", &key);
        if (routes == nullptr || routes->is_null())
            return true;
        std::set<int64_t> checkpointsTaken;
        for (size_t r = 0; r < routes->size(); ++r)
        {
            const Json& route = (*routes)[r];
            const Path path = Then(Then(Path(), key), r);
            const std::string named = "route " + std::to_string(r);
            if (route.is_null() || route.empty() || route.size() > 3)
                return m_Check.Fail(path, named + " does not have one to three markers");
            for (size_t m = 0; m < route.size(); ++m)
            {
                if (route[m].is_null() || MarkerValue(route[m].get_ref<const std::string&>()) < 0)
                    return m_Check.Fail(Then(path, m),
                                        named + " has a marker that is not a hexadecimal number");
                const int64_t value = MarkerValue(route[m].get_ref<const std::string&>());
                const bool checkpoint = route.size() == 3 && m == 1;
                if (!checkpoint && m_RouteEnds.count(value) == 0)
                    return m_Check.Fail(Then(path, m), named + "'s marker \"" +
                                                           route[m].get_ref<const std::string&>() +
                                                           "\" names no entrance or exit of the board");
                if (checkpoint && m_Masks.count(value) == 0)
                    return m_Check.Fail(Then(path, m),
                                        "the checkpoint " + std::to_string(value) + " has no mask");
                if (checkpoint && !checkpointsTaken.insert(value).second)
                    return m_Check.Fail(Then(path, m),
                                        "two routes share the checkpoint " + std::to_string(value));
            }
        }
        return true;
    }

    bool Tileset()
    {
        std::string key;
        const Json* tileset = Member(m_Level, "tileset", &key);
        const std::string name = tileset == nullptr     ? "dungeon"
                                 : tileset->is_string() ? tileset->get<std::string>()
                                                        : "";
        if (tileset != nullptr && tileset->is_null())
            return m_Check.Fail(Then(Path(), key), "\"tileset\" is null, not a tile set's name");
        if (m_Known.tilesets.count(name) == 0)
            return m_Check.Fail(tileset == nullptr ? Path() : Then(Path(), key),
                                "no tile set of data/tilesets is called \"" + name + "\"");
        return true;
    }

    // Inside the board: the builder walks every cell of a pit's rectangle.
    bool Pits()
    {
        std::string key;
        const Json* pits = Member(m_Level, "sacrificialPits", &key);
        if (pits == nullptr || pits->is_null())
            return true;
        for (size_t i = 0; i < pits->size(); ++i)
        {
            const Json& pit = (*pits)[i];
            auto bound = [&](const char* name)
            {
                const Json* value = Member(pit, name);
                return value == nullptr ? 0 : Integer32(*value);
            };
            const int64_t left = bound("left"), right = bound("right"), bottom = bound("bottom"),
                          top = bound("top");
            if (left < 0 || left > right || right >= int64_t(m_Columns) || bottom < 0 || bottom > top ||
                top >= int64_t(m_Rows))
                return m_Check.Fail(Then(Then(Path(), key), i),
                                    "sacrificial pit " + std::to_string(i) + " does not lie on the board");
        }
        return true;
    }

    // On the board (rows count from the bottom), one to a cell.
    bool Prebuilt()
    {
        std::string key;
        const Json* traps = Member(m_Level, "prebuiltTraps", &key);
        if (traps == nullptr || traps->is_null())
            return true;
        std::set<std::pair<int32_t, int32_t>> taken;
        for (size_t i = 0; i < traps->size(); ++i)
        {
            const Json* row = Member((*traps)[i], "row");
            const Json* col = Member((*traps)[i], "col");
            const int32_t r = row == nullptr ? 0 : Integer32(*row), c = col == nullptr ? 0 : Integer32(*col);
            if (r < 0 || size_t(r) >= m_Rows || c < 0 || size_t(c) >= m_Columns ||
                !taken.insert({r, c}).second)
                return m_Check.Fail(Then(Then(Path(), key), i), "the prebuilt trap at (" + std::to_string(r) +
                                                                    ", " + std::to_string(c) +
                                                                    ") has no free cell");
        }
        return true;
    }

    DocumentCheck& m_Check;
    const Json& m_Level;
    const KnownNames& m_Known;
    Path m_FieldPath;
    size_t m_Rows = 0, m_Columns = 0;
    std::set<int64_t> m_RouteEnds;
    std::set<int64_t> m_Masks;
};

// ---- tile sets

// The groups the board builder picks from by these keys: every piece of a
// wall and of a spiked wall, the rim and the full piece of an abyss, the rail
// pieces; the floor, the obstacles, and gate and entrance group 1, which
// stands in for a variant a tile set lacks.
const char* const kPieceKeys[] = {"corner", "lone", "end", "bend", "straight", "tee", "full"};
const char* const kAbyssKeys[] = {"edge", "full"};
const char* const kRailKeys[] = {"straight", "bend", "start", "end"};

bool CheckTilesets(DocumentCheck& check, const Json& tilesets, KnownNames& known)
{
    if (!CheckShape(check, tilesets, kTilesets, Path()))
        return false;
    for (const auto& entry : tilesets.items())
    {
        // Plain names, as the checks below capture them.
        const std::string& name = entry.key();
        const Json& tileset = entry.value();
        const Path path = Then(Path(), name);
        // A numbered group is taken whenever its variant is asked for, so
        // each of those must hold a sprite; of the named groups only those
        // the builder asks for.
        auto group = [&](const char* member, const char* const* keys, size_t count, bool everyGroup = false)
        {
            std::string key;
            const Json* groups = Member(tileset, member, &key);
            if (groups == nullptr || groups->is_null())
                return check.Fail(path, "the tile set \"" + name + "\" has no \"" + member + "\"");
            for (size_t i = 0; i < count; ++i)
                if (!groups->contains(keys[i]) || (*groups)[keys[i]].is_null() || (*groups)[keys[i]].empty())
                    return check.Fail(Then(path, key), "the tile set \"" + name + "\" has no \"" + member +
                                                           "." + keys[i] + "\" sprite");
            for (const auto& [groupKey, names] : groups->items())
                if (everyGroup && (names.is_null() || names.empty()))
                    return check.Fail(Then(Then(path, key), groupKey), "the tile set \"" + name + "\"'s \"" +
                                                                           member + "." + groupKey +
                                                                           "\" has no sprite");
            return true;
        };
        const char* const kFallback[] = {"1"};
        if (!group("wall", kPieceKeys, std::size(kPieceKeys)) ||
            !group("spikedwall", kPieceKeys, std::size(kPieceKeys)) ||
            !group("abyss", kAbyssKeys, std::size(kAbyssKeys)) ||
            !group("rail", kRailKeys, std::size(kRailKeys)) || !group("gate", kFallback, 1, true) ||
            !group("entrance", kFallback, 1, true))
            return false;
        for (const char* list : {"floor", "obstacle"})
        {
            std::string key;
            const Json* sprites = Member(tileset, list, &key);
            if (sprites == nullptr || sprites->is_null() || sprites->empty())
                return check.Fail(sprites == nullptr ? path : Then(path, key),
                                  "the tile set \"" + name + "\" has no \"" + list + "\" sprite");
            // A floor sprite is a record whose name the reader leaves null when it is not given.
            for (size_t i = 0; list == std::string("floor") && i < sprites->size(); ++i)
                if (Member((*sprites)[i], "name") == nullptr)
                    return check.Fail(Then(Then(path, key), i), "floor sprite " + std::to_string(i) +
                                                                    " of the tile set \"" + name +
                                                                    "\" has no \"name\"");
        }
        known.tilesets.insert(name);
    }
    return true;
}

// ---- names of clips and sprites

bool EndsWith(const std::string& text, const char* tail)
{
    const size_t length = std::strlen(tail);
    return text.size() > length && text.compare(text.size() - length, length, tail) == 0;
}

// The walk is as deep as the document, which the parse kept within the limit.
bool CheckNames(DocumentCheck& check, const Json& value, const Path& path, const KnownNames& known)
{
    if (value.is_array())
    {
        for (size_t i = 0; i < value.size(); ++i)
            if (!CheckNames(check, value[i], Then(path, i), known))
                return false;
        return true;
    }
    if (!value.is_object())
        return true;
    for (const auto& [key, item] : value.items())
    {
        const bool namesSound = key == "sound" || EndsWith(key, "Sound");
        const bool namesSprite =
            key == "icon" || key == "sprite" || EndsWith(key, "Icon") || EndsWith(key, "Sprite");
        if ((namesSound || namesSprite) && item.is_string() && !item.get_ref<const std::string&>().empty())
        {
            const std::string& name = item.get_ref<const std::string&>();
            if ((namesSound ? known.clips : known.sprites).count(name) == 0)
                return check.Fail(Then(path, key), std::string("no ") + (namesSound ? "sound" : "sprite") +
                                                       " is called \"" + name + "\"");
        }
        if (!CheckNames(check, item, Then(path, key), known))
            return false;
    }
    return true;
}
} // namespace

bool CheckGameDocument(const GameDocument& document, KnownNames& known, std::string& error)
{
    DocumentCheck check(document, error);
    Json parsed;
    if (!check.Parse(parsed))
        return false;
    if (document.resourcePath.rfind("levels/", 0) == 0 && !LevelCheck(check, parsed, known).Run())
        return false;
    if (document.resourcePath == "data/tilesets" && !CheckTilesets(check, parsed, known))
        return false;
    return CheckNames(check, parsed, Path(), known);
}
