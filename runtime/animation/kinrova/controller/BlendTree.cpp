/*
 * Turns a blend tree and its parameter values into a flat list of weighted clips and a blended
 * duration. EvaluateBlendTree walks the nodes once from the root, works out child weights with the
 * function for the node's blend type, and multiplies them down until clip nodes write leaves. The
 * workspace holds the intermediate weights and is overwritten by each evaluation.
 * EvaluateBlendTreeRemembered wraps that walk and skips it when its inputs match those remembered
 * in the output.
 */
#include "runtime/animation/kinrova/controller/BlendTree.h"

#include <cmath>
#include <cstring>
#include <new>

#include "runtime/animation/kinrova/math/Approximations.h"
#include "runtime/animation/kinrova/memory/BlobAllocation.h"

namespace kinrova
{
namespace
{
// Scales an angle in radians so that a half turn takes a full 1 off a weight.
constexpr float kMinusOneOverPi = -0.31830987f;
constexpr uint32_t kNoParameter = 0xFFFFFFFFu;

// The float parameter of an id, or null when the set has none.
const float* FindFloatParameter(const BlendTreeInput& input, uint32_t id)
{
    // A null parameter set, null values, the reserved id, an unknown id and an index past the
    // float array all give null. Callers thus have a single case to handle, and a non-null result
    // points straight into input.values.
    if (input.parameters == nullptr || input.values == nullptr || id == kNoParameter)
        return nullptr;
    const int32_t index = FindValueIndex(input.parameters, id);
    if (index < 0)
        return nullptr;
    const ValueConstant& entry = input.parameters->m_ValueArray[size_t(index)];
    if (entry.m_Index >= input.values->m_FloatCount)
        return nullptr;
    return &input.values->m_FloatValues[entry.m_Index];
}

template <class T> T* AllocateArray(memory::Allocator& allocator, uint32_t count)
{
    // Null for a count of 0 is not a failure, so callers have to check the count before reading
    // null as out of memory.
    return count == 0 ? nullptr : allocator.AllocateArray<T>(count, alignof(T));
}
} // namespace

BlendTreeOutput* CreateBlendTreeOutput(uint32_t leafCapacity, memory::Allocator& allocator)
{
    BlendTreeOutput* output = memory::NewRecord<BlendTreeOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    output->capacity = leafCapacity;
    output->leaves = AllocateArray<BlendTreeLeaf>(allocator, leafCapacity);
    if (leafCapacity != 0 && output->leaves == nullptr)
    {
        // The record is released as well, so a failed creation leaves nothing allocated.
        allocator.Deallocate(output);
        return nullptr;
    }
    for (uint32_t i = 0; i < leafCapacity; ++i)
        output->leaves[i] = BlendTreeLeaf{0, 0, 1, false, 0, 0};
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    // The leaves go first because the pointer to them lives in the record.
    if (output->leaves != nullptr)
        allocator.Deallocate(output->leaves);
    allocator.Deallocate(output);
}

BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCapacity, memory::Allocator& allocator)
{
    // The record and its four arrays in one piece, which an evaluation
    // walks together.
    static_assert(sizeof(float) == sizeof(int32_t) && alignof(BlendTreeWorkspace) % alignof(float) == 0);
    const size_t arraysAt = sizeof(BlendTreeWorkspace);
    // Five floats per node for four arrays, because angleMagnitudes takes two per node. A capacity
    // of 10 puts the arrays at float offsets 0, 10, 20 and 30, and the last runs to 50. The equal
    // sizes asserted above let the integer scratch array share this layout.
    const size_t size = arraysAt + sizeof(float) * size_t(nodeCapacity) * 5;
    void* piece = allocator.Allocate(size, alignof(BlendTreeWorkspace));
    if (piece == nullptr)
        return nullptr;
    std::memset(piece, 0, size);
    BlendTreeWorkspace* workspace = new (piece) BlendTreeWorkspace();
    workspace->capacity = nodeCapacity;
    if (nodeCapacity == 0)
        return workspace;
    float* arrays = reinterpret_cast<float*>(static_cast<uint8_t*>(piece) + arraysAt);
    workspace->nodeWeights = arrays;
    workspace->childWeights = arrays + nodeCapacity;
    workspace->scratch = reinterpret_cast<int32_t*>(arrays + 2 * size_t(nodeCapacity));
    workspace->angleMagnitudes = arrays + 3 * size_t(nodeCapacity);
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator)
{
    // The arrays lie inside the same allocation as the record, so one call releases everything and
    // they must not be freed on their own.
    if (workspace != nullptr)
        allocator.Deallocate(workspace);
}

void Blend1dWeights(const Blend1dDataConstant& data, float x, float* weights)
{
    const uint32_t count = data.thresholds.count;
    if (count == 0)
        return;
    const float* t = data.thresholds.begin();
    // Past either end the nearest end threshold takes the full weight. The thresholds must ascend,
    // since the first and last are taken as the limits and the neighbours as the closest values.
    x = std::min(std::max(x, t[0]), t[count - 1]);
    for (uint32_t i = 0; i < count; ++i)
    {
        const float v = t[i];
        float b;
        // Each child looks at just one neighbour, the one on the far side of x, and gets 0 if x
        // lies beyond it. With thresholds 0, 1 and 3 and x = 2, the first child gets 0, the second
        // (2 - 3) / (1 - 3) = 0.5 and the third (2 - 1) / (3 - 1) = 0.5.
        if (x >= v)
        {
            if (i == count - 1)
            {
                weights[i] = 1;
                continue;
            }
            b = t[i + 1];
            if (x > b)
            {
                weights[i] = 0;
                continue;
            }
        }
        else
        {
            if (i == 0)
            {
                weights[i] = 1;
                continue;
            }
            b = t[i - 1];
            if (x < b)
            {
                weights[i] = 0;
                continue;
            }
        }
        // Equal neighbouring thresholds would divide by zero, so the child takes 1 instead.
        weights[i] = v == b ? 1.0f : (x - b) / (v - b);
    }
}

void Blend2dSimpleDirectionalWeights(const Blend2dDataConstant* data, float x, float y, float* weights)
{
    if (data == nullptr || data->positions.count == 0)
        return;
    const uint32_t count = data->positions.count;
    const BlendVector2* p = data->positions.begin();
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = 0;
    if (count == 1)
    {
        weights[0] = 1;
        return;
    }
    // A zero input has no direction to compare with, so a motion at the origin takes everything,
    // or else all of them share evenly.
    if (x == 0 && y == 0)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (p[i].x == 0 && p[i].y == 0)
            {
                weights[i] = 1;
                return;
            }
        for (uint32_t i = 0; i < count; ++i)
            weights[i] = 1.0f / float(count);
        return;
    }
    int32_t a = -1, b = -1, centre = -1;
    float bestA = -100000.0f, bestB = -100000.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (p[i].x == 0 && p[i].y == 0)
        {
            // A second motion at the origin makes the centre ambiguous, and all weights are left
            // at 0.
            if (centre >= 0)
            {
                for (uint32_t k = 0; k < count; ++k)
                    weights[k] = 0;
                return;
            }
            centre = int32_t(i);
            continue;
        }
        const float length = std::sqrt(p[i].x * p[i].x + p[i].y * p[i].y);
        const float ux = p[i].x / length, uy = p[i].y / length;
        // The input is not normalised, which scales every dot product alike and leaves their
        // ranking intact. The sign of the cross product tells on which side of the input a motion
        // lies, so a and b end up as the closest in direction on either side. An exactly aligned
        // motion counts for b.
        const float dot = ux * x + uy * y;
        const float cross = ux * y - uy * x;
        if (cross > 0)
        {
            if (dot > bestA)
            {
                bestA = dot;
                a = int32_t(i);
            }
        }
        else if (dot > bestB)
        {
            bestB = dot;
            b = int32_t(i);
        }
    }
    // The share left for the centre. It stays 1 when motions lie on only one side of the input.
    float g = 1;
    if (a >= 0 && b >= 0)
    {
        const BlendVector2 pa = p[a], pb = p[b];
        const float det = pa.x * pb.y - pa.y * pb.x;
        // Solves input = wa * pa + wb * pb. With pa = (1, 0), pb = (0, 1) and input (0.25, 0.5),
        // wa is 0.25, wb is 0.5 and the centre keeps 0.25.
        float wa = (pb.y * x - pb.x * y) / det;
        float wb = (pa.x * y - pa.y * x) / det;
        g = 1 - wa - wb;
        // The input lies beyond the line between the two motions, so the centre gets nothing and
        // the pair is scaled to sum to 1: input (1, 1) in the case above gives 0.5 each.
        if (g < 0)
        {
            g = 0;
            const float sum = wa + wb;
            wa /= sum;
            wb /= sum;
        }
        else if (g > 1)
        {
            g = 1;
            wa = wb = 0;
        }
        weights[a] = wa;
        weights[b] = wb;
    }
    if (centre >= 0)
        weights[centre] = g;
    else
        for (uint32_t i = 0; i < count; ++i)
            weights[i] += g / float(count);
}

void Blend2dFreeformDirectionalWeights(const Blend2dDataConstant& data, float x, float y, float* weights,
                                       float* angleMagnitudes)
{
    const uint32_t count = data.positions.count;
    if (count == 0)
        return;
    const BlendVector2* p = data.positions.begin();
    const float m = std::sqrt(x * x + y * y);
    const bool inputAtOrigin = x == 0 && y == 0;
    auto atOrigin = [&](uint32_t i) { return p[i].x == 0 && p[i].y == 0; };
    for (uint32_t i = 0; i < count; ++i)
    {
        float theta = 0;
        if (!inputAtOrigin && !atOrigin(i))
        {
            const float length = std::sqrt(p[i].x * p[i].x + p[i].y * p[i].y);
            // Rounding can push the cosine slightly past 1 or -1, outside the arccosine's domain,
            // hence the clamp.
            const float c = std::min(std::max((p[i].x * x + p[i].y * y) / (m * length), -1.0f), 1.0f);
            theta = math::AcosApprox(c);
            if (p[i].x * y - p[i].y * x < 0)
                theta = -theta;
        }
        const float magnitude = i < data.magnitudes.count ? data.magnitudes[i] : 0.0f;
        // Two slots per motion: the signed angle from the motion to the input, then how much
        // longer the input is than the motion's magnitude. The first pass fills them all because
        // the second also reads the neighbours' angles.
        angleMagnitudes[2 * i] = theta;
        angleMagnitudes[2 * i + 1] = m - magnitude;
    }
    float sum = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const float thetaI = angleMagnitudes[2 * i], distanceI = angleMagnitudes[2 * i + 1];
        // The starting weight falls with angle: 1 when aligned, about 0.5 at a quarter turn and
        // about 0 when opposite. The neighbours can only lower it.
        float weight = 1 + std::fabs(thetaI) * kMinusOneOverPi;
        if (i < data.neighbours.count)
        {
            const Blend2dNeighbourList& list = data.neighbours[i];
            for (uint32_t n = 0; n < list.children.count; ++n)
            {
                const uint32_t j = list.children[n];
                if (j >= count)
                    continue;
                // The pair tables are laid out with i running fastest, so with 4 motions the pair
                // i = 1, j = 2 sits at 1 + 2 * 4 = 9. Pairs beyond either table are skipped.
                const size_t pair = size_t(i) + size_t(j) * count;
                if (pair >= data.pairVectors.count || pair >= data.pairWeights.count)
                    continue;
                const BlendVector2 v = data.pairVectors[pair];
                const float s = data.pairWeights[pair];
                // Angles mean nothing at the origin, so those cases replace them. A motion there
                // has thetaI = 0, which removes the angular product; a neighbour there is measured
                // with thetaI on both sides; an input there counts as the whole pair angle away.
                float a = v.x, b = thetaI;
                if (atOrigin(i))
                    a = angleMagnitudes[2 * j];
                else if (atOrigin(j))
                    a = b = thetaI;
                else if (v.x == 0 || inputAtOrigin)
                    b = v.x;
                // Falls from 1 at the motion itself towards 0 as the input nears the neighbour.
                // With v = (1, 0) and thetaI = 0.25, h is 0.75. At 0 or below the search can stop,
                // since the minimum cannot rise again.
                const float h = 1 - (v.y * distanceI * s + a * b) / (v.y * v.y + a * a);
                if (h <= 0)
                {
                    weight = 0;
                    break;
                }
                weight = std::min(weight, h);
            }
        }
        weights[i] = weight;
        sum += weight;
    }
    // Scales the weights to sum to 1. If all of them are zero, the motions share evenly, which
    // also avoids a division by zero.
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = sum > 0 ? weights[i] / sum : 1.0f / float(count);
}

void Blend2dFreeformCartesianWeights(const Blend2dDataConstant& data, float x, float y, float* weights)
{
    const uint32_t count = data.positions.count;
    if (count == 0)
        return;
    const BlendVector2* p = data.positions.begin();
    float sum = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const float ex = x - p[i].x, ey = y - p[i].y;
        float weight = 1;
        for (uint32_t j = 0; j < count; ++j)
        {
            const size_t pair = size_t(i) + size_t(j) * count;
            if (j == i || pair >= data.pairVectors.count || pair >= data.pairWeights.count)
                continue;
            const BlendVector2 v = data.pairVectors[pair];
            // Measures how far the input has gone from motion i along the pair's vector. With v =
            // (2, 0), a pair weight of 0.25 and an input 1 unit along x from the motion, h is 0.5;
            // at 2 units it reaches 0. The smallest h over all pairs becomes the weight.
            const float h = 1 - (ex * v.x + ey * v.y) * data.pairWeights[pair];
            if (h < 0)
            {
                weight = 0;
                break;
            }
            weight = std::min(weight, h);
        }
        weights[i] = weight;
        sum += weight;
    }
    // Weights that sum to nothing share the blend evenly rather than divide by 0.
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = sum > 0 ? weights[i] / sum : 1.0f / float(count);
}

void BlendDirectWeights(const BlendDirectDataConstant& data, const BlendTreeInput& input, float* weights)
{
    float sum = 0;
    for (uint32_t k = 0; k < data.parameterIds.count; ++k)
    {
        const float* parameter = FindFloatParameter(input, data.parameterIds[k]);
        // A missing parameter counts as 0, so its child drops out while the others keep their
        // weights.
        const float v = parameter != nullptr ? *parameter : 0.0f;
        weights[k] = std::max(v, 0.0f);
        sum += v;
    }
    // Sums up to 1 are left alone, so a tree may blend to less than full weight. Parameters of 0.5
    // and 1.5 sum to 2 and become 0.25 and 0.75.
    if (sum > 1 && data.normalize)
        for (uint32_t k = 0; k < data.parameterIds.count; ++k)
            weights[k] /= sum;
}

void ComputeBlendChildWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace,
                              float* weights, float x, float y)
{
    switch (node.blendType)
    {
    case kBlend1d:
        if (!node.blend1d.IsNull())
            Blend1dWeights(*node.blend1d, x, weights);
        break;
    case kBlend2dSimpleDirectional:
        Blend2dSimpleDirectionalWeights(node.blend2d.IsNull() ? nullptr : node.blend2d.Get(), x, y, weights);
        break;
    case kBlend2dFreeformDirectional:
        if (!node.blend2d.IsNull())
            Blend2dFreeformDirectionalWeights(*node.blend2d, x, y, weights, workspace.angleMagnitudes);
        break;
    case kBlend2dFreeformCartesian:
        if (!node.blend2d.IsNull())
            Blend2dFreeformCartesianWeights(*node.blend2d, x, y, weights);
        break;
    // Direct nodes also land here and would get zeros, because they take a parameter per child
    // instead of an x and y. EvaluateBlendTree sends them to BlendDirectWeights before it comes to
    // this function.
    default:
        for (uint32_t k = 0; k < node.children.count; ++k)
            weights[k] = 0;
        break;
    }
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const ClipMotionConstant* const* clips,
                       uint32_t clipCount)
{
    // The leaves are about to be overwritten, so an earlier remembered result no longer describes
    // them. EvaluateBlendTreeRemembered fills the memo again after this call.
    output.memo.tree = nullptr;
    BlendTreeLeaf* const leaves = output.leaves;
    for (uint32_t i = 0, capacity = output.capacity; i < capacity; ++i)
        leaves[i].clipIndex = -1;
    output.duration = 0;
    const uint32_t nodeCount = std::min(tree.nodes.count, workspace.capacity);
    if (nodeCount == 0)
    {
        output.duration = 1;
        return;
    }
    for (uint32_t i = 0; i < nodeCount; ++i)
        workspace.nodeWeights[i] = 0;
    // The root carries the whole weight. The single forward pass below relies on children coming
    // after their parent in the array, since a node's weight has to be final when the loop reaches
    // it.
    workspace.nodeWeights[0] = 1;
    float total = 0;
    uint32_t ordinal = 0, written = 0;
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        const BlendTreeNodeConstant& node = *tree.nodes[i];
        const float w = workspace.nodeWeights[i];
        if (node.clipIndex != -1)
        {
            if (w > 0 && written < output.capacity)
            {
                const ClipMotionConstant* clip = node.clipIndex >= 0 && uint32_t(node.clipIndex) < clipCount
                                                     ? clips[node.clipIndex]
                                                     : nullptr;
                const float length = clip != nullptr ? clip->windowEnd - clip->windowStart : 0.0f;
                // A clip that cannot be found still gets a leaf and counts in the total, but adds
                // no length. The third field is the inverse of the duration scale, with 1 in place
                // of a division by zero.
                output.leaves[written] = BlendTreeLeaf{
                    w,           node.clipIndex,   node.durationScale == 0 ? 1.0f : 1.0f / node.durationScale,
                    node.mirror, node.cycleOffset, ordinal};
                // The duration is a weighted sum: clips of 2 and 1 seconds at weights 0.25 and
                // 0.75 add up to 1.25.
                output.duration += std::fabs(length * node.durationScale) * w;
                total += w;
                ++written;
            }
            // Counts clip nodes that wrote no leaf too, so a clip keeps its ordinal whatever the
            // weights. Three clips weighted 0.5, 0 and 0.5 write two leaves with ordinals 0 and 2.
            ++ordinal;
            continue;
        }
        const uint32_t childCount = std::min(node.children.count, workspace.capacity);
        if (childCount == 0)
            continue;
        float* c = workspace.childWeights;
        bool recomputed = true;
        if (node.blendType == kBlendDirect)
        {
            if (!node.direct.IsNull())
                BlendDirectWeights(*node.direct, input, c);
            else
                recomputed = false;
        }
        else
        {
            const float* px = FindFloatParameter(input, node.blendParameterId);
            const bool twoD = node.blendType != kBlend1d;
            const float* py = twoD ? FindFloatParameter(input, node.blendParameterYId) : nullptr;
            // Two-dimensional blends need both parameters; either one missing drops the node's
            // whole subtree to weight 0.
            if (px == nullptr || (twoD && py == nullptr))
                recomputed = false;
            else
                ComputeBlendChildWeights(node, workspace, c, *px, twoD ? *py : 0.0f);
        }
        // A node whose parameters are missing passes nothing down.
        for (uint32_t k = 0; k < childCount; ++k)
        {
            // The shared childWeights buffer is used up here, before the next node writes to it.
            // The weight is assigned, not added, so a child listed under several parents keeps the
            // last one's value.
            const uint32_t child = node.children[k];
            if (child < nodeCount)
                workspace.nodeWeights[child] = recomputed ? c[k] * w : 0.0f;
        }
    }
    if (total != 0)
    {
        // Weights that fall short of 1 would shorten the duration, so it is scaled up: a total of
        // 0.5 with a sum of 0.8 gives 1.6. With no weight at all the duration is 1, not 0.
        if (total < 1)
            output.duration /= total;
    }
    else
        output.duration = 1;
}

void EvaluateBlendTreeRemembered(const BlendTreeConstant& tree, const BlendTreeInput& input,
                                 BlendTreeOutput& output, BlendTreeWorkspace& workspace,
                                 const ClipMotionConstant* const* clips, uint32_t clipCount)
{
    const uint32_t floatCount =
        input.parameters != nullptr && input.values != nullptr ? input.values->m_FloatCount : 0;
    const float* floats = floatCount != 0 ? input.values->m_FloatValues.Get() : nullptr;
    BlendTreeMemo& memo = output.memo;
    // Bitwise: equal bits give equal weights, NaNs and signed zeros included.
    if (memo.tree == &tree && memo.parameters == input.parameters && memo.values == input.values &&
        memo.clips == clips && memo.clipCount == clipCount && memo.floatCount == floatCount &&
        (floatCount == 0 || std::memcmp(memo.floats, floats, floatCount * sizeof(float)) == 0))
        return;
    EvaluateBlendTree(tree, input, output, workspace, clips, clipCount);
    // Too many floats to remember. EvaluateBlendTree has cleared memo.tree, so the next call finds
    // no match and evaluates again.
    if (floatCount > BlendTreeMemo::kMaxFloats)
        return;
    memo.tree = &tree;
    memo.parameters = input.parameters;
    memo.values = input.values;
    memo.clips = clips;
    memo.clipCount = clipCount;
    memo.floatCount = floatCount;
    if (floatCount != 0)
        std::memcpy(memo.floats, floats, floatCount * sizeof(float));
}
} // namespace kinrova
