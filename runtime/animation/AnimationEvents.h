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
class GameObject;

// The managed AnimationEvent's field block, as written after its header.
struct AnimationEventData
{
    float time;
    void* functionName;
    void* stringParameter;
    void* objectReferenceParameter;
    float floatParameter;
    int32_t intParameter;
    int32_t messageOptions;
    int32_t source; // 1 a legacy state, 2 the animator
    void* animationState;
    uint8_t stateInfo[36];
    uint8_t clipInfo[8];
};

// Calls the event's function on every script behaviour (exactly class 114)
// of the game object that has one, with its parameter by the function's
// signature; 0 when the game object is inactive, else 1.
int SendAnimationEvent(AnimationEventRecord& event, GameObject& gameObject, const void* legacyState,
                       const void* stateInfo, const void* clipInfo);

void FireAnimationEvents(const AnimationEventList& events, bool reverse, float previousTime,
                         float currentTime, FireAnimationEventFunction fire, void* userData);
