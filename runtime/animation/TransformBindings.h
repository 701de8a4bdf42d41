#pragma once

// The transforms an avatar's skeleton drives directly: the human skeleton's
// bones within a full hierarchy, or the exposed children of an optimised
// one. Each binding set remembers which Transform stands for which avatar
// node and forgets a Transform that is destroyed.
#include <cstdint>

#include "runtime/animation/kinrova/avatar/Avatar.h"
#include "runtime/foundation/containers/dynamic_array.h"

class Transform;

struct ExposedTransform
{
    Transform* transform;
    int32_t node; // the avatar node driving it
};

struct TransformBindingSet
{
    // Per avatar node, the Transform bound to it or null.
    dynamic_array<Transform*> nodeTransforms = dynamic_array<Transform*>(kMemAnimation);
    // The exposed children of an optimised hierarchy.
    dynamic_array<ExposedTransform> exposed = dynamic_array<ExposedTransform>(kMemAnimation);
    // Of the avatar skeleton: the bound transforms' local positions and
    // rotations, the avatar's own pose elsewhere.
    kinrova::SkeletonPose* pose = nullptr;
    kinrova::memory::Allocator* allocator = nullptr;
    // Written from a job since the last MarkDeferredSkeletonChanges: the
    // bound transforms of nodes deferredFirstNode to deferredEndNode - 1
    // changed position and rotation (an empty range: none written).
    uint32_t deferredFirstNode = 0;
    uint32_t deferredEndNode = 0;
};

// The human bones and the ancestors of the human root found below (and
// including) root, matched by path hash to avatar nodes.
TransformBindingSet* BindSkeletonTransforms(Transform& root, const kinrova::AvatarConstant& avatar,
                                            kinrova::memory::Allocator& allocator);
// The direct children of root that an avatar node drives: the node of their
// own path, or of their skinned mesh's root bone when the mesh names one.
TransformBindingSet* BindExposedTransforms(Transform& root, const kinrova::AvatarConstant& avatar,
                                           kinrova::memory::Allocator& allocator);
void DestroyTransformBindingSet(TransformBindingSet* set);

// The avatar skeleton node whose path hash is path, or -1.
int32_t AvatarNodeOfPath(const kinrova::AvatarConstant& avatar, uint32_t path);
// Whether an avatar node stands for a bone of the avatar's human.
bool IsHumanBoneNode(const kinrova::AvatarConstant& avatar, int32_t node);

// From firstNode on, each bound Transform takes the pose's translation and
// normalised rotation; scale is left alone.
void WriteSkeletonTransforms(TransformBindingSet& set, const kinrova::SkeletonPose& pose, uint32_t firstNode);
// The same from a job: the values are stored without notification and the
// changes wait in the set until the main thread marks them on the transforms
// (MarkDeferredSkeletonChanges) and flushes them.
void WriteSkeletonTransformsDeferred(TransformBindingSet& set, const kinrova::SkeletonPose& pose,
                                     uint32_t firstNode);
// Main thread: the changes of the deferred writes since the last call become
// pending changes of their transforms, for the next flush to send.
void MarkDeferredSkeletonChanges(TransformBindingSet& set);
// From the job that wrote them, when no one can hear their notices: the
// deferred writes' changes are marked and their notices run at once, which
// leaves their transforms and those below them as the main thread's flush
// would (nothing pending, world caches to rebuild), and nothing deferred.
// That holds for a set none of whose transforms sends change messages or
// waits to, none of which changed parent, and whose transforms' children are
// all its own (no other animator's or renderer's transform below them, which
// another job or the main thread may be using). Any other set is left
// deferred for the main thread.
enum class SkeletonNotices
{
    kDeferred,
    kSent,
    // Sent, and root (the animator's transform) holds nothing but the set's
    // transforms below it, and neither root nor any of them has a change
    // pending: a flush from root would do nothing.
    kSentForHierarchy,
};
SkeletonNotices NotifySkeletonChangesSilently(TransformBindingSet& set, const kinrova::Skeleton& skeleton,
                                              const Transform* root);
