/*
 * Merges the curve bindings of many clips into one list of value slots, binds those slots to a
 * hierarchy and writes evaluated values back to it. BuildAnimationSet gives distinct bindings a
 * slot and clips a map from slot to curve index; BindSet resolves the slots to transforms and
 * properties and captures their defaults; the write functions push a value array out. Transform
 * slots are not stored on bound curves but recounted per kind group (position, rotation, scale),
 * so the walks over the transform lists must step their counters in list order. A bound set
 * listens for the deletion of its targets until it is destroyed.
 */
#include "runtime/animation/AnimationSet.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "runtime/animation/AnimationNameHash.h"
#include "runtime/animation/TransformBindings.h"
#include "runtime/animation/kinrova/math/Simd.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/RectTransform.h"
#include "runtime/scene/Transform.h"

using kinrova::ClipMotionConstant;
using kinrova::ValueArray;
using kinrova::ValueArrayConstant;
using kinrova::math::float4;

namespace
{
constexpr uint8_t kAnimatorInternalCustomType = 8;

bool IsRotationKind(uint32_t attribute)
{
    return attribute == kTransformRotation || attribute == kTransformEulerRotation;
}

// 0 position, 1 rotation (quaternion or Euler), 2 scale.
int KindGroup(uint32_t attribute)
{
    return attribute == kTransformPosition ? 0 : IsRotationKind(attribute) ? 1 : 2;
}

// Such a binding gets no slot in the set, yet its curves still take up places in the clip's curve
// numbering. Callers therefore skip the slot but go on advancing the curve index.
bool IsSlotlessBinding(const GenericBinding& binding)
{
    if (binding.classID == ClassID::kTransform)
        return binding.attribute < kTransformPosition || binding.attribute > kTransformEulerRotation;
    return binding.classID == ClassID::kAnimator && binding.customType == kAnimatorInternalCustomType;
}

// Quaternion and Euler rotation must hash alike because SameBinding treats them as equal; with
// different hashes a probe could miss the entry. The factor 65537 repeats a small attribute in
// both halves, so attribute 1 gives 0x10001. Script and class are left out of the hash: bindings
// that differ in those alone collide and are told apart by SameBinding.
uint32_t HashBinding(const GenericBinding& binding)
{
    return binding.path ^
           (IsRotationKind(binding.attribute) ? 0x20002u : uint32_t(binding.attribute * 65537u));
}

// A path that one clip turns by quaternion and another by Euler angles shares one rotation slot.
// The custom type is ignored between rotations because for Euler curves it carries the rotation
// order, which BuildAnimationSet keeps per clip.
bool SameBinding(const GenericBinding& a, const GenericBinding& b)
{
    if (a.path != b.path || a.script != b.script || a.classID != b.classID ||
        a.isObjectReference != b.isObjectReference)
        return false;
    const bool rotations = IsRotationKind(a.attribute) && IsRotationKind(b.attribute);
    if (a.attribute != b.attribute && !rotations)
        return false;
    return a.customType == b.customType || rotations;
}

// One merged binding and what the clips agree on about it. The animated flag is set but never
// cleared while clips are merged, so one clip is enough to decide for the whole set. The values
// matter only while it is false and come from the first clip that has the binding. The slot counts
// within the binding's own kind and is known only after sorting.
struct Distinct
{
    GenericBinding binding;
    bool transform = false;
    bool animated = false;
    int valueCount = 0;
    float values[4] = {};
    int32_t slot = -1;
};

// Open addressing over power-of-two buckets from 32, grown at half full.
class DistinctBindings
{
public:
    DistinctBindings() : m_Buckets(32, -1) {}

    int32_t Find(const GenericBinding& binding) const
    {
        // The mask works because the bucket count is a power of two. The probe ends at the entry
        // or at an empty bucket, whose -1 is then the result; an empty bucket exists because
        // Insert keeps the table at most half full.
        const size_t mask = m_Buckets.size() - 1;
        for (size_t i = HashBinding(binding) & mask;; i = (i + 1) & mask)
        {
            const int32_t entry = m_Buckets[i];
            if (entry < 0 || SameBinding(entries[size_t(entry)].binding, binding))
                return entry;
        }
    }
    // The entry and whether it was new.
    std::pair<int32_t, bool> Insert(const GenericBinding& binding)
    {
        const int32_t found = Find(binding);
        if (found >= 0)
            return {found, false};
        // With 32 buckets the 16th entry still fits (16 * 2 is not above 32); the 17th makes 34
        // and doubles the table to 64 first. Growing has to come before the push, since Grow
        // places the entries already in the list and the new one is placed separately.
        if ((entries.size() + 1) * 2 > m_Buckets.size())
            Grow();
        entries.push_back(Distinct{binding});
        Place(int32_t(entries.size() - 1));
        return {int32_t(entries.size() - 1), true};
    }

    // The buckets hold indices into this list, so entries must not be reordered or removed. An
    // index stays valid as the list grows, but a reference may dangle after the next Insert.
    std::vector<Distinct> entries;

private:
    // Does not look for duplicates: the binding must not be in the buckets yet, and a free bucket
    // must exist or the probe would not end.
    void Place(int32_t entry)
    {
        const size_t mask = m_Buckets.size() - 1;
        size_t i = HashBinding(entries[size_t(entry)].binding) & mask;
        while (m_Buckets[i] >= 0)
            i = (i + 1) & mask;
        m_Buckets[i] = entry;
    }
    void Grow()
    {
        m_Buckets.assign(m_Buckets.size() * 2, -1);
        for (size_t i = 0; i < entries.size(); ++i)
            Place(int32_t(i));
    }
    std::vector<int32_t> m_Buckets;
};

// The clip's constant values of a curve range, or null when any of its
// curves is sampled.
const float* ConstantValuesOf(const ClipMotionConstant& constant, uint32_t curve, int count)
{
    const kinrova::ClipCurves& curves = *constant.curves;
    // A clip numbers its curves streamed first, then dense, then constant, so a range that starts
    // at or after this sum has no sampled curve. With 10 streamed and 5 dense curves, curve 17
    // with count 3 yields the constants from index 2 and needs at least 5 of them. A range that
    // runs past the last constant also gives null.
    const uint32_t sampled = curves.streamed.curveCount + curves.dense.curveCount;
    if (curve < sampled || curve - sampled + uint32_t(count) > curves.constant.valueCount)
        return nullptr;
    return curves.constant.values.Get() + (curve - sampled);
}

// Sorts into three blocks: animated transforms, then other properties, then constant transforms.
// Inside a transform block positions come before rotations and rotations before scales, ordered by
// path. With the constants last, their slots are the highest of each kind, which lets BindSet cut
// transforms off the end without renumbering the rest.
bool Before(const Distinct& a, const Distinct& b)
{
    const bool aConstant = a.transform && !a.animated, bConstant = b.transform && !b.animated;
    if (aConstant != bConstant)
        return bConstant;
    if (a.transform != b.transform)
        return a.transform;
    const GenericBinding& x = a.binding;
    const GenericBinding& y = b.binding;
    if (a.transform)
    {
        if (KindGroup(x.attribute) != KindGroup(y.attribute))
            return KindGroup(x.attribute) < KindGroup(y.attribute);
        return x.path < y.path;
    }
    if (x.classID != y.classID)
        return x.classID < y.classID;
    if (x.isObjectReference != y.isObjectReference)
        return x.isObjectReference < y.isObjectReference;
    if (x.customType != y.customType)
        return x.customType < y.customType;
    if (x.path != y.path)
        return x.path < y.path;
    if (x.script != y.script)
        return x.script < y.script;
    return x.attribute < y.attribute;
}

uint32_t ValueTypeOfKind(int kindGroup)
{
    return kindGroup == 0   ? kinrova::kPositionType
           : kindGroup == 1 ? kinrova::kQuaternionType
                            : kinrova::kScaleType;
}
} // namespace

// Walks the clips twice. The first walk collects the distinct bindings and finds out which
// transforms are constant; then slots are handed out in sorted order, and the second walk fills
// the clips' maps from slot to curve index. Both walks must advance the curve index in the same
// way. The value constant comes from the given allocator, so DestroyAnimationSet needs that same
// allocator.
AnimationSet* BuildAnimationSet(const AnimationSetClipSource* clips, uint32_t clipCount, uint32_t layerCount,
                                const ValueArrayConstant* parameters, kinrova::memory::Allocator& allocator)
{
    DistinctBindings distinct;
    for (uint32_t c = 0; c < clipCount; ++c)
    {
        const AnimationSetClipSource& clip = clips[c];
        if (clip.constant == nullptr)
            continue;
        // Index of the binding's first curve in the clip. A binding takes one curve per component:
        // after a position (3) and a quaternion (4) the next binding starts at curve 7.
        uint32_t curve = 0;
        for (uint32_t b = 0; b < clip.bindingCount; ++b)
        {
            const GenericBinding& binding = clip.bindings[b];
            const int count = GetBindingComponentCount(binding);
            if (!IsSlotlessBinding(binding))
            {
                auto [index, added] = distinct.Insert(binding);
                Distinct& entry = distinct.entries[size_t(index)];
                entry.transform = binding.classID == ClassID::kTransform;
                // Constants are looked up for transforms alone, so a float or object binding gets
                // null here and counts as animated.
                const float* constant =
                    entry.transform ? ConstantValuesOf(*clip.constant, curve, count) : nullptr;
                // A transform stays constant while the clips that have it hold the same bytes.
                // Scale 1, 1, 1 in two clips stays constant; a third clip with 1, 2, 1, or one
                // that samples the scale, makes it animated for the whole set. A differing count
                // means quaternion against Euler, whose numbers cannot be compared. The byte
                // comparison also takes 0 and -0 as different.
                if (constant == nullptr)
                    entry.animated = true;
                else if (added)
                {
                    entry.valueCount = count;
                    std::copy(constant, constant + count, entry.values);
                }
                else if (!entry.animated &&
                         (entry.valueCount != count ||
                          std::memcmp(entry.values, constant, sizeof(float) * size_t(count)) != 0))
                    entry.animated = true;
            }
            curve += uint32_t(count);
        }
    }
    std::vector<Distinct>& entries = distinct.entries;
    // Indices are sorted instead of the entries, because the hash buckets refer to entries by
    // position and the second walk still calls Find.
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return Before(entries[a], entries[b]); });

    AnimationSet* set = TavroNew<AnimationSet>(kMemAnimation);
    int32_t counters[3] = {0, 0, 0};
    for (size_t i : order)
    {
        Distinct& entry = entries[i];
        if (entry.transform)
        {
            // Counted per kind group across both transform blocks: animated position, position,
            // rotation followed by a constant position get the slots 0, 1, 0 and 2.
            entry.slot = counters[KindGroup(entry.binding.attribute)]++;
            set->transforms.push_back(TransformBindingKey{entry.binding.path, entry.binding.attribute});
            // Animated transforms come first in the order, so their count is also the index of the
            // first constant one. The constants are packed without gaps, 3 or 4 floats per
            // transform in list order, and BindSet steps through them by the same counts.
            if (entry.animated)
                ++set->firstConstantTransform;
            else
                for (int k = 0; k < entry.valueCount; ++k)
                    set->constantValues.push_back(entry.values[k]);
        }
        else if (entry.binding.isObjectReference != 0)
        {
            entry.slot = int32_t(set->objects.size());
            set->objects.push_back(entry.binding);
        }
        else
        {
            entry.slot = int32_t(set->floats.size());
            set->floats.push_back(entry.binding);
        }
    }

    AnimationSetClipMap* map = TavroNew<AnimationSetClipMap>(kMemAnimation);
    set->clipMap = map;
    map->layerCount = layerCount;
    // The values are described as floats, then objects, then transforms. BindSet relies on the
    // transforms being last: it drops constant ones by copying a shorter prefix of this list.
    const uint32_t valueCount = uint32_t(set->floats.size() + set->objects.size() + set->transforms.size());
    map->values = kinrova::CreateValueArrayConstant(kinrova::kFloatType, valueCount, allocator);
    if (map->values != nullptr)
    {
        uint32_t next = 0;
        // The index counts within the value's own type, so it equals the slot handed out above.
        // The id is the attribute for floats and objects and the path hash for transforms.
        auto describe = [&](uint32_t id, uint32_t type, uint32_t index) {
            map->values->m_ValueArray[next++] = kinrova::ValueConstant{id, 0, type, index};
        };
        for (size_t i = 0; i < set->floats.size(); ++i)
            describe(set->floats[i].attribute, kinrova::kFloatType, uint32_t(i));
        for (size_t i = 0; i < set->objects.size(); ++i)
            describe(set->objects[i].attribute, kinrova::kIntType, uint32_t(i));
        int32_t kinds[3] = {0, 0, 0};
        for (const TransformBindingKey& key : set->transforms)
        {
            const int group = KindGroup(key.kind);
            describe(key.path, ValueTypeOfKind(group), uint32_t(kinds[group]++));
        }
    }
    const uint32_t gravityWeight = ComputeNameHash("GravityWeight");
    // If several floats carry this attribute, the last one in slot order is taken.
    for (size_t i = 0; i < set->floats.size(); ++i)
        if (set->floats[i].attribute == gravityWeight)
            map->gravityWeightIndex = int32_t(i);
    if (parameters != nullptr)
    {
        // One entry per parameter, -1 where no clip animates it. Just floats bound on the Animator
        // class count, so a property of another class with the same attribute hash does not drive
        // a parameter.
        map->parameterFloatIndex.resize_initialized(parameters->m_ValueArray.count, -1);
        for (size_t i = 0; i < set->floats.size(); ++i)
        {
            if (set->floats[i].classID != ClassID::kAnimator)
                continue;
            const int32_t parameter = kinrova::FindValueIndex(parameters, set->floats[i].attribute);
            if (parameter >= 0)
                map->parameterFloatIndex[uint64_t(parameter)] = int32_t(i);
        }
    }

    // Sized for all sources, including those without a constant, so a clip keeps its index from
    // the input; a clip without a constant is left with empty curve maps.
    map->clips.resize_initialized(clipCount);
    for (uint32_t c = 0; c < clipCount; ++c)
    {
        const AnimationSetClipSource& source = clips[c];
        AnimationSetClip& clip = map->clips[c];
        clip.clip = source.clip;
        clip.constant = source.constant;
        clip.userValue = source.userValue;
        if (source.constant == nullptr)
            continue;
        // In these maps -1 means that the clip does not animate the slot. Quaternion and Euler
        // maps both span the rotation slots: a clip fills the one that matches its own curve, even
        // when the set's key for that slot has the other kind.
        clip.positions.resize_initialized(uint64_t(counters[0]), -1);
        clip.rotations.resize_initialized(uint64_t(counters[1]), -1);
        clip.eulers.resize_initialized(uint64_t(counters[1]), -1);
        clip.eulerOrders.resize_initialized(uint64_t(counters[1]), 0);
        clip.scales.resize_initialized(uint64_t(counters[2]), -1);
        clip.floats.resize_initialized(set->floats.size(), -1);
        clip.objects.resize_initialized(set->objects.size(), -1);
        int32_t sampleCount = 0;
        uint32_t curve = 0;
        for (uint32_t b = 0; b < source.bindingCount; ++b)
        {
            const GenericBinding& binding = source.bindings[b];
            const int count = GetBindingComponentCount(binding);
            const int32_t found = IsSlotlessBinding(binding) ? -1 : distinct.Find(binding);
            if (found >= 0)
            {
                const Distinct& entry = entries[size_t(found)];
                const uint64_t slot = uint64_t(entry.slot);
                // The map names the binding's first curve; its other components follow directly.
                // Entries are 16 bits wide, so 32767 is the highest curve index they can hold.
                const int16_t index = int16_t(curve);
                if (entry.transform)
                {
                    switch (binding.attribute)
                    {
                    case kTransformPosition:
                        clip.positions[slot] = index;
                        break;
                    case kTransformRotation:
                        clip.rotations[slot] = index;
                        break;
                    case kTransformEulerRotation:
                        clip.eulers[slot] = index;
                        // The order is stored relative to 10: custom type 10 gives order 0 and 14
                        // gives order 4.
                        clip.eulerOrders[slot] = int16_t(binding.customType - 10);
                        break;
                    default:
                        clip.scales[slot] = index;
                        break;
                    }
                }
                else if (binding.isObjectReference != 0)
                    clip.objects[slot] = index;
                else
                    clip.floats[slot] = index;
                // Raised to the end of the last animated binding, so constant curves behind it do
                // not add to the count. Animated curves 0 to 6 followed by a constant scale at 7
                // to 9 give 7.
                if (entry.animated)
                    sampleCount = std::max(sampleCount, int32_t(curve) + count);
            }
            curve += uint32_t(count);
        }
        // Human curves are named by the clip constant and not by a slot, so they have to raise the
        // count here. A single one in any clip marks the whole set as humanoid.
        for (int32_t humanCurve : source.constant->humanCurveIndex)
        {
            if (humanCurve >= 0)
            {
                sampleCount = std::max(sampleCount, humanCurve + 1);
                map->humanoid = true;
            }
        }
        clip.sampleCount = sampleCount;
    }
    return set;
}

// The allocator must be the one given to BuildAnimationSet, because the value constant goes back
// to it. That constant is reached through the clip map and so is released before the map.
void DestroyAnimationSet(AnimationSet* set, kinrova::memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    if (set->clipMap != nullptr)
    {
        kinrova::DestroyValueArrayConstant(set->clipMap->values, allocator);
        TavroDelete(set->clipMap, kMemAnimation);
    }
    TavroDelete(set, kMemAnimation);
}

// Makes sampling memory per clip but a single value buffer, sized for the clip with the most
// samples: counts of 7, 40 and 12 give a buffer of 40. The clips share that buffer, so the samples
// of one have to be used before the next is sampled into it. The allocator is kept by address and
// must outlive the memory.
AnimationSetClipMemory* CreateAnimationSetClipMemory(const AnimationSet& set, bool useStoredSampleCounts,
                                                     kinrova::memory::Allocator& allocator)
{
    AnimationSetClipMemory* memory = TavroNew<AnimationSetClipMemory>(kMemAnimation);
    memory->allocator = &allocator;
    if (set.clipMap == nullptr)
        return memory;
    uint32_t largest = 0;
    for (const AnimationSetClip& clip : set.clipMap->clips)
    {
        kinrova::ClipSampleMemory* sampling = nullptr;
        if (clip.constant != nullptr && !clip.constant->curves.IsNull())
        {
            const uint32_t count = useStoredSampleCounts ? uint32_t(std::max(clip.sampleCount, 0))
                                                         : kinrova::GetClipCurveCount(*clip.constant);
            sampling = kinrova::CreateClipSampleMemory(*clip.constant->curves, count, allocator);
            largest = std::max(largest, count);
        }
        // Pushed even when null, so that the index here equals the clip's index in the map.
        memory->clips.push_back(sampling);
    }
    memory->values = kinrova::CreateValueBuffer(largest, allocator);
    return memory;
}

void DestroyAnimationSetClipMemory(AnimationSetClipMemory* memory)
{
    if (memory == nullptr)
        return;
    for (kinrova::ClipSampleMemory* sampling : memory->clips)
        if (sampling != nullptr)
            kinrova::DestroyClipSampleMemory(sampling, *memory->allocator);
    if (memory->values != nullptr)
        kinrova::DestroyClipValueBuffer(memory->values, *memory->allocator);
    TavroDelete(memory, kMemAnimation);
}

// ---- binding to a hierarchy

namespace
{
struct WalkedTransform
{
    uint32_t path;
    Transform* transform;
};

// Depth first, parent before children; the root has path hash 0.
void CollectHierarchyPaths(Transform& transform, uint32_t state, std::vector<WalkedTransform>& out)
{
    // The record takes the inverted state as the finished hash, while the recursion passes on the
    // raw state. That way a child's name is appended to its parent's path without hashing the
    // whole path again.
    out.push_back(WalkedTransform{~state, &transform});
    for (int i = 0; i < transform.GetChildCount(); ++i)
    {
        Transform* child = transform.GetChild(i);
        const char* name = child->GetGameObjectPtr() != nullptr ? child->GetGameObject().GetName() : "";
        CollectHierarchyPaths(*child, AppendPathHash(state, name), out);
    }
}

bool IsRectTransform(const Object* object)
{
    return object != nullptr && IsDerivedFrom(object->GetClassID(), ClassID::kRectTransform);
}

// Both rotation kinds end in the default case and give the quaternion; a caller that needs angles
// has to convert it with EulerDegrees.
float4 LocalValue(const Transform& transform, uint32_t kind)
{
    switch (kind)
    {
    case kTransformPosition:
    {
        const Vector3f& p = transform.GetLocalPosition();
        return float4{p.x, p.y, p.z, 0};
    }
    case kTransformScale:
    {
        const Vector3f& s = transform.GetLocalScale();
        return float4{s.x, s.y, s.z, 1};
    }
    default:
    {
        const Quaternionf& q = transform.GetLocalRotation();
        return float4{q.x, q.y, q.z, q.w};
    }
    }
}

// A destroyed target is forgotten by every curve of the set that held it.
void OnBoundTargetEvent(void* userData, Object* sender, int eventType)
{
    if (eventType != kObjectWillBeDeletedEvent)
        return;
    BoundAnimationSet& bound = *static_cast<BoundAnimationSet*>(userData);
    // A transform curve keeps its kind: the write-back's slot counters
    // still step over it.
    for (BoundCurve& curve : bound.transforms)
        if (curve.targetObject == sender)
            curve.targetObject = nullptr;
    // Floats and objects are found by their list index, so the whole curve can be reset as long as
    // its entry stays in place.
    for (dynamic_array<BoundCurve>* curves : {&bound.floats, &bound.objects})
        for (BoundCurve& curve : *curves)
            if (curve.targetObject == sender)
                curve = BoundCurve{};
}

// Several curves can share a target, such as the position and rotation of one transform; the test
// keeps it to one registration per target. The bound set's address is the user data, so the set
// must stay where it is while subscribed.
void Subscribe(BoundAnimationSet& bound, Object* target)
{
    if (target != nullptr && !target->HasEvent(&OnBoundTargetEvent, &bound))
        target->AddEvent(&OnBoundTargetEvent, &bound);
}
} // namespace

namespace
{
// The avatar's rest value of a node's position, rotation or scale.
float4 DefaultPoseValue(const kinrova::AvatarConstant& avatar, int32_t node, uint32_t kind)
{
    // The default pose is preferred, then the avatar skeleton's pose. With neither, or with a node
    // outside the pose, the result is identity: position 0, scale 1 and no rotation.
    const kinrova::SkeletonPose* pose = !avatar.m_DefaultPose.IsNull() ? avatar.m_DefaultPose.Get()
                                        : !avatar.m_AvatarSkeletonPose.IsNull()
                                            ? avatar.m_AvatarSkeletonPose.Get()
                                            : nullptr;
    kinrova::Xform x = kinrova::math::XformIdentity();
    if (pose != nullptr && node >= 0 && uint32_t(node) < pose->Count())
        x = (*pose)[size_t(node)];
    if (kind == kTransformPosition)
        return float4{x.t[0], x.t[1], x.t[2], 0};
    if (kind == kTransformScale)
        return float4{x.s[0], x.s[1], x.s[2], 1};
    return x.q;
}

// A rotation as Euler angles in degrees, in the default order.
float4 EulerDegrees(float4 q)
{
    const Vector3f radians = QuaternionToEuler(Quaternionf(q[0], q[1], q[2], q[3]));
    constexpr float kDegreesPerRadian = 57.295776f;
    return float4{radians.x * kDegreesPerRadian, radians.y * kDegreesPerRadian, radians.z * kDegreesPerRadian,
                  0};
}

uint32_t AvatarNodeCount(const kinrova::AvatarConstant* avatar)
{
    return avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() ? avatar->m_AvatarSkeleton->NodeCount()
                                                                   : 0;
}

// Binds in one of two modes. Normally transform curves get the transform their path names.
// Optimised, no transform curves are stored; their slots are recorded per avatar node, and just
// floats and objects bind to the scene. The order matters: the kept constants decide the slots,
// the slots decide the value array, and the defaults are captured last. The allocator and avatar
// are kept by address and must outlive the result, which DestroyBoundAnimationSet frees.
BoundAnimationSet* BindSet(const AnimationSet& set, Transform& root, const kinrova::AvatarConstant* avatar,
                           const TransformBindingSet* exposed, bool optimised, bool dropConstantCurves,
                           kinrova::memory::Allocator& allocator)
{
    AnimationBindingCache* cache = GetAnimationBindingCache();
    std::vector<WalkedTransform> walked;
    CollectHierarchyPaths(root, kEmptyPathState, walked);
    std::unordered_map<uint32_t, Transform*> byPath;
    // Siblings with the same name produce the same path hash; emplace keeps the first one in the
    // depth-first walk.
    for (const WalkedTransform& record : walked)
        byPath.emplace(record.path, record.transform);
    // Optimised: properties bind on the transform a node names.
    std::unordered_map<int32_t, Transform*> byNode;
    if (optimised && avatar != nullptr)
    {
        for (const WalkedTransform& record : walked)
            if (const int32_t node = AvatarNodeOfPath(*avatar, record.path); node >= 0)
                byNode.emplace(node, record.transform);
        // Assignment instead of emplace: an exposed entry replaces the transform found by path for
        // its node.
        if (exposed != nullptr)
            for (const ExposedTransform& entry : exposed->exposed)
                if (entry.transform != nullptr)
                    byNode[entry.node] = entry.transform;
    }
    const bool humanoid = avatar != nullptr && avatar->HasHuman();
    auto nodeOf = [&](uint32_t path) { return avatar != nullptr ? AvatarNodeOfPath(*avatar, path) : -1; };
    // The transform a binding's path reaches (for transform curves: in a
    // hierarchy only, never a human bone of a humanoid avatar).
    auto find = [&](uint32_t path) -> Transform*
    {
        if (optimised)
        {
            auto found = byNode.find(nodeOf(path));
            return found != byNode.end() ? found->second : nullptr;
        }
        auto found = byPath.find(path);
        return found != byPath.end() ? found->second : nullptr;
    };
    auto findTransformTarget = [&](uint32_t path) -> Transform*
    {
        if (optimised || (humanoid && IsHumanBoneNode(*avatar, nodeOf(path))))
            return nullptr;
        return find(path);
    };

    BoundAnimationSet* bound = TavroNew<BoundAnimationSet>(kMemAnimation);
    bound->allocator = &allocator;
    bound->avatar = avatar;
    bound->optimised = optimised;
    // One RectTransform, as the root or as a target found below, switches the whole set to
    // comparing values before it writes them.
    bound->changeTestingWrites = IsRectTransform(&root);

    // Constant curves restating the current pose (or, optimised, the avatar's
    // rest pose) are dropped from the end: everything up to the last one that
    // would move its transform is kept.
    uint64_t kept = set.transforms.size();
    if (dropConstantCurves)
    {
        // Starts with all constants dropped and moves up past each one that differs. With
        // constants at 5 to 8 where just 6 differs, kept becomes 7: 5 stays although it matches, 7
        // and 8 go. A constant whose path reaches nothing counts as matching.
        kept = set.firstConstantTransform;
        uint64_t value = 0;
        for (uint64_t i = set.firstConstantTransform; i < set.transforms.size(); ++i)
        {
            const TransformBindingKey& key = set.transforms[i];
            const int count = key.kind == kTransformRotation ? 4 : 3;
            const Transform* transform = optimised ? nullptr : findTransformTarget(key.path);
            const int32_t node = optimised ? nodeOf(key.path) : -1;
            const bool reached = optimised ? node >= 0 : transform != nullptr;
            bool differs = false;
            if (reached)
            {
                float4 current =
                    optimised ? DefaultPoseValue(*avatar, node, key.kind) : LocalValue(*transform, key.kind);
                // Euler constants are compared as angles in degrees. The same rotation written in
                // other numbers, such as 370 against 10, counts as different, which merely keeps
                // the curve. The same holds for a quaternion and its negative.
                if (key.kind == kTransformEulerRotation)
                    current = EulerDegrees(current);
                for (int k = 0; k < count; ++k)
                {
                    const float delta = set.constantValues[value + uint64_t(k)] - current[k];
                    differs = differs || delta > 1e-5f || delta < -1e-5f;
                }
            }
            if (differs && reached)
                kept = i + 1;
            // Advances for unreached transforms too. The count has to match what BuildAnimationSet
            // stored, or the later constants would be compared with another transform's numbers.
            value += uint64_t(count);
        }
        bound->constantsMatchPose = kept == set.firstConstantTransform;
    }

    const uint32_t nodeCount = AvatarNodeCount(avatar);
    bound->nodeSlots.resize_initialized(nodeCount, kinrova::NodeValueSlots{-1, -1, -1});
    std::vector<uint8_t> scaleNodes(nodeCount, 0);
    int32_t counters[3] = {0, 0, 0};
    for (uint64_t i = 0; i < kept; ++i)
    {
        const TransformBindingKey& key = set.transforms[i];
        const int group = KindGroup(key.kind);
        const int32_t slot = counters[group]++;
        // Filled in both modes whenever there is an avatar whose skeleton has the path; a node
        // keeps -1 for a channel without a kept curve.
        if (const int32_t node = nodeOf(key.path); node >= 0 && uint32_t(node) < nodeCount)
        {
            kinrova::NodeValueSlots& slots = bound->nodeSlots[size_t(node)];
            (group == 0 ? slots.position : group == 1 ? slots.rotation : slots.scale) = slot;
            if (group == 2)
                scaleNodes[size_t(node)] = 1;
        }
        if (optimised)
            continue;
        BoundCurve curve;
        curve.bindType = int32_t(key.kind);
        Transform* transform = findTransformTarget(key.path);
        curve.targetObject = transform;
        if (transform != nullptr)
        {
            // A reached scale curve sets 8 and 3, which makes 11; a reached position or rotation
            // sets 3. Curves without a transform leave the mask alone.
            bound->changeMask |= key.kind == kTransformScale ? 8u | 3u : 3u;
            bound->changeTestingWrites = bound->changeTestingWrites || IsRectTransform(transform);
            // The root's slots are noted separately so that WriteRootTransform can write it
            // without walking the curves, and can leave out position and rotation.
            if (transform == &root)
            {
                int32_t& rootSlot = group == 0   ? bound->rootPositionSlot
                                    : group == 1 ? bound->rootRotationSlot
                                                 : bound->rootScaleSlot;
                rootSlot = slot;
            }
        }
        // Added even without a transform, because the write-back finds slots by counting the
        // curves in this list.
        bound->transforms.push_back(curve);
    }
    if (optimised && exposed != nullptr)
    {
        // A scale reaches every node below an animated one, except the human
        // bones, which the human pose scales.
        for (uint32_t node = 1; node < nodeCount; ++node)
        {
            // A single ascending pass carries a scale down the chain, which counts on parents
            // having lower indices than their children. With 1 the parent of 2 and 2 of 3, a scale
            // on 1 marks 2 and then 3. A human bone is cleared before its children look at it, so
            // nothing passes through it.
            if (humanoid && IsHumanBoneNode(*avatar, int32_t(node)))
                scaleNodes[node] = 0;
            else if (const int32_t parent = avatar->m_AvatarSkeleton->Parent(int32_t(node));
                     parent >= 0 && scaleNodes[size_t(parent)] != 0)
                scaleNodes[node] = 1;
        }
        // One flag per exposed entry in the order of the exposed list; a node outside the skeleton
        // gets 0.
        for (const ExposedTransform& entry : exposed->exposed)
            bound->exposedScaleAnimated.push_back(
                entry.node >= 0 && uint32_t(entry.node) < nodeCount ? scaleNodes[size_t(entry.node)] : 0);
    }
    // Properties use the plain lookup, so those on a human bone's object still bind, unlike its
    // transform curves. A curve that reaches nothing is pushed as well, since the list index is
    // the index of its value.
    for (const GenericBinding& binding : set.floats)
    {
        BoundCurve curve;
        if (Transform* transform = find(binding.path); transform != nullptr && cache != nullptr)
            BindCurve(*cache, binding, *transform, curve);
        bound->floats.push_back(curve);
    }
    for (const GenericBinding& binding : set.objects)
    {
        BoundCurve curve;
        if (Transform* transform = find(binding.path); transform != nullptr && cache != nullptr)
            BindCurve(*cache, binding, *transform, curve);
        bound->objects.push_back(curve);
    }

    // The evaluation's values: the dropped constants were the last slots of
    // their kinds, so the kept ones keep their indices.
    const uint32_t valueCount = uint32_t(set.floats.size() + set.objects.size() + kept);
    bound->valueConstant = kinrova::CreateValueArrayConstant(kinrova::kFloatType, valueCount, allocator);
    if (bound->valueConstant != nullptr && set.clipMap != nullptr && set.clipMap->values != nullptr)
    {
        // With 2 floats, 1 object and 7 of 9 transforms kept, the first 10 of 12 descriptions are
        // copied.
        for (uint32_t i = 0; i < valueCount; ++i)
            bound->valueConstant->m_ValueArray[i] = set.clipMap->values->m_ValueArray[i];
        bound->values = kinrova::CreateValueArray(*bound->valueConstant, allocator);
    }

    for (dynamic_array<BoundCurve>* curves : {&bound->transforms, &bound->floats, &bound->objects})
        for (const BoundCurve& curve : *curves)
            Subscribe(*bound, curve.targetObject);
    // Needs the bound curves and the value array from above, and reads the scene as it is at this
    // moment. Without a value array it returns at once.
    CaptureDefaultValues(*bound);
    return bound;
}
} // namespace

BoundAnimationSet* BindAnimationSetWithHierarchy(const AnimationSet& set, Transform& root,
                                                 const kinrova::AvatarConstant* avatar,
                                                 bool dropConstantCurves,
                                                 kinrova::memory::Allocator& allocator)
{
    // The avatar may be null here. When given, it keeps human bones from being bound and fills the
    // node slots.
    return BindSet(set, root, avatar, nullptr, false, dropConstantCurves, allocator);
}

BoundAnimationSet* BindAnimationSetOptimized(const AnimationSet& set, Transform& root,
                                             const kinrova::AvatarConstant& avatar,
                                             const TransformBindingSet* exposed, bool dropConstantCurves,
                                             kinrova::memory::Allocator& allocator)
{
    // This mode needs an avatar: paths are turned into its nodes, and the defaults come from its
    // rest pose instead of the scene.
    return BindSet(set, root, &avatar, exposed, true, dropConstantCurves, allocator);
}

void DestroyBoundAnimationSet(BoundAnimationSet* bound)
{
    if (bound == nullptr)
        return;
    // The subscriptions must go before the set is freed, or a target deleted later would call back
    // with a dangling pointer. Where curves share a target, the first one removes the registration
    // and HasEvent skips the others.
    for (dynamic_array<BoundCurve>* curves : {&bound->transforms, &bound->floats, &bound->objects})
        for (const BoundCurve& curve : *curves)
            if (curve.targetObject != nullptr && curve.targetObject->HasEvent(&OnBoundTargetEvent, bound))
                curve.targetObject->RemoveEvent(&OnBoundTargetEvent, bound);
    kinrova::DestroyValueArray(bound->values, *bound->allocator);
    kinrova::DestroyValueArrayConstant(bound->valueConstant, *bound->allocator);
    TavroDelete(bound, kMemAnimation);
}

void CaptureDefaultValues(BoundAnimationSet& bound)
{
    if (bound.values == nullptr)
        return;
    ValueArray& values = *bound.values;
    uint32_t counters[3] = {0, 0, 0};
    for (const BoundCurve& curve : bound.transforms)
    {
        const uint32_t kind = uint32_t(curve.bindType);
        const int group = KindGroup(kind);
        // Counted before the target test, so a curve whose target is gone still uses up its slot.
        // Position, rotation, position give the slots 0, 0 and 1.
        const uint32_t slot = counters[group]++;
        const Transform* transform = static_cast<const Transform*>(curve.targetObject);
        if (transform == nullptr)
            continue;
        // An Euler curve also stores a quaternion here, as both rotation kinds share the
        // quaternion values.
        const float4 value = LocalValue(*transform, kind);
        if (group == 0 && slot < values.m_PositionCount)
            values.m_PositionValues[slot] = value;
        else if (group == 1 && slot < values.m_QuaternionCount)
            values.m_QuaternionValues[slot] = value;
        else if (group == 2 && slot < values.m_ScaleCount)
            values.m_ScaleValues[slot] = value;
    }
    // An optimised set has no transform curves, so the loop above did nothing and the defaults are
    // taken from the avatar's rest pose through the node slots.
    if (bound.optimised && bound.avatar != nullptr)
    {
        for (uint32_t node = 0; node < bound.nodeSlots.size(); ++node)
        {
            const kinrova::NodeValueSlots& slots = bound.nodeSlots[node];
            if (slots.position >= 0 && uint32_t(slots.position) < values.m_PositionCount)
                values.m_PositionValues[slots.position] =
                    DefaultPoseValue(*bound.avatar, int32_t(node), kTransformPosition);
            if (slots.rotation >= 0 && uint32_t(slots.rotation) < values.m_QuaternionCount)
                values.m_QuaternionValues[slots.rotation] =
                    DefaultPoseValue(*bound.avatar, int32_t(node), kTransformRotation);
            if (slots.scale >= 0 && uint32_t(slots.scale) < values.m_ScaleCount)
                values.m_ScaleValues[slots.scale] =
                    DefaultPoseValue(*bound.avatar, int32_t(node), kTransformScale);
        }
    }
    // An unbound property leaves its value as it was in the array. The second bound guards against
    // a value array with fewer floats than curves.
    for (uint32_t i = 0; i < bound.floats.size() && i < values.m_FloatCount; ++i)
        if (bound.floats[i].bindType != kUnbound)
            values.m_FloatValues[i] = GetBoundFloat(bound.floats[i]);
    for (uint32_t i = 0; i < bound.objects.size() && i < values.m_IntCount; ++i)
        if (bound.objects[i].bindType != kUnbound)
            values.m_IntValues[i] = GetBoundObject(bound.objects[i]);
}

// ---- write-back

namespace
{
float SquaredDistance(float4 a, float4 b, int lanes)
{
    float sum = 0;
    for (int k = 0; k < lanes; ++k)
        sum += (a[k] - b[k]) * (a[k] - b[k]);
    return sum;
}

// Runs of curves on one target: the target hears once, after its run, that
// animation changed it.
class ChangedTargets
{
public:
    void Changed(Object* target)
    {
        // The message waits until another target turns up, and the destructor sends the last one.
        // Targets A, A, B, A lead to three messages: A, B and A again.
        if (target != m_Current && m_Current != nullptr)
            m_Current->OnLoaded(kAnimatedChange);
        m_Current = target;
    }
    ~ChangedTargets()
    {
        if (m_Current != nullptr)
            m_Current->OnLoaded(kAnimatedChange);
    }

private:
    static constexpr int kAnimatedChange = 16;
    Object* m_Current = nullptr;
};

// One channel of a transform from its slot, with or without the change test.
void WriteTransformChannel(Transform& transform, int group, uint32_t slot, const ValueArray& values,
                           bool testChanges)
{
    const uint32_t kind = group == 0 ? kTransformPosition : group == 1 ? kTransformRotation : kTransformScale;
    const float4 current = LocalValue(transform, kind);
    if (group == 0 && slot < values.m_PositionCount)
    {
        const float4 p = values.m_PositionValues[slot];
        // Squared, 1e-10 is a distance of 1e-5. The comparison is with the transform's current
        // value, so slow drift is not lost: it is written once it has added up to more than that.
        if (!testChanges || SquaredDistance(p, current, 3) > 1e-10f)
            transform.SetLocalPosition(Vector3f(p[0], p[1], p[2]));
    }
    else if (group == 1 && slot < values.m_QuaternionCount)
    {
        // A blended quaternion need not have unit length, so it is normalised before it is
        // compared or written.
        const float4 q = kinrova::math::Normalize(values.m_QuaternionValues[slot]);
        // A quaternion and its negative are the same rotation, and their sum is zero. Going from
        // 0, 0, 0, 1 to 0, 0, 0, -1 has a squared distance of 4, but the zero sum stops the write.
        const float4 sum = q + current;
        if (!testChanges ||
            (SquaredDistance(q, current, 4) > 1e-10f && kinrova::math::Dot(sum, sum) > 1e-10f))
            transform.SetLocalRotation(Quaternionf(q[0], q[1], q[2], q[3]));
    }
    else if (group == 2 && slot < values.m_ScaleCount)
    {
        const float4 s = values.m_ScaleValues[slot];
        if (!testChanges || SquaredDistance(s, current, 3) > 1e-10f)
            transform.SetLocalScale(Vector3f(s[0], s[1], s[2]));
    }
}
} // namespace

// With root motion applied, the curves for the root's position and rotation are not written, so
// they cannot overwrite the motion; its scale is written either way. A slot of -1 means that the
// root has no such curve.
void WriteRootTransform(BoundAnimationSet& bound, const ValueArray& values, Transform& root,
                        bool rootMotionApplied)
{
    if (!rootMotionApplied)
    {
        if (bound.rootPositionSlot >= 0)
            WriteTransformChannel(root, 0, uint32_t(bound.rootPositionSlot), values,
                                  bound.changeTestingWrites);
        if (bound.rootRotationSlot >= 0)
            WriteTransformChannel(root, 1, uint32_t(bound.rootRotationSlot), values,
                                  bound.changeTestingWrites);
    }
    if (bound.rootScaleSlot >= 0)
        WriteTransformChannel(root, 2, uint32_t(bound.rootScaleSlot), values, bound.changeTestingWrites);
}

// Mirrors the conditions of WriteRootTransform, and the two must change together. With root motion
// applied, a root that has just a position curve gives false.
bool HasRootTransformValues(const BoundAnimationSet& bound, bool rootMotionApplied)
{
    if (rootMotionApplied)
        return bound.rootScaleSlot >= 0;
    return bound.rootPositionSlot >= 0 || bound.rootRotationSlot >= 0 || bound.rootScaleSlot >= 0;
}

void WriteBoundTransforms(BoundAnimationSet& bound, const ValueArray& values, Transform* excluded)
{
    uint32_t counters[3] = {0, 0, 0};
    const bool testChanges = bound.changeTestingWrites;
    for (const BoundCurve& curve : bound.transforms)
    {
        const uint32_t kind = uint32_t(curve.bindType);
        const int group = KindGroup(kind);
        // Must step before the skips below. If a missing second position did not count, the third
        // would read slot 1 instead of 2, and so would the later ones shift. The excluded
        // transform uses up its slots in the same way.
        const uint32_t slot = counters[group]++;
        Transform* transform = static_cast<Transform*>(curve.targetObject);
        if (transform == nullptr || transform == excluded)
            continue;
        WriteTransformChannel(*transform, group, slot, values, testChanges);
    }
}

void WriteBoundFloats(BoundAnimationSet& bound, const ValueArray& values)
{
    ChangedTargets changed;
    for (uint32_t i = 0; i < bound.floats.size() && i < values.m_FloatCount; ++i)
    {
        const BoundCurve& curve = bound.floats[i];
        if (curve.bindType == kUnbound || curve.targetObject == nullptr)
            continue;
        // When the setter returns false, the target is neither notified nor marked.
        if (!SetBoundFloat(curve, values.m_FloatValues[i]))
            continue;
        changed.Changed(curve.targetObject);
        if (IsRectTransform(curve.targetObject))
            static_cast<RectTransform*>(curve.targetObject)->MarkAnimatedPropertyChange();
    }
}

void WriteBoundObjects(BoundAnimationSet& bound, const ValueArray& values)
{
    // Being local, this tells the last changed target as the function returns, after its final
    // value is in place.
    ChangedTargets changed;
    for (uint32_t i = 0; i < bound.objects.size() && i < values.m_IntCount; ++i)
    {
        const BoundCurve& curve = bound.objects[i];
        if (curve.bindType == kUnbound || curve.targetObject == nullptr)
            continue;
        // Object references travel as integers in the int values, in the same form in which
        // CaptureDefaultValues reads them.
        if (SetBoundObject(curve, values.m_IntValues[i]))
            changed.Changed(curve.targetObject);
    }
}
