#pragma once
// TutorialWindow: a panel showing one page of explanation, for one of the
// window steps 18-20 or one of the tutorial kinds. Closing it completes its
// step or finishes its kind. Every window step and kind makes a fresh one.
#include <cstdint>

#include "game/tutorial/TutorialController.h"
#include "game/windows/UIPanel.h"
#include "platform/pravik/Array.h"

namespace game
{

class TutorialWindow final : public UIPanel
{
    PRAVIK_OBJECT(TutorialWindow, UIPanel)
public:
    static constexpr int32_t kPageCount = 6;

    // The panel's defaults; no step, no kind.
    void Ctor();

    // The page index of a step or kind: 0 step 19, 1 step 20, 2 step 18,
    // 3 kind 0, 4 kind 2, 5 kind 1; -1 for anything else.
    static int32_t PageIndex(int32_t step, TutorialKind kind);

    // The first show builds the page as the body.
    void OnShow(bool firstTime) override;
    // The report rides on OnHidden: it runs for every closing, with or without
    // a body animation.
    void OnHidden() override;

    pravik::Array<TavroEngine::GameObject*>* pages; // six page prefabs
    int32_t completionStep;                         // 21: none
    TutorialKind kind;                              // None: none
};

} // namespace game
