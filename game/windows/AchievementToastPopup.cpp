/*
 * Passes unlock numbers through a static queue to a single popup that is reused while numbers
 * remain. Enqueue stores the number and makes the popup if there is none; OnShow takes one number,
 * fills the row and starts the hold; OnHidden then either shows the popup again or destroys it.
 */
#include "game/windows/AchievementToastPopup.h"

#include "game/flow/GameGlobals.h"
#include "game/types/GameUtil.h"
#include "game/windows/AchievementRow.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/Time.h"

namespace game
{

using System::String;
using System::Collections::Generic::Queue;

AchievementToastPopup* AchievementToastPopup::Instance = nullptr;
Queue<int32_t>* AchievementToastPopup::Pending = nullptr;

// Made on first use and again after Reset, so callers go through here rather than read Pending.
Queue<int32_t>* AchievementToastPopup::GetPending()
{
    if (Pending == nullptr)
        Pending = pravik::New<Queue<int32_t>>();
    return Pending;
}

// Only the references are dropped; a popup still on screen is not destroyed here.
void AchievementToastPopup::Reset()
{
    Instance = nullptr;
    Pending = nullptr;
}

void AchievementToastPopup::Enqueue(int32_t achievement)
{
    // Queued before the popup is looked for, so a visible popup finds the number when it hides and
    // a new one finds it in OnShow.
    GetPending()->Enqueue(achievement);
    if (TavroEngine::Object::op_Inequality(Instance, nullptr))
        return;
    // Clears a pointer that the engine's comparison counted as null, so the failure exits below
    // leave no old value behind.
    Instance = nullptr;
    auto* prefab =
        pravik::As<TavroEngine::GameObject>(TavroEngine::Resources::Load(String::New(kPrefabPath)));
    if (prefab == nullptr)
    {
        // Content fault: the unlock stays queued for a popup that never
        // comes, and is kept in the saved progress regardless.
        TavroEngine::Debug::LogError(String::New("The achievement toast is missing from the resources"));
        return;
    }
    Instance = GameUtil::InstantiateAsChild<AchievementToastPopup>(prefab, nullptr);
    if (Instance == nullptr)
        return;
    // A show of a panel that is already active is ignored; the clone starts
    // hidden whatever its prefab's flag.
    Instance->get_gameObject()->SetActive(false);
    Instance->Show(true);
}

void AchievementToastPopup::OnShow(bool)
{
    GameGlobals::PlaySfx(String::New(kSound));
    Queue<int32_t>* pending = GetPending();
    if (pending->get_Count() > 0)
    {
        // Taken off the queue before the row is checked: without a row the number is still used
        // up, and the queue can run empty.
        const int32_t next = pending->Dequeue();
        if (TavroEngine::Object::op_Inequality(row, nullptr))
            row->Fill(next);
    }
    // Started by name, so kHoldRoutine has to match the method's name.
    StartCoroutine(String::New(kHoldRoutine));
}

pravik::Routine AchievementToastPopup::HoldThenHide()
{
    float left = kHoldSeconds;
    // Time is subtracted before each yield, and exactly zero still runs one more round: with 1 s
    // frames the hold yields six times.
    while (left >= 0.0f)
    {
        left -= TavroEngine::Time::get_unscaledDeltaTime();
        co_yield nullptr;
    }
    Hide();
}

void AchievementToastPopup::OnHidden()
{
    if (GetPending()->get_Count() == 0)
    {
        // After a Reset, Instance may already be another popup, which must not be forgotten here.
        if (Instance == this)
            Instance = nullptr;
        TavroEngine::Object::Destroy(get_gameObject());
        return;
    }
    ShowAnimated(true, kNextDelay);
}

namespace
{
pravik::FieldInfo kToastFields[] = {
    PRAVIK_FIELD(AchievementToastPopup, row, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(AchievementToastPopup, Instance, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(AchievementToastPopup, Pending, pravik::kFieldPublic),
};
pravik::MethodInfo kToastMethods[] = {
    PRAVIK_CTOR(AchievementToastPopup, kPublicMethod),
    PRAVIK_METHOD(AchievementToastPopup, Enqueue, kStaticMethod),
    PRAVIK_METHOD(AchievementToastPopup, OnShow, kVirtualMethod),
    PRAVIK_METHOD(AchievementToastPopup, OnHidden, kVirtualMethod),
    PRAVIK_METHOD(AchievementToastPopup, HoldThenHide, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(AchievementToastPopup, {.image = kGameImage,
                                            .name = "AchievementToastPopup",
                                            .fields = kToastFields,
                                            .methods = kToastMethods});

} // namespace game
