/*
 * Keeps the pointer to the installed registry and the default bodies of the two interfaces. A
 * registry that overrides none of its optional queries offers no bone indices, no pose fence and
 * no skin matrix job.
 */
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
    // The attribute goes through unchanged, and the later reads and writes get it back in the
    // bound record.
    bound.value = binding.attribute;
    return GetValueType();
}

bool AnimationBindingRegistry::GetBoneIndices(Object&, const uint32_t*, int, uint16_t*)
{
    return false;
}

JobHandle* AnimationBindingRegistry::GetJobFence(Object&)
{
    return nullptr;
}

JobFunction AnimationBindingRegistry::GetSkinMatrixJob() const
{
    return nullptr;
}

AnimationBindingRegistry* GetAnimationBindingRegistry()
{
    return g_Registry;
}

void SetAnimationBindingRegistry(AnimationBindingRegistry* registry)
{
    g_Registry = registry;
}
