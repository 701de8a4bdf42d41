#pragma once
// TilesetInfo: the sprite names of every cell kind for one look of the
// dungeon, its themed texts (backdrops, an on/off option, the gore effect),
// and TileSpriteInfo, one floor variant. The board builder, the tiles, the
// gates and the units pick among the names; the tile set of the level being
// played is Tile::CurrentTileSet.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/collections/Dictionary.h"

namespace game
{

class TileSpriteInfo final : public pravik::Object
{
    PRAVIK_OBJECT(TileSpriteInfo, pravik::Object)
public:
    void Ctor() {}

    System::String* name;
    bool rotationEnabled; // the builder may turn it by a multiple of 90 degrees
};

class TilesetInfo final : public pravik::Object
{
    PRAVIK_OBJECT(TilesetInfo, pravik::Object)
public:
    using Names = pravik::Array<System::String*>;
    template <typename K, typename V> using Map = System::Collections::Generic::Dictionary<K, V>;

    // The map keys of the wall and spiked-wall pieces -1 (the corner
    // overlay) to 5, and of the abyss and rail groups.
    static constexpr const char* kPieceKeys[7] = {"corner", "lone", "end", "bend", "straight", "tee", "full"};
    static constexpr const char* kAbyssEdgeKey = "edge";
    static constexpr const char* kRailKeys[4] = {"straight", "bend", "start", "end"};
    // The themed texts' keys, and the option's on-text (compared exactly).
    static constexpr const char* kBackdropAKey = "backdropA";
    static constexpr const char* kBackdropBKey = "backdropB";
    static constexpr const char* kOptionKey = "option";
    static constexpr const char* kGoreKey = "gore";
    static constexpr const char* kOptionOnText = "on";
    // A gate or entrance variant the map lacks takes this group.
    static constexpr int32_t kFallbackVariant = 1;

    void Ctor() {}

    System::String* GetBackdropSpriteA() { return Fluid(kBackdropAKey); }
    System::String* GetBackdropSpriteB() { return Fluid(kBackdropBKey); }
    bool IsOptionOn();
    System::String* GetGoreSpriteName() { return Fluid(kGoreKey); }

    // Random picks, each uniform over its group. The floor: the first
    // variant half the time, else one of the others (the first again when
    // there is no other). A missing group or piece kind fails as a data error.
    TileSpriteInfo* PickFloorVariant();
    System::String* PickFloorSprite() { return pravik::NotNull(PickFloorVariant())->name; }
    // A name of the variant's group, or of group 1 when the map has none
    // for the variant.
    System::String* PickGateSprite(int32_t variant) { return PickVariant(gate, variant); }
    System::String* PickEntranceSprite(int32_t variant) { return PickVariant(entrance, variant); }
    System::String* PickWallSprite(int32_t piece);
    System::String* PickSpikedWallSprite(int32_t piece);
    // The rim of an abyss cell (true), or its full piece (false).
    System::String* PickAbyssSprite(bool edge);
    // Null when the tileset has no abyss corners.
    System::String* PickAbyssCentreSprite();
    System::String* PickObstacleSprite();
    System::String* PickRailSprite(bool straight);
    // The start sprite for mark 1, the end sprite for any other.
    System::String* PickRailEndSprite(int32_t mark);

    pravik::Array<TileSpriteInfo*>* floor;
    Map<int32_t, Names*>* gate;
    Map<int32_t, Names*>* entrance;
    Map<System::String*, Names*>* wall;
    Map<System::String*, Names*>* abyss;
    Names* obstacle;
    Map<System::String*, Names*>* rail;
    Map<System::String*, Names*>* spikedwall;
    Map<System::String*, System::String*>* fluid;

private:
    System::String* Fluid(const char* key);
    System::String* PickVariant(Map<int32_t, Names*>* groups, int32_t variant);
};

} // namespace game
