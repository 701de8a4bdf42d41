#pragma once

#include <cstdint>

// The player's pause state, its focus and the quit handshake in which
// scripts may still cancel the quit. Main thread only.

enum class PlayerPauseState : int32_t
{
    kRunning = 0,
    // Audio paused and frame timing restarted, nothing else (refused while paused).
    kPausedAudioOnly = 1,
    kPaused = 2,
};

void SetPlayerPause(PlayerPauseState state, bool runCallbacks);
PlayerPauseState GetPlayerPause();
// Player shutdown sets the state while it asks the scripts; nothing else runs.
void SetPlayerPauseStateDirect(PlayerPauseState state);
// Broadcasts "OnApplicationFocus" to every active game object, for data
// built after "2.6.1f3".
void SetPlayerFocus(bool focus);
// Broadcasts "OnApplicationQuit"; true when quitting proceeds (forced, or no
// handler cleared the input manager's quit request).
bool SendApplicationQuitMessage(bool force);
void SetAudioPausedForPlayer(PlayerPauseState state);
