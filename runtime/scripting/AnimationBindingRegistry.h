#pragma once

#include <cstdint>

class Object;

// What the animation module offers the classes whose properties clips may
// animate: a registry of binding objects by (class ID, custom binding type),
// each reading and writing one kind of animated value. The animation module
// installs its registry at start-up; without it no binding is registered.

// The bound-value record of an animation: the object the value belongs to
// and the 32-bit value its binding chose when it was bound.
struct BoundAnimationValue
{
    Object* target = nullptr;
    uint32_t value = 0;
};

// What binding a curve's attribute produces (filled by the binding when it
// recognises the attribute; the caller prepares it).
struct AnimationBindingRecord
{
    uint32_t attribute = 0;
    int32_t customType = 0;
    bool isObjectReference = false;
};

class AnimationPropertyBinding
{
public:
    virtual ~AnimationPropertyBinding();
    virtual float GetFloatValue(const BoundAnimationValue& bound) const = 0;
    virtual void SetFloatValue(const BoundAnimationValue& bound, float value) const = 0;
    virtual void SetObjectReferenceValue(const BoundAnimationValue& bound, int32_t instanceID) const = 0;
    virtual int32_t GetObjectReferenceValue(const BoundAnimationValue& bound) const = 0;
    virtual bool GenerateBinding(const char* attribute, bool objectReferenceCurve,
                                 AnimationBindingRecord& out) const = 0;
    // The kind of value (a message parameter code: 100001 is a boolean).
    virtual int32_t GetValueType() const = 0;
    // Binds a generated record to its target before playback and answers the
    // kind of value (a message parameter code, or a class ID for object
    // references; -1 when nothing binds). By default the bound value is the
    // record's attribute and the kind is GetValueType's.
    virtual int32_t BindValue(Object& target, const AnimationBindingRecord& binding,
                              BoundAnimationValue& bound) const;
    // Queries most bindings answer empty.
    virtual const char* GetSerializedPropertyPath(const AnimationBindingRecord&) const { return ""; }
    virtual int32_t GetObjectReferenceClassID(const AnimationBindingRecord&) const { return 0; }
};

class AnimationBindingRegistry
{
public:
    virtual ~AnimationBindingRegistry();
    virtual void RegisterBinding(int32_t classID, int32_t customType, AnimationPropertyBinding* binding) = 0;
    virtual void UnregisterBinding(int32_t classID, int32_t customType) = 0;
};

// Null while the animation module is absent.
AnimationBindingRegistry* GetAnimationBindingRegistry();
void SetAnimationBindingRegistry(AnimationBindingRegistry* registry);
