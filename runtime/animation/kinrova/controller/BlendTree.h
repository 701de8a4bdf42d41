#pragma once

#include <cstdint>

#include "runtime/animation/kinrova/clip/ClipMotionConstant.h"
#include "runtime/animation/kinrova/memory/Allocator.h"
#include "runtime/animation/kinrova/memory/BlobArray.h"
#include "runtime/animation/kinrova/values/ValueArray.h"

// A state's motion: a tree of blend nodes whose leaves name clips. From the
// controller's parameters an evaluation yields the weighted leaves and the
// tree's weighted duration.
namespace kinrova
{
enum BlendTreeType : uint32_t
{
    kBlend1d = 0,
    kBlend2dSimpleDirectional = 1,
    kBlend2dFreeformDirectional = 2,
    kBlend2dFreeformCartesian = 3,
    kBlendDirect = 4,
};

struct BlendVector2
{
    float x, y;
};

struct Blend1dDataConstant
{
    BlobArray<float> thresholds; // ascending, one per child
};

struct Blend2dNeighbourList
{
    BlobArray<uint32_t> children;
};

struct Blend2dDataConstant
{
    BlobArray<BlendVector2> positions;
    BlobArray<float> magnitudes;
    // Per ordered child pair (i, j), at i + j × child count.
    BlobArray<BlendVector2> pairVectors;
    BlobArray<float> pairWeights;
    BlobArray<Blend2dNeighbourList> neighbours;
};

struct BlendDirectDataConstant
{
    BlobArray<uint32_t> parameterIds; // 0xFFFFFFFF: none
    bool normalize;
};

struct BlendTreeNodeConstant
{
    uint32_t blendType;
    uint32_t blendParameterId;
    uint32_t blendParameterYId;
    BlobArray<uint32_t> children;
    OffsetPtr<Blend1dDataConstant> blend1d;
    OffsetPtr<Blend2dDataConstant> blend2d;
    OffsetPtr<BlendDirectDataConstant> direct;
    int32_t clipIndex; // -1: not a leaf
    float durationScale;
    float cycleOffset;
    bool mirror;
};

// Node 0 is the root; every node comes before its children.
struct BlendTreeConstant
{
    BlobArray<OffsetPtr<BlendTreeNodeConstant>> nodes;
};

struct BlendTreeLeaf
{
    float weight;
    int32_t clipIndex; // -1 ends the list
    float timeScale;
    bool mirror;
    float cycleOffset;
    uint32_t ordinal; // the leaf's place among the tree's clip-carrying nodes
};

// What an output's leaves were last evaluated from: a tree whose constants,
// clips and float parameters are all unchanged gives the same leaves again.
struct BlendTreeMemo
{
    static constexpr uint32_t kMaxFloats = 16;
    const BlendTreeConstant* tree = nullptr; // null: nothing remembered
    const ValueArrayConstant* parameters = nullptr;
    const ValueArray* values = nullptr;
    const ClipMotionConstant* const* clips = nullptr;
    uint32_t clipCount = 0;
    uint32_t floatCount = 0;
    float floats[kMaxFloats] = {};
};

struct BlendTreeOutput
{
    uint32_t capacity;
    BlendTreeLeaf* leaves;
    float duration;
    BlendTreeMemo memo;
};

struct BlendTreeWorkspace
{
    uint32_t capacity;
    float* nodeWeights;
    float* childWeights;
    int32_t* scratch;
    float* angleMagnitudes; // two per node
};

struct BlendTreeInput
{
    const ValueArrayConstant* parameters;
    const ValueArray* values;
};

BlendTreeOutput* CreateBlendTreeOutput(uint32_t leafCapacity, memory::Allocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCapacity, memory::Allocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator);

// The node's child weights for the input (x, y) by its type; a direct node
// here only zeroes them.
void ComputeBlendChildWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace,
                              float* weights, float x, float y);
// Per type, for nodes built by hand as well.
void Blend1dWeights(const Blend1dDataConstant& data, float x, float* weights);
void Blend2dSimpleDirectionalWeights(const Blend2dDataConstant* data, float x, float y, float* weights);
void Blend2dFreeformDirectionalWeights(const Blend2dDataConstant& data, float x, float y, float* weights,
                                       float* angleMagnitudes);
void Blend2dFreeformCartesianWeights(const Blend2dDataConstant& data, float x, float y, float* weights);
void BlendDirectWeights(const BlendDirectDataConstant& data, const BlendTreeInput& input, float* weights);

// clips[i] is the clip of clip index i (null: no clip, length 0). The
// workspace and output must hold the tree's nodes and leaves.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const ClipMotionConstant* const* clips,
                       uint32_t clipCount);
// As EvaluateBlendTree, for trees and clip tables that stay unchanged while
// the output lives (a controller's own): an output that already holds this
// tree's leaves for bit-identical float parameters is left as it is.
void EvaluateBlendTreeRemembered(const BlendTreeConstant& tree, const BlendTreeInput& input,
                                 BlendTreeOutput& output, BlendTreeWorkspace& workspace,
                                 const ClipMotionConstant* const* clips, uint32_t clipCount);
} // namespace kinrova
