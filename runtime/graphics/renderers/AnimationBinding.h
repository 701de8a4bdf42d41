#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"

class Object;

// What an animation curve is bound to before playback (filled by
// GenerateBinding): a 32-bit attribute and whether it is an object-reference
// curve.
struct GenericBinding
{
    uint32_t attribute = 0;
    bool isObjectReferenceCurve = false;
};

// A curve bound to a target (filled by BindValue).
struct BoundCurve
{
    uint32_t value = 0;
    Object* targetObject = nullptr;
};

// The value kind BindValue reports for float curves.
constexpr int32_t kBoundFloatValue = 100002;

// A custom property binding of the animation module: eight operations, in
// this order.
class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float GetFloatValue(const BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const BoundCurve& bound) const = 0;
    // flags bit 0: the curve is an object-reference curve.
    virtual bool GenerateBinding(const char* attribute, uint32_t flags, GenericBinding& out) const = 0;
    // The value kind (kBoundFloatValue, a class ID for references, -1 when nothing binds).
    virtual int32_t BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const = 0;
    virtual EngineString SerializedPropertyPathToCurveAttribute(Object& target, const char* path) const = 0;
    virtual EngineString CurveAttributeToSerializedPath(Object& target,
                                                        const GenericBinding& binding) const = 0;
};

// The animation module's registry of custom bindings by (class ID, binding
// type). No animation module is in this build: nothing is installed unless a
// test installs a recorder, and then the renderer bindings register with it.
class AnimationBindingRegistry
{
public:
    virtual ~AnimationBindingRegistry() = default;
    virtual void RegisterBinding(int32_t classID, int32_t bindingType, IAnimationBinding* binding) = 0;
};

AnimationBindingRegistry* GetAnimationBindingRegistry();
void SetAnimationBindingRegistry(AnimationBindingRegistry* registry);
