/*
 * Puts a message on two text meshes, the second a black shadow, and lets a coroutine switch the
 * object off once it has faded. Show and FadeOut share the object's active flag: Show sets it,
 * FadeOut clears it, so an active object tells Show that a routine may still be running.
 */
#include "game/hud/HudMessageLabel.h"

#include <algorithm>

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/YieldDirective.h"
#include "platform/pravik/Throw.h"

namespace game
{

using System::String;
using TavroEngine::Color;

void HudMessageLabel::Show(String* text, Color colour)
{
    // The old routine is stopped first, or its fade would carry on over the new text.
    if (get_gameObject()->get_activeSelf())
        StopCoroutine(String::New(kFadeRoutine));
    else
        get_gameObject()->SetActive(true);
    px2dTextMesh* front = pravik::NotNull((*pravik::NotNull(texts))[0]);
    px2dTextMesh* shadow = pravik::NotNull((*texts)[1]);
    front->SetText(text);
    shadow->SetText(text);
    front->SetColor(colour);
    shadow->SetColor(Color::get_black());
    StartCoroutine(String::New(kFadeRoutine));
}

pravik::Routine HudMessageLabel::FadeOut()
{
    co_yield pravik::New<TavroEngine::WaitForSeconds>(kGameHold);
    for (float t = 0.0f; t < kRealHold; t += TavroEngine::Time::get_unscaledDeltaTime())
        co_yield nullptr;
    px2dTextMesh* front = (*texts)[0];
    px2dTextMesh* shadow = (*texts)[1];
    // Read back from the mesh, as Show keeps no copy. Its own alpha plays no part in the fade.
    const Color colour = front->GetColor();
    float t = 0.0f;
    while (true)
    {
        // At t = 0.25 alpha is 0.5; min keeps it from going below 0.
        const float alpha = 1.0f - std::min(t / kFadeSeconds, 1.0f);
        front->SetColor(Color(colour.r, colour.g, colour.b, alpha));
        shadow->SetColor(Color(0.0f, 0.0f, 0.0f, alpha));
        // Tested after the colours are set, so alpha 0 is written before the object goes off.
        if (t >= kFadeSeconds)
            break;
        co_yield nullptr;
        t += TavroEngine::Time::get_unscaledDeltaTime();
    }
    get_gameObject()->SetActive(false);
}

namespace
{
pravik::FieldInfo kLabelFields[] = {
    PRAVIK_FIELD(HudMessageLabel, texts, pravik::kFieldPublic),
};
// FadeOut must keep the name that kFadeRoutine holds.
pravik::MethodInfo kLabelMethods[] = {
    PRAVIK_CTOR(HudMessageLabel, kPublicMethod),
    PRAVIK_METHOD(HudMessageLabel, Show, kPublicMethod),
    PRAVIK_METHOD(HudMessageLabel, FadeOut, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(HudMessageLabel, {.image = kGameImage,
                                      .name = "HudMessageLabel",
                                      .fields = kLabelFields,
                                      .methods = kLabelMethods});

} // namespace game
