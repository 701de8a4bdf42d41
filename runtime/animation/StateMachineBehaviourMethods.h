#pragma once

// The script-method slots of the seven state-machine-behaviour messages:
// registered by the animator's class set-up, removed by its clean-up.
// A class derived from the engine's StateMachineBehaviour gets a method for
// a slot only when the one found by name has an accepted signature.
enum StateMachineBehaviourSlot : int
{
    kSlotStateEnter = 21,
    kSlotStateExit = 22,
    kSlotStateUpdate = 23,
    kSlotStateMove = 24,
    kSlotStateIK = 25,
    kSlotStateMachineEnter = 26,
    kSlotStateMachineExit = 27,
};

void RegisterStateMachineBehaviourMethods();
void UnregisterStateMachineBehaviourMethods();
