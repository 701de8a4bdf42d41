/*
 * Lets animation curves read and write a script behaviour's enabled flag as a float. One shared
 * binding object is created, handed to the animation registry and later withdrawn and freed, so
 * registration and clean-up work as a pair. The object adds no fields of its own: each read or
 * write of the flag finds its behaviour through the bound value.
 */
#include "runtime/scripting/PravikBehaviourPropertyBinding.h"

#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/scripting/PravikBehaviour.h"

namespace
{
PravikBehaviourPropertyBinding* g_Binding = nullptr;

PravikBehaviour* TargetOf(const BoundAnimationValue& bound)
{
    return static_cast<PravikBehaviour*>(bound.target);
}
} // namespace

float PravikBehaviourPropertyBinding::GetFloatValue(const BoundAnimationValue& bound) const
{
    return TargetOf(bound)->GetEnabled() ? 1.0f : 0.0f;
}

void PravikBehaviourPropertyBinding::SetFloatValue(const BoundAnimationValue& bound, float value) const
{
    // A value of 0.0005 disables the behaviour, while 1 and -1 both enable it; NaN fails both
    // comparisons and disables it.
    TargetOf(bound)->SetEnabled(value > 0.001f || value < -0.001f);
}

void PravikBehaviourPropertyBinding::SetObjectReferenceValue(const BoundAnimationValue&, int32_t) const {}

int32_t PravikBehaviourPropertyBinding::GetObjectReferenceValue(const BoundAnimationValue&) const
{
    return 0;
}

// Accepts the enabled flag on a curve that is not an object reference curve, and leaves the output
// record untouched.
bool PravikBehaviourPropertyBinding::GenerateBinding(const char* attribute, bool objectReferenceCurve,
                                                     AnimationBindingRecord&) const
{
    return !objectReferenceCurve && attribute != nullptr && std::strcmp(attribute, "m_Enabled") == 0;
}

int32_t PravikBehaviourPropertyBinding::GetValueType() const
{
    return MessageIdentifier::kBoolParameter;
}

void RegisterPravikBehaviourPropertyBinding()
{
    AnimationBindingRegistry* registry = GetAnimationBindingRegistry();
    // A second call keeps the first binding, which the registry already holds.
    if (registry == nullptr || g_Binding != nullptr)
        return;
    g_Binding = TavroNew<PravikBehaviourPropertyBinding>(kMemAnimation);
    registry->RegisterBinding(PravikBehaviour::kClassID, PravikBehaviourPropertyBinding::kCustomBindingType,
                              g_Binding);
}

void UnregisterPravikBehaviourPropertyBinding()
{
    if (g_Binding == nullptr)
        return;
    if (AnimationBindingRegistry* registry = GetAnimationBindingRegistry())
        registry->UnregisterBinding(PravikBehaviour::kClassID,
                                    PravikBehaviourPropertyBinding::kCustomBindingType);
    // Deleted after it has left the registry, which would otherwise keep a dangling pointer. The
    // deletion also happens when the registry is already gone.
    TavroDelete(g_Binding, kMemAnimation);
    g_Binding = nullptr;
}

PravikBehaviourPropertyBinding* GetPravikBehaviourPropertyBinding()
{
    return g_Binding;
}
