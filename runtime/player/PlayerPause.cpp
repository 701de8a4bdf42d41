/*
 * Keeps one process-wide pause state and turns a change of it into audio pausing, a restart of
 * frame timing and a callback. Requests and reads both pass through FilterPauseRequest, while the
 * direct setter goes around the filter and all of those side effects. Focus and quit take another
 * path, a message broadcast to the active game objects. For a quit, the input manager's flag then
 * tells whether a script objected.
 */
#include "runtime/player/PlayerPause.h"

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/strings/VersionNumber.h"
#include "runtime/foundation/utility/UserAuthorization.h"
#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/player/ModuleInterfaces.h"
#include "runtime/scene/SceneQueries.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/ScreenManager.h"
#include "runtime/settings/TimeManager.h"

namespace
{
PlayerPauseState g_PlayerPauseState = PlayerPauseState::kRunning;

bool ShouldSendFocusMessages()
{
    // Packed once, on the first call. The comparison below is strict, so data built with exactly
    // this version gets no focus message, and neither does a player without build settings.
    static const uint32_t kLastVersionWithoutFocus = PackVersionString("2.6.1f3");
    BuildSettings* build = GetBuildSettingsPtr();
    return build != nullptr && build->GetPackedVersion() > kLastVersionWithoutFocus;
}

void BroadcastToActiveGameObjects(const MessageIdentifier& message, MessageData& data)
{
    SendMessageToEveryActiveGameObject(message, data);
}
} // namespace

void SetAudioPausedForPlayer(PlayerPauseState state)
{
    IAudioModule* audio = GetAudioModule();
    if (audio == nullptr)
        return;
    bool paused = state != PlayerPauseState::kRunning;
    // Only a resume asks the notification module, which may hold the audio paused although the
    // player itself runs again.
    if (!paused)
        if (IRenderNotificationModule* notification = GetRenderNotificationModule())
            paused = notification->KeepAudioPausedOnResume();
    audio->SetPausedForPlayer(paused);
}

void SetPlayerPause(PlayerPauseState requested, bool runCallbacks)
{
    const PlayerPauseState state = PlayerPauseState(FilterPauseRequest(int32_t(requested)));
    // A repeated request ends here without side effects. From kPaused (2) a request for
    // kPausedAudioOnly (1) is dropped too, while going from 1 to 2 passes and runs the full pause.
    if (state == g_PlayerPauseState ||
        (state == PlayerPauseState::kPausedAudioOnly && g_PlayerPauseState == PlayerPauseState::kPaused))
        return;
    // Returning before the state is stored means the same request can still take effect once the
    // build settings exist.
    if (GetBuildSettingsPtr() == nullptr)
        return;
    SetAudioPausedForPlayer(state);
    if (TimeManager* time = GetTimeManagerPtr())
        time->RequestFirstFrameAfterReset();
    if (state == PlayerPauseState::kPaused)
    {
        if (ScreenManager* screen = GetScreenManager())
            screen->SetCursorInside(false);
    }
    // The platform input's resume step, on a resume, is empty on this platform.
    g_PlayerPauseState = state;
    // The state is already stored, so a callback that reads it sees the new value. Entering the
    // audio-only pause is silent, but leaving it for kRunning still invokes the callback with
    // false.
    if (state != PlayerPauseState::kPausedAudioOnly && runCallbacks)
        GlobalCallbacks::Get().playerPauseChanged.Invoke(state == PlayerPauseState::kPaused);
}

PlayerPauseState GetPlayerPause()
{
    return PlayerPauseState(FilterPauseRequest(int32_t(g_PlayerPauseState)));
}

void SetPlayerPauseStateDirect(PlayerPauseState state)
{
    g_PlayerPauseState = state;
}

void SetPlayerFocus(bool focus)
{
    if (GetBuildSettingsPtr() == nullptr)
        return;
    // The platform input's focus-lost step, on a lost focus, is empty on this platform.
    if (!ShouldSendFocusMessages())
        return;
    MessageData data;
    data.type = MessageIdentifier::kBoolParameter;
    data.boolValue = focus;
    BroadcastToActiveGameObjects(kOnApplicationFocus, data);
}

bool SendApplicationQuitMessage(bool force)
{
    // Without player settings the quit proceeds at once: no script is asked and none of the steps
    // below run.
    if (GetManagerFromTable(kManagerPlayerSettings) == nullptr)
        return true;
    InputManager* input = GetInputManagerPtr();
    // The request must be set before the broadcast, because a handler cancels by clearing it;
    // setting it afterwards would overwrite the cancellation.
    if (input != nullptr)
        input->SetQuitRequested(true);
    MessageData data;
    BroadcastToActiveGameObjects(kOnApplicationQuit, data);
    // A cancelled quit leaves before audio, networking, cursor and preloading are touched, so the
    // player can carry on. With force the handlers still run but cannot cancel, and without an
    // input manager there is nothing to cancel through.
    if (!force && input != nullptr && !input->GetQuitRequested())
        return false;

    if (IAudioModule* audio = GetAudioModule())
        audio->OnApplicationQuit();
    for (int slot : {int(kManagerNetworkManager), int(kManagerMasterServerInterface)})
        if (GameManager* manager = dynamic_object_cast<GameManager>(GetManagerFromTable(slot)))
            manager->NetworkOnApplicationQuit();
    if (ScreenManager* screen = GetScreenManager())
    {
        screen->SetShowCursor(true);
        screen->SetCursorInside(false);
        screen->SetCursorLockMode(0);
    }
    StopPreloadManager();
    return true;
}
