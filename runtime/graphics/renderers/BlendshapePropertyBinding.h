#pragma once

#include <string>

#include "runtime/scripting/AnimationBindingRegistry.h"

// The custom binding type of blend-shape weights on skinned mesh renderers.
constexpr int32_t kBlendshapeBindingType = 20;
// The float value kind of animation bindings.
constexpr int32_t kAnimationFloatValueKind = 100002;

// Clips animate a skinned renderer's blend-shape weights through curves named
// "blendShape." and a channel name: the curve's attribute is the CRC-32 of the
// name, the bound value the index of the mesh's first channel of that hash.
class BlendshapePropertyBinding : public AnimationPropertyBinding
{
public:
    float GetFloatValue(const BoundAnimationValue& bound) const override;
    void SetFloatValue(const BoundAnimationValue& bound, float value) const override;
    void SetObjectReferenceValue(const BoundAnimationValue&, int32_t) const override {}
    int32_t GetObjectReferenceValue(const BoundAnimationValue&) const override { return 0; }
    bool GenerateBinding(const char* attribute, bool objectReferenceCurve,
                         AnimationBindingRecord& out) const override;
    int32_t GetValueType() const override { return kAnimationFloatValueKind; }
    int32_t BindValue(Object& target, const AnimationBindingRecord& binding,
                      BoundAnimationValue& bound) const override;

    // "m_BlendShapeWeights.Array.data[i]" of a skinned renderer with at least
    // i + 1 channels gives "blendShape." and channel i's name; anything else
    // gives empty text.
    static std::string SerializedPropertyPathToCurveAttribute(Object& target, const char* path);
    static std::string CurveAttributeToSerializedPath(int channelIndex);
};

// Made and registered (class 137) when the animation module's registry
// exists; cleanup unregisters and frees it.
void RegisterBlendshapePropertyBinding();
void UnregisterBlendshapePropertyBinding();
