#pragma once
// FieldManager: the scene behaviour that owns the dungeon board of the
// running level. It reads a level layout, makes one Tile per cell from the
// prefab library's tile prefabs, derives the routes, lays out the pits,
// decorations, rails and prebuilt traps, computes the walking fields, and
// answers cell, route and flow queries for the rest of the level. It is the
// single instance once it builds.
//
// Board geometry: rows x columns cells of 0.24 x 0.24, row 0 at the bottom;
// a point lies in column int(x / 0.24) and row int(y / 0.24), truncated
// toward zero; a cell key packs column | row << 8 (columns stay below 256).
//
// Layouts from the custom-level folder are outside data: they are checked
// whole before anything is built (one error names the file and the fault),
// and only plain document names inside that folder are read.
#include <cstdint>
#include <string>
#include <utility>

#include "game/board/CheckpointArea.h"
#include "game/board/FlowShortcuts.h"
#include "game/board/Route.h"
#include "game/data/GameEnums.h"
#include "game/data/LevelLayout.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/HashSet.h"
#include "platform/pravik/collections/List.h"

namespace game
{

class FieldVisualBuilder;
class px2dTileMap;
class Tile;
class Trap;
class Unit;

// A rectangle of solid cells that one wall collider covers.
struct WallRectangle
{
    int32_t row; // its top row
    int32_t firstColumn;
    int32_t height;
    int32_t width;
};
PRAVIK_VALUE_TYPE(WallRectangle);

// What a marked cell shows: a prefab id or shape number, and quarter turns.
struct CellPlacement
{
    int32_t id;
    int32_t turns;
};

class FieldManager final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(FieldManager, TavroEngine::PravikBehaviour)
public:
    template <typename K, typename V> using Map = System::Collections::Generic::Dictionary<K, V>;
    template <typename T> using List = System::Collections::Generic::List<T>;
    using FlowLegs = List<FlowField*>;

    static constexpr float kCellWidth = 0.24f;
    static constexpr float kCellHeight = 0.24f;
    static constexpr int32_t kNoCell = -100; // the excluded cell (-100, -100): none
    static constexpr int32_t kMaxColumns = 256;
    static constexpr const char* kLayoutPrefix = "levels/";
    static constexpr const char* kWavePrefix = "waves/";
    static constexpr const char* kCustomLevelScene = "CustomLevel";
    static constexpr int32_t kRailMarkerDecoration = 2;
    static constexpr const char* kPitMarkerName = "Pit marker";
    static constexpr const char* kRegionOverlayPath = "board/region overlay";

    void Ctor();

    // Loading: each parses the layout and builds the board; false (with the
    // fault logged and kept in get_LoadFault) when the layout cannot be read
    // or built.
    bool LoadLevel(System::String* name);
    bool LoadLevelWithTileset(System::String* name, System::String* tileset);
    // A custom level: folder/name.json under the custom-level root.
    bool LoadLevelFromFile(System::String* folder, System::String* name);
    void Build(LevelLayout* level);
    // The custom-level root folder (the persistent data folder by default).
    static System::String* GetCustomLevelRoot();
    static void SetCustomLevelRoot(System::String* root);
    // The fault that keeps a layout from being built, or empty: cell glyphs,
    // route markers, checkpoint masks and prebuilt cells; a custom layout
    // must also be rectangular, below 256 columns, with a "!" in each mask
    // and start cells for every route.
    static std::string CheckLayout(LevelLayout* level, bool custom);
    // Destroys what a failed build made and leaves no board.
    void DiscardBoard();
    // Why the last load built no board, as logged; null after one that built it.
    System::String* get_LoadFault() { return loadFault; }

    // Cells.
    Tile* GetTile(int32_t row, int32_t col);
    Tile* GetTileAtPosition(float x, float y);
    bool IsInsideGrid(int32_t row, int32_t col)
    {
        return row >= 0 && row < rows && col >= 0 && col < columns;
    }
    bool IsKind(int32_t row, int32_t col, int32_t kind);
    // What a thrown piece meets at a point: no tile, open floor, a solid
    // cell (neither walkable nor a pit) whose tile stands where it lies, a
    // pit, or a solid cell whose tile says it lies elsewhere (the caller
    // reads that tile). Kept as a byte per cell while no board's cells and
    // no tile's walking traits changed: a frame of debris asks for
    // thousands of points, and a tile object read for each one misses the
    // cache nearly every time.
    enum CellSurface : uint8_t
    {
        kNoTile,
        kOpenCell,
        kSolidCell,
        kPitCell,
        kSolidCellElsewhere,
    };
    CellSurface GetCellSurfaceAtPosition(float x, float y);
    static TavroEngine::Vector2 GetCellCenter(int32_t row, int32_t col);
    static int32_t CellKey(int32_t row, int32_t col) { return col | (row << 8); }
    static int32_t KeyRow(int32_t key) { return key >> 8; }
    static int32_t KeyCol(int32_t key) { return key & 255; }
    void SetTile(int32_t row, int32_t col, Tile* tile, bool replace);
    Tile* CreateTile(int32_t row, int32_t col, int32_t kind, bool replace);
    void ClearCellMarks();
    static int32_t MapCellValue(int32_t value);

    // Routes.
    // A board that was never built has no routes: asking raises, as for any
    // route it lacks.
    Route* GetRoute(int32_t number) { return pravik::NotNull(routes)->get_Item(number); }
    CheckpointArea* GetRouteLink(int32_t checkpoint)
    {
        return pravik::NotNull(checkpointAreas)->get_Item(checkpoint);
    }
    Tile* GetRouteStartTile(int32_t number) { return GetRoute(number)->startTiles->get_Item(0); }
    int32_t FindRouteNumber(int32_t startMarker, int32_t endMarker);

    int32_t get_Columns() { return columns; }
    int32_t get_Rows() { return rows; }
    int32_t get_StartGold() { return layout ? layout->startGold : 0; }
    int32_t get_FreeBarricadeCount() { return layout ? layout->freeBarricadeCount : 0; }
    List<SacrificialPitInfo*>* get_SacrificialPits() { return layout ? layout->sacrificialPits : nullptr; }
    System::String* get_Title() { return layout ? layout->title : nullptr; }
    List<Tile*>* get_EntranceTiles() { return entranceTiles; }
    Map<int32_t, Route*>* get_Routes() { return routes; }

    // Rails: the course from a cell, left, up, right, down first.
    List<Tile*>* TraceRail(int32_t row, int32_t col);
    TavroEngine::Vector2 GetMidPoint(Tile* a, Tile* b);
    // The decoration prefab 2 under the decoration parent, midway between the
    // rail's start and end cells (at zero when either is off the board).
    TavroEngine::GameObject* SpawnRailMarker(RailInfo* rail);
    // Traces the rail once, then sends a rolling hazard down it every
    // interval of game time: the gold one (2) one time in ten, the explosive
    // one (1) two in ten, else the plain one (0).
    pravik::Routine RunRail(RailInfo* rail);
    // One overlay per connected region of tiles flyers cross, under the
    // overlay parent; nothing (and an error) without the overlay prefab.
    void BuildRegionOverlays();
    // The tile's region: the tiles of its kind reached over the four sides
    // (left, up, right, down first), each marked in the visited set.
    List<Tile*>* CollectRegion(Tile* tile, System::Collections::Generic::HashSet<int32_t>* visited);
    // The world centre of a rectangle of cells, its bounds inclusive.
    static TavroEngine::Vector2 GetAreaPosition(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // A sacrificial pit's marker: hidden, under the overlay parent, at the
    // pit's centre; the pit shows it while it waits for a tap.
    TavroEngine::GameObject* MakePitMarker(SacrificialPitInfo* pit);

    // Occupants and counters.
    Trap* PlaceTrap(int32_t row, int32_t col, TrapType kind, int32_t facing, bool prebuilt);
    void RemoveOccupant(int32_t row, int32_t col);
    Trap* PlaceAttachedTrap(int32_t row, int32_t col, int32_t prefabId);
    void RemoveAttachedTrap(int32_t row, int32_t col);
    void RefreshOccupants(int32_t firstColumn, int32_t lastRow, int32_t lastColumn, int32_t firstRow);
    int32_t GetPlacedCount(TrapType kind) { return placedCount->get_Item(kind); }
    int32_t GetHighTierCount(TrapType kind) { return highTierCount->get_Item(kind); }
    void AddTierCount(TrapType kind, int32_t delta);
    int32_t GetBuiltTrapCount();
    void ResetTrapCounters();
    // A unit of the kind at a random start cell of the route, up to 0.1 off
    // its centre on each axis (a route without start cells fails the draw).
    Unit* GetRandomRoutePoint(int32_t unitKind, int32_t routeNumber);
    Unit* SpawnObjectAt(int32_t unitKind, int32_t routeNumber, float x, float y);
    int32_t GetNeighbourMask(int32_t row, int32_t col);
    // Whether none of the four side neighbours is walkable (gates block),
    // and whether none of the eight is; a neighbour off the grid is not.
    void GetNeighbourEnclosure(int32_t row, int32_t col, bool& noSideWalkable, bool& noNeighbourWalkable);
    // Whether one of the eight neighbours on the grid is open ground.
    bool HasOpenGroundNeighbour(int32_t row, int32_t col);
    // A gate cell's gate: the gate prefab of its code (code - 10; id -1 when
    // the library has none) turned to face its first walkable side
    // neighbour (down, left, up, right: 0-3 quarter turns).
    CellPlacement GetGatePlacement(int32_t row, int32_t col);
    // A route endpoint's look: shape 2 for the upper-right cell of a 2 x 2
    // block of endpoints (its picture centres on the block), 3 for a lone
    // endpoint, 1 otherwise; no turn.
    CellPlacement GetEndpointShape(int32_t row, int32_t col);
    bool HasOpenNeighbour(int32_t row, int32_t col);
    // Neighbours (left, below, right, above) whose occupant is of trapClass.
    int32_t GetSameTrapMask(int32_t row, int32_t col, pravik::ClassInfo* trapClass);
    // first: closed on all four sides; second: also closed above-left and
    // open below-left, below-right and above-right.
    std::pair<bool, bool> GetEnclosure(int32_t row, int32_t col);

    // Walking fields.
    void CollectWalkableNeighbours(List<Tile*>* into, int32_t row, int32_t col, bool flying, bool diagonals);
    pravik::Array<PathNode*>* BuildDistanceField(List<Tile*>* targets, bool flying, int32_t excludedRow,
                                                 int32_t excludedCol, CheckpointArea* area, bool restricted);
    TavroEngine::Vector2 GetStepDirection(int32_t row, int32_t col, int32_t targetNumber);
    void RecomputePaths(bool ground, bool flying);
    bool CanBlockCell(int32_t row, int32_t col);
    TavroEngine::Vector2 GetWallPush(bool flying, float x, float y);
    TavroEngine::Vector2 GetFlowDirection(int32_t route, int32_t leg, bool flying, float x, float y);
    TavroEngine::Vector2 GetFlowTarget(int32_t route, int32_t leg, bool flying, float x, float y);
    bool IsWalkable(int32_t layer, int32_t row, int32_t col);
    int32_t NodeIndex(int32_t row, int32_t col) { return row * columns + col; }

    // Piece choices of the board's drawing.
    std::pair<int32_t, int32_t> GetWallPiece(int32_t row, int32_t col);
    int32_t GetWallCornerMask(int32_t row, int32_t col);
    std::pair<int32_t, int32_t> GetRailPiece(int32_t row, int32_t col);
    int32_t GetAbyssMask(int32_t row, int32_t col);
    int32_t GetAbyssCornerMask(int32_t row, int32_t col);
    bool IsPitBlockCorner(int32_t row, int32_t col);
    int32_t GetPitEdgeTile(int32_t mask, int32_t style, bool leftOpen, bool aboveOpen, bool rightOpen,
                           bool belowOpen);
    std::pair<int32_t, int32_t> GetEntrancePiece(int32_t row, int32_t col);
    std::pair<int32_t, int32_t> GetExitPiece(int32_t row, int32_t col);
    bool HasRailNeighbour(int32_t row, int32_t col);
    int32_t CountRailNeighbours(int32_t row, int32_t col);
    bool CanExtendRail(int32_t row, int32_t col);
    // The edge layer: one tile value per cell below the top row (-1 empty),
    // repainted at every build and whenever a barricade comes or goes.
    void RebuildEdgeMap();
    int32_t GetEdgeTile(int32_t row, int32_t col) { return edgeTiles->Data()[NodeIndex(row, col)]; }
    // The wall rectangles, largest first, ties to the lower row.
    static WallRectangle FindLargestRectangle(pravik::Array<int32_t>* heights, int32_t row);
    List<WallRectangle>* FindWallRectangles();

    // Scene references.
    TavroEngine::Transform* trapParent;
    TavroEngine::Transform* decorationParent;
    TavroEngine::Transform* overlayParent;
    TavroEngine::Transform* tileParent;
    FieldVisualBuilder* visualBuilder; // may be null: the board is not drawn
    LevelLayout* layout;
    int32_t columns;
    int32_t rows;
    List<List<Tile*>*>* grid; // grid[row][col]; null where no tile exists
    pravik::Array<int32_t>* cellMarks;
    pravik::Array<PathNode*>* currentDistances;
    Map<int32_t, FlowLegs*>* groundFlow;
    Map<int32_t, FlowLegs*>* flyingFlow;
    Map<int32_t, FlowLegs*>* groundWaypoints;
    Map<int32_t, FlowLegs*>* flyingWaypoints;
    pravik::Array<bool>* walkable; // [layer, row, col]: 0 ground, 1 flying
    List<Tile*>* entranceTiles;
    List<Tile*>* exitTiles;
    Map<int32_t, Route*>* routes;
    Map<int32_t, CheckpointArea*>* checkpointAreas;
    pravik::Array<int32_t>* edgeTiles;
    px2dTileMap* edgeMap;                  // may be null: the edge layer is kept in edgeTiles only
    Map<TrapType, int32_t>* placedCount;   // on the board, prebuilt ones included
    Map<TrapType, int32_t>* prebuiltCount; // prebuilt ones still standing
    Map<TrapType, int32_t>* highTierCount; // at a tier above 2
    Map<int32_t, bool>* blockCache;        // by cell key, until the next recomputation
    pravik::Array<PathNode*>* pathNodes;
    pravik::Array<int32_t>* pitEdgeTiles; // [2, 20]: edge tiles of abyss cells, one row per style
    bool customScene;                     // no oriented pieces, decorations or rails
    // Run time: a CellSurface per cell (row * columns + col) and what it
    // was read under.
    pravik::Array<uint8_t>* cellSurfaces;
    List<List<Tile*>*>* cellSurfacesGrid;
    uint32_t cellSurfacesEdits;
    uint64_t cellSurfacesTraits;
    System::String* loadFault; // run time

    static FieldManager* Instance;
    // Counts the changes of any board's cells and their traps (a trap placed
    // or taken off, a tile set, a board built or discarded), so that a copy
    // of them knows when to read them again. Code that writes a tile's trap
    // itself calls NoteTrapCellsChanged after.
    static uint32_t trapCellEdits;
    static void NoteTrapCellsChanged() { ++trapCellEdits; }
    static const int32_t kRowSteps[4];
    static const int32_t kColumnSteps[4];
    static const int32_t kNeighbourColumnSteps[8];
    static const int32_t kNeighbourRowSteps[8];

private:
    // Logs the fault, keeps it as the load's and answers false.
    bool RefuseLoad(const std::string& fault);
    bool LoadParsed(System::String* text, const std::string& document, System::String* tileset, bool custom);
    void ReadCellSurfaces();
    void ReadRoutes();
    void ReadBoardText();
    void MarkNoBuildZones();
    void MarkExitZones();
    void BuildCheckpointAreas();
    void ApplySacrificialPits();
    void PlaceDecorations();
    void SetUpRails();
    void PlaceOrientedPiece(Tile* tile, int32_t row, int32_t col, int32_t facing);
    void PlacePrebuiltTraps();
    void OnBarricadeChanged(int32_t row, int32_t col);
    Map<int32_t, FlowLegs*>* FlowOf(bool flying, bool waypoints);
    bool IsAbyss(int32_t row, int32_t col) { return IsKind(row, col, 2); }
    bool IsWallCell(int32_t row, int32_t col);
    bool IsRailCell(int32_t row, int32_t col);
};

} // namespace game
