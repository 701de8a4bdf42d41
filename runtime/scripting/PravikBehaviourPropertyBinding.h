#pragma once

#include "runtime/scripting/AnimationBindingRegistry.h"

// The one property of a script behaviour that clips animate through the
// animation module's registry (class 114, custom binding type 24): its
// enabled flag. Script fields are not bound here.
class PravikBehaviourPropertyBinding : public AnimationPropertyBinding
{
public:
    static constexpr int32_t kCustomBindingType = 24;

    float GetFloatValue(const BoundAnimationValue& bound) const override;
    // Enables the behaviour beyond a dead zone of 0.001 around 0, else disables it.
    void SetFloatValue(const BoundAnimationValue& bound, float value) const override;
    void SetObjectReferenceValue(const BoundAnimationValue& bound, int32_t instanceID) const override;
    int32_t GetObjectReferenceValue(const BoundAnimationValue& bound) const override;
    bool GenerateBinding(const char* attribute, bool objectReferenceCurve,
                         AnimationBindingRecord& out) const override;
    int32_t GetValueType() const override;
};

// Made and registered when the behaviour class initialises (only with an
// animation registry), freed by the class's clean-up.
void RegisterPravikBehaviourPropertyBinding();
void UnregisterPravikBehaviourPropertyBinding();
// The registered binding, or null.
PravikBehaviourPropertyBinding* GetPravikBehaviourPropertyBinding();
