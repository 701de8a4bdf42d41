#include "runtime/animation/AnimationLibrary.h"

#include "runtime/animation/Animator.h"
#include "runtime/animation/DirectorManager.h"
#include "runtime/animation/DirectorPlayer.h"
#include "runtime/animation/KinrovaAnimation.h"
#include "runtime/animation/RuntimeAnimatorController.h"
#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/object/ClassTable.h"

namespace
{
void RegisterAnimationClasses()
{
    InstallKinrovaAnimation();
    RegisterClassImplementations<DirectorPlayer, RuntimeAnimatorController, Animator>();
}

// A scene's playables go with it; the scripts' classes are looked up afresh.
void DestroyPlayablesAfterUnload()
{
    GetDirectorManager().DestroyQueuedPlayables();
}

// Every player lets go of its graph before the objects are destroyed.
void UnbindPlayersBeforeDestroy()
{
    GetDirectorManager().Shutdown();
}

void RegisterDirectorCallbacks()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // Once, however often the engine starts in this process.
    callbacks.levelUnloaded.Unregister(&DestroyPlayablesAfterUnload);
    callbacks.levelUnloaded.Register(&DestroyPlayablesAfterUnload);
    callbacks.beforeDestroyAllObjects.Unregister(&UnbindPlayersBeforeDestroy);
    callbacks.beforeDestroyAllObjects.Register(&UnbindPlayersBeforeDestroy);
}
} // namespace

EngineLibraryStartUp AnimationStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kAnimation, &RegisterAnimationClasses,
                                &RegisterDirectorCallbacks};
}
