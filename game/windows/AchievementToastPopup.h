#pragma once
// AchievementToastPopup: pops up for every achievement unlocked and shows
// the unlocks one after another, first in first out: each is held 5 s of
// unscaled time, the next follows 0.1 s after the hide. The popup is made on
// the first unlock and destroyed once the queue is empty; the queue
// outlives it.
#include <cstdint>

#include "game/windows/UIPanel.h"
#include "platform/pravik/collections/Queue.h"

namespace game
{

class AchievementRow;

class AchievementToastPopup final : public UIPanel
{
    PRAVIK_OBJECT(AchievementToastPopup, UIPanel)
public:
    static constexpr const char* kPrefabPath = "windows/AchievementToast";
    static constexpr const char* kSound = "achievement";
    static constexpr const char* kHoldRoutine = "HoldThenHide";
    static constexpr float kHoldSeconds = 5.0f;
    static constexpr float kNextDelay = 0.1f;

    void Ctor() { UIPanel::Ctor(); }

    // Queues the number; makes and shows the popup when none exists.
    static void Enqueue(int32_t achievement);

    void OnShow(bool firstTime) override;
    void OnHidden() override;
    pravik::Routine HoldThenHide();

    static System::Collections::Generic::Queue<int32_t>* GetPending();
    // Forgets the popup and the queue (tests, and a restart).
    static void Reset();

    AchievementRow* row;

    static AchievementToastPopup* Instance;
    static System::Collections::Generic::Queue<int32_t>* Pending;
};

} // namespace game
