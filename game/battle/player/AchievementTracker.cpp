/*
 * Gives the tracker's static counters their storage and describes the class to the runtime; the
 * inline methods in the header do the counting.
 */
#include "game/battle/player/AchievementTracker.h"

namespace game
{

int32_t AchievementTracker::s_UnitBursts = 0;
int32_t AchievementTracker::s_Repairs = 0;
float AchievementTracker::s_LastRepairFrom = 0.0f;
int32_t AchievementTracker::s_BlastKills = 0;
int32_t AchievementTracker::s_UpgradeReports = 0;
int32_t AchievementTracker::s_LastUpgradeLevel = 0;
// Unlocking achievement 10 sets bit 10, the value 1024. The 64 bits are why Unlock ignores indexes
// outside 0 to 63.
uint64_t AchievementTracker::s_Unlocked = 0;

namespace
{
pravik::FieldInfo kTrackerFields[] = {
    PRAVIK_STATIC_FIELD(AchievementTracker, s_UnitBursts, pravik::kFieldPrivate),
};
pravik::MethodInfo kTrackerMethods[] = {
    PRAVIK_METHOD(AchievementTracker, OnUnitBurst, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, OnStructureRepaired, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, OnBlastKills, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, ReportUpgradeLevel, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, Unlock, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, IsUnlocked, kStaticMethod),
};
} // namespace

// Abstract and sealed together mark a static class, which can be neither instantiated nor derived
// from.
PRAVIK_DEFINE_CLASS(AchievementTracker,
                    {.image = kGameImage,
                     .name = "AchievementTracker",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .fields = kTrackerFields,
                     .methods = kTrackerMethods});

} // namespace game
