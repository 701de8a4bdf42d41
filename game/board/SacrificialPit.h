#pragma once
// SacrificialPit: one sacrificial pit of the running stage, made by the flow
// manager from the level layout's entry. It counts the units that die in
// its area; once full it fires (the gold and hidden-stage effects at once,
// the strike when the player taps its marker) and refills, and a pit that
// does not repeat then stays closed with a full count.
#include <cstdint>

#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Object.h"

namespace TavroEngine
{
class GameObject;
}

namespace game
{

class SacrificialPitInfo;

class SacrificialPit final : public pravik::Object
{
    PRAVIK_OBJECT(SacrificialPit, pravik::Object)
public:
    // Effects 1 and 2 fire as the pit fills; every other one waits for a tap.
    static constexpr int32_t kStrikeEffect = 0, kHiddenStageEffect = 1, kGoldEffect = 2;

    void Ctor(SacrificialPitInfo* pitEntry, int32_t pitIndex);

    void SetRemaining(int32_t value);
    // Takes one sacrifice; true when that filled the pit.
    bool Sacrifice();
    void Refill();

    bool get_IsActive() { return active; }
    bool get_IsEmpty() { return remaining <= 0; }
    int32_t get_EffectType();
    int32_t get_Capacity();
    int32_t get_Remaining() { return remaining; }
    TavroEngine::Vector2 get_Position() { return position; }
    TavroEngine::GameObject* get_Marker() { return marker; }

    int32_t index;
    int32_t remaining;
    SacrificialPitInfo* entry;
    bool active;
    TavroEngine::GameObject* marker;
    TavroEngine::Vector2 position;

private:
    void ShowMarker(bool shown);
};

} // namespace game
