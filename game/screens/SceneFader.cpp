/*
 * Covers a scene change with a black sprite and wipes the saved progress through that same route.
 * LoadScene clones the prefab and passes the name to Begin, which starts FadeRoutine on the clone;
 * that one coroutine darkens, clears the statics, loads, waits and brightens. ResetAll only asks,
 * and its yes button leads to ConfirmReset, which checks its needs again and ends in LoadScene.
 */
#include "game/screens/SceneFader.h"

#include <algorithm>

#include "game/data/DataRepository.h"
#include "game/player/UserDataManager.h"
#include "game/plugins/GameMetadata.h"
#include "game/screens/SceneTransition.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/windows/PopupSpawner.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/Time.h"
#include "platform/pravik/Cast.h"

namespace game
{

using System::String;
using TavroEngine::GameObject;
using TavroEngine::Object;
using TavroEngine::Time;

TavroEngine::Coroutine* SceneFader::LoadScene(String* sceneName)
{
    auto* prefab = TavroEngine::Resources::Load<GameObject>(String::New(kPrefabPath));
    GameObject* clone = Object::Instantiate<GameObject>(prefab);
    // FadeRoutine runs on this clone and still has its second half to do after the load, so the
    // clone must not go with the old scene.
    Object::DontDestroyOnLoad(clone);
    return pravik::NotNull(clone->GetComponent<SceneFader>())->Begin(sceneName);
}

TavroEngine::Coroutine* SceneFader::Begin(String* sceneName)
{
    return StartCoroutine(FadeRoutine(sceneName).Get());
}

void SceneFader::SetAlpha(float alpha)
{
    pravik::NotNull(fadeSprite)->SetColor(TavroEngine::Color(0.0f, 0.0f, 0.0f, alpha));
}

pravik::Routine SceneFader::FadeRoutine(String* sceneName)
{
    SetAlpha(0.0f);
    // Each fade tests before it adds the frame's time, so the frame that
    // reaches the full level still shows it and the next one moves on.
    float elapsed = 0.0f;
    // With frames of 0.1 s the alpha goes 0.4, 0.8, 1.0; the last value is yielded before the test
    // at 0.3 s ends the loop.
    do
    {
        elapsed += Time::get_unscaledDeltaTime();
        SetAlpha(std::min(1.0f, elapsed / kFadeDuration));
        co_yield nullptr;
    } while (elapsed < kFadeDuration);
    // The screen is black by now. Clearing after the load instead could null an Instance that the
    // new scene had already set.
    SceneTransition::ResetGameState();
    TavroEngine::Application::LoadSceneByName(sceneName);
    co_yield StartCoroutine(SceneTransition::WaitRealtime(kLoadWait).Get());
    elapsed = 0.0f;
    while (elapsed < kFadeDuration)
    {
        elapsed += Time::get_unscaledDeltaTime();
        SetAlpha(1.0f - std::min(1.0f, elapsed / kFadeDuration));
        co_yield nullptr;
    }
    Object::Destroy(get_gameObject());
}

void ProgressReset::ResetAll()
{
    // Tested before asking, so the player is not offered a reset that ConfirmReset would refuse.
    if (UserDataManager::Instance == nullptr || DataRepository::get_Instance() == nullptr)
    {
        TavroEngine::Debug::LogError(String::New(kMissingMessage));
        return;
    }
    // The action for no is null, so declining changes nothing. OnResetConfirmed stands between the
    // button and ConfirmReset because a System::Action returns nothing and ConfirmReset returns a
    // bool.
    PopupSpawner::ShowChoice(TextLocalizer::Get(String::New(kConfirmKey)), nullptr,
                             TextLocalizer::Get(String::New(kYesKey)),
                             pravik::NewDelegate<System::Action, &ProgressReset::OnResetConfirmed>(this),
                             TextLocalizer::Get(String::New(kNoKey)), nullptr);
}

bool ProgressReset::ConfirmReset()
{
    // Everything is looked up before anything is changed, so a missing part
    // leaves the progress whole rather than half wiped.
    UserDataManager* data = UserDataManager::Instance;
    // Tested again because time passes between the question and the answer, and either object may
    // be gone by then.
    if (data == nullptr || DataRepository::get_Instance() == nullptr)
    {
        TavroEngine::Debug::LogError(String::New(kMissingMessage));
        return false;
    }
    data->ResetAll();
    for (const char* key : kDeletedKeys)
        TavroEngine::PlayerPrefs::DeleteKey(String::New(key));
    SceneFader::LoadScene(String::New(kScene));
    return true;
}

namespace
{
pravik::FieldInfo kSceneFaderFields[] = {
    PRAVIK_FIELD(SceneFader, fadeSprite, pravik::kFieldPublic),
};
pravik::MethodInfo kSceneFaderMethods[] = {
    PRAVIK_CTOR(SceneFader, kPublicMethod),
    PRAVIK_METHOD(SceneFader, LoadScene, kStaticMethod),
    PRAVIK_METHOD(SceneFader, Begin, kPublicMethod),
    PRAVIK_METHOD(SceneFader, FadeRoutine, kPublicMethod),
};
// ProgressReset has no instance fields, so it registers methods alone.
pravik::MethodInfo kResetMethods[] = {
    PRAVIK_CTOR(ProgressReset, kPublicMethod),
    PRAVIK_METHOD(ProgressReset, ResetAll, kPublicMethod),
    PRAVIK_METHOD(ProgressReset, ConfirmReset, kPublicMethod),
    PRAVIK_METHOD(ProgressReset, OnResetConfirmed, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(SceneFader, {.image = kGameImage,
                                 .name = "SceneFader",
                                 .fields = kSceneFaderFields,
                                 .methods = kSceneFaderMethods});
PRAVIK_DEFINE_CLASS(ProgressReset, {.image = kGameImage, .name = "ProgressReset", .methods = kResetMethods});

} // namespace game
