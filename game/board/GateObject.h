#pragma once
// GateObject: the behaviour of the gate prefabs that a gate cell builds. It
// remembers its tile and gate code and shows a gate and an entrance sprite
// picked from the current tile set's groups for its variant.
#include <cstdint>

#include "game/board/GameBehaviour.h"

namespace game
{

class Tile;

class GateObject : public GameBehaviour
{
    PRAVIK_OBJECT(GateObject, GameBehaviour)
public:
    // Gate codes start at 10; the variant counts from there.
    static constexpr int32_t kFirstGateCode = 10;

    void Ctor() { GameBehaviour::Ctor(); }
    void Init(System::String* name, Tile* onTile, int32_t code);

    Tile* tile;
    int32_t gateCode;
    int32_t variant;
    px2dBaseSprite* entranceSprite; // the second sprite, beside `sprite`
};

} // namespace game
