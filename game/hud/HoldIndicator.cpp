#include "game/hud/HoldIndicator.h"

#include <algorithm>

#include "game/plugins/GameMetadata.h"
#include "managed/ui/graphics/UIImage.h"

namespace game
{

void HoldIndicator::SetFillAmount(float value)
{
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    // An image given since the last change may still show its own fill: it
    // is told every time, and marks itself for redrawing only on a change.
    if (TavroEngine::Object::op_Implicit(image))
        image->set_fillFraction(clamped);
    if (clamped == fillAmount)
        return;
    fillAmount = clamped;
    ++redraws;
}

namespace
{
pravik::FieldInfo kHoldIndicatorFields[] = {
    PRAVIK_FIELD(HoldIndicator, image, pravik::kFieldPublic),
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
