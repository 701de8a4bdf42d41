/*
 * Turns a number into the look of one bar and reports when it is full. SetValue clamps and stores
 * the fraction, drives the first live bar it finds, then compares the fraction with 1 to raise or
 * re-arm completion. A sliced bar must be measured by PrepareSlicedSizes before SetValue resizes
 * it for the first time, and both Start and SetValue see to that.
 */
#include "game/toolkit2d/ui/px2dUIProgressBar.h"
#include "game/plugins/Live.h"

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/math/Mathf.h"

namespace game
{

namespace
{
using TavroEngine::Mathf;
using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

pravik::FieldInfo kBarFields[] = {
    PRAVIK_FIELD(px2dUIProgressBar, scaledBar, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIProgressBar, clippedBar, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIProgressBar, slicedBar, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIProgressBar, slicedSizesReady, kRunTime),
    PRAVIK_FIELD(px2dUIProgressBar, emptySize, kRunTime),
    PRAVIK_FIELD(px2dUIProgressBar, fullSize, kRunTime),
    PRAVIK_FIELD(px2dUIProgressBar, currentSize, kRunTime),
    PRAVIK_FIELD(px2dUIProgressBar, fraction, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIProgressBar, completeRaised, kRunTime),
    PRAVIK_FIELD(px2dUIProgressBar, completeTarget, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIProgressBar, completeMessage, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIProgressBar, Completed, kRunTime),
};
pravik::MethodInfo kBarMethods[] = {
    PRAVIK_METHOD(px2dUIProgressBar, SetValue, kPublicMethod),
    PRAVIK_METHOD(px2dUIProgressBar, get_Value, kAccessorMethod),
    PRAVIK_METHOD(px2dUIProgressBar, PrepareSlicedSizes, kPublicMethod),
    PRAVIK_METHOD(px2dUIProgressBar, add_Completed, kAccessorMethod),
    PRAVIK_METHOD(px2dUIProgressBar, remove_Completed, kAccessorMethod),
    PRAVIK_METHOD(px2dUIProgressBar, Start, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(px2dUIProgressBar, {.image = kGameImage,
                                        .name = "px2dUIProgressBar",
                                        .fields = kBarFields,
                                        .methods = kBarMethods});

void px2dUIProgressBar::Start()
{
    PrepareSlicedSizes();
    SetValue(fraction);
}

void px2dUIProgressBar::PrepareSlicedSizes()
{
    // Measuring again after a resize would take the shrunken width as the full one, so the first
    // call fixes both sizes.
    if (slicedSizesReady)
        return;
    if (Live(slicedBar))
    {
        px2dSpriteRecord* record = slicedBar->GetCurrentRecord();
        fullSize = slicedBar->GetDimensions();
        float ends = 0.0f;
        // Without a record or a second bounds entry the empty width stays 0. Otherwise a bounds x
        // of 2, insets of 0.1 and 0.1 and 0.05 units per texel give 2 * 0.2 / 0.05 = 8.
        if (record != nullptr && record->trimmedBounds != nullptr && record->trimmedBounds->Length() > 1)
            ends = record->trimmedBounds->Data()[1].x * (slicedBar->insetLeft + slicedBar->insetRight) /
                   record->unitsPerTexel.x;
        emptySize = Vector2(ends, fullSize.y);
    }
    slicedSizesReady = true;
}

void px2dUIProgressBar::SetValue(float value)
{
    fraction = Mathf::Clamp01(value);
    if (!TavroEngine::Application::get_isPlaying())
        return;
    if (Live(clippedBar))
        clippedBar->SetClipMax(Vector2(fraction, 1));
    else if (Live(scaledBar))
    {
        const Vector3 scale = scaledBar->get_localScale();
        scaledBar->set_localScale(Vector3(fraction, scale.y, scale.z));
    }
    else if (Live(slicedBar))
    {
        PrepareSlicedSizes();
        // With an empty width of 8 and a full width of 108, a fraction of 0.25 gives 33.
        currentSize = Vector2(Mathf::Lerp(emptySize.x, fullSize.x, fraction), fullSize.y);
        slicedBar->SetDimensions(currentSize);
    }

    // Clamp01 yields exactly 1 for larger inputs, so the equality test holds. The values 0.5, 1,
    // 1, 0.9, 1 announce twice.
    if (!completeRaised && fraction == 1.0f)
    {
        // Set before the handlers run, so one that calls SetValue(1) again does not announce a
        // second time.
        completeRaised = true;
        if (Completed != nullptr)
            Completed->Invoke();
        if (Live(completeTarget) && !System::String::IsNullOrEmpty(completeMessage))
            completeTarget->SendMessage(completeMessage, this,
                                        TavroEngine::SendMessageOptions::RequireReceiver);
    }
    else if (completeRaised && fraction < 1.0f)
        completeRaised = false;
}

} // namespace game
