#pragma once

#include <cstdint>

// One frame of the running player: game time, the fixed steps, every
// behaviour update, each module's per-frame work, the cameras and the
// present, as the table of the frame's steps (FrameSteps.h) lists them. Main
// thread only; the shell calls it once per display-link tick once the first
// scene started.

// Called twice per frame (its one operation, result ignored).
class IPlayerFrameObserver
{
public:
    virtual ~IPlayerFrameObserver() = default;
    virtual void OnFrameStep() = 0;
};

// Per-frame time totals in raw clock ticks, zeroed at every present.
struct FrameTimingTotals
{
    uint64_t fixedBehaviourTicks = 0;
    uint64_t physicsTicks = 0;
    uint64_t behaviourTicks = 0;
    uint64_t delayedCallTicks = 0;
    uint64_t skinningTicks = 0;
    uint64_t animationTicks = 0;
    uint64_t renderTicks = 0;
    uint32_t fixedStepCount = 0; // fixed steps taken in the last frame
};

// The shell always passes (false, true, null).
void PlayerLoop(bool skipPresent, bool render, IPlayerFrameObserver* frameObserver);

const FrameTimingTotals& GetFrameTimingTotals();
// The application's target frame rate, -1 until set.
int32_t GetTargetFrameRate();
// Stores the rate; the shell reads it where it paces its frames.
void SetTargetFrameRate(int32_t rate);
// The displays the frame renders are 0 to count - 1. The shell tells the loop
// whenever its displays change; until it does, the one display 0.
void SetRenderedDisplayCount(int count);
int GetRenderedDisplayCount();
void SleepTenMilliseconds();

// Steps of the frame, for the screenshot capture and single-camera rendering.
void RenderDisplays(bool presentAfterwards);
void RenderDisplayOverlays(int displayIndex);
void PresentFrame();
void PresentFrameIfNeeded(int deviceState);
void RunEndOfFrameCalls();

// Whether a rendered frame waits to be presented / the first present decision
// was made (both cleared by a resolution change).
bool IsFrameRendered();
bool WasPresentedOnce();
// Back to the state before the first frame (tests and shutdown).
void ResetPlayerLoopState();
