#pragma once
// The trap and spell records of kinds that may have none: saved load-outs,
// bar cards and unlock checks ask about kinds the game data may not hold,
// and answer null instead of the repository's lookup error.
#include <cstdint>

#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/TrapInfo.h"

namespace game
{

inline TrapInfo* FindTrapInfo(int32_t kind)
{
    TrapInfo* info = nullptr;
    if (DataRepository::Instance != nullptr && DataRepository::Instance->traps != nullptr)
        DataRepository::Instance->traps->TryGetValue(TrapType(kind), &info);
    return info;
}

inline SpellInfo* FindSpellInfo(int32_t spell)
{
    SpellInfo* info = nullptr;
    if (DataRepository::Instance != nullptr && DataRepository::Instance->spells != nullptr)
        DataRepository::Instance->spells->TryGetValue(SpellType(spell), &info);
    return info;
}

} // namespace game
