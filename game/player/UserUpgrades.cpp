/*
 * Keeps three maps of upgrade levels and works out from them the levels in effect and the gems
 * spent. Reads go through StoredLevel, which may add an entry, and writes through StoreLevel,
 * which may create the map. The effective getters pass the stored level on to HalvedInStage, which
 * depends on the running game flow and the player's mode switches. Zero is the error result along
 * that path, so callers must not take it for a real level.
 */
#include "game/player/UserUpgrades.h"

#include <algorithm>
#include <cmath>

#include "game/data/DataRepository.h"
#include "game/flow/GameFlowManager.h"
#include "game/player/UserDataManager.h"

namespace game
{

namespace
{
// A read can change the map: a missing key is added at 1, so do not call this while iterating over
// the same map. A null map gives 0 and is not created, unlike in StoreLevel.
template <typename K> int32_t StoredLevel(UserUpgrades::Levels<K>* levels, K key)
{
    if (levels == nullptr)
        return 0;
    int32_t level = 0;
    if (!levels->TryGetValue(key, &level))
    {
        level = 1;
        levels->Add(key, level);
    }
    return level;
}

// Takes the pointer by reference so that a newly made map ends up in the member. The level is
// stored as given, without a range check.
template <typename K> void StoreLevel(UserUpgrades::Levels<K>*& levels, K key, int32_t level)
{
    if (levels == nullptr)
        levels = pravik::New<UserUpgrades::Levels<K>>();
    levels->set_Item(key, level);
}

// Mode 10 during a stage halves a level, rounding down, never below 1.
// False on an error (no unlocks, or a mode map without mode 10).
bool HalvedInStage(int32_t stored, int32_t& level)
{
    // Set before the checks, so the stored level passes through unchanged when there is no game
    // flow instance.
    level = stored;
    if (GameFlowManager::Instance == nullptr)
        return true;
    UserUnlocks* unlocks = UserDataManager::get_Unlocks();
    bool halve = false;
    if (unlocks == nullptr || unlocks->ActiveModes == nullptr ||
        !unlocks->ActiveModes->TryGetValue(int32_t(ModeType::HalfUpgrades), &halve))
        return false;
    // Stored 5 gives 2.55 and so 2, stored 6 gives 3.05 and so 3, and stored 1 gives 0.55, whose
    // floor of 0 is raised to 1. The added 0.05 is too small to lift an odd level to the next
    // whole number.
    if (halve)
        level = std::max(1, int32_t(std::floor(float(stored) * 0.5f + 0.05f)));
    return true;
}

int32_t Effective(int32_t stored)
{
    // An error must leave before the halving, whose minimum of 1 would turn the 0 into a valid
    // level.
    if (stored == 0)
        return 0;
    int32_t level = 0;
    return HalvedInStage(stored, level) ? level : 0;
}

UserUpgrades::Levels<TrapType>* DefaultTrapLevels()
{
    auto* levels = pravik::New<UserUpgrades::Levels<TrapType>>();
    for (int32_t kind = 0; kind < kTrapTypeCount; ++kind)
    {
        if (TrapType(kind) != TrapType::None)
            levels->Add(TrapType(kind), 1);
    }
    return levels;
}

UserUpgrades::Levels<SpellType>* DefaultSpellLevels()
{
    auto* levels = pravik::New<UserUpgrades::Levels<SpellType>>();
    // Needs no test for None, unlike the trap loop: kSpellCount is the value of SpellType::None,
    // so the loop ends just before it.
    for (int32_t spell = 0; spell < UserUpgrades::kSpellCount; ++spell)
        levels->Add(SpellType(spell), 1);
    return levels;
}

UserUpgrades::Levels<int32_t>* DefaultBonusLevels()
{
    auto* levels = pravik::New<UserUpgrades::Levels<int32_t>>();
    for (int32_t bonus = 0; bonus < UserUpgrades::kBonusCount; ++bonus)
        levels->Add(bonus, 1);
    return levels;
}
} // namespace

void UserUpgrades::Ctor()
{
    ResetLevels();
}

// Makes new maps instead of rewriting the old ones, so a pointer taken earlier from get_TrapLevels
// or its siblings no longer shows the current levels.
void UserUpgrades::ResetLevels()
{
    TrapLevels = DefaultTrapLevels();
    SpellLevels = DefaultSpellLevels();
    BonusLevels = DefaultBonusLevels();
}

int32_t UserUpgrades::GetStoredTrapLevel(TrapType kind)
{
    return StoredLevel(TrapLevels, kind);
}

int32_t UserUpgrades::GetStoredSpellLevel(SpellType spell)
{
    return StoredLevel(SpellLevels, spell);
}

int32_t UserUpgrades::GetStoredBonusLevel(int32_t bonus)
{
    return StoredLevel(BonusLevels, bonus);
}

void UserUpgrades::SetTrapLevel(TrapType kind, int32_t level)
{
    StoreLevel(TrapLevels, kind, level);
}

void UserUpgrades::SetSpellLevel(SpellType spell, int32_t level)
{
    StoreLevel(SpellLevels, spell, level);
}

void UserUpgrades::SetBonusLevel(int32_t bonus, int32_t level)
{
    StoreLevel(BonusLevels, bonus, level);
}

int32_t UserUpgrades::GetUpgradeLevel(TrapType kind)
{
    // Read before the override is considered, so a missing entry is added even when the override
    // decides the result.
    const int32_t stored = StoredLevel(TrapLevels, kind);
    // An override level of 0 counts as none and falls through to the stored level. Any other value
    // is returned as it is, without the halving.
    if (UserDataManager::HasOverrideKey() && UserDataManager::OverrideUpgradeLevel != 0)
        return UserDataManager::OverrideUpgradeLevel;
    return Effective(stored);
}

int32_t UserUpgrades::GetSpellLevel(SpellType spell)
{
    return Effective(StoredLevel(SpellLevels, spell));
}

int32_t UserUpgrades::GetBonusLevel(int32_t bonus)
{
    return Effective(StoredLevel(BonusLevels, bonus));
}

// Adds up the steps 1 + 2 + ... + (L - 1): level 4 costs 1 + 2 + 3 = 6, and level 1 costs nothing.
// Levels below 1 also cost 0, so the error result of a stored getter adds nothing to a sum.
int64_t UserUpgrades::CostToLevel(int32_t level)
{
    if (level < 1)
        return 0;
    // Widened before multiplying, since the product passes the 32-bit range from level 46342 on.
    // One of two neighbouring numbers is even, so the division is exact.
    return int64_t(level) * (int64_t(level) - 1) / 2;
}

// With one trap at 3, one spell at 2 and the rest at 1, the result is 3 + 1 = 4. The stored
// getters add missing entries, so this call can also fill gaps in the maps.
int32_t UserUpgrades::GetSpentGems()
{
    // Each item's cost fits 64 bits; the running sum stops at the 32-bit
    // maximum, so levels read from a damaged save cannot overflow it.
    int64_t spent = 0;
    for (int32_t kind = 0; kind < kTrapTypeCount; ++kind)
    {
        // The type is named for std::min because the 64-bit sum and INT32_MAX differ in type and
        // would not deduce one.
        if (TrapType(kind) != TrapType::None && DataRepository::GetTrapUpgradeInfo(TrapType(kind)) != nullptr)
            spent = std::min<int64_t>(spent + CostToLevel(GetStoredTrapLevel(TrapType(kind))), INT32_MAX);
    }
    for (int32_t spell = 0; spell < kSpellCount; ++spell)
    {
        if (DataRepository::GetSpellUpgradeInfo(SpellType(spell)) != nullptr)
            spent = std::min<int64_t>(spent + CostToLevel(GetStoredSpellLevel(SpellType(spell))), INT32_MAX);
    }
    for (int32_t bonus = 0; bonus < kBonusCount; ++bonus)
    {
        if (DataRepository::GetBonusInfo(BonusType(bonus)) != nullptr)
            spent = std::min<int64_t>(spent + CostToLevel(GetStoredBonusLevel(bonus)), INT32_MAX);
    }
    // The cast loses nothing: no cost is negative, and each addition was capped at INT32_MAX.
    return int32_t(spent);
}

namespace
{
// Only the stored levels are fields; effective levels and spent gems are computed anew at each
// call.
pravik::FieldInfo kUpgradesFields[] = {
    PRAVIK_FIELD(UserUpgrades, TrapLevels, pravik::kFieldPublic),
    PRAVIK_FIELD(UserUpgrades, SpellLevels, pravik::kFieldPublic),
    PRAVIK_FIELD(UserUpgrades, BonusLevels, pravik::kFieldPublic),
};
pravik::MethodInfo kUpgradesMethods[] = {
    PRAVIK_CTOR(UserUpgrades, kPublicMethod),
    PRAVIK_METHOD(UserUpgrades, ResetLevels, kPublicMethod),
    PRAVIK_METHOD(UserUpgrades, GetStoredTrapLevel, kPublicMethod),
    PRAVIK_METHOD(UserUpgrades, GetStoredSpellLevel, kPublicMethod),
    PRAVIK_METHOD(UserUpgrades, GetStoredBonusLevel, kPublicMethod),
    PRAVIK_METHOD(UserUpgrades, SetTrapLevel, kPublicMethod),
    PRAVIK_METHOD(UserUpgrades, SetSpellLevel, kPublicMethod),
    PRAVIK_METHOD(UserUpgrades, SetBonusLevel, kPublicMethod),
    PRAVIK_METHOD(UserUpgrades, GetUpgradeLevel, kPublicMethod),
    PRAVIK_METHOD(UserUpgrades, GetSpellLevel, kPublicMethod),
    PRAVIK_METHOD(UserUpgrades, GetBonusLevel, kPublicMethod),
    PRAVIK_METHOD(UserUpgrades, GetSpentGems, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(UserUpgrades, {.image = kGameImage,
                                   .name = "UserUpgrades",
                                   .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                   .fields = kUpgradesFields,
                                   .methods = kUpgradesMethods});

} // namespace game
