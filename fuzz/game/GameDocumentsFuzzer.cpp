// Reads arbitrary bytes as one of the game's documents: the twelve data
// documents' shapes, a level layout and a wave document. Each must read or
// raise JsonTextException, never crash or raise anything else. The first
// byte picks the type.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/data/GameRecords.h"
#include "game/data/LevelLayout.h"
#include "game/data/PlayerLevelInfo.h"
#include "game/data/StageInfo.h"
#include "game/data/TilesetInfo.h"
#include "game/data/TrapInfo.h"
#include "game/data/UpgradeLines.h"
#include "game/data/WaveList.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/collections/SortedDictionary.h"
#include "platform/pravik/json/JsonText.h"

// The unlock test reads the user data, which this target does not hold; the
// reader never calls it.
bool game::UnlockCondition::IsMet()
{
    return false;
}

namespace
{
pravik::FieldInfo kConditionFields[] = {
    PRAVIK_FIELD(game::UnlockCondition, level, pravik::kFieldPublic),
    PRAVIK_FIELD(game::UnlockCondition, stage, pravik::kFieldPublic),
};
pravik::MethodInfo kConditionMethods[] = {PRAVIK_CTOR(game::UnlockCondition, pravik::kMethodPublic)};
} // namespace
PRAVIK_DEFINE_CLASS(game::UnlockCondition, {.image = game::kGameImage,
                                            .name = "UnlockCondition",
                                            .fields = kConditionFields,
                                            .methods = kConditionMethods});

template <typename K, typename V> using Map = System::Collections::Generic::Dictionary<K, V>;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* args[] = {""};
    pravik_set_commandline_arguments(1, args);
    pravik_init("PRAVIK Root Domain");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    using namespace game;
    using System::String;
    pravik::ClassInfo* const types[] = {
        pravik::ClassOf<Map<TrapType, TrapInfo*>>(),
        pravik::ClassOf<Map<SpellType, SpellInfo*>>(),
        pravik::ClassOf<Map<EntityType, EntityInfo*>>(),
        pravik::ClassOf<System::Collections::Generic::List<StageInfo*>>(),
        pravik::ClassOf<System::Collections::Generic::SortedDictionary<TrapType, TrapUpgradeInfo*>>(),
        pravik::ClassOf<System::Collections::Generic::SortedDictionary<SpellType, SpellUpgradeInfo*>>(),
        pravik::ClassOf<System::Collections::Generic::SortedDictionary<int32_t, PlayerLevelInfo*>>(),
        pravik::ClassOf<Map<String*, TilesetInfo*>>(),
        pravik::ClassOf<Map<ModeType, ModeInfo*>>(),
        pravik::ClassOf<Map<BonusType, BonusInfo*>>(),
        pravik::ClassOf<System::Collections::Generic::List<String*>>(),
        pravik::ClassOf<Map<AchievementType, AchievementInfo*>>(),
        pravik::ClassOf<LevelLayout>(),
        pravik::ClassOf<WaveList>(),
    };
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try
    {
        pravik::JsonText::Deserialize(text, types[data[0] % std::size(types)], "fuzz");
    }
    catch (const pravik::ManagedException& e)
    {
        if (e.As<pravik::JsonTextException>() == nullptr)
            std::abort();
    }
    return 0;
}
