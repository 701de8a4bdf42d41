#pragma once
// The key enumerations of the game data: each 4 bytes, with its member names
// as the data documents write them (the JSON reader takes a member's name or
// its number).
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/String.h"

namespace game
{

// Trap kinds; None (24) means no trap. Barricade (2) is the blocking kind.
enum class TrapType : int32_t
{
    Spikes = 0,
    Arrow = 1,
    Barricade = 2,
    Blast = 3,
    Grinder = 4,
    Flame = 5,
    WallPress = 6,
    Turrets = 7,
    Crossbow = 8,
    Mortar = 9,
    Frost = 10,
    SlowField = 11,
    Fortune = 12,
    Barracks = 13,
    Vortex = 14,
    Lightning = 15,
    Push = 16,
    Crusher = 17,
    Garrison = 18,
    Blade = 19,
    Tar = 20,
    Bounty = 21,
    Saw = 22,
    Magnet = 23,
    None = 24,
};
PRAVIK_ENUM(TrapType);
inline constexpr int32_t kTrapTypeCount = 25;

// Player spells; None (8) is the kind a spell object has before its prefab
// gives it one.
enum class SpellType : int32_t
{
    Fireball = 0,
    Frost = 1,
    Meteor = 2,
    Repair = 3,
    Summon = 4,
    Haste = 5,
    Quake = 6,
    Boost = 7,
    None = 8,
};
PRAVIK_ENUM(SpellType);

// Unit kinds; Boss (25) makes a wave a boss wave.
enum class EntityType : int32_t
{
    Goblin = 0,
    Orc = 1,
    Bat = 2,
    Skeleton = 3,
    Troll = 4,
    Wisp = 5,
    Knight = 6,
    Mage = 7,
    Boss = 25,
    Soldier = 30,
};
PRAVIK_ENUM(EntityType);

// Optional game modes (the user's map of active modes has the same keys).
enum class ModeType : int32_t
{
    Casual = 0,
    Swarm = 1,
    Hardy = 2,
    Swift = 3,
    Elite = 4,
    Lean = 5,
    Fury = 6,
    LimitedLoadout = 7,
    Regeneration = 8,
    SlowSpells = 9,
    HalfUpgrades = 10,
    Endless = 11,
    Ironman = 12,
};
PRAVIK_ENUM(ModeType);

enum class BonusType : int32_t
{
    StartGold = 0,
    KillGold = 1,
    TrapDamage = 2,
    SpellCooldown = 3,
    ExtraLife = 4,
};
PRAVIK_ENUM(BonusType);

// The game's achievements in number order, from 0: the one list both
// numberings are made from, AchievementType (the documents key their records
// by these names) and the tracker's AchievementId (None after the last), so a
// number names the same achievement in both.
#define GAME_ACHIEVEMENTS(X)                                                                                 \
    X(TrapKill)                                                                                              \
    X(BlastKills)                                                                                            \
    X(FellOff)                                                                                               \
    X(LastLife)                                                                                              \
    X(EarlyWaves)                                                                                            \
    X(EightModes)                                                                                            \
    X(StageKills)                                                                                            \
    X(BurstCount)                                                                                            \
    X(AreaHits)                                                                                              \
    X(RepeatHits)                                                                                            \
    X(UnitBurst)                                                                                             \
    X(Summons)                                                                                               \
    X(FiveOfAKind)                                                                                           \
    X(UpgradeTwenty)                                                                                         \
    X(BountyGold)                                                                                            \
    X(PlayerLevel)                                                                                           \
    X(SecondTier)                                                                                            \
    X(EndlessWave)                                                                                           \
    X(CloseRepair)                                                                                           \
    X(WanderingCrowd)                                                                                        \
    X(HeldUnits)                                                                                             \
    X(TrapKillFifty)                                                                                         \
    X(TenModes)                                                                                              \
    X(UpgradeFifty)                                                                                          \
    X(TramplerFirstForm)                                                                                     \
    X(TransformerSecondForm)                                                                                 \
    X(EveryStageGem)                                                                                         \
    X(NoBarricade)                                                                                           \
    X(NoObstacleLost)                                                                                        \
    X(NoStructureDamage)                                                                                     \
    X(SacrificialPit)                                                                                        \
    X(NoTraps)                                                                                               \
    X(EveryStageRunes)                                                                                       \
    X(NoSpecials)
#define GAME_ACHIEVEMENT_MEMBER(name) name,
#define GAME_ACHIEVEMENT_NAME(name) {#name, int32_t(AchievementType::name)},

enum class AchievementType : int32_t
{
    GAME_ACHIEVEMENTS(GAME_ACHIEVEMENT_MEMBER)
};
PRAVIK_ENUM(AchievementType);

// The member name of an enumeration value, as the text keys are formatted;
// a value without a member gives its decimal number.
System::String* EnumMemberName(pravik::ClassInfo* enumeration, int64_t value);
template <typename E> System::String* EnumMemberName(E value)
{
    return EnumMemberName(pravik::ElementClassOf<E>(), static_cast<int64_t>(value));
}

} // namespace game
