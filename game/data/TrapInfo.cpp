/*
 * Registers a trap kind and its upgrade tiers for the JSON reader. A TrapInfo holds its tiers in a
 * map by tier number, and each TrapTierInfo names the tier it is bought from, so the upgrade paths
 * follow from the data and not from the map's order.
 */
#include "game/data/TrapInfo.h"

#include "game/data/RecordMetadata.h"

namespace game
{

namespace
{

// perk is declared as a plain Object, so its row gives no concrete record type, unlike the typed
// fields around it.
pravik::FieldInfo kTierFields[] = {
    PRAVIK_FIELD(TrapTierInfo, parentTier, kRecordField),
    PRAVIK_FIELD(TrapTierInfo, icon, kRecordField),
    PRAVIK_FIELD(TrapTierInfo, name, kRecordField),
    PRAVIK_FIELD(TrapTierInfo, desc, kRecordField),
    PRAVIK_FIELD(TrapTierInfo, price, kRecordField),
    PRAVIK_FIELD(TrapTierInfo, damageBonus, kRecordField),
    PRAVIK_FIELD(TrapTierInfo, cooldownBonus, kRecordField),
    PRAVIK_FIELD(TrapTierInfo, perk, kRecordField),
};
pravik::MethodInfo kTierMethods[] = {PRAVIK_CTOR(TrapTierInfo, kPublicMethod)};
// Some of these members are CountedField wrappers that move TrapRecordWrites on when written,
// while name, desc, wall and tiers, among others, are plain.
pravik::FieldInfo kTrapInfoTrapFields[] = {
    PRAVIK_FIELD(TrapInfo, index, kRecordField),
    PRAVIK_FIELD(TrapInfo, name, kRecordField),
    PRAVIK_FIELD(TrapInfo, desc, kRecordField),
    PRAVIK_FIELD(TrapInfo, icon, kRecordField),
    PRAVIK_FIELD(TrapInfo, previewSprite, kRecordField),
    PRAVIK_FIELD(TrapInfo, direction, kRecordField),
    PRAVIK_FIELD(TrapInfo, wall, kRecordField),
    PRAVIK_FIELD(TrapInfo, positionInput, kRecordField),
    PRAVIK_FIELD(TrapInfo, buildContinually, kRecordField),
    PRAVIK_FIELD(TrapInfo, price, kRecordField),
    PRAVIK_FIELD(TrapInfo, tiers, kRecordField),
    PRAVIK_FIELD(TrapInfo, parentTrap, kRecordField),
    PRAVIK_FIELD(TrapInfo, unlockCondition, kRecordField),
};
// The constructor sets parentTrap to None, so a trap outside any group needs no entry for it.
pravik::MethodInfo kTrapInfoTrapMethods[] = {PRAVIK_CTOR(TrapInfo, kPublicMethod)};
} // namespace

PRAVIK_DEFINE_CLASS(TrapTierInfo, {.image = kGameImage,
                                   .name = "TrapTierInfo",
                                   .flags = kRecordFlags,
                                   .fields = kTierFields,
                                   .methods = kTierMethods});
PRAVIK_DEFINE_CLASS(TrapInfo, {.image = kGameImage,
                               .name = "TrapInfo",
                               .flags = kRecordFlags,
                               .fields = kTrapInfoTrapFields,
                               .methods = kTrapInfoTrapMethods});

} // namespace game
