#pragma once

#include "runtime/graphics/renderers/AnimationBinding.h"

// Custom binding types of the renderer bindings.
constexpr int32_t kRendererMaterialSlotBindingType = 21;
constexpr int32_t kRendererMaterialPropertyBindingType = 22;

// Object-reference curves that swap the material of a slot:
// "m_Materials.Array.data[<slot>]".
class RendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& bound) const override;
    bool GenerateBinding(const char* attribute, uint32_t flags, GenericBinding& out) const override;
    int32_t BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
    EngineString SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return {}; }
    EngineString CurveAttributeToSerializedPath(Object&, const GenericBinding&) const override { return {}; }
};

// Float curves that drive a shader property of the renderer's own property
// block: "material.<name>" for a float, "material.<name>.<c>" for one
// component of a colour (r, g, b, a) or vector (x, y, z, w).
class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    // Key bits: 0-27 the name (hash when generated, name index when bound),
    // 28-29 the component, 30 a colour letter, 31 a float property.
    static constexpr uint32_t kNameMask = 0x0FFFFFFFu;
    static constexpr uint32_t kColorBit = 0x40000000u;
    static constexpr uint32_t kFloatBit = 0x80000000u;

    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* attribute, uint32_t flags, GenericBinding& out) const override;
    int32_t BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
    EngineString SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return {}; }
    EngineString CurveAttributeToSerializedPath(Object&, const GenericBinding&) const override { return {}; }
};

// The renderer class's registration of both bindings (for class 25) with the
// animation module, when there is one; cleanup frees them.
void RegisterRendererAnimationBindings();
void UnregisterRendererAnimationBindings();
