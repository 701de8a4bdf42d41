/*
 * Fills and clears the script-method slots of the state-machine-behaviour messages from one table
 * of slot, method name and validator. A validator checks the class's ancestry and the method's
 * exact parameter types, and answers with an empty handle to leave the slot without a method. The
 * two message forms share one validator template and differ in the parameter list they expect.
 */
#include "runtime/animation/StateMachineBehaviourMethods.h"

#include "runtime/animation/AnimationScriptingClasses.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/PravikScriptCache.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingManager.h"

namespace
{
enum MessageForm
{
    // (Animator, AnimatorStateInfo, int layer [, AnimatorControllerPlayable])
    kStateForm,
    // (Animator, int state-machine path hash [, AnimatorControllerPlayable])
    kStateMachineForm,
};

// Exactly the listed parameter classes, the controller playable optional; any
// other count or type leaves the slot empty, without a report.
template <MessageForm kForm>
ScriptingMethodHandle ValidateStateMessage(ScriptingMethodHandle method, ScriptingClassPtr klass, Object*)
{
    const EngineScriptingClassTable& table = GetEngineScriptingClassTable();
    const AnimationScriptingClasses* classes = GetAnimationScriptingClasses();
    ScriptingManager* manager = GetScriptingManagerPtr();
    // With a class table missing there is nothing to compare against, so the method is refused. An
    // unrelated class may use the same method names for its own purposes and is refused too.
    if (table.stateMachineBehaviour == nullptr || classes == nullptr || manager == nullptr ||
        !ScriptingClassIsSubclassOf(klass, table.stateMachineBehaviour))
        return ScriptingMethodHandle();
    ScriptingClassPtr int32 = manager->GetCoreScriptingClasses().int32;
    ScriptingClassPtr expected[4] = {};
    int required = 0;
    if (kForm == kStateForm)
    {
        expected[0] = classes->animator;
        expected[1] = classes->animatorStateInfo;
        expected[2] = int32;
        expected[3] = classes->animatorControllerPlayable;
        required = 3;
    }
    else
    {
        expected[0] = classes->animator;
        expected[1] = int32;
        expected[2] = classes->animatorControllerPlayable;
        required = 2;
    }
    // kStateForm takes 3 or 4 parameters and kStateMachineForm 2 or 3, so the loop below stays
    // within the four entries of expected.
    const int count = ScriptingMethodGetParamCount(method.method);
    if (count != required && count != required + 1)
        return ScriptingMethodHandle();
    for (int i = 0; i < count; ++i)
    {
        ScriptingTypePtr type = ScriptingMethodGetParamType(method.method, i);
        ScriptingClassPtr declared = type != nullptr ? ScriptingClassFromType(type) : nullptr;
        // Compared by identity: a base or derived parameter class is refused. The null test keeps
        // an unresolved type from matching an expected class that is itself null.
        if (declared == nullptr || declared != expected[i])
            return ScriptingMethodHandle();
    }
    return method;
}

struct SlotRow
{
    int slot;
    const char* name;
    ScriptMethodValidator validator;
};

const SlotRow kSlots[] = {
    {kSlotStateEnter, "OnStateEnter", &ValidateStateMessage<kStateForm>},
    {kSlotStateExit, "OnStateExit", &ValidateStateMessage<kStateForm>},
    {kSlotStateUpdate, "OnStateUpdate", &ValidateStateMessage<kStateForm>},
    {kSlotStateMove, "OnStateMove", &ValidateStateMessage<kStateForm>},
    {kSlotStateIK, "OnStateIK", &ValidateStateMessage<kStateForm>},
    {kSlotStateMachineEnter, "OnStateMachineEnter", &ValidateStateMessage<kStateMachineForm>},
    {kSlotStateMachineExit, "OnStateMachineExit", &ValidateStateMessage<kStateMachineForm>},
};
} // namespace

void RegisterStateMachineBehaviourMethods()
{
    for (const SlotRow& row : kSlots)
        RegisterScriptMethodSlot(row.slot, row.validator, row.name);
}

void UnregisterStateMachineBehaviourMethods()
{
    // Walks the same table as registration, so both cover the same slots.
    for (const SlotRow& row : kSlots)
        RegisterScriptMethodSlot(row.slot, nullptr, nullptr);
}
