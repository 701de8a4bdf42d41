/*
 * Answers the menu screens' requests directly: a scene change is recorded and loaded at once,
 * window and pop-up requests are counted, and a tutorial step is advanced in the player's progress
 * and saved. The record is static, so it outlives the screens and grows until Reset clears it.
 */
#include "game/menus/MenuLinks.h"

#include "game/battle/player/UserDataManager.h"
#include "game/battle/player/UserProgress.h"
#include "game/battle/windows/UIPanel.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/math/Transform.h"
#include "platform/pravik/Cast.h"

namespace game
{

System::String* MenuLinks::lastScene = nullptr;
TavroEngine::Transform* MenuLinks::tutorialPointerTarget = nullptr;
int32_t MenuLinks::sceneRequests = 0;
int32_t MenuLinks::levelUpRequests = 0;
int32_t MenuLinks::popupRequests = 0;

void MenuLinks::FadeToScene(System::String* name)
{
    // Recorded before the load, so the name and count are already in place for any code the load
    // runs.
    lastScene = name;
    ++sceneRequests;
    TavroEngine::Application::LoadSceneByName(name);
}

// Shares lastScene and sceneRequests with FadeToScene, so the record does not tell which of the
// two was asked.
void MenuLinks::CurtainToScene(System::String* name)
{
    lastScene = name;
    ++sceneRequests;
    TavroEngine::Application::LoadSceneByName(name);
}

// `closed` runs inside this call, before it returns, so a caller must have its own state ready
// before asking.
void MenuLinks::OpenLevelUp(int32_t, System::Action* closed)
{
    ++levelUpRequests;
    // No window to wait for: it is closed at once.
    if (closed != nullptr)
        closed->Invoke();
}

// `confirm` is neither kept nor run here; only the count changes.
void MenuLinks::ShowNotice(System::String*, float, float, System::Action*)
{
    ++popupRequests;
}

pravik::Object* MenuLinks::ShowChoice(System::String*, float, float, System::Action*, System::Action*)
{
    ++popupRequests;
    // IsPopupLive answers false for this null, so a caller polling it sees no pop-up open.
    return nullptr;
}

void MenuLinks::RefreshCloud() {}

void MenuLinks::BackUpToCloud() {}

bool MenuLinks::IsPopupLive(pravik::Object* popup)
{
    // A destroyed engine object can still be referenced, so those are asked through op_Implicit;
    // an object of another type counts as live while it is not null.
    auto* engineObject = pravik::As<TavroEngine::Object>(popup);
    return engineObject != nullptr ? TavroEngine::Object::op_Implicit(engineObject) : popup != nullptr;
}

void MenuLinks::PressPopupButton(pravik::Object*, int32_t) {}

void MenuLinks::OpenStagePanel(UIPanel* panel, StageInfo*)
{
    if (TavroEngine::Object::op_Implicit(panel))
        panel->ShowAnimated(true, 0.0f);
}

bool MenuLinks::CompleteTutorialStep(int32_t step)
{
    UserProgress* progress = UserDataManager::get_Progress();
    // Only the current step advances: at step 3 a call with 3 moves to 4, and a repeated call with
    // 3 answers false and saves nothing.
    if (progress == nullptr || progress->TutorialStep != step)
        return false;
    // Raised before Save, so that the new step is part of what is saved.
    progress->TutorialStep = step + 1;
    pravik::NotNull(UserDataManager::get_Instance())->Save();
    return true;
}

void MenuLinks::BeginTutorial(int32_t) {}

void MenuLinks::Reset()
{
    // Clears only these statics; the saved tutorial step stays as it is.
    lastScene = nullptr;
    tutorialPointerTarget = nullptr;
    sceneRequests = 0;
    levelUpRequests = 0;
    popupRequests = 0;
}

namespace
{
pravik::FieldInfo kMenuLinksFields[] = {
    PRAVIK_STATIC_FIELD(MenuLinks, lastScene, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(MenuLinks, sceneRequests, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(MenuLinks, levelUpRequests, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(MenuLinks, popupRequests, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(MenuLinks, tutorialPointerTarget, pravik::kFieldPublic),
};
pravik::MethodInfo kMenuLinksMethods[] = {
    PRAVIK_METHOD(MenuLinks, FadeToScene, kStaticMethod),
    PRAVIK_METHOD(MenuLinks, CurtainToScene, kStaticMethod),
    PRAVIK_METHOD(MenuLinks, OpenLevelUp, kStaticMethod),
    PRAVIK_METHOD(MenuLinks, ShowNotice, kStaticMethod),
    PRAVIK_METHOD(MenuLinks, ShowChoice, kStaticMethod),
    PRAVIK_METHOD(MenuLinks, RefreshCloud, kStaticMethod),
    PRAVIK_METHOD(MenuLinks, Reset, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(MenuLinks, {.image = kGameImage,
                                .name = "MenuLinks",
                                .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                                .fields = kMenuLinksFields,
                                .methods = kMenuLinksMethods});

} // namespace game
