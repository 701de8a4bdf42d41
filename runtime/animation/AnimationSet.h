#pragma once

#include <cstdint>

#include "runtime/animation/GenericBinding.h"
#include "runtime/animation/kinrova/clip/ClipCurves.h"
#include "runtime/animation/kinrova/clip/ClipMotionConstant.h"
#include "runtime/animation/kinrova/values/ValueArray.h"
#include "runtime/animation/kinrova/values/ValueArrayConversions.h"
#include "runtime/foundation/containers/dynamic_array.h"

// An animator plays many clips through one evaluation, so their curves are
// merged into one list of distinct animated values, each with one slot in
// the evaluation's value arrays, and every clip learns which of its curves
// feeds which slot. Bound to a hierarchy, the slots are tied to transforms
// and properties, and written back after each evaluation.

class Transform;
struct TransformBindingSet;
namespace kinrova
{
struct AvatarConstant;
}

// One clip as the set reads it: its compiled constant (null when it has
// none) and the binding of each of its curves, in curve order.
struct AnimationSetClipSource
{
    Object* clip = nullptr;
    const kinrova::ClipMotionConstant* constant = nullptr;
    const GenericBinding* bindings = nullptr;
    uint32_t bindingCount = 0;
    uint64_t userValue = 0;
};

struct TransformBindingKey
{
    uint32_t path;
    uint32_t kind; // 1 position, 2 rotation, 3 scale, 4 Euler rotation
};

// Per clip: the curve feeding each slot of each kind (-1 when the clip does
// not animate it) and the curves evaluation must sample.
struct AnimationSetClip
{
    Object* clip = nullptr;
    const kinrova::ClipMotionConstant* constant = nullptr;
    int32_t sampleCount = 0;
    dynamic_array<int16_t> positions = dynamic_array<int16_t>(kMemAnimation);
    dynamic_array<int16_t> rotations = dynamic_array<int16_t>(kMemAnimation);
    dynamic_array<int16_t> eulers = dynamic_array<int16_t>(kMemAnimation);
    dynamic_array<int16_t> eulerOrders = dynamic_array<int16_t>(kMemAnimation);
    dynamic_array<int16_t> scales = dynamic_array<int16_t>(kMemAnimation);
    dynamic_array<int16_t> floats = dynamic_array<int16_t>(kMemAnimation);
    dynamic_array<int16_t> objects = dynamic_array<int16_t>(kMemAnimation);
    uint64_t userValue = 0;
};

struct AnimationSetClipMap
{
    uint32_t layerCount = 0;
    dynamic_array<AnimationSetClip> clips = dynamic_array<AnimationSetClip>(kMemAnimation);
    // The float slot of the curve driving each controller parameter, or -1.
    dynamic_array<int32_t> parameterFloatIndex = dynamic_array<int32_t>(kMemAnimation);
    kinrova::ValueArrayConstant* values = nullptr;
    int32_t gravityWeightIndex = -1;
    bool humanoid = false;
};

struct AnimationSet
{
    dynamic_array<GenericBinding> floats = dynamic_array<GenericBinding>(kMemAnimation);
    dynamic_array<GenericBinding> objects = dynamic_array<GenericBinding>(kMemAnimation);
    // Animated transform bindings come first, then the constant ones.
    uint64_t firstConstantTransform = 0;
    dynamic_array<TransformBindingKey> transforms = dynamic_array<TransformBindingKey>(kMemAnimation);
    // The constant transform bindings' values, 3 or 4 floats each, in order.
    dynamic_array<float> constantValues = dynamic_array<float>(kMemAnimation);
    AnimationSetClipMap* clipMap = nullptr;
};

// parameters: the controller's values (their ids are the parameter hashes),
// or null. Clips without a constant add nothing and get empty maps.
AnimationSet* BuildAnimationSet(const AnimationSetClipSource* clips, uint32_t clipCount, uint32_t layerCount,
                                const kinrova::ValueArrayConstant* parameters,
                                kinrova::memory::Allocator& allocator);
void DestroyAnimationSet(AnimationSet* set, kinrova::memory::Allocator& allocator);

// Per clip of the set, the memory its sampling keeps (null for a clip
// without a constant), and one value buffer sized for the largest of them.
struct AnimationSetClipMemory
{
    dynamic_array<kinrova::ClipSampleMemory*> clips =
        dynamic_array<kinrova::ClipSampleMemory*>(kMemAnimation);
    kinrova::ClipValueBuffer* values = nullptr;
    kinrova::memory::Allocator* allocator = nullptr;
};
// useStoredSampleCounts: sample only the curves the set's bindings need,
// else every curve of each clip.
AnimationSetClipMemory* CreateAnimationSetClipMemory(const AnimationSet& set, bool useStoredSampleCounts,
                                                     kinrova::memory::Allocator& allocator);
void DestroyAnimationSetClipMemory(AnimationSetClipMemory* memory);

// A set bound to one animator's hierarchy.
struct BoundAnimationSet
{
    dynamic_array<BoundCurve> transforms =
        dynamic_array<BoundCurve>(kMemAnimation); // bind type = kind, target = the Transform
    dynamic_array<BoundCurve> floats = dynamic_array<BoundCurve>(kMemAnimation);
    dynamic_array<BoundCurve> objects = dynamic_array<BoundCurve>(kMemAnimation);
    uint32_t changeMask = 0;          // 1 position, 2 rotation, 8 scale
    bool changeTestingWrites = false; // a RectTransform is involved
    bool constantsMatchPose = false;
    int32_t rootPositionSlot = -1, rootRotationSlot = -1, rootScaleSlot = -1;
    // The evaluation values, the set's constant less the dropped slots.
    kinrova::ValueArrayConstant* valueConstant = nullptr;
    kinrova::ValueArray* values = nullptr;
    // Per avatar skeleton node, the value slots of its transform.
    dynamic_array<kinrova::NodeValueSlots> nodeSlots = dynamic_array<kinrova::NodeValueSlots>(kMemAnimation);
    // Optimised hierarchy only: per exposed transform, whether its scale is
    // animated (its own node's, or an ancestor's).
    dynamic_array<uint8_t> exposedScaleAnimated = dynamic_array<uint8_t>(kMemAnimation);
    const kinrova::AvatarConstant* avatar = nullptr;
    bool optimised = false;
    kinrova::memory::Allocator* allocator = nullptr;
};

// Binds the set to the transforms below (and including) root; constant
// transform curves that restate the current pose are dropped when asked.
// With a humanoid avatar (may be null) the human bones are left to the human
// pose.
BoundAnimationSet* BindAnimationSetWithHierarchy(const AnimationSet& set, Transform& root,
                                                 const kinrova::AvatarConstant* avatar,
                                                 bool dropConstantCurves,
                                                 kinrova::memory::Allocator& allocator);
// For an optimised hierarchy: no transform is bound, the transform slots feed
// the avatar's skeleton nodes, constants are compared against the avatar's
// default pose, and properties bind on the transform a path's node names
// (the exposed ones, or any walked one whose path is a node).
BoundAnimationSet* BindAnimationSetOptimized(const AnimationSet& set, Transform& root,
                                             const kinrova::AvatarConstant& avatar,
                                             const TransformBindingSet* exposed, bool dropConstantCurves,
                                             kinrova::memory::Allocator& allocator);
void DestroyBoundAnimationSet(BoundAnimationSet* bound);

// The current scene values into the bound set's value slots.
void CaptureDefaultValues(BoundAnimationSet& bound);

// excluded (may be null) is skipped, as when root motion replaces it.
void WriteBoundTransforms(BoundAnimationSet& bound, const kinrova::ValueArray& values, Transform* excluded);
// The animator's own transform: its scale always, its position and rotation
// only when root motion does not place it.
void WriteRootTransform(BoundAnimationSet& bound, const kinrova::ValueArray& values, Transform& root,
                        bool rootMotionApplied);
// Whether WriteRootTransform has anything to write.
bool HasRootTransformValues(const BoundAnimationSet& bound, bool rootMotionApplied);
void WriteBoundFloats(BoundAnimationSet& bound, const kinrova::ValueArray& values);
void WriteBoundObjects(BoundAnimationSet& bound, const kinrova::ValueArray& values);
