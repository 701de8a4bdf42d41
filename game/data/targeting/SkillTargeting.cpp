/*
 * Looks up what a skill does by number: one table yields the delegate that finds targets, the
 * other the delegate that acts on them. Start-up code fills both through SetSelector and
 * SetEffect; later SelectTargets produces a list that a caller can hand to ApplyEffect. The tables
 * are created by the static constructor, so the methods that use them make sure it has run first.
 * The side calculations are pure and need no tables.
 */
#include "game/data/targeting/SkillTargeting.h"

#include "game/battle/units/Unit.h"

namespace game
{

pravik::Array<TargetSelector*>* SkillTargeting::selectors = nullptr;
pravik::Array<SkillEffect*>* SkillTargeting::effects = nullptr;

void SkillTargeting::StaticCtor()
{
    selectors = pravik::Array<TargetSelector*>::New(kSelectorCount);
    effects = pravik::Array<SkillEffect*>::New(kEffectCount);
}

int32_t SkillTargeting::TargetSide(int32_t side, int32_t relation)
{
    // Rows by relation, columns by side 0-3; any other side or relation looks for side 1.
    static constexpr int32_t kTable[4][4] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}};
    // Runs before the lookup so that no index leaves the 4 by 4 table. Side 5 with relation 2
    // gives 1, while relation 0 gives 0 even for side 5.
    if (relation < 0 || relation > 3 || side < 0 || side > 3)
        return relation == 0 ? 0 : 1;
    // Side 0 with relation 3 reads row {1, 0, 0, 1} and gives 1. Sides 2 and 3 get the same answer
    // from rows 2 and 3: 0 and 1.
    return kTable[relation][side];
}

int32_t SkillTargeting::TargetSideForKind(int32_t side, int32_t kind)
{
    return TargetSide(side, kind == 4 || kind == 5 ? 2 : 3);
}

TargetList* SkillTargeting::SelectTargets(int32_t kind, UnitBase* source, int32_t side, int32_t layerMask,
                                          float minRange, float maxRange)
{
    // Without this the table pointer could still be null on first use.
    pravik::EnsureClassConstructed(pravik::ClassOf<SkillTargeting>());
    TargetSelector* selector = (*selectors)[kind];
    if (selector == nullptr)
        return pravik::New<TargetList>();
    return selector->Invoke(source, side, layerMask, minRange, maxRange);
}

void SkillTargeting::ApplyEffect(int32_t kind, TargetList* targets, Unit* source, UnitAction* action,
                                 TavroEngine::Vector2 origin)
{
    pravik::EnsureClassConstructed(pravik::ClassOf<SkillTargeting>());
    // An unregistered kind is skipped silently, but the index itself must lie within the table.
    if (SkillEffect* effect = (*effects)[kind])
        effect->Invoke(targets, source, action, origin);
}

void SkillTargeting::SetSelector(int32_t kind, TargetSelector* selector)
{
    // Replaces any earlier entry; a null selector makes the kind select nothing again.
    pravik::EnsureClassConstructed(pravik::ClassOf<SkillTargeting>());
    (*selectors)[kind] = selector;
}

void SkillTargeting::SetEffect(int32_t kind, SkillEffect* effect)
{
    pravik::EnsureClassConstructed(pravik::ClassOf<SkillTargeting>());
    (*effects)[kind] = effect;
}

namespace
{
pravik::FieldInfo kTargetingFields[] = {
    PRAVIK_STATIC_FIELD(SkillTargeting, selectors, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(SkillTargeting, effects, pravik::kFieldPublic),
};
pravik::MethodInfo kTargetingMethods[] = {
    PRAVIK_METHOD(SkillTargeting, TargetSide, kStaticMethod),
    PRAVIK_METHOD(SkillTargeting, TargetSideForKind, kStaticMethod),
    PRAVIK_METHOD(SkillTargeting, SelectTargets, kStaticMethod),
    PRAVIK_METHOD(SkillTargeting, ApplyEffect, kStaticMethod),
    PRAVIK_METHOD(SkillTargeting, SetSelector, kStaticMethod),
    PRAVIK_METHOD(SkillTargeting, SetEffect, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TargetSelector, {.image = kGameImage, .name = "TargetSelector"});
PRAVIK_DEFINE_CLASS(SkillEffect, {.image = kGameImage, .name = "SkillEffect"});
// Abstract and sealed together mark a static class, which cannot be instantiated or derived from.
PRAVIK_DEFINE_CLASS(SkillTargeting,
                    {.image = kGameImage,
                     .name = "SkillTargeting",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .fields = kTargetingFields,
                     .methods = kTargetingMethods,
                     .staticConstructor = &SkillTargeting::StaticCtor});

} // namespace game
