// The game speed and the pause of GameFlowManager: every pace of the stage
// is a time scale set here; the sound's pitch follows below normal speed.
#include <cmath>
#include <limits>

#include "game/audio/GameSound.h"
#include "game/board/CrowdMap.h"
#include "game/board/Route.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/HudController.h"
#include "game/plugins/GameMath.h"
#include "game/plugins/Live.h"
#include "game/units/Unit.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/rendering/Screen.h"

namespace game
{

using System::String;

namespace
{
void RefreshToggle()
{
    if (Live(HudController::Instance))
        HudController::Instance->RefreshSpeedToggle();
}

// Built into the speed switch that starts most eases (always_inline): a
// switch made on every opening and close of a menu pays for little else.
[[gnu::always_inline]] inline float StartEase(GameFlowManager& flow, float now, float target, float seconds,
                                              float frameStep)
{
    // Eased in Update, on real time, from the scale in force; the first step
    // is taken now.
    flow.timeEaseStart = now;
    flow.timeEaseTarget = target;
    flow.timeEaseSeconds = seconds;
    flow.timeEaseElapsed = 0.0f;
    flow.timeEaseRunning = true;
    const float dt = std::isnan(frameStep) ? TavroEngine::Time::get_unscaledDeltaTime() : frameStep;
    if (dt != 0.0f || !(seconds > 0.0f))
        return flow.StepTimeEaseFrom(dt, now);
    // A first step of no time (a switch before a frame has passed) stays at
    // the start, where the ease's weight is +0 exactly: the step's own sum
    // with that weight, without working the weight out.
    const float eased = now + 0.0f * (target - now);
    float scale = now;
    if (eased != now)
    {
        TavroEngine::Time::set_timeScale(eased);
        scale = TavroEngine::Time::get_timeScale();
    }
    if (scale <= 1.0f)
        GameSound::SetPitch(GameFlowManager::PitchForScale(scale));
    return scale;
}

} // namespace

float GameFlowManager::PitchForScale(float scale)
{
    return scale <= 1.0f ? 1.0f - 0.4f * (1.0f - scale) : 1.0f;
}

void GameFlowManager::SetSpeedMode(int32_t mode, float value)
{
    SetSpeedModeStepped(mode, value, std::numeric_limits<float>::quiet_NaN());
}

HudController* GameFlowManager::SetSpeedModeStepped(int32_t mode, float value, float frameStep)
{
    if (stageEnded)
        return nullptr;
    timeEaseRunning = false;
    // The scale in force once the mode is set, where the mode read it.
    float scale = 0.0f;
    bool scaleKnown = false;
    switch (mode)
    {
    case 0:
        TavroEngine::Time::set_timeScale(0.0f);
        break;
    case 1:
        chosenSpeed = 1.0f;
        TavroEngine::Time::set_timeScale(slowMotion ? kSlowMotionScale : 1.0f);
        break;
    case 2:
        chosenSpeed = value;
        TavroEngine::Time::set_timeScale(value);
        break;
    case 3:
    case 4:
        slowMotion = mode == 3;
        scale = TavroEngine::Time::get_timeScale();
        scaleKnown = true;
        if (scale != 0.0f)
            scale = mode == 3 ? StartEase(*this, scale, kSlowMotionScale, 1.0f, frameStep)
                              : StartEase(*this, scale, chosenSpeed, 0.3f, frameStep);
        break;
    case 5:
        TavroEngine::Time::set_timeScale(1.0f);
        break;
    default:
        break;
    }
    if ((scaleKnown ? scale : TavroEngine::Time::get_timeScale()) >= 1.0f)
        GameSound::SetPitch(1.0f);
    HudController* shown = Hud();
    if (shown != nullptr)
        shown->RefreshSpeedToggle();
    return shown;
}

void GameFlowManager::StartTimeEase(float target, float seconds)
{
    StartTimeEaseFrom(TavroEngine::Time::get_timeScale(), target, seconds,
                      std::numeric_limits<float>::quiet_NaN());
}

float GameFlowManager::StartTimeEaseFrom(float now, float target, float seconds, float frameStep)
{
    return StartEase(*this, now, target, seconds, frameStep);
}

void GameFlowManager::StepTimeEase(float dt)
{
    // A scale not read (NaN) equals nothing: the step writes and reads back.
    StepTimeEaseFrom(dt, std::numeric_limits<float>::quiet_NaN());
}

float GameFlowManager::StepTimeEaseFrom(float dt, float now)
{
    if (timeEaseElapsed < timeEaseSeconds)
    {
        timeEaseElapsed = TavroEngine::Mathf::Clamp(timeEaseElapsed + dt, 0.0f, timeEaseSeconds);
        const float h = Sine(Sine(timeEaseElapsed / timeEaseSeconds * 1.57f) * 1.57f);
        const float eased = timeEaseStart + h * (timeEaseTarget - timeEaseStart);
        // The scale in force again is no change: the time keeps it as it is.
        float scale = now;
        if (eased != now)
        {
            TavroEngine::Time::set_timeScale(eased);
            scale = TavroEngine::Time::get_timeScale();
        }
        if (scale <= 1.0f)
            GameSound::SetPitch(PitchForScale(scale));
        return scale;
    }
    timeEaseRunning = false;
    TavroEngine::Time::set_timeScale(timeEaseTarget);
    const float scale = TavroEngine::Time::get_timeScale();
    GameSound::SetPitch(PitchForScale(scale));
    RefreshToggle();
    return scale;
}

void GameFlowManager::TogglePause()
{
    if (!battleStarted || stageEnded || lives <= 0 || paused)
        return;
    if (TavroEngine::Time::get_timeScale() != 0.0f)
    {
        GameGlobals::PlaySfx(String::New(kPauseSound));
        SetSpeedMode(0, 1.0f);
    }
    else
    {
        GameGlobals::PlaySfxScaled(String::New(kResumeSound), 1.0f);
        SetSpeedMode(1, 1.0f);
    }
    if (HudController* shown = Hud())
    {
        shown->ToggleMenuDrawer();
        shown->RefreshSpeedToggle();
    }
}

void GameFlowManager::SetPaused(bool hold)
{
    if (paused == hold)
        return;
    paused = hold;
    if (hold)
    {
        TavroEngine::Screen::set_sleepTimeout(-2);
        SetSpeedMode(0, 1.0f);
        return;
    }
    TavroEngine::Screen::set_sleepTimeout(-1);
    if (chosenSpeed != 0.0f)
        if (HudController* shown = Hud())
            shown->SetMenuDrawerVisible(false);
    SetSpeedMode(1, 1.0f);
}

void GameFlowManager::OnApplicationFocus(bool hasFocus)
{
    if (hasFocus || paused || !battleStarted || stageEnded)
        return;
    HudController* shown = Hud();
    if (shown == nullptr || shown->get_PausedByButton())
        return;
    // Only a running game pauses itself: a stopped one would be resumed by
    // the toggle.
    if (TavroEngine::Time::get_timeScale() == 0.0f)
        return;
    shown->SetPausedByButton(true);
    TogglePause();
}

void GameFlowManager::ResetForExit()
{
    CrowdMap::Reset();     // the battle's bookkeeping: no crowd, writing the first half
    Route::ResetCounter(); // the route records are numbered from 0 again
    TavroEngine::Time::set_timeScale(1.0f);
    GameSound::ResumeMusic();
    GameSound::StopAllSfx();
}

void GameFlowManager::SwapFrameCounters()
{
    CrowdMap::SwapBuffers();
}

} // namespace game
