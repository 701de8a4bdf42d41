/*
 * Replaces a mesh's bone weights and builds what depends on them: device buffers of weights, the
 * highest bone index and one box per bone. The weights in the shared data are the source, and the
 * rest is a cache filled on first request. DropSkinDerivedData empties these caches together, so
 * it has to run whenever the weights change. Box building first checks the bone indices, then
 * grows each bone's box from the vertices weighted to it, widened by their blend shapes.
 */
#include <limits>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/mesh/Mesh.h"

// Bone weights, the reduced weight arrays and device copies derived from them
// on demand, and the per-bone boxes culling needs.

bool Mesh::SetBoneWeights(const BoneInfluence* weights, uint32_t count)
{
    MakeDataUnique();
    // This runs before the count is checked, so a rejected array leaves the old weights in place
    // but still makes the derived data be rebuilt on the next request.
    DropSkinDerivedData();
    if (count > 0)
    {
        if (count != GetVertexCount())
        {
            ErrorStringObject(
                "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as "
                "the Mesh.vertices array.",
                GetInstanceID());
            return false;
        }
        m_SharedData->skin.assign(weights, weights + count);
        SendModifiedToUsers();
    }
    else
    {
        m_SharedData->skin.clear_dealloc();
    }
    ConvertChannelsForDevice();
    return true;
}

// Widens channel formats the device cannot read to float and regroups the streams if the chosen
// layout differs. The vertex data is reshaped only if one of the two is needed; the colour order
// is brought in line with the device either way.
void Mesh::ConvertChannelsForDevice()
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    VertexData& data = m_SharedData->vertexData;
    ChannelFormatAndDimension formats[kVertexChannelCount];
    data.GetChannelFormats(formats);
    ChannelMask convert = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if (!data.HasChannel(c))
            continue;
        bool unreadable = (formats[c].format == kChannelFormatByte && !caps.hasByteNormalVertex) ||
                          (formats[c].format == kChannelFormatFloat16 && !caps.hasHalfFloatVertex);
        if (!unreadable)
            continue;
        // Only the format changes for most channels, but a converted normal is also set to three
        // components.
        formats[c].format = kChannelFormatFloat;
        if (c == kVertexChannelNormal)
            formats[c].dimension = 3;
        convert |= 1u << c;
    }
    VertexStreamsLayout layout = ChooseStreamsLayout();
    VertexStreamsLayout current = data.GetStreamsLayout();
    bool sameStreams = true;
    // The chosen layout may name channels this mesh lacks, so it is masked with the present ones
    // before comparing. Otherwise an absent channel would count as a difference and force a
    // reshape.
    for (int s = 0; s < kMaxVertexStreams; ++s)
        sameStreams &= (layout.channelMasks[s] & data.GetChannelMask()) == current.channelMasks[s];
    if (convert != 0 || !sameStreams)
    {
        MakeDataUnique();
        m_SharedData->vertexData.Reshape(data.GetVertexCount(), convert, 0, layout, formats);
        m_MeshStateFlags |= kVerticesDirty;
    }
    SyncColorOrderWithDevice(true);
}

// Returns the cached device buffer for this bone count, creating it from the reduced weights on
// first use. The result is null without weights, without an index buffer or, when nothing is
// cached, without a device.
VertexBuffer* Mesh::GetSkinBuffer(int bonesPerVertex)
{
    const void* weights = GetSkinForBoneCount(bonesPerVertex);
    if (weights == nullptr)
        return nullptr;
    MeshDrawBuffers buffers;
    CollectVertexStreams(buffers, GetChannelMask(), nullptr, false);
    if (buffers.indexBuffer == nullptr)
        return nullptr;
    int slot = bonesPerVertex == 4 ? 0 : bonesPerVertex == 2 ? 1 : 2;
    if (m_SkinBuffers[slot] != nullptr)
        return m_SkinBuffers[slot];
    GfxDevice* device = CurrentGfxDeviceUnchecked();
    if (device == nullptr)
        return nullptr;
    // The size must match the element GetSkinForBoneCount returns. One bone takes 4 bytes per
    // vertex, so 100 vertices upload 400 bytes.
    size_t bytesPerVertex = bonesPerVertex == 4   ? sizeof(BoneInfluence)
                            : bonesPerVertex == 2 ? sizeof(BoneInfluence2)
                                                  : 4;
    m_SkinBuffers[slot] = device->CreateVertexBuffer();
    device->UpdateBuffer(m_SkinBuffers[slot], 0, 0, bytesPerVertex * GetVertexCount(), weights);
    return m_SkinBuffers[slot];
}

void Mesh::DeleteSkinBuffers()
{
    GfxDevice* device = CurrentGfxDeviceUnchecked();
    // Iterating by reference lets the loop null the array's own entries, so GetSkinBuffer creates
    // new buffers afterwards.
    for (VertexBuffer*& buffer : m_SkinBuffers)
    {
        if (buffer != nullptr && device != nullptr)
            device->DeleteBuffer(buffer);
        buffer = nullptr;
    }
}

void Mesh::DropSkinDerivedData()
{
    DropBoneBounds();
    if (m_SharedData != nullptr)
    {
        m_SharedData->skin2.clear_dealloc();
        m_SharedData->skin1.clear_dealloc();
    }
    // -1 means not yet scanned, so the next CheckBoneIndices walks the weights again.
    m_MaxBoneIndex = -1;
    DeleteSkinBuffers();
}

// Scans the weights once and caches the outcome in m_MaxBoneIndex: -1 is unscanned, -2 means a
// negative index was found, and other values are the highest index. With a highest index of 5, a
// count of 6 passes and 5 fails.
bool Mesh::CheckBoneIndices(int boneCount)
{
    if (m_MaxBoneIndex == -2)
        return false;
    if (m_MaxBoneIndex >= 0)
        return m_MaxBoneIndex < boneCount;
    // Set before the loop so that the early return on a negative index leaves the failure cached.
    m_MaxBoneIndex = -2;
    int32_t highest = 0;
    for (const BoneInfluence& influence : m_SharedData->skin)
    {
        for (int32_t index : influence.boneIndex)
        {
            if (index < 0)
                return false;
            highest = index > highest ? index : highest;
        }
    }
    m_MaxBoneIndex = highest;
    return highest < boneCount;
}

namespace
{
void GrowBox(MinMaxAABB& box, const Matrix4x4f& bindPose, const Vector3f& point)
{
    box.Encapsulate(bindPose.MultiplyPoint3(point));
}

// Whether the low and high corners of every vertex's blend-shape reach fit on
// the stack (12 bytes per vertex and corner plus alignment below 2000 bytes).
constexpr size_t kStackScratchLimit = 2000;
} // namespace

// Grows the boxes and never resets them, so the caller passes one initialised box per bind pose.
// Missing positions or too few weights leave them unchanged.
void ComputeBoneBounds(const dynamic_array<Matrix4x4f>& bindPoses, StrideIterator<const Vector3f> positions,
                       const dynamic_array<BoneInfluence>& weights, uint32_t vertexCount,
                       const BlendShapeData& shapes, dynamic_array<MinMaxAABB>& boxes)
{
    uint32_t boneCount = uint32_t(bindPoses.size());
    if (positions.pointer == nullptr || weights.size() < vertexCount)
        return;
    if (shapes.vertices.empty())
    {
        // The unsigned cast rejects negative bones too: -1 becomes 4294967295, which is not below
        // the bone count.
        for (uint32_t v = 0; v < vertexCount; ++v)
            for (int k = 0; k < 4; ++k)
                if (weights[v].weight[k] > 0.0f && uint32_t(weights[v].boneIndex[k]) < boneCount)
                    GrowBox(boxes[weights[v].boneIndex[k]], bindPoses[weights[v].boneIndex[k]], positions[v]);
        return;
    }
    size_t scratchBytes = size_t(12) * vertexCount + 15;
    Vector3f stackLow[kStackScratchLimit / 12 + 1];
    Vector3f stackHigh[kStackScratchLimit / 12 + 1];
    dynamic_array<Vector3f> heapLow(kMemTempAlloc), heapHigh(kMemTempAlloc);
    Vector3f* low = stackLow;
    Vector3f* high = stackHigh;
    // Up to 165 vertices stay on the stack (12 * 165 + 15 = 1995); 166 give 2007 and go to the
    // heap.
    if (scratchBytes >= kStackScratchLimit)
    {
        heapLow.resize_uninitialized(vertexCount);
        heapHigh.resize_uninitialized(vertexCount);
        low = heapLow.data();
        high = heapHigh.data();
    }
    // Both corners start at the rest position. A vertex at x = 1 with shape offsets of 2 and -3
    // ends with low -2 and high 3.
    for (uint32_t v = 0; v < vertexCount; ++v)
        low[v] = high[v] = positions[v];
    for (const BlendShapeVertex& shapeVertex : shapes.vertices)
    {
        if (shapeVertex.index >= vertexCount)
            continue;
        Vector3f moved = positions[shapeVertex.index] + shapeVertex.vertex;
        low[shapeVertex.index] = Min(low[shapeVertex.index], moved);
        high[shapeVertex.index] = Max(high[shapeVertex.index], moved);
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        for (int k = 0; k < 4; ++k)
        {
            int32_t bone = weights[v].boneIndex[k];
            if (weights[v].weight[k] <= 0.0f || uint32_t(bone) >= boneCount)
                continue;
            GrowBox(boxes[bone], bindPoses[bone], low[v]);
            GrowBox(boxes[bone], bindPoses[bone], high[v]);
        }
    }
}

// The boxes count as current while there is one per bind pose, so a change that keeps that number
// must drop them explicitly.
const dynamic_array<MinMaxAABB>& Mesh::GetBoneBounds()
{
    uint32_t boneCount = uint32_t(m_SharedData->bindPoses.size());
    if (m_BoneBounds.size() == boneCount && boneCount != 0)
        return m_BoneBounds;
    if (!CheckBoneIndices(int(boneCount)))
    {
        ErrorStringObject("Bone influences index is not within the number of bones.", GetInstanceID());
        DropBoneBounds();
        return m_BoneBounds;
    }
    // Starting from an inverted box lets the first point set both corners; starting from zero
    // would pull the origin into every box.
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    m_BoneBoundsHeld = true;
    m_BoneBounds.resize_initialized(boneCount, MinMaxAABB(Vector3f(kInfinity, kInfinity, kInfinity),
                                                          Vector3f(-kInfinity, -kInfinity, -kInfinity)));
    StrideIterator<Vector3f> positions =
        GetChannelStrideIterator<Vector3f>(kVertexChannelPosition, kChannelFormatFloat, 3);
    ComputeBoneBounds(m_SharedData->bindPoses,
                      StrideIterator<const Vector3f>{positions.pointer, positions.stride}, m_SharedData->skin,
                      GetVertexCount(), m_Shapes, m_BoneBounds);
    return m_BoneBounds;
}
