#pragma once
// UserUpgrades: the upgrade level of every trap kind, spell and bonus,
// bought with gems. The stored levels are what the upgrade window shows and
// changes; the effective levels are what the battle and the prices read
// (a stage override forces the trap levels, mode 10 halves them during a
// stage). Levels start at 1; the step from level k costs k gems.
#include <cstdint>

#include "game/data/GameEnums.h"
#include "platform/pravik/collections/Dictionary.h"

namespace game
{

class UserUpgrades final : public pravik::Object
{
    PRAVIK_OBJECT(UserUpgrades, pravik::Object)
public:
    template <typename K> using Levels = System::Collections::Generic::Dictionary<K, int32_t>;

    // Bonus indices 0 and 1; 2 means none.
    static constexpr int32_t kBonusCount = 2;
    static constexpr int32_t kSpellCount = int32_t(SpellType::None);

    // Every trap kind but 24, every spell but 8 and every bonus but 2 at 1.
    void Ctor();
    // The same maps again: every level back to 1.
    void ResetLevels();

    // Stored levels; a missing entry is added at 1; 0 on any error.
    int32_t GetStoredTrapLevel(TrapType kind);
    int32_t GetStoredSpellLevel(SpellType spell);
    int32_t GetStoredBonusLevel(int32_t bonus);
    void SetTrapLevel(TrapType kind, int32_t level);
    void SetSpellLevel(SpellType spell, int32_t level);
    void SetBonusLevel(int32_t bonus, int32_t level);

    // Effective levels: the override level first (traps only), then the
    // halving of mode 10 while a stage runs, at least 1; 0 on any error.
    int32_t GetUpgradeLevel(TrapType kind);
    int32_t GetSpellLevel(SpellType spell);
    int32_t GetBonusLevel(int32_t bonus);

    // The gems the stored levels have cost: L(L - 1) / 2 for each item that
    // has an upgrade line. Stored, not effective, levels: an override or a
    // halving stage does not change what was paid.
    int32_t GetSpentGems();
    // The gems from level 1 to level L.
    static int64_t CostToLevel(int32_t level);

    Levels<TrapType>* get_TrapLevels() { return TrapLevels; }
    void set_TrapLevels(Levels<TrapType>* levels) { TrapLevels = levels; }
    Levels<SpellType>* get_SpellLevels() { return SpellLevels; }
    void set_SpellLevels(Levels<SpellType>* levels) { SpellLevels = levels; }
    Levels<int32_t>* get_BonusLevels() { return BonusLevels; }
    void set_BonusLevels(Levels<int32_t>* levels) { BonusLevels = levels; }

    Levels<TrapType>* TrapLevels;
    Levels<SpellType>* SpellLevels;
    Levels<int32_t>* BonusLevels;
};

} // namespace game
