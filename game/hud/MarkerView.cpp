/*
 * Places one marker's view, turns its arrow and blinks its sprite. Show starts a fade-in, and
 * Update then runs each fade for its time and starts the opposite one when it ends. The sign of
 * alphaRate is the only record of which fade is running.
 */
#include "game/hud/MarkerView.h"

#include <cmath>

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Vector3;

float MarkerView::Alpha()
{
    return Object::op_Implicit(sprite) ? sprite->GetColor().a : 0.0f;
}

void MarkerView::SetAlpha(float alpha)
{
    // The colour is written whole, so any tint on the sprite becomes white.
    if (Object::op_Implicit(sprite))
        sprite->SetColor(TavroEngine::Color(1.0f, 1.0f, 1.0f, alpha));
}

void MarkerView::Setup(int32_t type)
{
    SetAlpha(0.0f);
    // Other types keep the sprite the view came with.
    if (type == 2 && Object::op_Implicit(sprite))
        sprite->SetSpriteByName(System::String::New(kUnitSprite));
}

void MarkerView::Place(float x, float y, float towardX, float towardY)
{
    TavroEngine::Transform* moved = Object::op_Implicit(root) ? root : get_transform();
    const float z = moved->get_localPosition().z;
    moved->set_localPosition(Vector3(x, y, z));
    // The added 90 degrees suits an arrow drawn pointing down: a target straight below gives -90 +
    // 90 = 0, one to the right gives 90.
    if (Object::op_Implicit(sprite))
        sprite->get_transform()->set_localEulerAngles(
            Vector3(0.0f, 0.0f, std::atan2(towardY, towardX) * 57.29578f + 90.0f));
}

void MarkerView::Show()
{
    // UpdateMarkers calls this on each pass while the marker is off view; without the early return
    // the fade would restart each time and the alpha would stay near 0.
    if (get_gameObject()->get_activeSelf())
        return;
    get_gameObject()->SetActive(true);
    FadeIn(kShowSeconds);
}

void MarkerView::Hide()
{
    get_gameObject()->SetActive(false);
}

// Seconds must not be zero, as the rate divides by it. A fade of 0.5 s gives a rate of 2, so a
// frame of 0.1 s adds 0.2.
void MarkerView::FadeIn(float seconds)
{
    SetAlpha(0.0f);
    elapsed = 0.0f;
    fadeTime = seconds;
    alphaRate = 1.0f / seconds;
}

void MarkerView::FadeOut(float seconds)
{
    elapsed = 0.0f;
    fadeTime = seconds;
    // Starts from the alpha actually reached, so the fade ends near 0 even if the fade-in stopped
    // short or ran over.
    alphaRate = -Alpha() / seconds;
}

void MarkerView::Update()
{
    const float dt = TavroEngine::Time::get_deltaTime();
    if (elapsed <= fadeTime)
    {
        elapsed += dt;
        SetAlpha(Alpha() + alphaRate * dt);
    }
    else if (alphaRate > 0.0f)
        FadeOut(kBlinkOutSeconds);
    else
        FadeIn(kBlinkInSeconds);
}

namespace
{
pravik::FieldInfo kViewFields[] = {
    PRAVIK_FIELD(MarkerView, root, pravik::kFieldPublic),
    PRAVIK_FIELD(MarkerView, sprite, pravik::kFieldPublic),
    PRAVIK_FIELD(MarkerView, elapsed, pravik::kFieldPrivate),
    PRAVIK_FIELD(MarkerView, fadeTime, pravik::kFieldPrivate),
    PRAVIK_FIELD(MarkerView, alphaRate, pravik::kFieldPrivate),
};
pravik::MethodInfo kViewMethods[] = {
    PRAVIK_CTOR(MarkerView, kPublicMethod),
    PRAVIK_METHOD(MarkerView, Setup, kPublicMethod),
    PRAVIK_METHOD(MarkerView, Show, kPublicMethod),
    PRAVIK_METHOD(MarkerView, Hide, kPublicMethod),
    PRAVIK_METHOD(MarkerView, FadeIn, kPublicMethod),
    PRAVIK_METHOD(MarkerView, FadeOut, kPublicMethod),
    PRAVIK_METHOD(MarkerView, Update, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(
    MarkerView, {.image = kGameImage, .name = "MarkerView", .fields = kViewFields, .methods = kViewMethods});

} // namespace game
