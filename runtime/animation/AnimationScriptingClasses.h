#pragma once

#include "runtime/scripting/ScriptingTypes.h"

// The managed classes of the engine assembly that the animation module
// needs: event records, state records and the state-machine-behaviour
// arguments.
struct AnimationScriptingClasses
{
    ScriptingClassPtr animationEvent = nullptr;
    ScriptingClassPtr animationState = nullptr;
    ScriptingClassPtr animator = nullptr;
    ScriptingClassPtr animatorClipInfo = nullptr;
    ScriptingClassPtr animatorStateInfo = nullptr;
    ScriptingClassPtr animatorTransitionInfo = nullptr;
    ScriptingClassPtr animatorControllerPlayable = nullptr;
    ScriptingClassPtr humanBone = nullptr;
    ScriptingClassPtr skeletonBone = nullptr;
};

// Built on first use, rebuilt each time the script manager sets its classes
// up, freed (null) when they are cleared. Null while no managed runtime runs.
const AnimationScriptingClasses* GetAnimationScriptingClasses();
