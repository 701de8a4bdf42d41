/*
 * Adds weighted blend-shape deltas to a copy of the source vertices. Each channel owns a run of
 * frames with rising full weights; its weight picks one frame or the two around it, and ApplyShape
 * adds each frame's sparse deltas. Channels accumulate in the same buffer, so the copy has to come
 * first.
 */
#include <cstring>

#include "runtime/graphics/mesh/SharedMeshData.h"
#include "runtime/graphics/skinning/SkinningJob.h"

namespace
{
constexpr float kMinimumWeight = 0.0001f;

// Goes through memcpy because the vertex bytes need not be aligned for floats. Just three floats
// are written, so whatever follows them in the vertex keeps its value.
void AddDelta(uint8_t* at, const Vector3f& delta, float weight)
{
    float v[3];
    memcpy(v, at, sizeof(v));
    v[0] += delta.x * weight;
    v[1] += delta.y * weight;
    v[2] += delta.z * weight;
    memcpy(at, v, sizeof(v));
}

// Shapes, frames and vertex indices come from asset files: whatever lies
// outside the arrays or the vertex range is skipped.
void ApplyShape(const SkinningJobInfo& info, const BlendShapeData& data, uint32_t shapeIndex, float weight,
                uint8_t* destination)
{
    if (weight <= kMinimumWeight || shapeIndex >= data.shapes.size())
        return;
    weight = weight < 1.0f ? weight : 1.0f;
    const MeshBlendShape& shape = data.shapes[shapeIndex];
    // Summed in 64 bits so that a large start and count cannot wrap round and pass the check.
    const uint64_t end = uint64_t(shape.firstVertex) + shape.vertexCount;
    if (end > data.vertices.size())
        return;
    const bool normals = info.skinNormals && shape.hasNormals;
    const bool tangents = normals && info.skinTangents && shape.hasTangents;
    for (uint64_t i = shape.firstVertex; i < end; ++i)
    {
        const BlendShapeVertex& vertex = data.vertices[i];
        if (vertex.index >= uint32_t(info.vertexCount))
            continue;
        uint8_t* at = destination + size_t(vertex.index) * size_t(info.sourceStride);
        AddDelta(at, vertex.vertex, weight);
        if (normals)
            AddDelta(at + info.normalOffset, vertex.normal, weight);
        if (tangents)
            AddDelta(at + info.tangentOffset, vertex.tangent, weight);
    }
}
} // namespace

void ApplyBlendShapes(const SkinningJobInfo& info, void* destination)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    memcpy(out, info.source, size_t(info.vertexCount) * size_t(info.sourceStride));
    if (info.blendShapes == nullptr || info.blendShapeWeights == nullptr)
        return;
    const BlendShapeData& data = *info.blendShapes;
    size_t channelCount = data.channels.size();
    if (size_t(info.blendShapeCount) < channelCount)
        channelCount = size_t(info.blendShapeCount);
    for (size_t c = 0; c < channelCount; ++c)
    {
        const float w = info.blendShapeWeights[c];
        // Written as a negated comparison so that a NaN weight is skipped too.
        if (!(w > kMinimumWeight))
            continue;
        const MeshBlendShapeChannel& channel = data.channels[c];
        if (channel.frameIndex < 0 || channel.frameCount <= 0 ||
            uint64_t(channel.frameIndex) + uint64_t(channel.frameCount) > data.fullWeights.size())
            continue;
        const float* full = data.fullWeights.data() + channel.frameIndex;
        const int n = channel.frameCount;
        const uint32_t first = uint32_t(channel.frameIndex);
        // Below the first frame the shape scales up from the rest pose: full weight 50 and w 25
        // apply half of it. A single frame must end here, since the pair search below needs two.
        if (w < full[0] || n == 1)
        {
            ApplyShape(info, data, first, w / full[0], out);
            continue;
        }
        // Starts at the last pair, which serves a weight above every full weight.
        int j = n - 2;
        for (int k = 0; k + 1 < n; ++k)
        {
            if (full[k + 1] >= w)
            {
                j = k;
                break;
            }
        }
        // Full weights 50 and 100 with w 75 give t 0.5, half of each frame; w 120 gives 1.4,
        // clamped to 1. Equal full weights can divide by zero, and the infinity or NaN also
        // becomes 1.
        float t = (w - full[j]) / (full[j + 1] - full[j]);
        t = t < 1.0f ? t : 1.0f;
        ApplyShape(info, data, first + uint32_t(j), 1.0f - t, out);
        ApplyShape(info, data, first + uint32_t(j) + 1, t, out);
    }
}
