#include "runtime/animation/AnimationLibrary.h"

#include "runtime/animation/Animator.h"
#include "runtime/animation/DirectorPlayer.h"
#include "runtime/animation/KinrovaAnimation.h"
#include "runtime/animation/RuntimeAnimatorController.h"
#include "runtime/foundation/object/ClassTable.h"

namespace
{
void RegisterAnimationClasses()
{
    InstallKinrovaAnimation();
    RegisterClassImplementations<DirectorPlayer, RuntimeAnimatorController, Animator>();
}
} // namespace

EngineLibraryStartUp AnimationStartUp()
{
    return EngineLibraryStartUp{&RegisterAnimationClasses, nullptr};
}
