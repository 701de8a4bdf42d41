#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include <vector>

// Events a clip carries: at a time of the clip, a named script function is
// called on the animated game object with an optional parameter.

struct AnimationEventRecord
{
    float time = 0; // seconds of clip time
    EngineString functionName;
    EngineString stringParameter;
    int32_t objectReferenceParameter = 0; // instance ID
    float floatParameter = 0;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
    // Set only while the event is being sent.
    const void* legacyState = nullptr;
    const void* stateInfo = nullptr; // 36 bytes
    const void* clipInfo = nullptr;  // {clip instance ID, weight}
};

using AnimationEventList = std::vector<AnimationEventRecord>;
using FireAnimationEventFunction = void (*)(const AnimationEventRecord& event, void* userData);

// Fires the events a step from previousTime to currentTime passes, in
// playing order: forward, those after the previous time up to and including
// the current one; reverse, those from the current time up to but excluding
// the previous one. A wrapped step fires from the previous time to the end
// and then from the start to the current time, the landing time included.
// The list is read again after every call, since a called function may
// change the clip's events.
void FireAnimationEvents(const AnimationEventList& events, bool reverse, float previousTime,
                         float currentTime, FireAnimationEventFunction fire, void* userData);
