#include "runtime/animation/kinrova/skeleton/Skeleton.h"

#include <algorithm>
#include <cstring>

#include "runtime/animation/kinrova/math/XformLanes.h"
#include "runtime/animation/kinrova/memory/BlobAllocation.h"

namespace kinrova
{
using namespace math;
using memory::Allocator;

Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, Allocator& allocator)
{
    Skeleton* skeleton = memory::NewRecord<Skeleton>(allocator);
    if (skeleton == nullptr)
        return nullptr;
    if (!memory::NewArray(allocator, skeleton->nodes.data, nodeCount) ||
        !memory::NewArray(allocator, skeleton->ids, nodeCount) ||
        !memory::NewArray(allocator, skeleton->axes.data, axesCount))
    {
        DestroySkeleton(skeleton, allocator);
        return nullptr;
    }
    skeleton->nodes.count = nodeCount;
    skeleton->axes.count = axesCount;
    for (uint32_t i = 0; i < nodeCount; ++i)
        skeleton->nodes[i] = SkeletonNode{-1, -1};
    return skeleton;
}

void DestroySkeleton(Skeleton* skeleton, Allocator& allocator)
{
    if (skeleton == nullptr)
        return;
    memory::FreePiece(allocator, skeleton->axes.data);
    memory::FreePiece(allocator, skeleton->ids);
    memory::FreePiece(allocator, skeleton->nodes.data);
    allocator.Deallocate(skeleton);
}

namespace
{
template <class T> PoseOf<T>* CreatePose(const Skeleton& skeleton, const T& identity, Allocator& allocator)
{
    PoseOf<T>* pose = memory::NewRecord<PoseOf<T>>(allocator);
    if (pose == nullptr)
        return nullptr;
    const uint32_t count = skeleton.NodeCount();
    if (!memory::NewArray(allocator, pose->transforms.data, count, 16))
    {
        allocator.Deallocate(pose);
        return nullptr;
    }
    pose->transforms.count = count;
    for (uint32_t i = 0; i < count; ++i)
        pose->transforms[i] = identity;
    return pose;
}

template <class T> void DestroyPose(PoseOf<T>* pose, Allocator& allocator)
{
    if (pose == nullptr)
        return;
    memory::FreePiece(allocator, pose->transforms.data);
    allocator.Deallocate(pose);
}

// The recursion of the chain forms: the stop node's parent (or the root's
// absence of one) is taken as already valid.
template <class T, class Combine>
void GlobalChain(const Skeleton& skeleton, const PoseOf<T>& local, PoseOf<T>& global, int32_t node,
                 int32_t stopNode, Combine combine, void (*copyRoot)(const T&, T&))
{
    const int32_t parent = skeleton.Parent(node);
    if (parent == -1)
    {
        copyRoot(local[size_t(node)], global[size_t(node)]);
        return;
    }
    if (node != stopNode)
        GlobalChain(skeleton, local, global, parent, stopNode, combine, copyRoot);
    combine(global[size_t(parent)], local[size_t(node)], global[size_t(node)]);
}

template <class T> void CopyWhole(const T& from, T& to)
{
    to = from;
}
void CopyRotation(const Xform& from, Xform& to)
{
    to.q = from.q;
}

template <class T, class Relative>
void LocalChain(const Skeleton& skeleton, const PoseOf<T>& global, PoseOf<T>& local, int32_t node,
                int32_t stopNode, Relative relative, void (*copyRoot)(const T&, T&))
{
    for (;;)
    {
        const int32_t parent = skeleton.Parent(node);
        if (parent == -1)
        {
            copyRoot(global[size_t(node)], local[size_t(node)]);
            return;
        }
        relative(global[size_t(parent)], global[size_t(node)], local[size_t(node)]);
        if (node == stopNode)
            return;
        node = parent;
    }
}
} // namespace

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, Allocator& allocator)
{
    return CreatePose(skeleton, XformIdentity(), allocator);
}

SkeletonMatrixPose* CreateSkeletonMatrixPose(const Skeleton& skeleton, Allocator& allocator)
{
    return CreatePose(skeleton, AffineIdentity(), allocator);
}

void DestroySkeletonPose(SkeletonPose* pose, Allocator& allocator)
{
    DestroyPose(pose, allocator);
}

void DestroySkeletonMatrixPose(SkeletonMatrixPose* pose, Allocator& allocator)
{
    DestroyPose(pose, allocator);
}

void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination)
{
    const uint32_t count = std::min(source.Count(), destination.Count());
    for (uint32_t i = 0; i < count; ++i)
        destination[i] = source[i];
}

void SkeletonPoseToMatrices(const SkeletonPose& source, SkeletonMatrixPose& destination)
{
    const uint32_t count = std::min(source.Count(), destination.Count());
    for (uint32_t i = 0; i < count; ++i)
        destination[i] = XformToMatrix(source[i]);
}

void ScatterSkeletonPose(const SkeletonPose& source, SkeletonPose& destination, uint32_t count,
                         const int32_t* index)
{
    for (uint32_t i = 0; i < count; ++i)
        destination[size_t(index[i])] = source[i];
}

void ScatterSkeletonPoseToMatrices(const SkeletonPose& source, SkeletonMatrixPose& destination,
                                   uint32_t count, const int32_t* index)
{
    for (uint32_t i = 0; i < count; ++i)
        destination[size_t(index[i])] = XformToMatrix(source[i]);
}

namespace
{
// A parent that is not an earlier node (a second root, or a node out of
// order) would read a global transform not made yet: such a node is placed
// as a root instead.
inline bool HasEarlierParent(int32_t parent, uint32_t node)
{
    return parent >= 0 && uint32_t(parent) < node;
}

void ComputeGlobalPoseInOrder(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                              uint32_t count)
{
    for (uint32_t i = 1; i < count; ++i)
    {
        const int32_t parent = skeleton.Parent(int32_t(i));
        global[i] = HasEarlierParent(parent, i) ? XformMul(global[size_t(parent)], local[i]) : local[i];
    }
}

// Skeletons up to this size are walked depth by depth.
constexpr uint32_t kScheduledNodes = 1024;

// The depth-by-depth order of a skeleton's nodes: levelEnd[d] is where depth
// d + 1 starts in order (depth 0 holds the roots past node 0), parent[k] is
// order[k]'s parent.
struct PoseSchedule
{
    uint32_t count = 0;
    uint32_t deepest = 0;
    SkeletonNode nodes[kScheduledNodes];
    uint16_t levelEnd[kScheduledNodes + 1];
    uint16_t order[kScheduledNodes];
    uint16_t parent[kScheduledNodes];
};

void BuildPoseSchedule(const SkeletonNode* nodes, uint32_t count, PoseSchedule& schedule)
{
    schedule.count = count;
    std::copy(nodes, nodes + count, schedule.nodes);
    uint16_t depth[kScheduledNodes];
    uint16_t* levelEnd = schedule.levelEnd;
    std::fill(levelEnd, levelEnd + count + 1, uint16_t(0));
    uint16_t deepest = 0;
    depth[0] = 0;
    // Most nodes follow their parent: its depth is then still at hand.
    uint16_t previous = 0;
    for (uint32_t i = 1; i < count; ++i)
    {
        const int32_t parent = nodes[i].parentIndex;
        const uint16_t own = !HasEarlierParent(parent, i) ? uint16_t(0)
                             : uint32_t(parent) == i - 1  ? uint16_t(previous + 1)
                                                          : uint16_t(depth[parent] + 1);
        depth[i] = previous = own;
        deepest = std::max(deepest, own);
        ++levelEnd[own + 1];
    }
    for (uint32_t d = 1; d <= deepest; ++d)
        levelEnd[d + 1] = uint16_t(levelEnd[d + 1] + levelEnd[d]);
    // levelEnd[d] is now where depth d starts among the nodes past node 0;
    // placing each node moves it on to where depth d ends.
    for (uint32_t i = 1; i < count; ++i)
    {
        const uint16_t k = levelEnd[depth[i]]++;
        schedule.order[k] = uint16_t(i);
        schedule.parent[k] = depth[i] == 0 ? uint16_t(0) : uint16_t(nodes[i].parentIndex);
    }
    schedule.deepest = deepest;
}

// Animators sharing an avatar ask for the same skeleton frame after frame, on
// whichever worker runs them: each thread keeps the last order it built,
// beside the nodes it was built from, and builds again only when they differ.
// The nodes are compared whole, as bytes: a block compare costs a fraction of
// a node-by-node loop over the parents, and a node whose joint axes alone
// changed only builds the same order again.
const PoseSchedule& ScheduleFor(const Skeleton& skeleton)
{
    static_assert(sizeof(SkeletonNode) == 2 * sizeof(int32_t), "nodes compare as bytes");
    thread_local PoseSchedule schedule;
    const uint32_t count = skeleton.NodeCount();
    const SkeletonNode* nodes = skeleton.nodes.begin();
    if (schedule.count != count || std::memcmp(nodes, schedule.nodes, count * sizeof(SkeletonNode)) != 0)
        BuildPoseSchedule(nodes, count, schedule);
    return schedule;
}
} // namespace

// Nodes of one depth never depend on each other, so the walk goes depth by
// depth and multiplies four nodes at a time; a chain of products each
// waiting on its parent's normalisation would otherwise set the pace.
void ComputeGlobalPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    global[0] = local[0];
    const uint32_t count = skeleton.NodeCount();
    if (count > kScheduledNodes)
        return ComputeGlobalPoseInOrder(skeleton, local, global, count);

    const PoseSchedule& schedule = ScheduleFor(skeleton);
    const uint16_t* order = schedule.order;
    const uint16_t* parent = schedule.parent;
    Xform* out = global.transforms.begin();
    const Xform* in = local.transforms.begin();
    uint32_t k = 0;
    for (; k < schedule.levelEnd[0]; ++k)
        out[order[k]] = in[order[k]];
    for (uint32_t d = 1; d <= schedule.deepest; ++d)
    {
        const uint32_t end = schedule.levelEnd[d];
        for (; k + 3 <= end; k += 4)
        {
            // Three nodes left repeat the last in the fourth lane, which
            // writes the same bits twice.
            const uint32_t k3 = k + (k + 4 <= end ? 3 : 2);
            XformMulFour(out[parent[k]], out[parent[k + 1]], out[parent[k + 2]], out[parent[k3]],
                         in[order[k]], in[order[k + 1]], in[order[k + 2]], in[order[k3]], out[order[k]],
                         out[order[k + 1]], out[order[k + 2]], out[order[k3]]);
        }
        k = std::min(k, end);
        // One or two nodes left cost less one by one than a transposed group.
        for (; k < end; ++k)
            out[order[k]] = XformMul(out[parent[k]], in[order[k]]);
    }
}

void ComputeGlobalMatrices(const Skeleton& skeleton, const SkeletonMatrixPose& local,
                           SkeletonMatrixPose& global)
{
    global[0] = local[0];
    const uint32_t count = skeleton.NodeCount();
    for (uint32_t i = 1; i < count; ++i)
        global[i] = AffineMul(global[size_t(skeleton.Parent(int32_t(i)))], local[i]);
}

void ComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                        int32_t node, int32_t stopNode)
{
    GlobalChain(
        skeleton, local, global, node, stopNode,
        [](const Xform& parent, const Xform& own, Xform& out) { out = XformMul(parent, own); },
        &CopyWhole<Xform>);
}

void ComputeGlobalMatrixChain(const Skeleton& skeleton, const SkeletonMatrixPose& local,
                              SkeletonMatrixPose& global, int32_t node, int32_t stopNode)
{
    GlobalChain(
        skeleton, local, global, node, stopNode,
        [](const AffineMatrix& parent, const AffineMatrix& own, AffineMatrix& out)
        { out = AffineMul(parent, own); },
        &CopyWhole<AffineMatrix>);
}

void ComputeGlobalRotationChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                int32_t node, int32_t stopNode)
{
    GlobalChain(
        skeleton, local, global, node, stopNode,
        [](const Xform& parent, const Xform& own, Xform& out)
        { out.q = Normalize(QuatMul(parent.q, own.q)); },
        &CopyRotation);
}

void ComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                       int32_t node, int32_t stopNode)
{
    LocalChain(
        skeleton, global, local, node, stopNode,
        [](const Xform& parent, const Xform& own, Xform& out) { out = XformInvMul(parent, own); },
        &CopyWhole<Xform>);
}

void ComputeLocalMatrixChain(const Skeleton& skeleton, const SkeletonMatrixPose& global,
                             SkeletonMatrixPose& local, int32_t node, int32_t stopNode)
{
    LocalChain(
        skeleton, global, local, node, stopNode,
        [](const AffineMatrix& parent, const AffineMatrix& own, AffineMatrix& out)
        { out = AffineInvMul(parent, own); },
        &CopyWhole<AffineMatrix>);
}

void ComputeLocalRotationChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                               int32_t node, int32_t stopNode)
{
    LocalChain(
        skeleton, global, local, node, stopNode,
        [](const Xform& parent, const Xform& own, Xform& out)
        { out.q = Normalize(QuatMul(QuatConj(parent.q), own.q)); },
        &CopyRotation);
}

int32_t FindNodeById(const Skeleton& skeleton, uint32_t id)
{
    for (uint32_t i = 0; i < skeleton.NodeCount(); ++i)
        if (skeleton.ids[i] == id)
            return int32_t(i);
    return -1;
}

void BuildNodeIndexMap(int32_t* destination, const Skeleton& source, const Skeleton& target)
{
    for (uint32_t i = 0; i < source.NodeCount(); ++i)
        destination[i] = FindNodeById(target, source.ids[i]);
}

void BuildReverseIndexMap(int32_t* destination, const int32_t* forward, const Skeleton& source,
                          const Skeleton& target)
{
    for (uint32_t i = 0; i < target.NodeCount(); ++i)
        destination[i] = -1;
    for (uint32_t i = 0; i < source.NodeCount(); ++i)
        if (forward[i] != -1)
            destination[forward[i]] = int32_t(i);
}
} // namespace kinrova
