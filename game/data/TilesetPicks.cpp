// The tileset's random sprite picks, apart from the record's metadata so
// that the record reads without the engine's random source (the documents'
// fuzz target links the records alone).
#include "game/data/TilesetInfo.h"
#include "managed/engine/core/Random.h"

namespace game
{

namespace
{
// The shared last step of the picks by name: it turns a group into one of its names, each equally
// likely.
System::String* PickFrom(TilesetInfo::Names* names)
{
    pravik::NotNull(names);
    // An empty group has to stop here, since no index into it would be valid.
    if (names->Length() == 0)
        pravik::ThrowInvalidOperation("A tileset group holds no sprite name.");
    // The index stays within the array because the integer Range leaves out its upper bound.
    return names->Data()[TavroEngine::Random::Range(0, int32_t(names->Length()))];
}

// Piece numbers start at -1, so the table index is one higher: -1 gives "corner" at 0 and 5 gives
// "full" at 6.
const char* PieceKey(int32_t piece)
{
    if (piece < -1 || piece > 5)
        pravik::ThrowArgumentOutOfRange("piece");
    return TilesetInfo::kPieceKeys[piece + 1];
}
} // namespace

System::String* TilesetInfo::Fluid(const char* key)
{
    // get_Item fails on a missing key instead of giving null, so a tileset must hold each themed
    // text that is asked for.
    return pravik::NotNull(fluid)->get_Item(System::String::New(key));
}

bool TilesetInfo::IsOptionOn()
{
    // The comparison is exact, so "On" counts as off, while a missing option entry is an error and
    // not off.
    return System::String::Equals(Fluid(kOptionKey), System::String::New(kOptionOnText));
}

System::String* TilesetInfo::PickVariant(Map<int32_t, Names*>* groups, int32_t variant)
{
    Names* names = nullptr;
    // The fallback covers an absent variant alone. A variant that is present with a null or empty
    // group still fails in PickFrom, and so does the lookup when group 1 is absent too.
    if (!pravik::NotNull(groups)->TryGetValue(variant, &names))
        names = groups->get_Item(kFallbackVariant);
    return PickFrom(names);
}

TileSpriteInfo* TilesetInfo::PickFloorVariant()
{
    pravik::NotNull(floor);
    if (floor->Length() == 0)
        pravik::ThrowInvalidOperation("A tileset has no floor sprite.");
    // A list of one has no other variant to take.
    if (TavroEngine::Random::Range(0.0f, 1.0f) < 0.5f || floor->Length() == 1)
        return floor->Data()[0];
    // Starting at 1 leaves the first variant out, so with three variants the chances are 50, 25
    // and 25 percent.
    return floor->Data()[TavroEngine::Random::Range(1, int32_t(floor->Length()))];
}

System::String* TilesetInfo::PickWallSprite(int32_t piece)
{
    return PickFrom(pravik::NotNull(wall)->get_Item(System::String::New(PieceKey(piece))));
}

System::String* TilesetInfo::PickSpikedWallSprite(int32_t piece)
{
    return PickFrom(pravik::NotNull(spikedwall)->get_Item(System::String::New(PieceKey(piece))));
}

System::String* TilesetInfo::PickAbyssSprite(bool edge)
{
    return PickFrom(
        pravik::NotNull(abyss)->get_Item(System::String::New(edge ? kAbyssEdgeKey : PieceKey(5))));
}

System::String* TilesetInfo::PickAbyssCentreSprite()
{
    Names* corners = nullptr;
    // Corners are optional, so these cases are caught before PickFrom, which would throw on a null
    // or empty group.
    if (abyss == nullptr || !abyss->TryGetValue(System::String::New(PieceKey(-1)), &corners) ||
        corners == nullptr || corners->Length() == 0)
        return nullptr;
    return PickFrom(corners);
}

System::String* TilesetInfo::PickObstacleSprite()
{
    return PickFrom(obstacle);
}

System::String* TilesetInfo::PickRailSprite(bool straight)
{
    return PickFrom(pravik::NotNull(rail)->get_Item(System::String::New(kRailKeys[straight ? 0 : 1])));
}

System::String* TilesetInfo::PickRailEndSprite(int32_t mark)
{
    return PickFrom(pravik::NotNull(rail)->get_Item(System::String::New(kRailKeys[mark == 1 ? 2 : 3])));
}

} // namespace game
