#include "runtime/animation/AnimationLibrary.h"

#include "runtime/animation/GenericBinding.h"

EngineLibraryStartUp AnimationStartUp()
{
    return EngineLibraryStartUp{&InstallAnimationBindingCache, nullptr};
}
