/*
 * Slides the stage map's panel in and out and passes picked stages on to the map. Show and Hide
 * start the SlideIn and SlideOut coroutines by name, and both of those hand the movement to Slide.
 * The busy flag, set and cleared in Slide, makes Show and Hide turn requests away during a move.
 */
#include "game/screens/StageMapPanel.h"

#include <algorithm>
#include <cmath>

#include "game/data/StageInfo.h"
#include "game/flow/GameGlobals.h"
#include "game/screens/StageSelectScreen.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"

namespace game
{

using System::String;
using TavroEngine::Object;
using TavroEngine::Vector3;

void StageMapPanel::Show()
{
    // Set before the guard, so the panel counts as opened even when it is already up or still
    // sliding.
    opened = true;
    if (get_gameObject()->get_activeSelf() || busy)
        return;
    if (Object::op_Implicit(backdrop))
        backdrop->SetActive(true);
    // The object has to be active before its coroutine is started, since an inactive one cannot
    // run it.
    get_gameObject()->SetActive(true);
    StartCoroutine(String::New(kSlideInRoutine));
}

void StageMapPanel::Hide()
{
    if (!get_gameObject()->get_activeSelf() || busy)
        return;
    // The backdrop goes at once, while the panel stays active until SlideOut has finished moving
    // it.
    StartCoroutine(String::New(kSlideOutRoutine));
    if (Object::op_Implicit(backdrop))
        backdrop->SetActive(false);
}

void StageMapPanel::SelectStage(StageInfo* stage)
{
    if (Object::op_Implicit(stageMap))
        stageMap->SelectStage(stage);
}

// Moves the panel in two legs. Both drops are measured from the position at the start, not from
// each other. SlideIn goes 2.6 down and settles at 2.5, a small overshoot; SlideOut dips 0.1 and
// ends 2.5 above its start, which cancels the slide in.
pravik::Routine StageMapPanel::Slide(float firstDrop, float firstSeconds, float secondDrop,
                                     float secondSeconds)
{
    busy = true;
    const Vector3 p = panelTransform->get_localPosition();
    const Vector3 legs[] = {p, Vector3(p.x, p.y - firstDrop, p.z), Vector3(p.x, p.y - secondDrop, p.z)};
    const float lengths[] = {firstSeconds, secondSeconds};
    for (int32_t leg = 0; leg < 2; ++leg)
        for (float t = 0.0f; t < lengths[leg];)
        {
            // Clamping to the leg's length makes the last step land exactly on the target, where
            // the sine is 1. The move slows towards its end: at half time it is already about 71%
            // of the way.
            t = std::min(t + TavroEngine::Time::get_deltaTime(), lengths[leg]);
            const float f = std::sin(t / lengths[leg] * 1.57079633f);
            const Vector3 a = legs[leg], b = legs[leg + 1];
            panelTransform->set_localPosition(
                Vector3(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f));
            co_yield nullptr;
        }
    busy = false;
}

pravik::Routine StageMapPanel::SlideIn()
{
    GameGlobals::PlaySfxScaled(String::New(kOpenSound), kOpenPitch);
    co_yield StartCoroutine(Slide(2.6f, 0.4f, 2.5f, 0.08f).Get());
}

pravik::Routine StageMapPanel::SlideOut()
{
    GameGlobals::PlaySfxScaled(String::New(kCloseSound), kClosePitch);
    GameGlobals::PlaySfx(String::New(kSlideSound));
    co_yield StartCoroutine(Slide(0.1f, 0.08f, -2.5f, 0.25f).Get());
    // Deactivating comes last, because it would cut off the coroutine that is still moving the
    // panel.
    get_gameObject()->SetActive(false);
}

namespace
{
pravik::FieldInfo kStageMapPanelFields[] = {
    PRAVIK_FIELD(StageMapPanel, panelTransform, pravik::kFieldPublic),
    PRAVIK_FIELD(StageMapPanel, backdrop, pravik::kFieldPublic),
    PRAVIK_FIELD(StageMapPanel, stageMap, pravik::kFieldPublic),
    PRAVIK_FIELD(StageMapPanel, opened, pravik::kFieldPrivate),
    PRAVIK_FIELD(StageMapPanel, busy, pravik::kFieldPrivate),
};
pravik::MethodInfo kStageMapPanelMethods[] = {
    PRAVIK_CTOR(StageMapPanel, kPublicMethod),
    PRAVIK_METHOD(StageMapPanel, Show, kPublicMethod),
    PRAVIK_METHOD(StageMapPanel, Hide, kPublicMethod),
    PRAVIK_METHOD(StageMapPanel, MarkOpened, kPublicMethod),
    PRAVIK_METHOD(StageMapPanel, SelectStage, kPublicMethod),
    PRAVIK_METHOD(StageMapPanel, SlideIn, kPrivateMethod),
    PRAVIK_METHOD(StageMapPanel, SlideOut, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(StageMapPanel, {.image = kGameImage,
                                    .name = "StageMapPanel",
                                    .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                    .fields = kStageMapPanelFields,
                                    .methods = kStageMapPanelMethods});

} // namespace game
