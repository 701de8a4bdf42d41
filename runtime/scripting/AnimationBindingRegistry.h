#pragma once

#include <cstdint>

#include "runtime/foundation/jobs/JobTypes.h"

class Object;

// What the animation module offers the rest of the engine: a registry of
// binding objects by (class ID, custom binding type), each reading and writing
// one kind of animated value, and the skeletons of animators that animate no
// transform hierarchy, which skinned renderers use as their bones. The
// animation module installs it at start-up; without it no binding is
// registered and no renderer binds to a skeleton.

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

    // The skeleton node index of each bone name hash, into out (count
    // entries); false, with the module's message, when a hash names no node
    // or the animator has no skeleton. Count 0 is true.
    virtual bool GetBoneIndices(Object& animator, const uint32_t* hashes, int count, uint16_t* out);
    // The fence of the animator's own jobs: whoever reads its pose waits on
    // it, and a job that reads the pose replaces it by its own fence so that
    // the animator waits for that job in turn. Null without such a fence.
    virtual JobHandle* GetJobFence(Object& animator);
    // The job that turns an animator's pose into a skinned renderer's bone
    // matrices (the renderer's AnimatorSkinMatrixJob record, which the job
    // frees); null when the module has none. The defaults describe a module
    // whose animators all animate transforms.
    virtual JobFunction GetSkinMatrixJob() const;
};

// Null while the animation module is absent.
AnimationBindingRegistry* GetAnimationBindingRegistry();
void SetAnimationBindingRegistry(AnimationBindingRegistry* registry);
