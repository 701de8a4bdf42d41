#pragma once
// ConditionEffect: a sprite-animated effect on a unit. A lasting one sits in
// one of the unit's condition slots (one per condition) until the condition
// removes it; the one-shot slot plays its clip once and the effect removes
// itself when the clip ends.
#include <cstdint>

#include "game/board/GameBehaviour.h"

namespace game
{

class Unit;
class px2dAnimClip;
class px2dSpriteAnimator;

class ConditionEffect : public GameBehaviour
{
    PRAVIK_OBJECT(ConditionEffect, GameBehaviour)
public:
    static constexpr int32_t kOneShotSlot = 12;

    void Ctor();
    // Called once on the freshly cloned effect. A lasting effect whose slot
    // the unit already fills is not kept anywhere, so it is destroyed rather
    // than left playing where it was cloned; so is one without a unit or
    // with a slot the unit does not have (logged).
    void Play(Unit* unit, System::String* clipName, int32_t slot);
    void DestroySelf();
    void OnClipFinished(px2dSpriteAnimator* clips, px2dAnimClip* clip);

    int32_t slot;
    px2dSpriteAnimator* animator; // from the prefab
};

} // namespace game
