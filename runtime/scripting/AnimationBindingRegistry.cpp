#include "runtime/scripting/AnimationBindingRegistry.h"

namespace
{
AnimationBindingRegistry* g_Registry = nullptr;
}

AnimationPropertyBinding::~AnimationPropertyBinding() = default;
AnimationBindingRegistry::~AnimationBindingRegistry() = default;

int32_t AnimationPropertyBinding::BindValue(Object& target, const AnimationBindingRecord& binding,
                                            BoundAnimationValue& bound) const
{
    bound.target = &target;
    bound.value = binding.attribute;
    return GetValueType();
}

AnimationBindingRegistry* GetAnimationBindingRegistry()
{
    return g_Registry;
}

void SetAnimationBindingRegistry(AnimationBindingRegistry* registry)
{
    g_Registry = registry;
}
