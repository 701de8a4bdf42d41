/*
 * Gives the menu screens one static entry point for scene changes, windows, cloud saves and the
 * tutorial. A scene or window link counts the request, then checks that its prefab exists. Without
 * the prefab, a scene loads directly, the level-up callback runs at once and a popup call returns
 * null. The cloud calls log managed exceptions instead of passing them on, and the tutorial calls
 * hand over to TutorialController.
 */
#include "game/screens/MenuLinks.h"

#include <string>

#include "game/player/CloudSaveManager.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/plugins/platform/PlatformBinding.h"
#include "game/screens/SceneFader.h"
#include "game/screens/SceneTransition.h"
#include "game/text/TextLocalizer.h"
#include "game/tutorial/TutorialController.h"
#include "game/windows/LevelUpWindow.h"
#include "game/windows/PopupSpawner.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"

namespace game
{

// The last scene asked for by either scene link, set before loading starts.
System::String* MenuLinks::lastScene = nullptr;
// The three counters count requests, not successes: they go up before the prefab check.
int32_t MenuLinks::sceneRequests = 0;
int32_t MenuLinks::levelUpRequests = 0;
int32_t MenuLinks::popupRequests = 0;

namespace
{
// Whether the window's prefab is in the resources; when it is not, the
// link logs it once a call and does the plain thing instead.
bool HasPrefab(const char* path)
{
    auto* prefab = TavroEngine::Resources::Load<TavroEngine::GameObject>(System::String::New(path));
    if (TavroEngine::Object::op_Implicit(prefab))
        return true;
    TavroEngine::Debug::LogWarning(System::String::New(std::string("The window prefab \"") + path +
                                                       "\" is not in the resources; going on without it"));
    return false;
}

// Copes with a failure that carries no exception object and with an exception that has no message;
// both are logged as "no message".
void LogCloudFailure(const char* step, const pravik::ManagedException& failure)
{
    System::Exception* error = failure.Get();
    System::String* message = error != nullptr ? error->get_Message() : nullptr;
    TavroEngine::Debug::LogError(
        System::String::New(std::string("The cloud ") + step +
                            " failed: " + (message != nullptr ? message->ToUtf8() : "no message")));
}
} // namespace

void MenuLinks::FadeToScene(System::String* name)
{
    lastScene = name;
    ++sceneRequests;
    if (HasPrefab(SceneFader::kPrefabPath))
        SceneFader::LoadScene(name);
    else
        TavroEngine::Application::LoadSceneByName(name);
}

void MenuLinks::CurtainToScene(System::String* name)
{
    lastScene = name;
    ++sceneRequests;
    if (HasPrefab(SceneTransition::kPrefabPath))
        SceneTransition::GoToScene(name);
    else
        TavroEngine::Application::LoadSceneByName(name);
}

// closed is either handed to the window or, when the prefab is not there or Open returns null,
// invoked here. In the second case it runs before this method returns, so the caller must be ready
// for it beforehand.
void MenuLinks::OpenLevelUp(int32_t level, System::Action* closed)
{
    ++levelUpRequests;
    if (HasPrefab(LevelUpWindow::kPrefabPath) && LevelUpWindow::Open(level, closed) != nullptr)
        return;
    // No window to wait for: it is closed at once.
    if (closed != nullptr)
        closed->Invoke();
}

// Returns null when the prefab is not there, and confirm is then not invoked; a caller that waits
// for the answer has to check the result.
pravik::Object* MenuLinks::ShowNotice(System::String* text, float width, float height,
                                      System::Action* confirm)
{
    ++popupRequests;
    if (!HasPrefab(PopupSpawner::kPopupPrefabPath))
        return nullptr;
    PopupSpawner* popup =
        PopupSpawner::ShowNotice(text, nullptr, TextLocalizer::Get(System::String::New(kOkKey)), confirm);
    // The casts drop the fraction: a width of 640.9 becomes 640.
    popup->SetWindowSize(int32_t(width), int32_t(height));
    return popup;
}

// As with ShowNotice, a null result means that neither confirm nor cancel will be called.
pravik::Object* MenuLinks::ShowChoice(System::String* text, float width, float height,
                                      System::Action* confirm, System::Action* cancel)
{
    ++popupRequests;
    if (!HasPrefab(PopupSpawner::kPopupPrefabPath))
        return nullptr;
    PopupSpawner* popup =
        PopupSpawner::ShowChoice(text, nullptr, TextLocalizer::Get(System::String::New(kYesKey)), confirm,
                                 TextLocalizer::Get(System::String::New(kNoKey)), cancel);
    popup->SetWindowSize(int32_t(width), int32_t(height));
    return popup;
}

void MenuLinks::RefreshCloud()
{
    // The first refresh makes the manager ready (subscribed to the store's
    // outside changes and synchronised); later ones synchronise again.
    try
    {
        // Initialise is called whether or not the cloud is available; availability is checked only
        // once the manager is ready. A ready manager without a cloud does nothing here.
        if (!CloudSaveManager::ready)
            CloudSaveManager::Initialise();
        else if (CloudSaveManager::IsCloudAvailable())
            PlatformBinding::get_CloudServices()->Synchronise();
    }
    catch (const pravik::ManagedException& failure)
    {
        LogCloudFailure("refresh", failure);
    }
}

void MenuLinks::BackUpToCloud()
{
    // The automatic slot is written only by the manager's rule, after a
    // refresh, when it holds no copy or a smaller total; a failure costs
    // the backup, never the screen.
    RefreshCloud();
    // RefreshCloud catches its own managed exceptions, so the upload is tried even after a failed
    // refresh. The separate catch logs this step under its own name.
    try
    {
        CloudSaveManager::UploadIfAhead();
    }
    catch (const pravik::ManagedException& failure)
    {
        LogCloudFailure("backup", failure);
    }
}

// An engine object has to pass the engine's own test, since its pointer can be non-null after the
// object is destroyed. Anything else counts as live when it is not null.
bool MenuLinks::IsPopupLive(pravik::Object* popup)
{
    auto* engineObject = pravik::As<TavroEngine::Object>(popup);
    return engineObject != nullptr ? TavroEngine::Object::op_Implicit(engineObject) : popup != nullptr;
}

// Buttons count from 1. Any number other than 1 or 2 presses the third, and a popup that is not a
// live PopupSpawner is ignored.
void MenuLinks::PressPopupButton(pravik::Object* popup, int32_t button)
{
    auto* spawner = pravik::As<PopupSpawner>(popup);
    if (!TavroEngine::Object::op_Implicit(spawner))
        return;
    if (button == 1)
        spawner->OnFirstButton();
    else if (button == 2)
        spawner->OnSecondButton();
    else
        spawner->OnThirdButton();
}

void MenuLinks::PlacePopupButton(pravik::Object* popup, int32_t button, float x, float y, float z)
{
    auto* spawner = pravik::As<PopupSpawner>(popup);
    // Accepts 1 up to the length of the array: with three buttons, 3 is the entry at index 2,
    // while 0 and 4 do nothing.
    if (!TavroEngine::Object::op_Implicit(spawner) || spawner->buttons == nullptr || button < 1 ||
        button > int32_t(spawner->buttons->Length()))
        return;
    TavroEngine::GameObject* placed = spawner->buttons->Data()[button - 1];
    if (TavroEngine::Object::op_Implicit(placed))
        placed->get_transform()->set_localPosition(TavroEngine::Vector3(x, y, z));
}

int32_t MenuLinks::TutorialStep()
{
    return TutorialController::GetCurrentStep();
}

void MenuLinks::StartTutorialStep(int32_t step)
{
    TutorialController::StartStep(step);
}

bool MenuLinks::CompleteTutorialStep(int32_t step)
{
    return TutorialController::CompleteStep(step);
}

// The number is cast without a range check, so the caller must pass a value of TutorialKind.
void MenuLinks::BeginTutorial(int32_t kind)
{
    TutorialController::Begin(TutorialKind(kind));
}

// The target is a static of the controller: each call replaces the one before, and null clears it.
void MenuLinks::SetTutorialPointerTarget(TavroEngine::Transform* target)
{
    TutorialController::focusTarget = target;
}

// Clears only the request records kept here; the tutorial, the cloud manager and open windows stay
// as they are.
void MenuLinks::Reset()
{
    lastScene = nullptr;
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
};
// Lists only part of the class: BackUpToCloud, the popup helpers and the tutorial calls are plain
// C++ functions without an entry here.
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

// Sealed and abstract together are how .NET metadata marks a static class, which fits a table
// without a constructor.
PRAVIK_DEFINE_CLASS(MenuLinks, {.image = kGameImage,
                                .name = "MenuLinks",
                                .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                                .fields = kMenuLinksFields,
                                .methods = kMenuLinksMethods});

} // namespace game
