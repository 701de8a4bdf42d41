#pragma once
// RailCart: a cart of the board's rails. The board sends one down a traced
// course (a list of tiles from the rail's start) with its kind 0, 1 or 2;
// the cart then rides from tile centre to tile centre on game time, faster
// the higher its kind, and removes itself at the course's end.
#include <cstdint>

#include "game/battle/board/GameBehaviour.h"
#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Collections/List.h"

namespace game
{

class Tile;

class RailCart final : public GameBehaviour
{
    PRAVIK_OBJECT(RailCart, GameBehaviour)
public:
    // World units per second of game time of kind 0; each kind above adds
    // half as much again.
    static constexpr float kBaseSpeed = 0.72f;

    void Ctor();

    // Stands the cart on the course's first tile. A null or empty course
    // removes the cart at once.
    void Begin(System::Collections::Generic::List<Tile*>* course, int32_t kind);
    void Update();
    float get_Speed() { return kBaseSpeed * (1.0f + 0.5f * float(cartKind)); }

    System::Collections::Generic::List<Tile*>* course;
    int32_t cartKind;
    int32_t nextIndex; // the course tile the cart heads for
};

} // namespace game
