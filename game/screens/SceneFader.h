#pragma once
// SceneFader: the plain change of scene. A full-screen black sprite fades
// in, the game's static scene state is reset as the door curtain resets it,
// the named scene loads, and the sprite fades out over the new scene before
// the fader destroys itself. Each change makes a fresh fader from the
// resources and keeps it across the load. Every wait runs on unscaled time,
// so a change started while the game is paused still completes.
//
// ProgressReset: the handler that wipes the saved progress (after the player
// confirms it) and reloads through the fader.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Routine.h"

namespace game
{

class px2dBaseSprite;

class SceneFader : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(SceneFader, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kPrefabPath = "ui/scene_fader";
    static constexpr float kFadeDuration = 0.25f;
    static constexpr float kLoadWait = 0.5f;

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    // A fresh fader on its way to the scene; the routine it runs.
    static TavroEngine::Coroutine* LoadScene(System::String* sceneName);
    TavroEngine::Coroutine* Begin(System::String* sceneName);
    pravik::Routine FadeRoutine(System::String* sceneName);

    px2dBaseSprite* fadeSprite;

private:
    void SetAlpha(float alpha);
};

class ProgressReset : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(ProgressReset, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kScene = "Title";
    static constexpr const char* kConfirmKey = "#reset_confirm";
    static constexpr const char* kYesKey = "#reset_yes";
    static constexpr const char* kNoKey = "#reset_no";
    static constexpr const char* kMissingMessage =
        "The progress cannot be reset: the player data or the game data is not loaded; nothing was changed.";
    // The preferences the map keeps of the player's progress.
    static constexpr const char* kDeletedKeys[2] = {"map.revealedStage", "map.shownExp"};

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    // Asks first; nothing changes until the player confirms, and nothing at
    // all when the player data or the game data is missing (logged).
    void ResetAll();
    // The wipe itself: fresh player data saved, the keys deleted, the title
    // reloaded. False (logged, nothing changed) when a part is missing.
    bool ConfirmReset();
    void OnResetConfirmed() { ConfirmReset(); }
};

} // namespace game
