#pragma once
// Decoration: the base of the props the board places from the level layout.
// A plain prop neither reacts to its set-up nor breaks; BreakableDecoration
// blocks its cell for ground units until something breaks it, and then
// flies off as a projectile along its facing and opens the cell again.
#include <cstdint>

#include "game/board/GameBehaviour.h"

namespace game
{

class Decoration : public GameBehaviour
{
    PRAVIK_OBJECT(Decoration, GameBehaviour)
public:
    void Ctor() { GameBehaviour::Ctor(); }

    // The board's call once the prop stands on its cell.
    virtual void SetUp(int32_t row, int32_t column, int32_t rotation);
    // Whether the prop broke (and is gone).
    virtual bool Break();
};

class BreakableDecoration final : public Decoration
{
    PRAVIK_OBJECT(BreakableDecoration, Decoration)
public:
    // The library prefab launched as the broken prop.
    static constexpr int32_t kBrokenPrefabId = 4;
    // Placed traps this many cells around it are refreshed when it breaks.
    static constexpr int32_t kRefreshReach = 3;

    void Ctor() { Decoration::Ctor(); }

    void SetUp(int32_t row, int32_t column, int32_t rotation) override;
    bool Break() override;

    int32_t row;
    int32_t column;
    int32_t facing; // 0 down, 1 left, 2 up, 3 right
};

} // namespace game
