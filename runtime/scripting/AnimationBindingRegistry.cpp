#include "runtime/scripting/AnimationBindingRegistry.h"

namespace
{
AnimationBindingRegistry* g_Registry = nullptr;
}

AnimationPropertyBinding::~AnimationPropertyBinding() = default;
AnimationBindingRegistry::~AnimationBindingRegistry() = default;

AnimationBindingRegistry* GetAnimationBindingRegistry()
{
    return g_Registry;
}

void SetAnimationBindingRegistry(AnimationBindingRegistry* registry)
{
    g_Registry = registry;
}
