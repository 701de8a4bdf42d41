/*
 * Puts a text at a point and hands it to a coroutine that moves it, fades it and gives it back to
 * the pool. Show is the entry: it sets position, text and colour first, because Animate takes its
 * starting height from the transform. Show starts Animate by name, so kAnimateRoutine and the
 * method's name must stay the same.
 */
#include "game/effects/FloatingText.h"

#include <algorithm>
#include <cmath>

#include "game/flow/GameGlobals.h"
#include "game/plugins/GameMetadata.h"
#include "game/plugins/pooling/PoolRegistry.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Vector3;

void FloatingText::Show(System::String* text, float x, float y, float r, float g, float b, float a)
{
    // An Animate left over from an earlier Show would move the label too and despawn it in the
    // middle of the new run.
    StopAllCoroutines();
    if (!Object::op_Implicit(cachedTransform))
        cachedTransform = get_transform();
    // The depth is kept; callers choose x and y only.
    const float z = cachedTransform->get_localPosition().z;
    cachedTransform->set_localPosition(Vector3(x, y, z));
    pravik::NotNull(label)->SetText(text);
    label->SetColor(TavroEngine::Color(r, g, b, a));
    StartCoroutine(System::String::New(kAnimateRoutine));
}

pravik::Routine FloatingText::Animate()
{
    const float y0 = cachedTransform->get_localPosition().y;
    const float y1 = y0 + kRise;
    float t = 0.0f;
    while (t < kRiseSeconds)
    {
        // The clamp makes the last step land on r = 1 however long the frame is. From y0 = 1, t =
        // 0.1 gives r = 0.5 and a height of 1.06 before rounding.
        t = std::clamp(t + TavroEngine::Time::get_unscaledDeltaTime(), 0.0f, kRiseSeconds);
        const float r = t / kRiseSeconds;
        Vector3 p = cachedTransform->get_localPosition();
        p.y = GameGlobals::Round2(y0 * (1.0f - r) + y1 * r);
        cachedTransform->set_localPosition(p);
        co_yield nullptr;
    }
    float s = 0.0f;
    while (true)
    {
        s += TavroEngine::Time::get_unscaledDeltaTime();
        // Leaving before the colour is set keeps the sine within its first quarter, so alpha stays
        // between 0 and 1: s = 0.25 gives about 0.29.
        if (s > kFadeSeconds)
            break;
        TavroEngine::Color colour = label->GetColor();
        colour.a = 1.0f - std::sin(s / kFadeSeconds * 1.5707964f);
        label->SetColor(colour);
        co_yield nullptr;
    }
    SpawnReserve* pool = PoolRegistry::get_Pools()->get_Item(System::String::New(kPoolName));
    pool->Despawn(cachedTransform, pool->get_transform());
}

namespace
{
pravik::FieldInfo kFloatingTextFields[] = {
    PRAVIK_FIELD(FloatingText, cachedTransform, pravik::kFieldPublic),
    PRAVIK_FIELD(FloatingText, label, pravik::kFieldPublic),
};
pravik::MethodInfo kFloatingTextMethods[] = {
    PRAVIK_CTOR(FloatingText, kPublicMethod),
    PRAVIK_METHOD(FloatingText, Show, kPublicMethod),
    PRAVIK_METHOD(FloatingText, Animate, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(FloatingText, {.image = kGameImage,
                                   .name = "FloatingText",
                                   .fields = kFloatingTextFields,
                                   .methods = kFloatingTextMethods});

} // namespace game
