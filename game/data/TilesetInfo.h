#pragma once
// TilesetInfo: the sprite names of every cell kind for one look of the
// dungeon, and TileSpriteInfo, one floor variant. The board builder picks
// among the names; the current tileset is the one of the board being built.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Collections/Dictionary.h"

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

    void Ctor() {}

    pravik::Array<TileSpriteInfo*>* floor;
    Map<int32_t, Names*>* gate;
    Map<int32_t, Names*>* entrance;
    Map<System::String*, Names*>* wall;
    Map<System::String*, Names*>* abyss;
    Names* obstacle;
    Map<System::String*, Names*>* rail;
    Map<System::String*, Names*>* spikedwall;
    Map<System::String*, System::String*>* fluid;

    // The tileset of the board being built (set by the field manager).
    static TilesetInfo* s_Current;
};

} // namespace game
