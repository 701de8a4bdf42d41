#pragma once
// PlayerLevelInfo: one player level: the load-out slots (from the document),
// the experience step and the upgrade points (computed).
#include <cstdint>

#include "game/plugins/GameMetadata.h"

namespace game
{

class PlayerLevelInfo final : public pravik::Object
{
    PRAVIK_OBJECT(PlayerLevelInfo, pravik::Object)
public:
    // The document's records: nothing computed.
    void Ctor() {}
    // Level L (from 1): the experience step in single precision, 10 % off
    // from level 20 on, in whole hundreds; L points from level 2 on.
    void Ctor(int32_t level);

    static int32_t ExperienceStep(int32_t level);

    // The player data's names of the three numbers.
    int32_t get_SlotCount() { return slotCount; }
    int32_t get_ExpStep() { return exp; }
    int32_t get_GemReward() { return points; }

    int32_t slotCount;
    int32_t exp;    // experience to pass this level
    int32_t points; // upgrade points granted on reaching it
};

} // namespace game
