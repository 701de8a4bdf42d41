#pragma once
// FieldManager: the scene behaviour that owns the dungeon board of the
// running level. It registers itself as the single instance when it builds.
#include <cstdint>

#include "game/data/GameEnums.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Collections/Dictionary.h"

namespace game
{

class FieldManager final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(FieldManager, TavroEngine::PravikBehaviour)
public:
    template <typename K, typename V> using Map = System::Collections::Generic::Dictionary<K, V>;

    void Ctor();

    // Trap counters by kind (a kind outside the enumeration is the map's
    // missing-key failure).
    int32_t GetPlacedCount(TrapType kind) { return placedCount->get_Item(kind); }
    int32_t GetHighTierCount(TrapType kind) { return highTierCount->get_Item(kind); }
    void AddTierCount(TrapType kind, int32_t delta);
    // Traps the player built: all placed ones but the prebuilt still standing.
    int32_t GetBuiltTrapCount();
    // Every kind's three counters back to 0.
    void ResetTrapCounters();

    Map<TrapType, int32_t>* placedCount;   // standing on the board, prebuilt ones included
    Map<TrapType, int32_t>* prebuiltCount; // prebuilt ones still standing
    Map<TrapType, int32_t>* highTierCount; // at a tier above 2

    static FieldManager* Instance;
};

} // namespace game
