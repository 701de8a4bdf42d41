#pragma once
// UnlockCondition: what a trap kind, spell or mode needs before it is
// offered: a player level and, optionally, a cleared stage.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/String.h"

namespace game
{

class UnlockCondition final : public pravik::Object
{
    PRAVIK_OBJECT(UnlockCondition, pravik::Object)
public:
    void Ctor() {}

    // False below the level; then true without a stage, else true exactly
    // when the stage was cleared (at least one gem). Without user data the
    // player is at level 1 with nothing cleared.
    bool IsMet();

    int32_t level;         // player level to reach
    System::String* stage; // "uniqueID" of a stage to clear; null or empty for none
};

} // namespace game
