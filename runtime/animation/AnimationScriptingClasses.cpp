/*
 * Keeps one process-wide table of managed class pointers, looked up by name in the engine's
 * managed assembly. The first call of the getter registers a build and a free callback for the
 * scripting class setup and builds the table at once. From then on those callbacks replace or
 * clear the table, so a pointer got from the getter is stale after the next setup and has to be
 * asked for again.
 */
#include "runtime/animation/AnimationScriptingClasses.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/scripting/ScriptingLookups.h"
#include "runtime/scripting/ScriptingManager.h"

namespace
{
AnimationScriptingClasses* g_Classes = nullptr;
bool g_CallbacksRegistered = false;

void FreeAnimationScriptingClasses()
{
    if (g_Classes != nullptr)
        TavroDelete(g_Classes, kMemScriptManager);
    g_Classes = nullptr;
}

void BuildAnimationScriptingClasses()
{
    // The old table goes first, so without a script manager the getter returns null instead of
    // classes from an earlier setup.
    FreeAnimationScriptingClasses();
    if (GetScriptingManagerPtr() == nullptr)
        return;
    auto* classes = TavroNew<AnimationScriptingClasses>(kMemScriptManager);
    const char* const assembly = "TavroEngine.dll";
    // The records native code fills must be there; the others are optional.
    classes->animationEvent = ScriptingFindClassOrLog(assembly, "TavroEngine", "AnimationEvent");
    classes->animationState = ScriptingFindClassByName(assembly, "TavroEngine", "AnimationState");
    classes->animator = ScriptingFindClassByName(assembly, "TavroEngine", "Animator");
    classes->animatorClipInfo = ScriptingFindClassByName(assembly, "TavroEngine", "AnimatorClipInfo");
    classes->animatorStateInfo = ScriptingFindClassOrLog(assembly, "TavroEngine", "AnimatorStateInfo");
    classes->animatorTransitionInfo =
        ScriptingFindClassOrLog(assembly, "TavroEngine", "AnimatorTransitionInfo");
    classes->animatorControllerPlayable =
        ScriptingFindClassByName(assembly, "TavroEngine.Experimental.Director", "AnimatorControllerPlayable");
    classes->humanBone = ScriptingFindClassOrLog(assembly, "TavroEngine", "HumanBone");
    classes->skeletonBone = ScriptingFindClassOrLog(assembly, "TavroEngine", "SkeletonBone");
    g_Classes = classes;
}
} // namespace

const AnimationScriptingClasses* GetAnimationScriptingClasses()
{
    if (!g_CallbacksRegistered)
    {
        // Later calls skip this block even when the build left the table null; from here on it is
        // filled through the setup callback.
        g_CallbacksRegistered = true;
        RegisterScriptingClassSetupCallbacks(&BuildAnimationScriptingClasses, &FreeAnimationScriptingClasses);
        BuildAnimationScriptingClasses();
    }
    return g_Classes;
}
