/*
 * Turns a level's text layout into a live board of tiles and answers questions about its cells. A
 * load takes JSON from the resources or the custom-level folder, parses it, checks it and then
 * builds the board; a refusal is logged, kept in loadFault and returned as false. The build runs
 * in a fixed order, since later steps read the routes, tiles and entrance and exit lists that
 * earlier ones leave behind. Row 0 is the bottom of the board and so the last line of the text, a
 * flip that recurs wherever text and grid meet. Position lookups go through a surface cache that
 * is read again once the grid, the edit counter or the trait counter has moved on.
 */
#include "game/board/FieldManager.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/board/Decoration.h"
#include "game/board/FieldVisualBuilder.h"
#include "game/board/PrefabLibrary.h"
#include "game/board/RegionOverlay.h"
#include "game/board/RollingHazard.h"
#include "game/board/RouteZone.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/TilesetInfo.h"
#include "game/toolkit2d/tilemap/px2dTileMap.h"
#include "game/traps/Trap.h"
#include "game/types/GameUtil.h"
#include "game/units/Unit.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Object.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/TextAsset.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/math/Quaternion.h"
#include "platform/pravik/json/JsonText.h"

namespace game
{

// Set at the start of Build and cleared by DiscardBoard, but there only if it still points at the
// board being discarded.
FieldManager* FieldManager::Instance = nullptr;
// A stamp, not a quantity: the surface cache remembers the value it was read at and counts as
// stale as soon as the two differ. It is shared by the instances, which is why the cache also
// remembers its grid.
uint32_t FieldManager::trapCellEdits = 0;
// Read together with kColumnSteps by index: 0 is down, 1 up, 2 right and 3 left, as rows grow
// upward. Reordering one array without the other would make diagonal or zero steps.
const int32_t FieldManager::kRowSteps[4] = {-1, 1, 0, 0};
const int32_t FieldManager::kColumnSteps[4] = {0, 0, 1, -1};
// Left, right, below, above, then the diagonals.
const int32_t FieldManager::kNeighbourColumnSteps[8] = {-1, 1, 0, 0, -1, 1, -1, 1};
// Pairs with kNeighbourColumnSteps by index; index 4, for example, is row -1 and column -1, the
// cell below and to the left.
const int32_t FieldManager::kNeighbourRowSteps[8] = {0, 0, -1, 1, -1, -1, 1, 1};

namespace
{
using System::String;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Edge-layer tiles of abyss cells, one row of 20 per tileset style.
constexpr int32_t kPitEdgeTileValues[2][20] = {
    {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27},
    {28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47},
};
// Null until SetCustomLevelRoot is called; GetCustomLevelRoot then hands out an empty string,
// which LoadLevelFromFile refuses.
String* s_CustomLevelRoot = nullptr;

// The value of a hex digit, or -1.
int32_t HexValue(char16_t c)
{
    // Both letter cases are accepted, so 'a' and 'A' both give 10. The -1 doubles as the test for
    // "not a hex digit" in the layout check and the board reader.
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// A route string's number; anything else is the hex reading's format failure.
int32_t ParseHex(String* text)
{
    // Seven digits are the most that fit: FFFFFFF is 268435455, while eight digits could overflow
    // the signed 32-bit value built below.
    if (String::IsNullOrEmpty(text) || text->m_Length > 7)
        pravik::ThrowFormat("A route marker is not a hexadecimal number.");
    int32_t value = 0;
    for (char16_t c : text->View())
    {
        int32_t digit = HexValue(c);
        if (digit < 0)
            pravik::ThrowFormat("A route marker is not a hexadecimal number.");
        // Shifts the digits read so far up by one hex place. "1a" gives 1 and then 1 * 16 + 10 =
        // 26.
        value = value * 16 + digit;
    }
    return value;
}

// The array holds exactly four glyphs with no terminator. The index found is meaningful to the
// callers: it becomes the facing of an oriented piece or the direction of a spiked wall.
int32_t GlyphIndex(const char (&glyphs)[4], char16_t c)
{
    for (int32_t i = 0; i < 4; ++i)
    {
        if (char16_t(glyphs[i]) == c)
            return i;
    }
    return -1;
}

void LogFault(const std::string& message)
{
    TavroEngine::Debug::LogError(String::New(message));
}

// A plain file name: no separator, no parent step, not empty.
bool IsPlainName(const std::string& name)
{
    // The two dot names are refused although they hold no separator, because as a folder they
    // would mean the root itself or its parent. A zero character is refused because file calls
    // take it as the end of the path.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}
} // namespace

// Makes the containers that Build does not create again; the ones sized by the board are made anew
// in Build.
void FieldManager::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    placedCount = pravik::New<Map<TrapType, int32_t>>();
    prebuiltCount = pravik::New<Map<TrapType, int32_t>>();
    highTierCount = pravik::New<Map<TrapType, int32_t>>();
    blockCache = pravik::New<Map<int32_t, bool>>();
    pitEdgeTiles = pravik::Array<int32_t>::New(40);
    // Flattens the two style rows into one array of 40, so a style's tiles start at style * 20.
    // Index 25 is row 1, column 5, which holds 33.
    for (int32_t i = 0; i < 40; ++i)
        pitEdgeTiles->Data()[i] = kPitEdgeTileValues[i / 20][i % 20];
}

// Loading ---------------------------------------------------------------------

System::String* FieldManager::GetCustomLevelRoot()
{
    return s_CustomLevelRoot ? s_CustomLevelRoot : String::Empty();
}

void FieldManager::SetCustomLevelRoot(System::String* root)
{
    s_CustomLevelRoot = root;
}

// The null tileset means "keep the one the layout names".
bool FieldManager::LoadLevel(System::String* name)
{
    return LoadLevelWithTileset(name, nullptr);
}

// Returns false in every case, so that a load can log, record and give up in a single return
// statement.
bool FieldManager::RefuseLoad(const std::string& fault)
{
    LogFault(fault);
    loadFault = String::New(fault);
    return false;
}

// Starts by clearing loadFault, so after the call it is either null or the reason for this very
// refusal, not one left from an earlier load. The result is parsed with the looser rules, as
// custom is false.
bool FieldManager::LoadLevelWithTileset(System::String* name, System::String* tileset)
{
    loadFault = nullptr;
    const std::string path = kLayoutPrefix + String::ToUtf8(name);
    auto* asset = pravik::As<TavroEngine::TextAsset>(TavroEngine::Resources::Load(String::New(path)));
    if (TavroEngine::Object::op_Equality(asset, nullptr))
        return RefuseLoad("The level layout \"" + path + "\" is not a text asset of the resources");
    return LoadParsed(asset->get_text(), path, tileset, false);
}

// Reads a player's level from root/folder/name.json. The names are tested first as text and then
// again as resolved paths, because a plain name can still be a symbolic link that leads elsewhere.
bool FieldManager::LoadLevelFromFile(System::String* folder, System::String* name)
{
    loadFault = nullptr;
    const std::string folderName = String::ToUtf8(folder), documentName = String::ToUtf8(name);
    const std::string shown = folderName + "/" + documentName;
    // Only a plain document in a plain folder right under the root.
    if (!IsPlainName(folderName) || !IsPlainName(documentName) || String::IsNullOrEmpty(GetCustomLevelRoot()))
        return RefuseLoad("The custom level \"" + shown +
                          "\" is not a plain name under the custom-level folder");
    std::error_code failure;
    const std::filesystem::path root =
        std::filesystem::weakly_canonical(GetCustomLevelRoot()->ToUtf8(), failure);
    // Weakly canonical resolves links and dots in the part of the path that exists and does not
    // need the file itself to exist, so a missing file is reported by the read below and not here.
    const std::filesystem::path file =
        std::filesystem::weakly_canonical(root / folderName / (documentName + ".json"), failure);
    // Compares the paths component by component rather than as text. With a root of data/levels, a
    // file under data/levels2 stops at the second component, whereas a text prefix test would let
    // it pass.
    auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    // The file lies under the root when the comparison has used up the root's components; stopping
    // earlier means that one of them differs.
    if (failure || rootEnd != root.end())
        return RefuseLoad("The custom level \"" + shown + "\" lies outside the custom-level folder");
    std::ifstream stream(file, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    // A file that did not open has its stream's fail bit set and ends here. An empty file passes,
    // since copying no characters marks only the text stream as failed, and its empty text goes on
    // to the parser.
    if (!stream.good() && !stream.eof())
        return RefuseLoad("The custom level \"" + shown + "\" cannot be read: " + std::strerror(errno));
    std::string bytes = text.str();
    if (!stream.is_open())
        return RefuseLoad("The custom level \"" + shown + "\" cannot be read");
    // A byte-order mark is honoured.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.erase(0, 3);
    // No tileset override, and custom set to true, which switches on the stricter rules of
    // CheckLayout.
    return LoadParsed(String::New(bytes), shown, nullptr, true);
}

// The shared end of both loads. Refusals made before Build leave the present board as it is; a
// failure inside Build discards the board. Managed exceptions from parsing, checking or building
// end as a refusal, so callers of a load get false rather than the exception.
bool FieldManager::LoadParsed(System::String* text, const std::string& document, System::String* tileset,
                              bool custom)
{
    try
    {
        auto* level = pravik::JsonText::Deserialize<LevelLayout*>(text, String::New(document));
        // Tested before CheckLayout, which reads level->field without testing the level for null.
        if (level == nullptr || level->field == nullptr || level->field->get_Count() == 0)
            return RefuseLoad("The level layout \"" + document + "\" has no board text");
        // The override must come before the check, because CheckLayout looks up level->tileset in
        // the game data and Build then uses the same name.
        if (tileset != nullptr)
            level->tileset = tileset;
        std::string fault = CheckLayout(level, custom);
        if (!fault.empty())
            return RefuseLoad("The level layout \"" + document + "\" cannot be built: " + fault);
        // The inner try exists to tear down a half-built board. It then rethrows, and the outer
        // handler turns the exception's message into the refusal.
        try
        {
            Build(level);
        }
        catch (const pravik::ManagedException&)
        {
            // By this point Instance already points here and part of the grid may be filled, so
            // leaving things as they are would offer an incomplete board to anyone who asks for a
            // tile.
            DiscardBoard();
            throw;
        }
        return true;
    }
    catch (const pravik::ManagedException& failure)
    {
        // The handler allows for a missing exception object and then reports an empty reason.
        System::Exception* exception = failure.Get();
        return RefuseLoad("The level layout \"" + document + "\" could not be built: " +
                          (exception ? String::ToUtf8(exception->get_Message()) : std::string()));
    }
}

// Returns the first fault found as the end of a sentence, or an empty string if the layout can be
// built. It has no effect on the board, which is why it runs before Build. Custom levels must also
// have rows of equal length, a limited width, at least one route, a start cell for each route and
// a marked cell in each checkpoint's mask that is used.
std::string FieldManager::CheckLayout(LevelLayout* level, bool custom)
{
    List<String*>* field = level->field;
    if (field == nullptr || field->get_Count() == 0)
        return "it has no board text";
    const int32_t rowCount = field->get_Count();
    // The first line of the text, which is the top row, sets the width for the whole board, just
    // as Build takes its column count from it.
    const int32_t width = String::IsNullOrEmpty(field->get_Item(0)) ? 0 : field->get_Item(0)->m_Length;
    // The bound itself is already too wide, so the message names kMaxColumns - 1 as the widest
    // board.
    if (custom && width >= kMaxColumns)
        return "its board is " + std::to_string(width) + " columns wide, more than " +
               std::to_string(kMaxColumns - 1);
    for (int32_t i = 0; i < rowCount; ++i)
    {
        String* line = field->get_Item(i);
        const std::string row = std::to_string(rowCount - 1 - i);
        // A level from the resources may have lines shorter or longer than the first; short ones
        // leave cells without a tile and the excess of long ones is ignored.
        if (line == nullptr || (custom && line->m_Length != width))
            return "its board row " + row + " is not " + std::to_string(width) + " cells long";
        for (int32_t c = 0; c < std::min(line->m_Length, width); ++c)
        {
            const char16_t glyph = line->Chars()[c];
            // The same three readings that ReadBoardText tries. A glyph that fits none of them
            // would make it throw in the middle of the build, so it is refused here while nothing
            // has been made yet.
            if (GlyphIndex(LevelLayout::kOrientedPieceGlyphs, glyph) < 0 &&
                GlyphIndex(LevelLayout::kSpikedWallGlyphs, glyph) < 0 && HexValue(glyph) < 0)
                return "its board cell (" + row + ", " + std::to_string(c) + ") is not a cell glyph";
        }
    }
    if (custom && (level->route == nullptr || level->route->get_Count() == 0))
        return "it has no route";
    // Checkpoint areas are stored by checkpoint number, so a number can belong to one route only.
    auto* checkpointsUsed = pravik::New<Map<int32_t, bool>>();
    // A missing route list gets this far only for a level from the resources, and then there is
    // nothing to check.
    for (int32_t r = 0; level->route != nullptr && r < level->route->get_Count(); ++r)
    {
        List<String*>* route = level->route->get_Item(r);
        const std::string named = "its route " + std::to_string(r);
        if (route == nullptr || route->get_Count() < 1 || route->get_Count() > 3)
            return named + " does not have one to three markers";
        // Stays -1 for markers the route does not give. The meaning of the second slot depends on
        // the count: with two markers it is the end, with three it is the checkpoint.
        int32_t markers[3] = {-1, -1, -1};
        for (int32_t m = 0; m < route->get_Count(); ++m)
        {
            String* marker = route->get_Item(m);
            // The same limits as ParseHex, so that ReadRoutes does not meet a marker it would
            // throw on.
            if (String::IsNullOrEmpty(marker) || marker->m_Length > 7)
                return named + " has a marker that is not a hexadecimal number";
            int32_t value = 0;
            for (char16_t c : marker->View())
            {
                if (HexValue(c) < 0)
                    return named + " has a marker that is not a hexadecimal number";
                value = value * 16 + HexValue(c);
            }
            markers[m] = value;
        }
        if (custom)
        {
            // Cells with values 7 to 15 are the ones ReadBoardText offers to the routes as
            // endpoints; a start marker outside that range could not be given a start tile.
            bool hasStart = markers[0] >= 7 && markers[0] <= 15;
            bool found = false;
            for (String* line : *field)
            {
                // Piece and wall glyphs are ruled out before the hex reading, in the same order as
                // in ReadBoardText, so a character that fits both readings does not count as a
                // start cell.
                for (char16_t c : line->View())
                    found = found ||
                            (GlyphIndex(LevelLayout::kOrientedPieceGlyphs, c) < 0 &&
                             GlyphIndex(LevelLayout::kSpikedWallGlyphs, c) < 0 && HexValue(c) == markers[0]);
            }
            if (!hasStart || !found)
                return named + " has no start cell";
        }
        // With one or two markers there is no checkpoint, and the mask tests below would misread
        // the end marker as one.
        if (route->get_Count() != 3)
            continue;
        const int32_t checkpoint = markers[1];
        if (checkpointsUsed->ContainsKey(checkpoint))
            return "two routes share the checkpoint " + std::to_string(checkpoint);
        checkpointsUsed->Add(checkpoint, true);
        List<String*>* mask = nullptr;
        // BuildCheckpointAreas takes the mask by this number without a test of its own, so its
        // presence has to be settled here.
        if (level->checkpoints == nullptr || !level->checkpoints->TryGetValue(checkpoint, &mask) ||
            mask == nullptr)
            return "the checkpoint " + std::to_string(checkpoint) + " has no mask";
        bool marked = false;
        for (String* line : *mask)
        {
            if (line == nullptr)
                return "the mask of the checkpoint " + std::to_string(checkpoint) + " has a null row";
            // Rows keep being read after a "!" has been found, so that a null row further down is
            // still noticed.
            marked = marked || line->View().find(u'!') != std::u16string_view::npos;
        }
        if (custom && !marked)
            return "the mask of the checkpoint " + std::to_string(checkpoint) + " has no \"!\" cell";
    }
    if (level->prebuiltTraps != nullptr)
    {
        // Keyed by cell, so a second prebuilt trap on the same cell is refused as well as one off
        // the board.
        auto* taken = pravik::New<Map<int32_t, bool>>();
        for (PrebuiltTrapInfo* trap : *level->prebuiltTraps)
        {
            if (trap == nullptr)
                return "it lists a null prebuilt trap";
            const bool inside =
                trap->row >= 0 && trap->row < rowCount && trap->col >= 0 &&
                trap->col < std::min(width, field->get_Item(rowCount - 1 - trap->row)->m_Length);
            if (!inside || taken->ContainsKey(CellKey(trap->row, trap->col)))
                return "its prebuilt trap at (" + std::to_string(trap->row) + ", " +
                       std::to_string(trap->col) + ") has no free cell";
            taken->Add(CellKey(trap->row, trap->col), true);
        }
    }
    // Without a data repository the tileset cannot be looked up, so the test is left out rather
    // than failing the level.
    if (DataRepository::Instance != nullptr)
    {
        TilesetInfo* found = nullptr;
        auto* tilesets = DataRepository::Instance->tilesets;
        if (tilesets == nullptr || level->tileset == nullptr ||
            !tilesets->TryGetValue(level->tileset, &found))
            return "its tileset \"" + String::ToUtf8(level->tileset) + "\" is not in the game data";
    }
    return std::string();
}

// Takes the board down after a failed build. It must cope with any stage of it: no grid yet, cells
// still null, tiles with or without a trap.
void FieldManager::DiscardBoard()
{
    if (grid != nullptr)
    {
        for (List<Tile*>* line : *grid)
        {
            for (Tile* tile : *line)
            {
                // The trap is reached through its tile, so it goes first.
                if (tile != nullptr && tile->trap != nullptr)
                    TavroEngine::Object::Destroy(tile->trap->get_gameObject());
                if (tile != nullptr)
                    TavroEngine::Object::Destroy(tile->get_gameObject());
            }
        }
    }
    // A null grid makes GetTile and the surface lookup answer "no tile" from here on.
    grid = nullptr;
    layout = nullptr;
    rows = columns = 0;
    NoteTrapCellsChanged();
    if (Instance == this)
        Instance = nullptr;
}

// Expects a layout that has passed CheckLayout. Routes come before the cells, which are handed to
// them as endpoints; the grid comes before the cells because CreateTile writes into it. Pits come
// before decorations and sprites, as they replace tiles, and a decoration is recorded on the tile
// that stands at that time. Paths are worked out once the prebuilt traps are in place.
void FieldManager::Build(LevelLayout* level)
{
    // 1. The single instance and the board's size.
    Instance = this;
    NoteTrapCellsChanged();
    layout = pravik::NotNull(level);
    List<String*>* field = pravik::NotNull(level->field);
    rows = field->get_Count();
    // Taken from the top line. A shorter line further down leaves null tiles at its right end, so
    // code that walks the grid has to expect them.
    columns = rows > 0 && field->get_Item(0) != nullptr ? field->get_Item(0)->m_Length : 0;
    // 2. The tileset of the board.
    Tile::CurrentTileSet = DataRepository::GetTilesetInfo(level->tileset);
    // 3. Empty containers.
    groundFlow = pravik::New<Map<int32_t, FlowLegs*>>();
    flyingFlow = pravik::New<Map<int32_t, FlowLegs*>>();
    groundWaypoints = pravik::New<Map<int32_t, FlowLegs*>>();
    flyingWaypoints = pravik::New<Map<int32_t, FlowLegs*>>();
    entranceTiles = pravik::New<List<Tile*>>();
    exitTiles = pravik::New<List<Tile*>>();
    // Widened before multiplying, so the product is not formed in 32-bit signed arithmetic.
    const size_t cells = size_t(rows) * size_t(columns);
    cellMarks = pravik::Array<int32_t>::New(cells);
    // Two flags for each cell, hence twice the length of the other arrays.
    walkable = pravik::Array<bool>::New(2 * cells);
    edgeTiles = pravik::Array<int32_t>::New(cells);
    for (size_t i = 0; i < cells; ++i)
        edgeTiles->Data()[i] = -1;
    routes = pravik::New<Map<int32_t, Route*>>();
    checkpointAreas = pravik::New<Map<int32_t, CheckpointArea*>>();
    // 4. Routes.
    ReadRoutes();
    // 5. An empty grid.
    grid = pravik::New<List<List<Tile*>*>>();
    // Rows are filled with nulls up to full width, because tiles are later put in by index and the
    // slots have to exist.
    for (int32_t r = 0; r < rows; ++r)
    {
        auto* line = pravik::New<List<Tile*>>();
        for (int32_t c = 0; c < columns; ++c)
            line->Add(nullptr);
        grid->Add(line);
    }
    // 6. The trap counters.
    ResetTrapCounters();
    // 7-9. Cells, then the zones around entrances and exits.
    ReadBoardText();
    // Both zone steps work from the entrance and exit lists and look at neighbouring tiles, so
    // they have to wait until the whole board has been read.
    MarkNoBuildZones();
    MarkExitZones();
    // 10. The distance field's cells.
    pathNodes = pravik::Array<PathNode*>::New(cells);
    for (size_t i = 0; i < cells; ++i)
        pathNodes->Data()[i] = pravik::New<PathNode>(PathNode::kUnreachable);
    // The same array, not a copy: a change to a node through one name shows through the other.
    currentDistances = pathNodes;
    // 11-14.
    BuildCheckpointAreas();
    ApplySacrificialPits();
    PlaceDecorations();
    SetUpRails();
    // 15. The board's sprites.
    if (visualBuilder != nullptr)
    {
        // The sprites follow the tile types as they are after the pits have replaced theirs.
        // Commit comes once, after the last cell.
        for (int32_t r = 0; r < rows; ++r)
        {
            for (int32_t c = 0; c < columns; ++c)
            {
                if (Tile* tile = GetTile(r, c))
                    visualBuilder->BuildTileVisual(tile->type, r, c);
            }
        }
        visualBuilder->Commit();
    }
    // 16-18.
    PlacePrebuiltTraps();
    RecomputePaths(true, true);
    RebuildEdgeMap();
}

// One marker is a start, two are a start and an end, three are a start, a checkpoint and an end.
// {"a", "7"} gives start 10 and end 7 and leaves the checkpoint as the new route had it.
void FieldManager::ReadRoutes()
{
    // The board can stand without routes; its entrance and exit tiles are then listed but belong
    // to no route.
    if (layout->route == nullptr)
        return;
    for (List<String*>* strings : *layout->route)
    {
        auto* route = pravik::New<Route>();
        pravik::NotNull(strings);
        if (strings->get_Count() >= 1)
            route->startMarker = ParseHex(strings->get_Item(0));
        if (strings->get_Count() == 3)
        {
            route->checkpoint = ParseHex(strings->get_Item(1));
            route->endMarker = ParseHex(strings->get_Item(2));
        }
        else if (strings->get_Count() == 2)
        {
            route->endMarker = ParseHex(strings->get_Item(1));
        }
        routes->Add(route->number, route);
    }
}

// Turns a cell's written value into the kind of tile to make. The endpoint numbers are folded away
// here: 10 to 15 become 0 and 7 to 9 become 3, while a value such as 5 stays as it is.
// ReadBoardText keeps the raw value to tell the endpoints apart.
int32_t FieldManager::MapCellValue(int32_t value)
{
    if (value == 4 || (value >= 10 && value <= 15))
        return 0;
    if (value >= 7 && value <= 9)
        return 3;
    return value;
}

// Fills the grid from the text, one tile for each glyph, and collects the entrances and exits.
// Needs the empty grid and the routes. Piece glyphs are tried first, then spiked walls, then hex
// digits, an order that CheckLayout follows too.
void FieldManager::ReadBoardText()
{
    List<String*>* field = layout->field;
    for (int32_t row = 0; row < rows; ++row)
    {
        String* line = pravik::NotNull(field->get_Item(rows - 1 - row));
        const int32_t length = std::min(line->m_Length, columns);
        for (int32_t col = 0; col < length; ++col)
        {
            const char16_t glyph = line->Chars()[col];
            const int32_t piece = GlyphIndex(LevelLayout::kOrientedPieceGlyphs, glyph);
            if (piece >= 0)
            {
                // The piece stands on ordinary floor, and that floor is made even in a custom
                // scene, where the piece itself is left out.
                Tile* tile = CreateTile(row, col, Tile::kFloor, false);
                if (!customScene)
                    PlaceOrientedPiece(tile, row, col, piece);
                continue;
            }
            const int32_t spikes = GlyphIndex(LevelLayout::kSpikedWallGlyphs, glyph);
            if (spikes >= 0)
            {
                // The position of the glyph in its set is the direction the spikes get.
                pravik::NotNull(CreateTile(row, col, Tile::kSpikedWall, false))->set_Direction(spikes);
                continue;
            }
            const int32_t value = HexValue(glyph);
            if (value < 0)
                pravik::ThrowFormat("A board cell is neither a hexadecimal digit nor a piece glyph.");
            Tile* tile = pravik::NotNull(CreateTile(row, col, MapCellValue(value), false));
            // Decided on the raw value, because after MapCellValue the individual endpoint numbers
            // can no longer be told apart.
            const bool entrance = value >= 10, exit = value >= 7 && value <= 9;
            if (!entrance && !exit)
                continue;
            if (entrance)
            {
                tile->hasGate = true;
                tile->gateCode = tile->startPointNumber = value;
                entranceTiles->Add(tile);
            }
            else
            {
                tile->isRouteEndpoint = true;
                tile->endPointNumber = value;
                exitTiles->Add(tile);
            }
            // One endpoint can serve several routes. With a route of start 10 and end 7, a cell
            // 'a' joins its start tiles and a cell '7' its end tiles. If a route names the same
            // marker twice, the cell counts as a start.
            for (auto entry : *routes)
            {
                if (entry.value->startMarker == value)
                    entry.value->startTiles->Add(tile);
                else if (entry.value->endMarker == value)
                    entry.value->endTiles->Add(tile);
            }
        }
    }
}

// Called for each piece cell on its own, with no memory of the cells before it; whether this cell
// opens a pair is worked out again from the text.
void FieldManager::PlaceOrientedPiece(Tile* tile, int32_t row, int32_t col, int32_t facing)
{
    // Pairs along the piece's axis make one piece two cells wide on the
    // first cell; the second cell of a pair places nothing.
    const bool horizontal = facing == 0 || facing == 2;
    const char16_t glyph = char16_t(LevelLayout::kOrientedPieceGlyphs[facing]);
    // Returns 0 off the board and past the end of a short line. That ends the run counted below,
    // since 0 is not the glyph being looked for.
    auto glyphAt = [&](int32_t r, int32_t c) -> char16_t
    {
        if (r < 0 || r >= rows || c < 0 || c >= columns)
            return 0;
        String* line = layout->field->get_Item(rows - 1 - r);
        return c < line->m_Length ? line->Chars()[c] : char16_t(0);
    };
    // Count the run of the same glyph before this cell along the axis.
    int32_t before = 0;
    // In a run of five, the cells count 0, 1, 2, 3 and 4 before them. Cells 0 and 2 open pairs, 1
    // and 3 are covered by those, and cell 4 has no partner and gets a piece one cell wide.
    while (horizontal ? glyphAt(row, col - before - 1) == glyph : glyphAt(row - before - 1, col) == glyph)
        ++before;
    if (before % 2 == 1)
        return;
    const bool paired = horizontal ? glyphAt(row, col + 1) == glyph : glyphAt(row + 1, col) == glyph;
    const int32_t width = paired ? 2 : 1;
    TavroEngine::GameObject* prefab = PrefabLibrary::GetOrientedPiecePrefab(width);
    if (TavroEngine::Object::op_Equality(prefab, nullptr))
        return;
    Vector2 at = tile->get_Position();
    // Moves the piece from the centre of the first cell to the border between the two, half a cell
    // to the right or up, so that it covers both evenly.
    if (paired)
        at = horizontal ? Vector2(at.x + kCellWidth * 0.5f, at.y) : Vector2(at.x, at.y + kCellHeight * 0.5f);
    // A quarter turn for each step of facing, so facing 3 is turned by 270 degrees.
    TavroEngine::Object* piece = TavroEngine::Object::Instantiate(
        prefab, Vector3(at.x, at.y, 0.0f),
        TavroEngine::Quaternion::FromEulerDegrees(0.0f, 0.0f, 90.0f * float(facing)));
    if (auto* object = pravik::As<TavroEngine::GameObject>(piece))
        pravik::NotNull(object->get_transform())->set_parent(decorationParent);
}

// Makes the tile for a cell and enters it in the grid; null means the cell is off the board.
// Without replace the cell is expected to be empty, because a tile already there would drop out of
// the grid without being destroyed.
Tile* FieldManager::CreateTile(int32_t row, int32_t col, int32_t kind, bool replace)
{
    if (!IsInsideGrid(row, col))
        return nullptr;
    if (replace && grid->get_Item(row)->get_Item(col) != nullptr)
    {
        TavroEngine::Object::Destroy(grid->get_Item(row)->get_Item(col)->get_gameObject());
        grid->get_Item(row)->set_Item(col, nullptr);
    }
    TavroEngine::GameObject* prefab = PrefabLibrary::GetTilePrefab(kind);
    auto* made = pravik::As<TavroEngine::GameObject>(TavroEngine::Object::Instantiate(prefab));
    Tile* tile = pravik::NotNull(made)->GetComponent<Tile>();
    // The instance already exists at this point, so it is destroyed before the throw; otherwise it
    // would stay in the scene with no grid cell pointing to it.
    if (TavroEngine::Object::op_Equality(tile, nullptr))
    {
        TavroEngine::Object::Destroy(made);
        pravik::ThrowInvalidOperation("A tile prefab carries no tile.");
    }
    tile->get_transform()->set_parent(tileParent);
    tile->set_Row(row);
    tile->set_Col(col);
    grid->get_Item(row)->set_Item(col, tile);
    // The grid has changed, so whatever was derived from the old cells must be told.
    NoteTrapCellsChanged();
    return tile;
}

// Puts an existing tile, or null to empty the cell, into the grid. The cell must lie on the board,
// as there is no range test here. With replace false the previous tile survives and becomes the
// caller's concern.
void FieldManager::SetTile(int32_t row, int32_t col, Tile* tile, bool replace)
{
    if (replace && grid->get_Item(row)->get_Item(col) != nullptr)
    {
        TavroEngine::Object::Destroy(grid->get_Item(row)->get_Item(col)->get_gameObject());
        grid->get_Item(row)->set_Item(col, nullptr);
    }
    grid->get_Item(row)->set_Item(col, tile);
    NoteTrapCellsChanged();
    if (tile != nullptr)
    {
        tile->set_Row(row);
        tile->set_Col(col);
        // Unlike a tile from CreateTile, this one is taken out of its parent and stands at the top
        // level.
        tile->get_transform()->set_parent(nullptr);
    }
}

// Keeps the surroundings of the entrances free of buildings: the walkable neighbours, and the
// walls directly beside an entrance.
void FieldManager::MarkNoBuildZones()
{
    auto* neighbours = pravik::New<List<Tile*>>();
    for (Tile* entrance : *entranceTiles)
    {
        // One list serves all entrances, so it is emptied before each of them.
        neighbours->Clear();
        CollectWalkableNeighbours(neighbours, entrance->row, entrance->col, false, false);
        for (Tile* tile : *neighbours)
            tile->noBuild = true;
        const int32_t order[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}}; // left, right, down, up
        for (const auto& step : order)
        {
            // IsKind is false off the board and on empty cells, so the GetTile that follows has a
            // tile to return.
            if (IsKind(entrance->row + step[0], entrance->col + step[1], Tile::kWall))
                GetTile(entrance->row + step[0], entrance->col + step[1])->noBuild = true;
        }
    }
}

// Widens each exit to the walkable exit ground in the eight cells around it. The step goes one
// cell deep and does not spread from the tiles it marks. A tile that touches two exits ends up
// with the number of the one later in the list.
void FieldManager::MarkExitZones()
{
    for (Tile* exit : *exitTiles)
    {
        for (int32_t k = 0; k < 8; ++k)
        {
            Tile* near = GetTile(exit->row + kNeighbourRowSteps[k], exit->col + kNeighbourColumnSteps[k]);
            if (near != nullptr && near->walkable && near->type == Tile::kExitGround)
            {
                near->endPointNumber = exit->endPointNumber;
                near->isExitZone = true;
            }
        }
    }
}

void FieldManager::BuildCheckpointAreas()
{
    for (auto entry : *routes)
    {
        Route* route = entry.value;
        // -1 stands for a route without a checkpoint.
        if (route->checkpoint == -1)
            continue;
        List<String*>* mask = pravik::NotNull(layout->checkpoints)->get_Item(route->checkpoint);
        // A zone map the zone refuses (its error logged) leaves the route
        // walking straight to its end.
        RouteZone* zone = RouteZone::Create(mask, route);
        if (zone == nullptr)
        {
            // Resetting the number keeps the route from pointing at an area that is not in
            // checkpointAreas. It changes the route object and not the map being walked, so the
            // loop can go on.
            route->checkpoint = -1;
            continue;
        }
        checkpointAreas->Add(route->checkpoint, zone);
    }
}

// Replaces the tiles in each pit's rectangle, both edges included, with abyss tiles that carry the
// pit's place in the layout's list. Where two pits overlap, the later one wins.
void FieldManager::ApplySacrificialPits()
{
    if (layout->sacrificialPits == nullptr)
        return;
    for (int32_t i = 0; i < layout->sacrificialPits->get_Count(); ++i)
    {
        SacrificialPitInfo* pit = pravik::NotNull(layout->sacrificialPits->get_Item(i));
        // Only the cells on the board: a rectangle reaching past it would
        // have the walk count through cells that are not there.
        const int32_t top = std::min(pit->top, rows - 1), right = std::min(pit->right, columns - 1);
        // Clamps the lower side to 0, as the line above does for the upper. On a board 10 columns
        // wide, a pit from column -2 to 3 covers columns 0 to 3.
        for (int32_t r = std::max(pit->bottom, 0); r <= top; ++r)
        {
            for (int32_t c = std::max(pit->left, 0); c <= right; ++c)
            {
                // Replacing, since the board text has normally put a tile here already; the old
                // one is destroyed with its marks.
                if (Tile* tile = CreateTile(r, c, Tile::kAbyss, true))
                    tile->pitIndex = i;
            }
        }
    }
}

void FieldManager::PlaceDecorations()
{
    if (layout->decorations == nullptr || customScene)
        return;
    for (DecorationInfo* decoration : *layout->decorations)
    {
        pravik::NotNull(decoration);
        // A decoration takes its position from its tile, so one on a cell without a tile is
        // skipped and the rest are still placed.
        if (!IsInsideGrid(decoration->row, decoration->col) ||
            GetTile(decoration->row, decoration->col) == nullptr)
            continue;
        TavroEngine::GameObject* prefab = PrefabLibrary::GetDecorationPrefab(decoration->type);
        if (TavroEngine::Object::op_Equality(prefab, nullptr))
            continue;
        Tile* tile = GetTile(decoration->row, decoration->col);
        auto* made = pravik::As<TavroEngine::GameObject>(TavroEngine::Object::Instantiate(prefab));
        TavroEngine::Transform* placed = pravik::NotNull(made)->get_transform();
        placed->set_parent(decorationParent);
        Vector2 at = tile->get_Position();
        // Set after the parent and in local terms, so the tile's position is read relative to
        // decorationParent.
        placed->set_localPosition(Vector3(at.x, at.y, 0.0f));
        placed->set_localRotation(
            TavroEngine::Quaternion::FromEulerDegrees(0.0f, 0.0f, float(decoration->rotation)));
        // Recorded whether or not the prefab has a Decoration component; the component merely gets
        // told its cell and rotation if it is there.
        tile->decoration = made;
        if (Decoration* prop = made->GetComponent<Decoration>())
            prop->SetUp(decoration->row, decoration->col, decoration->rotation);
    }
}

// Marks both ends of each rail and starts its stream of hazards. The marks have to be set first,
// because TraceRail accepts an end cell by its railEnd even if its type is not rail. If the end
// has no tile, the start keeps its mark but no hazards are sent.
void FieldManager::SetUpRails()
{
    if (layout->rails == nullptr || customScene)
        return;
    for (RailInfo* rail : *layout->rails)
    {
        pravik::NotNull(rail);
        Tile* start = GetTile(rail->startRow, rail->startCol);
        if (start == nullptr)
            continue;
        start->set_RailEnd(1);
        if (Tile* end = GetTile(rail->endRow, rail->endCol))
        {
            end->set_RailEnd(2);
            StartCoroutine(RunRail(rail));
        }
    }
}

// Runs as long as hazard prefabs can be found. The course is traced once at the start, and the
// same path list is handed to each hazard, so later changes to the rail's tiles do not redirect
// them.
pravik::Routine FieldManager::RunRail(RailInfo* rail)
{
    List<Tile*>* course = TraceRail(rail->startRow, rail->startCol);
    auto* path = pravik::New<List<GameBehaviour*>>();
    for (Tile* cell : *course)
        path->Add(cell);
    for (;;)
    {
        const int32_t draw = TavroEngine::Random::Range(1, 100);
        // Draws up to 10 give variant 2, draws from 11 to 30 variant 1 and higher ones variant 0.
        const int32_t kind = draw <= 10 ? 2 : draw <= 30 ? 1 : 0;
        TavroEngine::GameObject* prefab = PrefabLibrary::GetHazardPrefab(kind);
        // Ends the rail for good instead of skipping a turn, so the error is logged once and not
        // at each interval.
        if (!TavroEngine::Object::op_Implicit(prefab))
        {
            TavroEngine::Debug::LogError(
                String::New("The rail stops sending hazards: there is no hazard prefab of variant " +
                            std::to_string(kind)));
            co_return;
        }
        if (RollingHazard* hazard = GameUtil::InstantiateAsChild<RollingHazard>(prefab, decorationParent))
            hazard->Init(path, kind);
        // The wait comes after the spawn, so the first hazard sets out without delay.
        co_yield pravik::New<TavroEngine::WaitForSeconds>(rail->interval);
    }
}

// Queries ---------------------------------------------------------------------

Tile* FieldManager::GetTile(int32_t row, int32_t col)
{
    // Null covers three cases: no board, a cell off the board, and a cell that has no tile because
    // its text line was too short.
    if (grid == nullptr || !IsInsideGrid(row, col))
        return nullptr;
    return grid->get_Item(row)->get_Item(col);
}

Tile* FieldManager::GetTileAtPosition(float x, float y)
{
    // Positions are measured from the board's lower left corner, and the fraction is cut off: 2.5
    // cell widths to the right is column 2.
    return GetTile(int32_t(y / kCellHeight), int32_t(x / kCellWidth));
}

// Answers from one byte per cell instead of visiting the tile. The grid and range are tested
// first, as the cached array covers just the cells of the board.
FieldManager::CellSurface FieldManager::GetCellSurfaceAtPosition(float x, float y)
{
    const int32_t row = int32_t(y / kCellHeight), col = int32_t(x / kCellWidth);
    if (grid == nullptr || !IsInsideGrid(row, col))
        return kNoTile;
    // Four ways to be stale: nothing read yet, another grid, an edit to the cells, or a write to
    // tile traits. Code that changes a tile's pit or walkable state must move one of these
    // counters, or callers keep getting the old surface.
    if (cellSurfaces == nullptr || cellSurfacesGrid != grid || cellSurfacesEdits != trapCellEdits ||
        cellSurfacesTraits != TileTraitWrites::s_Writes)
        ReadCellSurfaces();
    return CellSurface(cellSurfaces->Data()[size_t(row) * size_t(columns) + size_t(col)]);
}

void FieldManager::ReadCellSurfaces()
{
    const size_t cells = size_t(rows) * size_t(columns);
    // The array is used again as long as the number of cells is the same. A 10 by 6 and a 6 by 10
    // board can share it, because each reading overwrites all cells.
    if (cellSurfaces == nullptr || cellSurfaces->Length() != cells)
        cellSurfaces = pravik::Array<uint8_t>::New(cells);
    uint8_t* out = cellSurfaces->Data();
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
        {
            Tile* tile = GetTile(r, c);
            CellSurface surface = kNoTile;
            if (tile != nullptr)
            {
                // Pit is tested before walkable, so a tile that is both counts as a pit. A solid
                // tile is reported apart when its own row and column differ from the cell it was
                // found in.
                if (tile->isPit)
                    surface = kPitCell;
                else if (tile->walkable)
                    surface = kOpenCell;
                else
                    surface = tile->row == r && tile->col == c ? kSolidCell : kSolidCellElsewhere;
            }
            out[size_t(r) * size_t(columns) + size_t(c)] = surface;
        }
    // The three stamps describe the state just read and are compared on the next lookup.
    cellSurfacesGrid = grid;
    cellSurfacesEdits = trapCellEdits;
    cellSurfacesTraits = TileTraitWrites::s_Writes;
}

bool FieldManager::IsKind(int32_t row, int32_t col, int32_t kind)
{
    Tile* tile = GetTile(row, col);
    return tile != nullptr && tile->type == kind;
}

// The half moves from the cell's lower left corner to its middle: column 2 gives 2.5 cell widths,
// which GetTileAtPosition turns back into column 2.
TavroEngine::Vector2 FieldManager::GetCellCenter(int32_t row, int32_t col)
{
    return Vector2((float(col) + 0.5f) * kCellWidth, (float(row) + 0.5f) * kCellHeight);
}

void FieldManager::ClearCellMarks()
{
    for (uint32_t i = 0; i < cellMarks->Length(); ++i)
        cellMarks->Data()[i] = 0;
}

// Returns the key of the first route with both markers, or -1 if there is none. Several routes may
// match if they differ by checkpoint alone.
int32_t FieldManager::FindRouteNumber(int32_t startMarker, int32_t endMarker)
{
    for (auto entry : *routes)
    {
        if (entry.value->startMarker == startMarker && entry.value->endMarker == endMarker)
            return entry.key;
    }
    return -1;
}

// Follows the rail from cell to cell and returns the cells in order, beginning with the start
// whatever its type. It does not branch: at a fork the first match in the order left, up, right,
// down is taken and the other arm is left out. A start without a tile gives an empty course.
FieldManager::List<Tile*>* FieldManager::TraceRail(int32_t row, int32_t col)
{
    auto* course = pravik::New<List<Tile*>>();
    auto* visited = pravik::New<System::Collections::Generic::HashSet<int32_t>>();
    Tile* current = GetTile(row, col);
    const int32_t order[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}; // left, up, right, down
    while (current != nullptr)
    {
        course->Add(current);
        // Visited cells are not entered again, which stops the walk from turning back and makes it
        // end on a closed loop.
        visited->Add(current->GetCellKey());
        Tile* next = nullptr;
        for (const auto& step : order)
        {
            Tile* near = GetTile(current->row + step[0], current->col + step[1]);
            if (near != nullptr && !visited->Contains(near->GetCellKey()) &&
                (near->type == Tile::kRail || near->railEnd != 0))
            {
                next = near;
                break;
            }
        }
        current = next;
    }
    return course;
}

TavroEngine::Vector2 FieldManager::GetMidPoint(Tile* a, Tile* b)
{
    // The zero point stands in when one of the two tiles is missing, so SpawnRailMarker then puts
    // its marker at the origin of its parent.
    if (a == nullptr || b == nullptr)
        return Vector2::get_zero();
    Vector2 p = a->get_Position(), q = b->get_Position();
    return Vector2((p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f);
}

TavroEngine::GameObject* FieldManager::SpawnRailMarker(RailInfo* rail)
{
    pravik::NotNull(rail);
    TavroEngine::GameObject* prefab = PrefabLibrary::GetDecorationPrefab(kRailMarkerDecoration);
    auto* marker = pravik::As<TavroEngine::GameObject>(TavroEngine::Object::Instantiate(prefab));
    pravik::NotNull(marker)->get_transform()->set_parent(decorationParent);
    Vector2 at = GetMidPoint(GetTile(rail->startRow, rail->startCol), GetTile(rail->endRow, rail->endCol));
    marker->get_transform()->set_localPosition(Vector3(at.x, at.y, 0.0f));
    return marker;
}

// Lays one overlay over each connected region of equal tile type that is first met on a tile open
// to flying. It does not remove overlays from an earlier call.
void FieldManager::BuildRegionOverlays()
{
    TavroEngine::GameObject* prefab = GameUtil::LoadPrefab(kRegionOverlayPath, "region overlay");
    if (prefab == nullptr || grid == nullptr)
        return;
    // Shared by all the searches: CollectRegion enters its members here, so the scan passes over
    // them and a region gets no second overlay.
    auto* visited = pravik::New<System::Collections::Generic::HashSet<int32_t>>();
    for (int32_t r = 0; r < rows; ++r)
    {
        for (int32_t c = 0; c < columns; ++c)
        {
            Tile* tile = GetTile(r, c);
            if (tile == nullptr || !tile->walkableFlying || visited->Contains(CellKey(r, c)))
                continue;
            // Starts as the single cell and grows to the rectangle around the region. An L-shaped
            // region over rows 2 to 4 and columns 1 to 3 gets that full rectangle, including cells
            // that are not part of it.
            int32_t minRow = r, maxRow = r, minCol = c, maxCol = c;
            for (Tile* member : *CollectRegion(tile, visited))
            {
                minRow = std::min(minRow, member->row);
                maxRow = std::max(maxRow, member->row);
                minCol = std::min(minCol, member->col);
                maxCol = std::max(maxCol, member->col);
            }
            if (RegionOverlay* overlay = GameUtil::InstantiateAsChild<RegionOverlay>(prefab, nullptr))
                overlay->Setup(minRow, minCol, maxRow, maxCol, overlayParent);
        }
    }
}

// Flood fill over the four direct neighbours with the same type as the first tile; diagonal
// contact does not join regions. The members come back nearest first, and visited is changed for
// the caller.
FieldManager::List<Tile*>*
FieldManager::CollectRegion(Tile* tile, System::Collections::Generic::HashSet<int32_t>* visited)
{
    pravik::NotNull(tile);
    pravik::NotNull(visited);
    auto* region = pravik::New<List<Tile*>>();
    const int32_t kind = tile->type;
    const int32_t order[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}; // left, up, right, down
    visited->Add(CellKey(tile->row, tile->col));
    region->Add(tile);
    // The region itself is the first-in, first-out queue.
    for (int32_t head = 0; head < region->get_Count(); ++head)
    {
        // Read by index because the list grows while it is being walked; the loop ends once the
        // head catches up with the last tile added.
        Tile* here = region->get_Item(head);
        for (const auto& step : order)
        {
            Tile* near = GetTile(here->row + step[0], here->col + step[1]);
            // Add returns false for a cell that is already in the set, so the test and the marking
            // are one step. It stands last so that cells of another type are not marked as
            // visited.
            if (near != nullptr && near->type == kind && visited->Add(CellKey(near->row, near->col)))
                region->Add(near);
        }
    }
    return region;
}

// The middle of a rectangle whose edge cells are included. Columns 2 to 4 have centres at 2.5 and
// 4.5 cell widths, which gives 3.5, the middle of column 3. The order of the arguments is left,
// top, right, bottom.
TavroEngine::Vector2 FieldManager::GetAreaPosition(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const Vector2 low = GetCellCenter(bottom, left);
    const Vector2 high = GetCellCenter(top, right);
    return Vector2((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f);
}

// Makes an empty object at the centre of the pit's rectangle as the layout gives it, without the
// clamping to the board that ApplySacrificialPits does.
TavroEngine::GameObject* FieldManager::MakePitMarker(SacrificialPitInfo* pit)
{
    pravik::NotNull(pit);
    auto* marker = pravik::New<TavroEngine::GameObject>(System::String::New(kPitMarkerName));
    if (TavroEngine::Object::op_Implicit(overlayParent))
        marker->get_transform()->set_parent(overlayParent);
    const Vector2 at = GetAreaPosition(pit->left, pit->top, pit->right, pit->bottom);
    // A world position, set after the parent, so the parent's own place does not shift the marker.
    marker->get_transform()->set_position(Vector3(at.x, at.y, 0.0f));
    // Handed over inactive; the caller has to switch it on.
    marker->SetActive(false);
    return marker;
}

namespace
{
pravik::FieldInfo kWallRectangleFields[] = {
    PRAVIK_FIELD(WallRectangle, row, pravik::kFieldPublic),
    PRAVIK_FIELD(WallRectangle, firstColumn, pravik::kFieldPublic),
    PRAVIK_FIELD(WallRectangle, height, pravik::kFieldPublic),
    PRAVIK_FIELD(WallRectangle, width, pravik::kFieldPublic),
};
// Describes the fields by name and kind. The surface cache, its stamps and loadFault are marked
// kRunTime, unlike the board's own state.
pravik::FieldInfo kFieldManagerFields[] = {
    PRAVIK_FIELD(FieldManager, trapParent, pravik::kFieldPublic),
    PRAVIK_FIELD(FieldManager, decorationParent, pravik::kFieldPublic),
    PRAVIK_FIELD(FieldManager, overlayParent, pravik::kFieldPublic),
    PRAVIK_FIELD(FieldManager, tileParent, pravik::kFieldPublic),
    PRAVIK_FIELD(FieldManager, visualBuilder, pravik::kFieldPublic),
    PRAVIK_FIELD(FieldManager, edgeMap, pravik::kFieldPublic),
    PRAVIK_FIELD(FieldManager, layout, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, columns, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, rows, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, grid, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, cellMarks, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, currentDistances, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, groundFlow, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, flyingFlow, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, groundWaypoints, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, flyingWaypoints, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, walkable, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, entranceTiles, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, exitTiles, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, routes, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, checkpointAreas, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, edgeTiles, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, placedCount, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, prebuiltCount, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, highTierCount, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, blockCache, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, pathNodes, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, pitEdgeTiles, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, customScene, pravik::kFieldPublic),
    PRAVIK_FIELD(FieldManager, cellSurfaces, kRunTime),
    PRAVIK_FIELD(FieldManager, cellSurfacesGrid, kRunTime),
    PRAVIK_FIELD(FieldManager, cellSurfacesEdits, kRunTime),
    PRAVIK_FIELD(FieldManager, cellSurfacesTraits, kRunTime),
    PRAVIK_FIELD(FieldManager, loadFault, kRunTime),
};
// Lists the methods described to the runtime. Inner steps of loading and building, such as
// LoadParsed, CheckLayout and DiscardBoard, are not among them, while the routine RunRail is
// listed as private.
pravik::MethodInfo kFieldManagerMethods[] = {
    PRAVIK_CTOR(FieldManager, kPublicMethod),
    PRAVIK_METHOD(FieldManager, LoadLevel, kPublicMethod),
    PRAVIK_METHOD(FieldManager, LoadLevelWithTileset, kPublicMethod),
    PRAVIK_METHOD(FieldManager, LoadLevelFromFile, kPublicMethod),
    PRAVIK_METHOD(FieldManager, Build, kPublicMethod),
    PRAVIK_METHOD(FieldManager, GetTile, kPublicMethod),
    PRAVIK_METHOD(FieldManager, GetTileAtPosition, kPublicMethod),
    PRAVIK_METHOD(FieldManager, IsInsideGrid, kPublicMethod),
    PRAVIK_METHOD(FieldManager, IsKind, kPublicMethod),
    PRAVIK_METHOD(FieldManager, GetCellCenter, kStaticMethod),
    PRAVIK_METHOD(FieldManager, CellKey, kStaticMethod),
    PRAVIK_METHOD(FieldManager, SetTile, kPublicMethod),
    PRAVIK_METHOD(FieldManager, ClearCellMarks, kPublicMethod),
    PRAVIK_METHOD(FieldManager, GetRoute, kPublicMethod),
    PRAVIK_METHOD(FieldManager, GetRouteLink, kPublicMethod),
    PRAVIK_METHOD(FieldManager, GetRouteStartTile, kPublicMethod),
    PRAVIK_METHOD(FieldManager, FindRouteNumber, kPublicMethod),
    PRAVIK_METHOD(FieldManager, get_Columns, kAccessorMethod),
    PRAVIK_METHOD(FieldManager, get_Rows, kAccessorMethod),
    PRAVIK_METHOD(FieldManager, get_StartGold, kAccessorMethod),
    PRAVIK_METHOD(FieldManager, get_FreeBarricadeCount, kAccessorMethod),
    PRAVIK_METHOD(FieldManager, get_Title, kAccessorMethod),
    PRAVIK_METHOD(FieldManager, TraceRail, kPublicMethod),
    PRAVIK_METHOD(FieldManager, SpawnRailMarker, kPublicMethod),
    PRAVIK_METHOD(FieldManager, RunRail, kPrivateMethod),
    PRAVIK_METHOD(FieldManager, BuildRegionOverlays, kPublicMethod),
    PRAVIK_METHOD(FieldManager, CollectRegion, kPublicMethod),
    PRAVIK_METHOD(FieldManager, GetAreaPosition, kStaticMethod),
    PRAVIK_METHOD(FieldManager, MakePitMarker, kPublicMethod),
    PRAVIK_METHOD(FieldManager, PlaceTrap, kPublicMethod),
    PRAVIK_METHOD(FieldManager, RemoveOccupant, kPublicMethod),
    PRAVIK_METHOD(FieldManager, PlaceAttachedTrap, kPublicMethod),
    PRAVIK_METHOD(FieldManager, RemoveAttachedTrap, kPublicMethod),
    PRAVIK_METHOD(FieldManager, RefreshOccupants, kPublicMethod),
    PRAVIK_METHOD(FieldManager, GetPlacedCount, kPublicMethod),
    PRAVIK_METHOD(FieldManager, GetHighTierCount, kPublicMethod),
    PRAVIK_METHOD(FieldManager, AddTierCount, kPublicMethod),
    PRAVIK_METHOD(FieldManager, GetBuiltTrapCount, kPublicMethod),
    PRAVIK_METHOD(FieldManager, GetRandomRoutePoint, kPublicMethod),
    PRAVIK_METHOD(FieldManager, SpawnObjectAt, kPublicMethod),
    PRAVIK_METHOD(FieldManager, GetNeighbourMask, kPublicMethod),
    PRAVIK_METHOD(FieldManager, HasOpenNeighbour, kPublicMethod),
    PRAVIK_METHOD(FieldManager, RecomputePaths, kPublicMethod),
    PRAVIK_METHOD(FieldManager, CanBlockCell, kPublicMethod),
    PRAVIK_METHOD(FieldManager, GetWallPush, kPublicMethod),
    PRAVIK_METHOD(FieldManager, GetFlowDirection, kPublicMethod),
    PRAVIK_METHOD(FieldManager, GetFlowTarget, kPublicMethod),
    PRAVIK_METHOD(FieldManager, RebuildEdgeMap, kPublicMethod),
};
} // namespace

// WallRectangle is registered as a value type and FieldManager below as a class, each with its
// table from above.
PRAVIK_DEFINE_VALUE_TYPE(WallRectangle,
                         {.image = kGameImage, .name = "WallRectangle", .fields = kWallRectangleFields});
PRAVIK_DEFINE_CLASS(FieldManager, {.image = kGameImage,
                                   .name = "FieldManager",
                                   .fields = kFieldManagerFields,
                                   .methods = kFieldManagerMethods});

} // namespace game
