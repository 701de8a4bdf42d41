/*
 * Shows the page picked by the window's step or kind and reports to TutorialController once the
 * window is hidden. completionStep and kind have to be set after Ctor and before the first OnShow,
 * which turns them into an index into pages; OnHidden reads them again.
 */
#include "game/tutorial/TutorialWindow.h"

#include "game/flow/GameGlobals.h"
#include "game/types/GameUtil.h"
#include "managed/engine/core/Transform.h"

namespace game
{

void TutorialWindow::Ctor()
{
    UIPanel::Ctor();
    // Zero can't stand for "none" in either field: kind 0 is UpgradeWindow, and any step but
    // kUnread is reported by OnHidden.
    completionStep = TutorialController::kUnread;
    kind = TutorialKind::None;
}

int32_t TutorialWindow::PageIndex(int32_t step, TutorialKind kind)
{
    // The step takes precedence. Only kUnread falls through to the kind, so step 5 with kind
    // BattleView gives -1, not 4.
    switch (step)
    {
    case 19:
        return 0;
    case 20:
        return 1;
    case 18:
        return 2;
    case TutorialController::kUnread:
        break;
    default:
        return -1;
    }
    switch (kind)
    {
    case TutorialKind::UpgradeWindow:
        return 3;
    case TutorialKind::UpgradeLevel:
        return 5;
    case TutorialKind::BattleView:
        return 4;
    default:
        return -1;
    }
}

void TutorialWindow::OnShow(bool firstTime)
{
    // Later shows keep the body built by the first, and stay silent.
    if (!firstTime)
        return;
    GameGlobals::PlaySfx(System::String::New(TutorialController::kSound));
    const int32_t index = PageIndex(completionStep, kind);
    if (index < 0)
        return;
    auto* page = GameUtil::InstantiateAsChild<TavroEngine::Transform>((*pages)[index], get_transform());
    if (page != nullptr)
        SetBody(page->get_gameObject());
}

void TutorialWindow::OnHidden()
{
    // The two reports are independent: a window with both a step and a kind sends both, the step
    // first.
    if (completionStep != TutorialController::kUnread)
        TutorialController::CompleteStep(completionStep, nullptr);
    if (kind != TutorialKind::None)
        TutorialController::FinishTutorial(kind, nullptr);
}

namespace
{
pravik::FieldInfo kTutorialWindowFields[] = {
    PRAVIK_FIELD(TutorialWindow, pages, pravik::kFieldPublic),
    PRAVIK_FIELD(TutorialWindow, completionStep, pravik::kFieldPublic),
    PRAVIK_FIELD(TutorialWindow, kind, pravik::kFieldPublic),
};
pravik::MethodInfo kTutorialWindowMethods[] = {
    PRAVIK_CTOR(TutorialWindow, kPublicMethod),
    PRAVIK_METHOD(TutorialWindow, PageIndex, kStaticMethod),
    PRAVIK_METHOD(TutorialWindow, OnShow, kVirtualMethod),
    PRAVIK_METHOD(TutorialWindow, OnHidden, kVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TutorialWindow, {.image = kGameImage,
                                     .name = "TutorialWindow",
                                     .fields = kTutorialWindowFields,
                                     .methods = kTutorialWindowMethods});

} // namespace game
