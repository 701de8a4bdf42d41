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

// Skeletons up to this size are walked by a schedule.
constexpr uint32_t kScheduledNodes = 1024;
// A group of three nodes takes four slots (the last repeated): at most four
// slots for every three nodes.
constexpr uint32_t kScheduledSlots = kScheduledNodes / 3 * 4 + 4;
constexpr uint16_t kNoNode = 0xFFFF;

// The order of a skeleton's nodes as slots: first the roots placed as they
// stand, then runs, run r made of runs[r].groups groups of four slots and
// then runs[r].singles slots taken one by one (a step of three or four ready
// nodes is a group, a step of one or two its singles; steps of groups in a row
// share a run, so the walk's loop tests once per run rather than once per
// step). A slot holds the byte offsets of its node and of the node's parent
// into a pose's transforms, so that the walk adds them to the poses without
// scaling an index.
struct PoseRun
{
    uint16_t groups;
    uint16_t singles;
};

struct PoseSchedule
{
    uint32_t count = 0;
    uint32_t runCount = 0;
    uint32_t roots = 0;
    SkeletonNode nodes[kScheduledNodes];
    PoseRun runs[kScheduledNodes];
    uint16_t node[kScheduledSlots];
    uint16_t parent[kScheduledSlots];
    // The build's own lists, kept here rather than on a worker's stack.
    uint16_t height[kScheduledNodes];
    uint16_t firstChild[kScheduledNodes];
    uint16_t nextSibling[kScheduledNodes];
    uint16_t nextReady[kScheduledNodes];
    uint16_t readyHead[kScheduledNodes];
    uint16_t fresh[kScheduledNodes];
};
static_assert(kScheduledNodes * sizeof(Xform) <= 65536, "offsets fit their slots");

// Nodes whose parents are done are ready; each step takes the four ready
// nodes with the longest way down to a leaf (three, with the last repeated),
// or one or two one by one when no more are ready: the nodes on the longest
// chain go first, and the others fill the groups around them, so a level of
// one or two nodes rarely costs a step of its own.
// A group's four lanes wait for the slowest of their parents, so a group that
// takes a child of the group just before it waits for that group's whole
// product and normalisation. A step's nodes therefore make their children
// ready only two steps on, and the step between takes them early only when
// fewer than three others are ready: two groups in a row then have no
// parent in common, and the processor works on both at once.
constexpr uint32_t kFewestWithoutFresh = 3;

void BuildPoseSchedule(const SkeletonNode* nodes, uint32_t count, PoseSchedule& schedule)
{
    schedule.count = count;
    std::copy(nodes, nodes + count, schedule.nodes);
    uint16_t* height = schedule.height;
    uint16_t* firstChild = schedule.firstChild;
    uint16_t* nextSibling = schedule.nextSibling;
    uint16_t* nextReady = schedule.nextReady;
    uint16_t* readyHead = schedule.readyHead;
    uint16_t* fresh = schedule.fresh;
    std::fill(height, height + count, uint16_t(0));
    std::fill(firstChild, firstChild + count, kNoNode);
    std::fill(readyHead, readyHead + count, kNoNode);
    for (uint32_t i = count; i-- > 1;)
    {
        const int32_t parent = nodes[i].parentIndex;
        if (!HasEarlierParent(parent, i))
            continue;
        height[parent] = std::max(height[parent], uint16_t(height[i] + 1));
        nextSibling[i] = firstChild[parent];
        firstChild[parent] = uint16_t(i);
    }
    auto offset = [](uint32_t index) { return uint16_t(index * sizeof(Xform)); };
    uint32_t ready = 0;
    uint32_t top = 0;
    auto makeReady = [&](uint16_t node)
    {
        nextReady[node] = readyHead[height[node]];
        readyHead[height[node]] = node;
        top = std::max(top, uint32_t(height[node]));
        ++ready;
    };
    auto childrenReady = [&](uint32_t node)
    {
        for (uint16_t child = firstChild[node]; child != kNoNode; child = nextSibling[child])
            makeReady(child);
    };
    uint32_t slot = 0;
    childrenReady(0);
    for (uint32_t i = 1; i < count; ++i)
        if (!HasEarlierParent(nodes[i].parentIndex, i))
        {
            schedule.node[slot] = schedule.parent[slot] = offset(i);
            ++slot;
            childrenReady(i);
        }
    schedule.roots = slot;
    // The top only falls while nodes are taken (each step takes the highest);
    // nodes made ready raise it to their height.
    uint32_t freshCount = 0;
    uint32_t runCount = 0;
    while (ready + freshCount != 0)
    {
        uint16_t taken[4];
        uint32_t take = 0;
        for (; take < 4 && ready != 0; ++take, --ready)
        {
            while (readyHead[top] == kNoNode)
                --top;
            taken[take] = readyHead[top];
            readyHead[top] = nextReady[taken[take]];
        }
        // The children of the step before, highest first: the ones not
        // taken now are ready from the next step on.
        std::sort(fresh, fresh + freshCount,
                  [&](uint16_t a, uint16_t b)
                  { return height[a] != height[b] ? height[a] > height[b] : a < b; });
        uint32_t freshTaken = 0;
        if (take < kFewestWithoutFresh)
            for (; take < 4 && freshTaken < freshCount; ++take, ++freshTaken)
                taken[take] = fresh[freshTaken];
        for (uint32_t k = freshTaken; k < freshCount; ++k)
            makeReady(fresh[k]);
        freshCount = 0;
        for (uint32_t k = 0; k < take; ++k)
        {
            schedule.node[slot] = offset(taken[k]);
            schedule.parent[slot] = offset(uint32_t(nodes[taken[k]].parentIndex));
            ++slot;
            for (uint16_t child = firstChild[taken[k]]; child != kNoNode; child = nextSibling[child])
                fresh[freshCount++] = child;
        }
        if (take == 3)
        {
            schedule.node[slot] = schedule.node[slot - 1];
            schedule.parent[slot] = schedule.parent[slot - 1];
            ++slot;
        }
        // A group after singles starts a run; singles close the one open.
        if (runCount == 0 || (take >= 3 && schedule.runs[runCount - 1].singles != 0))
            schedule.runs[runCount++] = PoseRun{0, 0};
        PoseRun& run = schedule.runs[runCount - 1];
        if (take >= 3)
            ++run.groups;
        else
            run.singles = uint16_t(run.singles + take);
    }
    schedule.runCount = runCount;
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

inline const Xform& At(const Xform* pose, uint16_t offset)
{
    return *reinterpret_cast<const Xform*>(reinterpret_cast<const char*>(pose) + offset);
}
inline Xform& At(Xform* pose, uint16_t offset)
{
    return *reinterpret_cast<Xform*>(reinterpret_cast<char*>(pose) + offset);
}
} // namespace

// Nodes whose parents are done never depend on each other, so the walk
// multiplies four of them at a time; a chain of products each waiting on its
// parent's normalisation would otherwise set the pace.
void ComputeGlobalPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    global[0] = local[0];
    const uint32_t count = skeleton.NodeCount();
    if (count > kScheduledNodes)
        return ComputeGlobalPoseInOrder(skeleton, local, global, count);

    const PoseSchedule& schedule = ScheduleFor(skeleton);
    const uint16_t* node = schedule.node;
    const uint16_t* parent = schedule.parent;
    Xform* out = global.transforms.begin();
    const Xform* in = local.transforms.begin();
    for (uint32_t k = 0; k < schedule.roots; ++k, ++node)
        At(out, *node) = At(in, *node);
    parent += schedule.roots;
    for (const PoseRun *run = schedule.runs, *end = run + schedule.runCount; run != end; ++run)
    {
        for (uint32_t g = run->groups; g != 0; --g, node += 4, parent += 4)
            XformMulFourAt(out, in, node, parent);
        for (uint32_t n = run->singles; n != 0; --n, ++node, ++parent)
            At(out, *node) = XformMul(At(out, *parent), At(in, *node));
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
