/*
 * Keeps three trap counters per kind for the board: placed, prebuilt and high tier. The
 * constructor only creates empty maps; ResetTrapCounters gives each kind its entry, so it has to
 * run before a counter is read or changed by kind.
 */
#include "game/data/board/FieldManager.h"

#include "game/plugins/GameMetadata.h"

namespace game
{

FieldManager* FieldManager::Instance = nullptr;

void FieldManager::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    placedCount = pravik::New<Map<TrapType, int32_t>>();
    prebuiltCount = pravik::New<Map<TrapType, int32_t>>();
    highTierCount = pravik::New<Map<TrapType, int32_t>>();
}

void FieldManager::AddTierCount(TrapType kind, int32_t delta)
{
    // The read comes first and fails for a kind without an entry, so a counter is not created
    // here. A negative delta lowers the count.
    highTierCount->set_Item(kind, highTierCount->get_Item(kind) + delta);
}

int32_t FieldManager::GetBuiltTrapCount()
{
    // With 7 traps placed, 3 of them prebuilt, the answer is 4. Empty maps give 0.
    int32_t built = 0;
    for (auto entry : *placedCount)
        built += entry.value;
    for (auto entry : *prebuiltCount)
        built -= entry.value;
    return built;
}

void FieldManager::ResetTrapCounters()
{
    // Covers the kinds from 0 to kTrapTypeCount - 1, adding missing entries and overwriting old
    // ones.
    for (int32_t kind = 0; kind < kTrapTypeCount; ++kind)
    {
        placedCount->set_Item(TrapType(kind), 0);
        prebuiltCount->set_Item(TrapType(kind), 0);
        highTierCount->set_Item(TrapType(kind), 0);
    }
}

namespace
{
pravik::FieldInfo kFieldManagerFields[] = {
    PRAVIK_FIELD(FieldManager, placedCount, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, prebuiltCount, pravik::kFieldPrivate),
    PRAVIK_FIELD(FieldManager, highTierCount, pravik::kFieldPrivate),
};
pravik::MethodInfo kFieldManagerMethods[] = {
    PRAVIK_CTOR(FieldManager, kPublicMethod),
    PRAVIK_METHOD(FieldManager, GetPlacedCount, kPublicMethod),
    PRAVIK_METHOD(FieldManager, GetHighTierCount, kPublicMethod),
    PRAVIK_METHOD(FieldManager, AddTierCount, kPublicMethod),
    PRAVIK_METHOD(FieldManager, GetBuiltTrapCount, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(FieldManager, {.image = kGameImage,
                                   .name = "FieldManager",
                                   .fields = kFieldManagerFields,
                                   .methods = kFieldManagerMethods});

} // namespace game
