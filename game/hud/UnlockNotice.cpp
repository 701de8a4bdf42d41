/*
 * Slides a notice between a raised place and one kDrop lower, with a badge that swings while it is
 * shown. Show and Hide each stop both slide routines before starting their own, so one slide at a
 * time writes the position. Each slide's end is computed from the stored raised place, not from
 * where the notice happens to stand.
 */
#include "game/hud/UnlockNotice.h"
#include "game/plugins/Live.h"

#include <cmath>
#include <numbers>

#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/HudController.h"
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"

namespace game
{

using System::String;
using TavroEngine::Vector3;

// Reads the raised place on the first call only. A later read could catch the notice already
// lowered, and the next drop would end 0.82 below the scene's position instead of 0.41.
void UnlockNotice::TakePlace()
{
    if (placed)
        return;
    raised = get_transform()->get_localPosition();
    placed = true;
}

void UnlockNotice::Shift(float dy)
{
    TakePlace();
    raised.y += dy;
    Vector3 at = get_transform()->get_localPosition();
    at.y += dy;
    get_transform()->set_localPosition(at);
}

void UnlockNotice::Show(bool badgeVisible)
{
    TakePlace();
    get_gameObject()->SetActive(true);
    StopCoroutine(String::New(kLiftRoutine));
    StopCoroutine(String::New(kDropRoutine));
    StartCoroutine(String::New(kDropRoutine));
    SetBadge(badgeVisible);
}

void UnlockNotice::SetBadge(bool visible)
{
    if (Live(badge))
        badge->SetActive(visible);
    StopCoroutine(String::New(kWobbleRoutine));
    if (visible)
        StartCoroutine(String::New(kWobbleRoutine));
}

void UnlockNotice::Hide()
{
    if (!get_gameObject()->get_activeSelf())
        return;
    TakePlace();
    StopCoroutine(String::New(kDropRoutine));
    StopCoroutine(String::New(kLiftRoutine));
    StartCoroutine(String::New(kLiftRoutine));
}

void UnlockNotice::OnTapped()
{
    // With no live flow manager the tap is accepted; with one, it counts only while the first
    // action is awaited.
    GameFlowManager* flow = GameFlowManager::Instance;
    if (Live(flow) && !flow->get_AwaitingFirstAction())
        return;
    GameGlobals::PlaySfx(String::New(kClickSound));
    if (Live(hud))
    {
        hud->CancelSelection();
        hud->OpenLoadout(0.1f);
        hud->HideTooltip();
    }
    Hide();
}

pravik::Routine UnlockNotice::Slide(Vector3 end, float seconds, bool hideAtEnd)
{
    TavroEngine::Transform* moved = get_transform();
    const Vector3 start = moved->get_localPosition();
    float t = 0.0f;
    while (true)
    {
        // Capping t makes the last f equal 1, so the notice lands on end however long the final
        // frame was.
        t = std::min(t + TavroEngine::Time::get_deltaTime(), seconds);
        const float f = std::sin(t / seconds * std::numbers::pi_v<float> / 2.0f);
        moved->set_localPosition(Vector3(start.x * (1.0f - f) + end.x * f, start.y * (1.0f - f) + end.y * f,
                                         start.z * (1.0f - f) + end.z * f));
        if (t >= seconds)
            break;
        co_yield nullptr;
    }
    if (hideAtEnd)
        get_gameObject()->SetActive(false);
}

pravik::Routine UnlockNotice::DropIn()
{
    return Slide(Vector3(raised.x, raised.y - kDrop, raised.z), kDropSeconds, false);
}

pravik::Routine UnlockNotice::LiftOut()
{
    return Slide(raised, kLiftSeconds, true);
}

// At 8 radians a second a full swing takes about 0.79 seconds. The position is written outright,
// so the badge rests at its parent's origin.
pravik::Routine UnlockNotice::Wobble()
{
    float a = 0.0f;
    while (true)
    {
        a += TavroEngine::Time::get_deltaTime() * kWobbleRate;
        if (Live(badge))
            badge->get_transform()->set_localPosition(Vector3(kWobbleReach * std::sin(a), 0.0f, 0.0f));
        co_yield nullptr;
    }
}

namespace
{
pravik::FieldInfo kUnlockNoticeFields[] = {
    PRAVIK_FIELD(UnlockNotice, hud, pravik::kFieldPublic),
    PRAVIK_FIELD(UnlockNotice, badge, pravik::kFieldPublic),
    PRAVIK_FIELD(UnlockNotice, placed, pravik::kFieldPrivate),
    PRAVIK_FIELD(UnlockNotice, raised, pravik::kFieldPrivate),
};
// The routine entries match the strings that Show, Hide and SetBadge pass to StartCoroutine, so
// renaming a routine means changing both.
pravik::MethodInfo kUnlockNoticeMethods[] = {
    PRAVIK_CTOR(UnlockNotice, kPublicMethod),
    PRAVIK_METHOD(UnlockNotice, Show, kPublicMethod),
    PRAVIK_METHOD(UnlockNotice, SetBadge, kPublicMethod),
    PRAVIK_METHOD(UnlockNotice, Hide, kPublicMethod),
    PRAVIK_METHOD(UnlockNotice, OnTapped, kPublicMethod),
    PRAVIK_METHOD(UnlockNotice, Shift, kPublicMethod),
    PRAVIK_METHOD(UnlockNotice, DropIn, kPrivateMethod),
    PRAVIK_METHOD(UnlockNotice, LiftOut, kPrivateMethod),
    PRAVIK_METHOD(UnlockNotice, Wobble, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(UnlockNotice, {.image = kGameImage,
                                   .name = "UnlockNotice",
                                   .fields = kUnlockNoticeFields,
                                   .methods = kUnlockNoticeMethods});

} // namespace game
