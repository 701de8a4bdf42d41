#pragma once

#include "runtime/scripting/AnimationBindingRegistry.h"

// Custom binding types of the renderer bindings.
constexpr int32_t kRendererMaterialSlotBindingType = 21;
constexpr int32_t kRendererMaterialPropertyBindingType = 22;

// Object-reference curves that swap the material of a slot:
// "m_Materials.Array.data[<slot>]". The bound value is the slot.
class RendererAnimationBinding : public AnimationPropertyBinding
{
public:
    float GetFloatValue(const BoundAnimationValue&) const override { return 0.0f; }
    void SetFloatValue(const BoundAnimationValue&, float) const override {}
    void SetObjectReferenceValue(const BoundAnimationValue& bound, int32_t instanceID) const override;
    int32_t GetObjectReferenceValue(const BoundAnimationValue& bound) const override;
    bool GenerateBinding(const char* attribute, bool objectReferenceCurve,
                         AnimationBindingRecord& out) const override;
    // The class ID of the material: an object-reference value.
    int32_t GetValueType() const override;
};

// Float curves that drive a shader property of the renderer's own property
// block: "material.<name>" for a float, "material.<name>.<c>" for one
// component of a colour (r, g, b, a) or vector (x, y, z, w).
class RendererMaterialAnimationBinding : public AnimationPropertyBinding
{
public:
    // Key bits: 0-27 the name (hash when generated, name index when bound),
    // 28-29 the component, 30 a colour letter, 31 a float property.
    static constexpr uint32_t kNameMask = 0x0FFFFFFFu;
    static constexpr uint32_t kColorBit = 0x40000000u;
    static constexpr uint32_t kFloatBit = 0x80000000u;

    float GetFloatValue(const BoundAnimationValue& bound) const override;
    void SetFloatValue(const BoundAnimationValue& bound, float value) const override;
    void SetObjectReferenceValue(const BoundAnimationValue&, int32_t) const override {}
    int32_t GetObjectReferenceValue(const BoundAnimationValue&) const override { return 0; }
    bool GenerateBinding(const char* attribute, bool objectReferenceCurve,
                         AnimationBindingRecord& out) const override;
    int32_t GetValueType() const override;
    // Replaces the name hash of the key by the name index of the registered
    // property with that hash.
    int32_t BindValue(Object& target, const AnimationBindingRecord& binding,
                      BoundAnimationValue& bound) const override;
};

// The renderer class's registration of both bindings (for class 25) with the
// animation module's registry, when there is one; cleanup unregisters and
// frees them.
void RegisterRendererAnimationBindings();
void UnregisterRendererAnimationBindings();
