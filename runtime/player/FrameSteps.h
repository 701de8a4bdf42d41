#pragma once

#include <cstdint>
#include <span>

#include "runtime/player/PlayerLoop.h"

// The frame as a table: the steps of one frame in their order, each a named
// row saying what does the work and when the step runs. RunFrameInsideGuard
// walks kFrameSteps once per frame (the fixed-step row walks kFixedSteps once
// per fixed step); the loop's test walks the same tables by name.

// What the steps of one frame share: the loop's arguments and what earlier
// steps found.
struct FrameState
{
    bool skipPresent = false;
    bool render = true;
    IPlayerFrameObserver* frameObserver = nullptr;
    // The player is running (IsPlayModeActive, read at the frame's start).
    bool playing = false;
    // The device's frame state: 1 when it can render this frame.
    int deviceState = 0;
    // The input manager's text-field flag before the GUI saw this frame's events.
    bool textFieldInputBefore = false;
    // Within the fixed steps: the number of the step running, from 0.
    uint32_t fixedStep = 0;
};

// When a step runs (beyond what its own work tests).
enum class FrameStepWhen : uint8_t
{
    kAlways,
    // The player is running.
    kPlaying,
    // The frame renders.
    kRendering,
    // The frame renders and the device can render.
    kDeviceCanRender,
    // Within the fixed steps: the frame's first one.
    kFirstFixedStep,
};

struct FrameStep
{
    // The step, by the name of the work it does.
    const char* name;
    // What does the work: the loop itself, a library below it, or a module
    // above it through its interface (FrameModules.h).
    const char* filledBy;
    FrameStepWhen when;
    // The total of FrameTimingTotals its time is added to, or null.
    uint64_t FrameTimingTotals::*timedInto;
    void (*run)(FrameState& frame);
};

// Every step from the recursion guard to the frame's end, in frame order.
std::span<const FrameStep> GetFrameSteps();
// The steps of one fixed step, while the player is running.
std::span<const FrameStep> GetFixedStepSteps();
