/*
 * Shows progress by clipping a sprite to a fraction of its width, touching the sprite only when
 * the clamped amount really changes.
 */
#include "game/flow/HoldIndicator.h"

#include <algorithm>

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dClippedSprite.h"

namespace game
{

void HoldIndicator::SetFillAmount(float value)
{
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    // Compared after clamping, so 1.2 followed by 1.4 changes nothing the second time: both are
    // 1.0.
    if (clamped == fillAmount)
        return;
    fillAmount = clamped;
    // Counts accepted changes, including those made while no sprite is set; the amount is stored
    // in that case too.
    ++redraws;
    if (TavroEngine::Object::op_Implicit(sprite))
        sprite->SetClipRect(TavroEngine::Rect(0.0f, 0.0f, clamped, 1.0f));
}

namespace
{
pravik::FieldInfo kHoldIndicatorFields[] = {
    PRAVIK_FIELD(HoldIndicator, sprite, pravik::kFieldPublic),
    PRAVIK_FIELD(HoldIndicator, fillAmount, pravik::kFieldPrivate),
    PRAVIK_FIELD(HoldIndicator, redraws, pravik::kFieldPrivate),
};
pravik::MethodInfo kHoldIndicatorMethods[] = {
    PRAVIK_CTOR(HoldIndicator, kPublicMethod),
    PRAVIK_METHOD(HoldIndicator, SetFillAmount, kPublicMethod),
    PRAVIK_METHOD(HoldIndicator, get_fillAmount, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(HoldIndicator, {.image = kGameImage,
                                    .name = "HoldIndicator",
                                    .fields = kHoldIndicatorFields,
                                    .methods = kHoldIndicatorMethods});

} // namespace game
