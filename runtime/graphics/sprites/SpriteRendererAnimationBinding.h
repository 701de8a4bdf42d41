#pragma once

#include "runtime/scripting/AnimationBindingRegistry.h"

// The custom binding type of sprite swaps on sprite renderers.
constexpr int32_t kSpriteRendererBindingType = 23;

// Object-reference curves on "m_Sprite" swap the sprite of a sprite renderer
// frame by frame; the values are sprites.
class SpriteRendererAnimationBinding : public AnimationPropertyBinding
{
public:
    float GetFloatValue(const BoundAnimationValue&) const override { return 0.0f; }
    void SetFloatValue(const BoundAnimationValue&, float) const override {}
    void SetObjectReferenceValue(const BoundAnimationValue& bound, int32_t instanceID) const override;
    int32_t GetObjectReferenceValue(const BoundAnimationValue& bound) const override;
    bool GenerateBinding(const char* attribute, bool objectReferenceCurve,
                         AnimationBindingRecord& out) const override;
    // The class ID of the sprite: an object-reference value.
    int32_t GetValueType() const override;
};

// Made and registered (class 212) when the animation module's registry
// exists; cleanup unregisters and frees it.
void RegisterSpriteRendererAnimationBinding();
void UnregisterSpriteRendererAnimationBinding();
