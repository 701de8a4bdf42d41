#pragma once
// LoadoutSlotCard: a slot card of the load-out screen; pressing it empties
// its slot: slots 0-9 hold traps, the others the spell.
#include <cstdint>

#include "game/hud/BuildCard.h"

namespace game
{

class TrapLoadoutPanel;

class LoadoutSlotCard final : public BuildCard
{
    PRAVIK_OBJECT(LoadoutSlotCard, BuildCard)
public:
    static constexpr int32_t kTrapSlots = 10;

    void Ctor() { BuildCard::Ctor(); }

    void OnPress() override;

    TrapLoadoutPanel* menu; // may be null: the screen's menu is found then
};

} // namespace game
