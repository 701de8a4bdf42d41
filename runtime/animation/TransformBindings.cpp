/*
 * Ties Transforms of a scene hierarchy to avatar skeleton nodes by path hash and carries poses
 * from the skeleton to them. A bind function builds a set with a slot per node, a starting pose
 * and deletion listeners on the transforms it binds; destroying the set takes listeners off again.
 * Poses are then written either with notification or, from a job, without it. A job's write leaves
 * a node range in the set, which the main thread later turns into pending changes, or which the
 * job itself marks and notifies when the hierarchy passes a check. Either way the range is emptied
 * afterwards.
 */
#include "runtime/animation/TransformBindings.h"

#include <algorithm>
#include <vector>

#include "runtime/animation/AnimationNameHash.h"
#include "runtime/animation/kinrova/math/Simd.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/SkinnedMeshRenderer.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"

using kinrova::AvatarConstant;
using kinrova::Skeleton;
using kinrova::SkeletonPose;
using kinrova::math::float4;

namespace
{
struct WalkedNodeTransform
{
    uint32_t path;
    Transform* transform;
};

// A transform without a GameObject adds an empty name to the path instead of failing.
const char* NodeGameObjectName(const Transform& transform)
{
    return transform.GetGameObjectPtr() != nullptr ? transform.GetGameObject().GetName() : "";
}

// Depth first, parent before children; the root has path hash 0.
void CollectNodePaths(Transform& transform, uint32_t state, std::vector<WalkedNodeTransform>& out)
{
    // The running state is kept uninverted so that children can extend it; the finished hash of a
    // path is its complement. That is why ~state is stored here while state itself is passed down.
    out.push_back(WalkedNodeTransform{~state, &transform});
    for (int i = 0; i < transform.GetChildCount(); ++i)
    {
        Transform* child = transform.GetChild(i);
        CollectNodePaths(*child, AppendPathHash(state, NodeGameObjectName(*child)), out);
    }
}

const Skeleton* AvatarSkeleton(const AvatarConstant& avatar)
{
    return avatar.m_AvatarSkeleton.IsNull() ? nullptr : avatar.m_AvatarSkeleton.Get();
}

// Deletion listener; userData is the binding set. Slots are set to null rather than removed,
// because the index into nodeTransforms is the avatar node. Code that reads either list therefore
// has to expect null entries.
void OnBoundTransformEvent(void* userData, Object* sender, int eventType)
{
    if (eventType != kObjectWillBeDeletedEvent)
        return;
    TransformBindingSet& set = *static_cast<TransformBindingSet*>(userData);
    for (Transform*& transform : set.nodeTransforms)
        if (transform == sender)
            transform = nullptr;
    for (ExposedTransform& exposed : set.exposed)
        if (exposed.transform == sender)
            exposed.transform = nullptr;
}

// Keeps to one subscription per transform and set, so that a single removal undoes it.
void SubscribeNodeTransform(TransformBindingSet& set, Transform* transform)
{
    if (transform != nullptr && !transform->HasEvent(&OnBoundTransformEvent, &set))
        transform->AddEvent(&OnBoundTransformEvent, &set);
}

// Builds a set with nothing bound yet. Without a skeleton it has no slots and a null pose, which
// the other functions accept.
TransformBindingSet* CreateTransformBindingSet(const AvatarConstant& avatar,
                                               kinrova::memory::Allocator& allocator)
{
    TransformBindingSet* set = TavroNew<TransformBindingSet>(kMemAnimation);
    set->allocator = &allocator;
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    const uint32_t nodeCount = skeleton != nullptr ? skeleton->NodeCount() : 0;
    set->nodeTransforms.resize_initialized(nodeCount, nullptr);
    if (skeleton != nullptr)
    {
        set->pose = kinrova::CreateSkeletonPose(*skeleton, allocator);
        const SkeletonPose* own =
            avatar.m_AvatarSkeletonPose.IsNull() ? nullptr : avatar.m_AvatarSkeletonPose.Get();
        // A pose shorter than the skeleton is filled up with identity: with 10 nodes and 8 stored
        // transforms, nodes 8 and 9 get identity.
        for (uint32_t node = 0; node < nodeCount; ++node)
            (*set->pose)[node] =
                own != nullptr && node < own->Count() ? (*own)[node] : kinrova::math::XformIdentity();
    }
    return set;
}

// Overwrites translation and rotation in the set's pose; the scale stays the one the avatar's pose
// gave.
void TakeLocalPose(TransformBindingSet& set, int32_t node, const Transform& transform)
{
    if (set.pose == nullptr || node < 0 || uint32_t(node) >= set.pose->Count())
        return;
    const Vector3f& p = transform.GetLocalPosition();
    const Quaternionf& q = transform.GetLocalRotation();
    (*set.pose)[size_t(node)].t = float4{p.x, p.y, p.z, 0};
    (*set.pose)[size_t(node)].q = float4{q.x, q.y, q.z, q.w};
}
// Linear search in which the first match wins. A null skeleton gives -1, so callers need no check
// of their own.
int32_t SkeletonNodeOfPath(const Skeleton* skeleton, uint32_t path)
{
    if (skeleton == nullptr)
        return -1;
    for (uint32_t node = 0; node < skeleton->NodeCount(); ++node)
        if (skeleton->ids.Get()[node] == path)
            return int32_t(node);
    return -1;
}
} // namespace

int32_t AvatarNodeOfPath(const AvatarConstant& avatar, uint32_t path)
{
    return SkeletonNodeOfPath(AvatarSkeleton(avatar), path);
}

bool IsHumanBoneNode(const AvatarConstant& avatar, int32_t node)
{
    // The reverse array maps an avatar node to a node of the human skeleton, and may be shorter
    // than the avatar skeleton; a node past its end is no bone.
    if (!avatar.HasHuman() || node < 0 || uint32_t(node) >= avatar.m_HumanSkeletonReverseIndexArray.count)
        return false;
    const int32_t humanNode = avatar.m_HumanSkeletonReverseIndexArray[size_t(node)];
    // Has to be refused before the search, where a negative value would match any bone index
    // holding the same negative value.
    if (humanNode < 0)
        return false;
    // Being in the human skeleton is not enough: the node must also be one that the human's bone
    // table names.
    for (int32_t bone = 0; bone < kinrova::kHumanBoneCount; ++bone)
        if (avatar.m_Human->boneIndex[bone] == humanNode)
            return true;
    return false;
}

TransformBindingSet* BindSkeletonTransforms(Transform& root, const AvatarConstant& avatar,
                                            kinrova::memory::Allocator& allocator)
{
    TransformBindingSet* set = CreateTransformBindingSet(avatar, allocator);
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    // Without a human there is nothing to select, and the set is returned with its avatar pose and
    // all slots null.
    if (skeleton == nullptr || !avatar.HasHuman())
        return set;

    // The human bones' avatar nodes, and every ancestor of the human root.
    std::vector<bool> wanted(skeleton->NodeCount(), false);
    // The first valid entry of the index array is taken as the human root.
    int32_t humanRoot = -1;
    for (uint32_t i = 0; i < avatar.m_HumanSkeletonIndexArray.count; ++i)
    {
        const int32_t node = avatar.m_HumanSkeletonIndexArray[i];
        if (node < 0 || uint32_t(node) >= skeleton->NodeCount())
            continue;
        wanted[size_t(node)] = true;
        if (humanRoot < 0)
            humanRoot = node;
    }
    // Climbs until the parent index is negative. If the human root is node 3, its parent 1 and
    // that one's parent 0, then nodes 3, 1 and 0 are all marked.
    for (int32_t node = humanRoot; node >= 0; node = skeleton->Parent(node))
        wanted[size_t(node)] = true;

    std::vector<WalkedNodeTransform> walked;
    CollectNodePaths(root, kEmptyPathState, walked);
    // Transforms whose path is unknown to the skeleton, or whose node is not wanted, stay unbound,
    // and their nodes keep the avatar's pose.
    for (const WalkedNodeTransform& record : walked)
    {
        const int32_t node = SkeletonNodeOfPath(skeleton, record.path);
        if (node < 0 || !wanted[size_t(node)])
            continue;
        set->nodeTransforms[size_t(node)] = record.transform;
        SubscribeNodeTransform(*set, record.transform);
        TakeLocalPose(*set, node, *record.transform);
    }
    return set;
}

// Fills just the exposed list. nodeTransforms stays all null, so the skeleton write functions have
// no effect on such a set, and its pose remains the avatar's.
TransformBindingSet* BindExposedTransforms(Transform& root, const AvatarConstant& avatar,
                                           kinrova::memory::Allocator& allocator)
{
    TransformBindingSet* set = CreateTransformBindingSet(avatar, allocator);
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    std::vector<WalkedNodeTransform> walked;
    CollectNodePaths(root, kEmptyPathState, walked);
    for (const WalkedNodeTransform& record : walked)
    {
        // The walk covers the whole hierarchy, but root itself and anything deeper than its direct
        // children are passed over.
        if (record.transform->GetParent() != &root)
            continue;
        int32_t node = SkeletonNodeOfPath(skeleton, record.path);
        GameObject* gameObject = record.transform->GetGameObjectPtr();
        const SkinnedMeshRenderer* skin =
            gameObject != nullptr ? gameObject->QueryComponent<SkinnedMeshRenderer>() : nullptr;
        const Mesh* mesh = skin != nullptr ? skin->GetMesh() : nullptr;
        // A root bone named by the mesh replaces the child's own path even when the skeleton lacks
        // it: node is then -1 and the child is left out, with no fallback to its path.
        if (mesh != nullptr && mesh->GetRootBoneNameHash() != 0)
            node = SkeletonNodeOfPath(skeleton, mesh->GetRootBoneNameHash());
        if (node < 0)
            continue;
        set->exposed.push_back(ExposedTransform{record.transform, node});
        SubscribeNodeTransform(*set, record.transform);
    }
    return set;
}

// Accepts null. Listeners come off before the set is freed, since they hold its address as user
// data; null entries belong to transforms already destroyed.
void DestroyTransformBindingSet(TransformBindingSet* set)
{
    if (set == nullptr)
        return;
    for (Transform* transform : set->nodeTransforms)
        if (transform != nullptr)
            if (transform->HasEvent(&OnBoundTransformEvent, set))
                transform->RemoveEvent(&OnBoundTransformEvent, set);
    for (const ExposedTransform& exposed : set->exposed)
        if (exposed.transform != nullptr)
            if (exposed.transform->HasEvent(&OnBoundTransformEvent, set))
                exposed.transform->RemoveEvent(&OnBoundTransformEvent, set);
    // The pose goes back to the allocator it was created from, which is remembered in the set, so
    // this must precede the set's own deletion.
    if (set->pose != nullptr)
        kinrova::DestroySkeletonPose(set->pose, *set->allocator);
    TavroDelete(set, kMemAnimation);
}

void WriteSkeletonTransforms(TransformBindingSet& set, const SkeletonPose& pose, uint32_t firstNode)
{
    // The set and the pose may differ in length; just the nodes they share are written. With
    // firstNode 1, node 0 keeps its transform as it is, and a firstNode at or past count writes
    // nothing.
    const uint32_t count = std::min<uint32_t>(uint32_t(set.nodeTransforms.size()), pose.Count());
    for (uint32_t node = firstNode; node < count; ++node)
    {
        Transform* transform = set.nodeTransforms[node];
        if (transform == nullptr)
            continue;
        const float4 t = pose[node].t;
        const float4 q = kinrova::math::Normalize(pose[node].q);
        transform->SetLocalPosition(Vector3f(t[0], t[1], t[2]));
        transform->SetLocalRotation(Quaternionf(q[0], q[1], q[2], q[3]));
    }
}

void WriteSkeletonTransformsDeferred(TransformBindingSet& set, const SkeletonPose& pose, uint32_t firstNode)
{
    const uint32_t count = std::min<uint32_t>(uint32_t(set.nodeTransforms.size()), pose.Count());
    for (uint32_t node = firstNode; node < count; ++node)
    {
        Transform* transform = set.nodeTransforms[node];
        if (transform == nullptr)
            continue;
        const float4 t = pose[node].t;
        const float4 q = kinrova::math::Normalize(pose[node].q);
        transform->SetLocalPositionNoNotify(Vector3f(t[0], t[1], t[2]));
        // The call stores rotation and scale together, so the current scale is handed back to
        // leave it unchanged.
        transform->CopyLocalRotationAndScaleNoNotify(Quaternionf(q[0], q[1], q[2], q[3]),
                                                     transform->GetLocalScale());
    }
    // The pending bits share the line of the object's header that the
    // main thread's notices read and clear: they are set there, not here.
    if (firstNode >= count)
        return;
    // An empty range is replaced, not merged: it rests at 0 to 0, and taking the minimum with that
    // 0 would stretch a first write of nodes 3 to 9 down to node 0.
    if (set.deferredFirstNode >= set.deferredEndNode)
    {
        set.deferredFirstNode = firstNode;
        set.deferredEndNode = count;
        return;
    }
    // Widens to one range covering both writes. Nodes 2 to 4 followed by nodes 8 to 9 give first 2
    // and end 10, so nodes 5 to 7 are later marked as well.
    set.deferredFirstNode = std::min(set.deferredFirstNode, firstNode);
    set.deferredEndNode = std::max(set.deferredEndNode, count);
}

void MarkDeferredSkeletonChanges(TransformBindingSet& set)
{
    // A transform destroyed since the write has a null slot by now and is skipped.
    const uint32_t end = std::min<uint32_t>(set.deferredEndNode, uint32_t(set.nodeTransforms.size()));
    for (uint32_t node = set.deferredFirstNode; node < end; ++node)
        if (Transform* transform = set.nodeTransforms[node])
            transform->AddPendingChanges(kPositionChanged | kRotationChanged);
    set.deferredFirstNode = 0;
    set.deferredEndNode = 0;
}

// Works in two stages: the checks up to the comparison of children and linked change nothing, so
// every kDeferred return leaves the range as it was for the main thread. Past that point the
// changes are marked, notified and cleared, and the result tells whether a flush from root would
// still have work.
SkeletonNotices NotifySkeletonChangesSilently(TransformBindingSet& set, const Skeleton& skeleton,
                                              const Transform* root)
{
    const uint32_t count = uint32_t(set.nodeTransforms.size());
    const uint32_t end = std::min(set.deferredEndNode, count);
    // An empty range also answers kDeferred, although nothing is waiting. The skeleton must have
    // as many nodes as the set has slots, because its parent indices are used on them.
    if (set.deferredFirstNode >= end || skeleton.NodeCount() != count)
        return SkeletonNotices::kDeferred;
    // The children of the set's transforms are all the set's own when there
    // are as many as there are transforms whose father is their node's
    // parent's transform: binding gives each node a transform of its own
    // path, and one whose father is another's is counted only so.
    uint64_t children = 0;
    // Say A has the children B and C, all bound as in the skeleton: children is 2 and linked is 2.
    // A foreign child below C makes children 3, and the set is deferred.
    uint64_t linked = 0;
    // Transforms hanging directly from root that were not counted as linked; needed further down
    // when root itself is not bound.
    uint64_t belowRoot = 0;
    bool rootBound = false;
    for (uint32_t node = 0; node < count; ++node)
    {
        const Transform* transform = set.nodeTransforms[node];
        if (transform == nullptr)
            continue;
        // All slots are checked, not just the deferred range, because a notice on a parent reaches
        // the transforms below it.
        if (transform->GetSendChangedMessages() || transform->HasHeldNotice() ||
            (transform->GetPendingChanges() & (kParentChanged | kSiblingOrderChanged)) != 0)
            return SkeletonNotices::kDeferred;
        children += uint64_t(transform->GetChildCount());
        rootBound = rootBound || transform == root;
        const int32_t parent = skeleton.Parent(int32_t(node));
        if (parent >= 0 && uint32_t(parent) < count && set.nodeTransforms[uint32_t(parent)] != nullptr &&
            transform->GetParent() == set.nodeTransforms[uint32_t(parent)])
            ++linked;
        else if (transform != root && root != nullptr && transform->GetParent() == root)
            ++belowRoot;
    }
    if (children != linked)
        return SkeletonNotices::kDeferred;
    // Marks the whole range before the first notice goes out. A parent's notice then clears its
    // marked descendants, and the next loop finds nothing pending on them and passes over them.
    for (uint32_t node = set.deferredFirstNode; node < end; ++node)
        if (Transform* transform = set.nodeTransforms[node])
            transform->AddPendingChanges(kPositionChanged | kRotationChanged);
    // Parents come before their children: a notice clears the pending
    // changes below it, as the flush's walk from the root does.
    for (uint32_t node = set.deferredFirstNode; node < end; ++node)
        if (Transform* transform = set.nodeTransforms[node])
            if (const uint8_t pending = transform->GetPendingChanges())
                transform->NotifyChanged(pending);
    set.deferredFirstNode = 0;
    set.deferredEndNode = 0;
    // Root's children are the set's when root is bound (the count above took
    // them in), else when as many of the set's hang from it. Root's own
    // listeners (the animator's among them) hear a flush only of a change
    // pending on root.
    if (root == nullptr || root->GetPendingChanges() != 0 ||
        (!rootBound && uint64_t(root->GetChildCount()) != belowRoot))
        return SkeletonNotices::kSent;
    // Transforms outside the deferred range may still carry a pending change from elsewhere; a
    // flush from root would have to send it, so the stronger result is withheld.
    for (const Transform* transform : set.nodeTransforms)
        if (transform != nullptr && transform->GetPendingChanges() != 0)
            return SkeletonNotices::kSent;
    return SkeletonNotices::kSentForHierarchy;
}
