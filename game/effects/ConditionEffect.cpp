/*
 * Starts an effect's clip and decides how long its object lives. Play either ties the object to
 * the end of the clip, for the one-shot slot, or hands it to the unit's condition slot and checks
 * that it was taken. Each path that gives up destroys the object and returns before the clip
 * starts.
 */
#include "game/effects/ConditionEffect.h"

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/units/Condition.h"
#include "game/units/Unit.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"

namespace game
{

using TavroEngine::Object;

void ConditionEffect::Ctor()
{
    GameBehaviour::Ctor();
    slot = kOneShotSlot;
}

void ConditionEffect::Play(Unit* unit, System::String* clipName, int32_t effectSlot)
{
    slot = effectSlot;
    if (slot == kOneShotSlot)
    {
        // The handler is added before PlayByName below, so it is in place when the clip starts.
        // Only one-shots get it: a lasting effect outlives the end of its clip.
        if (Object::op_Implicit(animator))
            pravik::EventAdd(
                animator->onClipFinished,
                pravik::NewDelegate<px2dClipFinishedHandler, &ConditionEffect::OnClipFinished>(this));
    }
    else
    {
        // The slot is checked here because it indexes conditionEffects below; valid ones run from
        // 0 to kTypeCount - 1.
        if (slot < 0 || slot >= Condition::kTypeCount || !Object::op_Implicit(unit))
        {
            TavroEngine::Debug::LogError(System::String::New(
                "A condition effect was played for a slot a unit does not have, or for no unit."));
            DestroySelf();
            return;
        }
        unit->SetConditionEffect(slot, get_gameObject());
        // Reading the slot back shows whether the unit took this object or still holds another.
        if ((*unit->conditionEffects)[slot] != get_gameObject())
        {
            DestroySelf();
            return;
        }
    }
    if (Object::op_Implicit(animator))
        animator->PlayByName(clipName);
}

void ConditionEffect::DestroySelf()
{
    Object::Destroy(get_gameObject());
}

// Both arguments are ignored, so whichever clip ends first on the animator ends the effect.
void ConditionEffect::OnClipFinished(px2dSpriteAnimator*, px2dAnimClip*)
{
    DestroySelf();
}

namespace
{
pravik::FieldInfo kConditionEffectFields[] = {
    PRAVIK_FIELD(ConditionEffect, slot, pravik::kFieldPublic),
    PRAVIK_FIELD(ConditionEffect, animator, pravik::kFieldPublic),
};
pravik::MethodInfo kConditionEffectMethods[] = {
    PRAVIK_CTOR(ConditionEffect, kPublicMethod),
    PRAVIK_METHOD(ConditionEffect, Play, kPublicMethod),
    PRAVIK_METHOD(ConditionEffect, DestroySelf, kPublicMethod),
    PRAVIK_METHOD(ConditionEffect, OnClipFinished, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(ConditionEffect, {.image = kGameImage,
                                      .name = "ConditionEffect",
                                      .fields = kConditionEffectFields,
                                      .methods = kConditionEffectMethods});

} // namespace game
