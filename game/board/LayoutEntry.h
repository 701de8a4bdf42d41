#pragma once
// LayoutEntry: one trap of a saved board layout, as the battle's start
// records it and a retry rebuilds it: the kind, its cell, the cell it is
// linked to (for the linked kind), its direction and its tier.
#include <cstdint>

#include "game/plugins/GameMetadata.h"

namespace game
{

class LayoutEntry final : public pravik::Object
{
    PRAVIK_OBJECT(LayoutEntry, pravik::Object)
public:
    void Ctor() {}

    int32_t kind;
    int32_t row;
    int32_t column;
    int32_t linkRow;
    int32_t linkColumn;
    int32_t direction;
    int32_t tier;
};

// The trap records call the same entry a placed-trap entry.
using PlacedTrapEntry = LayoutEntry;

} // namespace game
