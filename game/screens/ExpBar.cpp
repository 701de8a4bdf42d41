/*
 * Drives a progress bar: four layers scroll in Update, while coroutines raise the body at the
 * start and later fill the bar. SetTarget stores a goal and starts Fill, which moves progress
 * towards it over several frames through SetProgress and SetCount. Progress is a fraction of the
 * bar, and total turns it into the number shown. Unassigned layers, marker, body and texts are
 * skipped.
 */
#include "game/screens/ExpBar.h"

#include <algorithm>
#include <cmath>

#include "game/plugins/GameMath.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"

namespace game
{

using TavroEngine::Object;
using TavroEngine::Vector3;

namespace
{

// Moves a layer along x and steps it back by halfWrap once it passes that point. Subtracting keeps
// the overshoot: with halfWrap 2.4, an x of 2.41 becomes 0.01, not 0. Only a positive speed ever
// wraps.
void Scroll(TavroEngine::Transform* layer, float speed, float step, float halfWrap)
{
    if (!Object::op_Implicit(layer))
        return;
    Vector3 at = layer->get_localPosition();
    at.x += speed * step;
    if (at.x > halfWrap)
        at.x -= halfWrap;
    layer->set_localPosition(at);
}
} // namespace

void ExpBar::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    layerSpeed1 = 0.07f;
    layerSpeed2 = 0.1f;
    layerSpeed3 = 0.04f;
    layerSpeed4 = 0.015f;
    // Update wraps at half of this, 2.4 units, so layer1 at 0.07 units a second takes about 34
    // seconds from 0 to the wrap.
    wrapWidth = 4.8f;
}

void ExpBar::Start()
{
    StartCoroutine(System::String::New(kRiseRoutine));
    progress = 0.0f;
    if (Object::op_Implicit(marker))
        marker->set_localPosition(Vector3(kMarkerLeft, kMarkerY, kMarkerZ));
}

void ExpBar::Update()
{
    const float step = TavroEngine::Time::get_deltaTime();
    const float halfWrap = wrapWidth / 2.0f;
    Scroll(layer1, layerSpeed1, step, halfWrap);
    Scroll(layer2, layerSpeed2, step, halfWrap);
    Scroll(layer3, layerSpeed3, step, halfWrap);
    Scroll(layer4, layerSpeed4, step, halfWrap);
}

void ExpBar::SetTarget(float value)
{
    // The goal must be set before the routine starts, because Fill copies it once; changing target
    // later does not alter a running fill.
    target = value;
    StartCoroutine(System::String::New(kFillRoutine));
}

void ExpBar::SetProgress(float value)
{
    progress = value;
    if (Object::op_Implicit(marker))
        marker->set_localPosition(Vector3(value * kMarkerSpan + kMarkerLeft, kMarkerY, kMarkerZ));
}

void ExpBar::SetCount(int32_t value)
{
    if (texts == nullptr)
        return;
    System::String* shown = System::String::Format(kCountPattern, pravik::Box(value), pravik::Box(total));
    for (px2dTextMesh* text : *texts)
        if (Object::op_Implicit(text))
            text->SetText(shown);
}

void ExpBar::SetTextsVisible(bool visible)
{
    if (texts == nullptr)
        return;
    for (px2dTextMesh* text : *texts)
        if (Object::op_Implicit(text))
        {
            TavroEngine::Color colour = text->GetColor();
            // Only alpha changes, so each text keeps its own colour and can still be updated by
            // SetCount while hidden.
            colour.a = visible ? 1.0f : 0.0f;
            text->SetColor(colour);
        }
}

pravik::Routine ExpBar::RiseIn()
{
    if (!Object::op_Implicit(body))
        co_return;
    // The starting place is read from the body, so it has to be laid out kRise below where it
    // should come to rest.
    const Vector3 from = body->get_localPosition();
    const Vector3 to(from.x, from.y + kRise, from.z);
    float t = 0.0f;
    while (t < kRiseSeconds)
    {
        // The clamp makes the last step land on kRiseSeconds exactly, which also ends the loop.
        t = std::clamp(t + TavroEngine::Time::get_deltaTime(), 0.0f, kRiseSeconds);
        const float f = std::sin(t / kRiseSeconds * kHalfPi);
        body->set_localPosition(Vector3(from.x * (1.0f - f) + to.x * f, from.y * (1.0f - f) + to.y * f,
                                        from.z * (1.0f - f) + to.z * f));
        co_yield nullptr;
    }
}

pravik::Routine ExpBar::Fill()
{
    const float start = progress;
    const float goal = target;
    // The time grows with the distance, so fills run at one speed: from 0.25 to 0.75 takes half of
    // kSecondsPerBar. A goal at or below the start gives no positive duration, so the loop is
    // skipped and the division by duration is never reached.
    const float duration = (goal - start) * kSecondsPerBar;
    ++fillsRunning;
    for (float t = 0.0f; t < duration;)
    {
        t = std::clamp(t + TavroEngine::Time::get_deltaTime(), 0.0f, duration);
        const float f = t / duration;
        const float v = (1.0f - f) * start + f * goal;
        SetProgress(v);
        // The cast drops the fraction: with total 50 and v 0.25, 12.5 shows as 12.
        SetCount(int32_t(float(total) * v));
        co_yield nullptr;
    }
    --fillsRunning;
}

namespace
{
pravik::FieldInfo kExpBarFields[] = {
    PRAVIK_FIELD(ExpBar, body, pravik::kFieldPublic),
    PRAVIK_FIELD(ExpBar, marker, pravik::kFieldPublic),
    PRAVIK_FIELD(ExpBar, layer1, pravik::kFieldPublic),
    PRAVIK_FIELD(ExpBar, layer2, pravik::kFieldPublic),
    PRAVIK_FIELD(ExpBar, layer3, pravik::kFieldPublic),
    PRAVIK_FIELD(ExpBar, layer4, pravik::kFieldPublic),
    PRAVIK_FIELD(ExpBar, texts, pravik::kFieldPublic),
    PRAVIK_FIELD(ExpBar, layerSpeed1, pravik::kFieldPublic),
    PRAVIK_FIELD(ExpBar, layerSpeed2, pravik::kFieldPublic),
    PRAVIK_FIELD(ExpBar, layerSpeed3, pravik::kFieldPublic),
    PRAVIK_FIELD(ExpBar, layerSpeed4, pravik::kFieldPublic),
    PRAVIK_FIELD(ExpBar, progress, pravik::kFieldPublic),
    PRAVIK_FIELD(ExpBar, target, pravik::kFieldPublic),
    PRAVIK_FIELD(ExpBar, wrapWidth, pravik::kFieldPublic),
    PRAVIK_FIELD(ExpBar, total, pravik::kFieldPublic),
    PRAVIK_FIELD(ExpBar, fillsRunning, pravik::kFieldPrivate),
};
// StartCoroutine is given a name, not a function, so RiseIn and Fill are listed here along with
// the ordinary methods.
pravik::MethodInfo kExpBarMethods[] = {
    PRAVIK_CTOR(ExpBar, kPublicMethod),
    PRAVIK_METHOD(ExpBar, Start, kPrivateMethod),
    PRAVIK_METHOD(ExpBar, Update, kPrivateMethod),
    PRAVIK_METHOD(ExpBar, SetTarget, kPublicMethod),
    PRAVIK_METHOD(ExpBar, SetProgress, kPublicMethod),
    PRAVIK_METHOD(ExpBar, SetTotal, kPublicMethod),
    PRAVIK_METHOD(ExpBar, SetCount, kPublicMethod),
    PRAVIK_METHOD(ExpBar, SetTextsVisible, kPublicMethod),
    PRAVIK_METHOD(ExpBar, RiseIn, kPrivateMethod),
    PRAVIK_METHOD(ExpBar, Fill, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(ExpBar, {.image = kGameImage,
                             .name = "ExpBar",
                             .flags = pravik::kTypePublic | pravik::kTypeSealed,
                             .fields = kExpBarFields,
                             .methods = kExpBarMethods});

} // namespace game
