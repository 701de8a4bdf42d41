#pragma once

#include <cstdint>

#include "runtime/animation/kinrova/math/Xform.h"
#include "runtime/animation/kinrova/memory/Allocator.h"
#include "runtime/animation/kinrova/memory/BlobArray.h"
#include "runtime/animation/kinrova/memory/OffsetPtr.h"

// Animated hierarchies as flat arrays of nodes that name their parent by
// index (parents precede children, node 0 is the root), and their poses: one
// transform per node, local to the parent or global to the skeleton's space.
namespace kinrova
{
using math::AffineMatrix;
using math::float4;
using math::Xform;

struct SkeletonNode
{
    int32_t parentIndex; // -1 for a root
    int32_t axesIndex;   // -1 without joint axes

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Scalar(parentIndex, "m_ParentId");
        transfer.Scalar(axesIndex, "m_AxesId");
    }
};

// A joint's frame and limits for muscle space (80 bytes).
struct alignas(16) JointAxes
{
    float4 preQ;
    float4 postQ;
    float4 sign; // only the sign bits of x, y, z are read
    float4 limitMin;
    float4 limitMax;
    float length;
    uint32_t type; // 1 swing after twist, 2 twist after swing, 3 Euler XYZ, else half-angle tangents

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Vector(preQ, "m_PreQ");
        transfer.Vector(postQ, "m_PostQ");
        transfer.Vector(sign, "m_Sgn");
        transfer.Vector(limitMin, "m_LimitMin");
        transfer.Vector(limitMax, "m_LimitMax");
        transfer.Scalar(length, "m_Length");
        transfer.Scalar(type, "m_Type");
    }
};

struct Skeleton
{
    BlobArray<SkeletonNode> nodes;
    OffsetPtr<uint32_t> ids; // one path hash per node
    BlobArray<JointAxes> axes;

    uint32_t NodeCount() const { return nodes.count; }
    int32_t Parent(int32_t node) const { return nodes[size_t(node)].parentIndex; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Array(nodes, "m_NodeCount", "m_Node");
        transfer.ArrayOf(ids, nodes.count, "m_ID");
        transfer.Array(axes, "m_AxesCount", "m_AxesArray");
    }
};

template <class T> struct PoseOf
{
    BlobArray<T> transforms;

    uint32_t Count() const { return transforms.count; }
    T& operator[](size_t index) const { return transforms[index]; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Array(transforms, "m_Count", "m_X");
    }
};
using SkeletonPose = PoseOf<Xform>;
using SkeletonMatrixPose = PoseOf<AffineMatrix>;

// A skeleton with nodeCount nodes, all roots without axes, ids 0, and
// axesCount zeroed axes. Null when the allocator runs out (nothing kept).
Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator);
void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator);

// Poses of the skeleton's node count, every element the identity.
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
SkeletonMatrixPose* CreateSkeletonMatrixPose(const Skeleton& skeleton, memory::Allocator& allocator);
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);
void DestroySkeletonMatrixPose(SkeletonMatrixPose* pose, memory::Allocator& allocator);

void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination);
void SkeletonPoseToMatrices(const SkeletonPose& source, SkeletonMatrixPose& destination);
// destination[index[i]] = source[i] for i < count.
void ScatterSkeletonPose(const SkeletonPose& source, SkeletonPose& destination, uint32_t count,
                         const int32_t* index);
void ScatterSkeletonPoseToMatrices(const SkeletonPose& source, SkeletonMatrixPose& destination,
                                   uint32_t count, const int32_t* index);

void ComputeGlobalPose(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
void ComputeGlobalMatrices(const Skeleton& skeleton, const SkeletonMatrixPose& local,
                           SkeletonMatrixPose& global);
// Global transforms from below the stop node (whose parent's global transform
// is taken as valid) down to node; with the stop node equal to node, only
// node itself from its parent.
void ComputeGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                        int32_t node, int32_t stopNode);
void ComputeGlobalMatrixChain(const Skeleton& skeleton, const SkeletonMatrixPose& local,
                              SkeletonMatrixPose& global, int32_t node, int32_t stopNode);
void ComputeGlobalRotationChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                int32_t node, int32_t stopNode);
// Local transforms of node, its parent, ... up to and including the stop node
// (or the root, whose local transform is its global one).
void ComputeLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                       int32_t node, int32_t stopNode);
void ComputeLocalMatrixChain(const Skeleton& skeleton, const SkeletonMatrixPose& global,
                             SkeletonMatrixPose& local, int32_t node, int32_t stopNode);
void ComputeLocalRotationChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                               int32_t node, int32_t stopNode);

// The first node with the identifier, or -1.
int32_t FindNodeById(const Skeleton& skeleton, uint32_t id);
// For every source node, the first target node with its identifier, or -1.
void BuildNodeIndexMap(int32_t* destination, const Skeleton& source, const Skeleton& target);
// destination[forward[i]] = i over the target's nodes, -1 elsewhere; a later
// source node overwrites an earlier one.
void BuildReverseIndexMap(int32_t* destination, const int32_t* forward, const Skeleton& source,
                          const Skeleton& target);
} // namespace kinrova
