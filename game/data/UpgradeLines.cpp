/*
 * Picks the perks of a trap upgrade line that lie below a level, and defines the classes of trap
 * perks, trap lines and spell lines from the tables here. Each definition takes its field and
 * method tables by name, so a table has to stand above it. The price rules themselves are inline
 * in the header.
 */
#include "game/data/UpgradeLines.h"

#include "game/data/RecordMetadata.h"

namespace game
{

System::Collections::Generic::List<TrapPerkInfo*>* TrapUpgradeInfo::GetPerksBelowLevel(int32_t level)
{
    auto* below = pravik::New<System::Collections::Generic::List<TrapPerkInfo*>>();
    // A line without perks still gives a list, an empty one, so the result can be walked without a
    // null test.
    if (perks == nullptr)
        return below;
    for (TrapPerkInfo* perk : *perks)
    {
        // The comparison is strict: a perk with unlockLevel 5 is left out at level 5 and taken at
        // level 6. The list holds the line's own perk objects, not copies, in their order.
        if (perk != nullptr && perk->unlockLevel < level)
            below->Add(perk);
    }
    return below;
}

namespace
{

pravik::FieldInfo kPerkFields[] = {
    PRAVIK_FIELD(TrapPerkInfo, unlockLevel, kRecordField), PRAVIK_FIELD(TrapPerkInfo, name, kRecordField),
    PRAVIK_FIELD(TrapPerkInfo, desc, kRecordField),        PRAVIK_FIELD(TrapPerkInfo, icon, kRecordField),
    PRAVIK_FIELD(TrapPerkInfo, values, kRecordField),
};
pravik::MethodInfo kPerkMethods[] = {PRAVIK_CTOR(TrapPerkInfo, kPublicMethod)};
// Unlike the others, values is a CountedField here and not a bare pointer or number, so
// PRAVIK_FIELD has to work with that wrapper too.
pravik::FieldInfo kTrapLineFields[] = {
    PRAVIK_FIELD(TrapUpgradeInfo, ownerTrapIndex, kRecordField),
    PRAVIK_FIELD(TrapUpgradeInfo, icon, kRecordField),
    PRAVIK_FIELD(TrapUpgradeInfo, priceBase, kRecordField),
    PRAVIK_FIELD(TrapUpgradeInfo, priceMultiplier, kRecordField),
    PRAVIK_FIELD(TrapUpgradeInfo, values, kRecordField),
    PRAVIK_FIELD(TrapUpgradeInfo, perks, kRecordField),
    PRAVIK_FIELD(TrapUpgradeInfo, maxLevel, kRecordField),
};
pravik::MethodInfo kTrapLineMethods[] = {
    PRAVIK_CTOR(TrapUpgradeInfo, kPublicMethod),
    PRAVIK_METHOD(TrapUpgradeInfo, GetUpgradeCost, kPublicMethod),
    PRAVIK_METHOD(TrapUpgradeInfo, GetPerksBelowLevel, kPublicMethod),
};
pravik::FieldInfo kSpellLineFields[] = {
    PRAVIK_FIELD(SpellUpgradeInfo, ownerTrapIndex, kRecordField),
    PRAVIK_FIELD(SpellUpgradeInfo, icon, kRecordField),
    PRAVIK_FIELD(SpellUpgradeInfo, values, kRecordField),
    PRAVIK_FIELD(SpellUpgradeInfo, maxLevel, kRecordField),
};
// The price method is GetUpgradePrice for spells but GetUpgradeCost for traps.
pravik::MethodInfo kSpellLineMethods[] = {
    PRAVIK_CTOR(SpellUpgradeInfo, kPublicMethod),
    PRAVIK_METHOD(SpellUpgradeInfo, GetUpgradePrice, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TrapPerkInfo, {.image = kGameImage,
                                   .name = "TrapPerkInfo",
                                   .flags = kRecordFlags,
                                   .fields = kPerkFields,
                                   .methods = kPerkMethods});
PRAVIK_DEFINE_CLASS(TrapUpgradeInfo, {.image = kGameImage,
                                      .name = "TrapUpgradeInfo",
                                      .flags = kRecordFlags,
                                      .fields = kTrapLineFields,
                                      .methods = kTrapLineMethods});
PRAVIK_DEFINE_CLASS(SpellUpgradeInfo, {.image = kGameImage,
                                       .name = "SpellUpgradeInfo",
                                       .flags = kRecordFlags,
                                       .fields = kSpellLineFields,
                                       .methods = kSpellLineMethods});

} // namespace game
