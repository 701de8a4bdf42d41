#pragma once
// AchievementTracker: what the battle's units report to the achievements.
// The tracker's rules and its mirror to the device's game services come with
// the achievements themselves.
#include <cstdint>

#include "game/plugins/GameMetadata.h"

namespace game
{

class AchievementTracker final : public pravik::Object
{
    PRAVIK_OBJECT(AchievementTracker, pravik::Object)
public:
    // A unit burst in a shattering death (achievement 10).
    static void OnUnitBurst() { ++s_UnitBursts; }

    // A defended object was repaired from the hit points.
    static void OnStructureRepaired(float hitPointsBefore)
    {
        ++s_Repairs;
        s_LastRepairFrom = hitPointsBefore;
    }
    // The units one blast killed.
    static void OnBlastKills(int32_t kills) { s_BlastKills += kills; }
    // An achievement won outright by what a unit did (0 to 33).
    static void Unlock(int32_t achievement)
    {
        if (achievement >= 0 && achievement < 64)
            s_Unlocked |= uint64_t(1) << achievement;
    }
    static bool IsUnlocked(int32_t achievement)
    {
        return achievement >= 0 && achievement < 64 && (s_Unlocked >> achievement & 1) != 0;
    }
    // A scene is left: the running counts start again.
    static void ResetCounters()
    {
        s_UnitBursts = 0;
        s_BlastKills = 0;
    }

    // An upgrade level bought in the upgrade window (levels 20 and 50 are
    // achievements).
    static void ReportUpgradeLevel(int32_t level)
    {
        ++s_UpgradeReports;
        s_LastUpgradeLevel = level;
    }

    static int32_t s_UnitBursts; // this run's reports
    static int32_t s_Repairs;
    static float s_LastRepairFrom;
    static int32_t s_BlastKills;
    static uint64_t s_Unlocked; // a bit per achievement unlocked this run
    static int32_t s_UpgradeReports;
    static int32_t s_LastUpgradeLevel;
};

} // namespace game
