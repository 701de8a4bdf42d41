#pragma once
// LevelLayout: a stage's level layout document, the board the field manager
// builds: the board text (one string a row, the last string row 0), the
// routes, checkpoint masks, decorations, rails, sacrificial pits and prebuilt
// traps. Plain data read with JsonText.
//
// Board text, one character a cell: hex digits are cell values ("0", "4"
// floor, "1" wall, "2" abyss, "3" exit ground, "5" obstacle, "6" rail, "7"-"9"
// exits, "a"-"f" in either case entrances 10-15); kOrientedPieceGlyphs carry
// an oriented piece facing 0, 90, 180, 270 degrees on a floor cell, and
// kSpikedWallGlyphs are spiked walls facing down, left, up, right.
#include <cstdint>

#include "game/data/GameEnums.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace game
{

// A prop on a cell; type is its prefab's id in the prefab library.
class DecorationInfo final : public pravik::Object
{
    PRAVIK_OBJECT(DecorationInfo, pravik::Object)
public:
    void Ctor() {}

    int32_t type;
    int32_t row;
    int32_t col;
    int32_t rotation; // degrees about the viewing axis
};

// A cart rail between two cells; the rail cells between them are the
// board's kind-6 cells.
class RailInfo final : public pravik::Object
{
    PRAVIK_OBJECT(RailInfo, pravik::Object)
public:
    void Ctor() {}

    int32_t startRow;
    int32_t startCol;
    int32_t endRow;
    int32_t endCol;
    float interval; // seconds between two carts
};

// A rectangle of abyss cells (all bounds inclusive) that counts the units
// sacrificed into it.
class SacrificialPitInfo final : public pravik::Object
{
    PRAVIK_OBJECT(SacrificialPitInfo, pravik::Object)
public:
    void Ctor() {}

    int32_t left;
    int32_t bottom;
    int32_t right;
    int32_t top;
    bool isRepeatable;
    int32_t effectID;
    int32_t sacrificeCount;
};

// A trap standing on the board from the start.
class PrebuiltTrapInfo final : public pravik::Object
{
    PRAVIK_OBJECT(PrebuiltTrapInfo, pravik::Object)
public:
    void Ctor() {}

    int32_t row;
    int32_t col;
    TrapType type;
    int32_t tier;      // 0 for the base kind
    int32_t direction; // 0-3
};

class LevelLayout final : public pravik::Object
{
    PRAVIK_OBJECT(LevelLayout, pravik::Object)
public:
    template <typename T> using List = System::Collections::Generic::List<T>;

    static constexpr const char* kDefaultTileset = "dungeon";
    static constexpr char kOrientedPieceGlyphs[4] = {'>', '^', '<', 'v'};
    static constexpr char kSpikedWallGlyphs[4] = {'w', 'x', 'y', 'z'};

    void Ctor() { tileset = System::String::New(kDefaultTileset); }

    System::String* title;
    int32_t startGold;
    List<List<System::String*>*>* route; // [start], [start, end] or [start, checkpoint, end], in hex
    List<System::String*>* field;        // the board text, top row first
    System::String* tileset;
    List<DecorationInfo*>* decorations;
    List<RailInfo*>* rails;
    // Masks shaped like the board: "1" outside the area, "!" its target cell.
    System::Collections::Generic::Dictionary<int32_t, List<System::String*>*>* checkpoints;
    int32_t freeBarricadeCount;
    List<SacrificialPitInfo*>* sacrificialPits;
    List<PrebuiltTrapInfo*>* prebuiltTraps;
};

} // namespace game
