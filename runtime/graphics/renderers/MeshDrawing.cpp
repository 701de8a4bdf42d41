/*
 * Draws submeshes, either one at a time or as runs of batch entries merged into fewer device
 * calls. RenderBatchGroups walks the entries in order and cuts them into groups: neighbours of one
 * static batch become one call with many ranges, small meshes are transformed into one dynamic
 * batch, and the rest are drawn alone. It reads entries through BatchSource, so renderer objects
 * and render nodes follow the same grouping rules. The pass's channel mask decides which streams
 * are collected and which meshes can share a batch. Properties come from the first entry of the
 * batch and serve all its groups.
 */
#include "runtime/graphics/renderers/MeshDrawing.h"

#include <cstring>

#include "runtime/foundation/math/VertexTransform.h"
#include "runtime/gfxdevice/BatchVertexTransform.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/IntermediateRenderer.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/shaders/ShaderPropertySheet.h"

namespace
{
constexpr ChannelMask kCopiedChannels = 0x7C; // colour and texture coordinates
// The channels the device can fill with defaults in a dynamic batch.
constexpr ChannelMask kFillableChannels = kChannelMaskColor;
constexpr int kStackRanges = 70;

// Without bindings the mask is empty, so callers can pass null channels on without a check of
// their own.
ChannelMask PassMask(const VertexChannelBindings* channels)
{
    return channels != nullptr ? channels->sourceMask : 0;
}

bool IsTessellationActive(GfxDevice& device)
{
    return device.IsShaderStageActive(kShaderStageHull) || device.IsShaderStageActive(kShaderStageDomain);
}

// Takes the layout and the data pointer but not the vertices, so the result is good only while the
// vertex data stays alive and unchanged.
void MakeStreamSource(const VertexData& data, VertexStreamSource& out)
{
    std::memcpy(out.channels, data.GetChannels(), sizeof(out.channels));
    for (int s = 0; s < kMaxVertexStreams; ++s)
        out.streams[s] = data.GetStream(s);
    out.data = data.GetDataPtr();
    out.dataSize = data.GetDataSize();
    out.vertexCount = data.GetVertexCount();
}

// Finds a submesh's 16-bit indices in the CPU copy, or null when they do not lie wholly inside it.
// With firstByte 100 and 6 indices the buffer must hold at least 112 bytes. The sum is done in 64
// bits so that large values cannot wrap and pass the test.
const uint16_t* SubMeshIndexPointer(const SharedMeshData& mesh, const SubMesh& subMesh)
{
    if (mesh.indexBuffer.empty() || subMesh.firstByte >= mesh.indexBuffer.size() ||
        uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2 > mesh.indexBuffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(mesh.indexBuffer.data() + subMesh.firstByte);
}

// A null sheet changes nothing on the device. The shared form hands over the sheet itself, the
// other form asks the device to work from a copy.
void ApplySheet(GfxDevice& device, ShaderPropertySheet* sheet, bool shared)
{
    if (sheet == nullptr)
        return;
    if (shared)
        device.ApplyPropertySheetShared(sheet);
    else
        device.ApplyPropertySheetCopy(*sheet);
}

// What the batching reads of one entry, whichever form the entries take.
struct BatchItem
{
    const SharedMeshData* mesh = nullptr; // null: the entry is skipped
    // What the entry's streams are collected from: entries with the same
    // one collect the same streams.
    const void* streams = nullptr;
    // Zero means the entry belongs to no static batch.
    int32_t staticBatchID = 0;
    bool hasAdditionalStreams = false;
};

// The two forms of entries: renderer objects and render nodes.
class BatchSource
{
public:
    BatchSource(const RenderBatch& batch, const VertexChannelBindings* channels, bool shareSheets)
        : m_Batch(batch), m_Channels(channels), m_Share(shareSheets)
    {
    }
    virtual ~BatchSource() = default;

    // Cheap enough to ask for each neighbour while a group grows: it gathers what the entry refers
    // to without collecting streams.
    virtual BatchItem GetItem(int entry) const = 0;
    // The entry's streams for the pass channels, with its additional streams
    // when withAdditional; false when they do not collect.
    virtual bool Collect(int entry, bool withAdditional, MeshDrawBuffers& out) const = 0;
    virtual void ApplyFirstSheet(GfxDevice& device) const = 0;
    virtual void DrawStatic(const SharedMeshData& mesh, const MeshDrawBuffers& buffers, int first,
                            int count) const = 0;
    // Draws the entries one by one, but still with the sheet of the batch's first entry, which
    // need not be the entry at first.
    virtual void DrawAlone(GfxDevice& device, int first, int count) const = 0;

    // Held by reference: the batch must outlive the source, which the entry points ensure by
    // making the source a temporary for one RenderBatchGroups call.
    const RenderBatch& m_Batch;
    const VertexChannelBindings* m_Channels;
    bool m_Share;
};

class RendererBatchSource : public BatchSource
{
public:
    using BatchSource::BatchSource;

    // Both out values are reset first, so they are valid on every return path. Only a mesh
    // renderer can set them; an intermediate renderer therefore counts as having no static batch
    // and no additional streams.
    static Mesh* GetMesh(const BaseRenderer* renderer, Mesh** additional, int32_t* staticBatchID)
    {
        *additional = nullptr;
        *staticBatchID = 0;
        if (renderer == nullptr)
            return nullptr;
        if (renderer->GetRendererType() == kRendererMesh)
        {
            const MeshRenderer* meshRenderer =
                static_cast<const MeshRenderer*>(static_cast<const Renderer*>(renderer));
            *additional = meshRenderer->GetAdditionalVertexStreamsMesh();
            *staticBatchID = meshRenderer->GetStaticBatchID();
            return meshRenderer->GetCachedMesh();
        }
        // Every type numbered from kRendererIntermediate on is taken for an intermediate renderer.
        // Those that keep the default GetMesh return null and their entries are skipped.
        if (renderer->GetRendererType() >= kRendererIntermediate)
            return static_cast<const IntermediateRenderer*>(renderer)->GetMesh();
        return nullptr;
    }

    BatchItem GetItem(int entry) const override
    {
        BatchItem item;
        Mesh* additional;
        Mesh* mesh = GetMesh(m_Batch.entries[entry].renderer, &additional, &item.staticBatchID);
        item.mesh = mesh != nullptr ? &mesh->GetSharedData() : nullptr;
        item.streams = mesh;
        item.hasAdditionalStreams = additional != nullptr;
        return item;
    }

    bool Collect(int entry, bool withAdditional, MeshDrawBuffers& out) const override
    {
        Mesh* additional;
        int32_t staticBatchID;
        Mesh* mesh = GetMesh(m_Batch.entries[entry].renderer, &additional, &staticBatchID);
        if (mesh == nullptr)
            return false;
        return mesh->CollectVertexStreams(out, PassMask(m_Channels), withAdditional ? additional : nullptr,
                                          false);
    }

    void ApplyFirstSheet(GfxDevice& device) const override
    {
        ApplySheet(device, m_Batch.entries[0].renderer->GetCustomProperties(), m_Share);
    }

    void DrawStatic(const SharedMeshData& mesh, const MeshDrawBuffers& buffers, int first,
                    int count) const override
    {
        DrawStaticBatch(mesh, buffers, m_Batch.entries + first, count, m_Channels);
    }

    void DrawAlone(GfxDevice& device, int first, int count) const override
    {
        ShaderPropertySheet* sheet = m_Batch.entries[0].renderer->GetCustomProperties();
        for (int e = first; e < first + count; ++e)
        {
            MeshDrawBuffers buffers;
            if (!Collect(e, true, buffers))
                continue;
            // Collect has already failed for an entry without a mesh, so item.mesh cannot be null
            // below.
            BatchItem item = GetItem(e);
            ApplySheet(device, sheet, false);
            const RenderBatchEntry& entry = m_Batch.entries[e];
            device.SetWorldMatrixAndType(entry.worldMatrix, uint32_t(entry.transformType));
            DrawMeshSubMesh(buffers, *item.mesh, m_Channels, entry.subsetIndex);
        }
    }
};

// Copies the record out of the queue's bytes, so the caller does not depend on their alignment. A
// negative offset means the node has no record; the result is then all null, and a null meshData
// makes the batching skip the node.
MeshRenderNodeData ReadNodeData(const RenderNodeQueue& queue, const RenderNode& node)
{
    MeshRenderNodeData data = {};
    if (node.customDataOffset >= 0)
        std::memcpy(&data, queue.At(uint32_t(node.customDataOffset)), sizeof(data));
    return data;
}

// Carries over only what stream collection needs; firstStream stays behind, and DrawMeshNode puts
// it in place itself.
MeshRenderData AsRenderData(const MeshRenderNodeData& data)
{
    MeshRenderData record;
    record.meshData = data.meshData;
    record.renderingData = data.renderingData;
    record.additionalMeshData = data.additionalMeshData;
    record.additionalRenderingData = data.additionalRenderingData;
    record.instanceID = data.rendererInstanceID;
    return record;
}

class NodeBatchSource : public BatchSource
{
public:
    NodeBatchSource(const RenderNodeQueue& queue, const RenderBatch& batch,
                    const VertexChannelBindings* channels, bool shareSheets)
        : BatchSource(batch, channels, shareSheets), m_Queue(queue)
    {
    }

    const RenderNode& Node(int entry) const
    {
        return m_Queue.nodes[uint64_t(m_Batch.entries[entry].nodeIndex)];
    }

    BatchItem GetItem(int entry) const override
    {
        BatchItem item;
        const RenderNode& node = Node(entry);
        MeshRenderNodeData data = ReadNodeData(m_Queue, node);
        item.mesh = data.meshData;
        item.streams = data.renderingData;
        item.staticBatchID = node.staticBatchID;
        item.hasAdditionalStreams = data.additionalMeshData != nullptr;
        return item;
    }

    bool Collect(int entry, bool withAdditional, MeshDrawBuffers& out) const override
    {
        MeshRenderData record = AsRenderData(ReadNodeData(m_Queue, Node(entry)));
        // Both halves of the additional mesh are cleared together, so the record never names data
        // without its rendering side.
        if (!withAdditional)
            record.additionalMeshData = nullptr, record.additionalRenderingData = nullptr;
        return CollectVertexStreams(record, PassMask(m_Channels), out, false);
    }

    void ApplyFirstSheet(GfxDevice& device) const override
    {
        ApplySheet(device, Node(0).customProperties, m_Share);
    }

    void DrawStatic(const SharedMeshData&, const MeshDrawBuffers& buffers, int first,
                    int count) const override
    {
        DrawStaticBatchNodes(m_Queue, buffers, m_Batch.entries + first, count, m_Channels);
    }

    // The first node's callback draws every entry and is told by index which node to draw. The
    // matrix is left to the callback, since nothing here sets it, and without a callback nothing
    // is drawn.
    void DrawAlone(GfxDevice& device, int first, int count) const override
    {
        const RenderNode& firstNode = Node(0);
        if (firstNode.drawCallback == nullptr)
            return;
        for (int e = first; e < first + count; ++e)
        {
            ApplySheet(device, firstNode.customProperties, m_Share);
            const RenderBatchEntry& entry = m_Batch.entries[e];
            firstNode.drawCallback(m_Queue, entry.nodeIndex, m_Channels, entry.subsetIndex);
        }
    }

    const RenderNodeQueue& m_Queue;
};

// Compares just the channels from colour to the fourth texture coordinate, and of these only the
// ones in the mask. A dynamic batch is begun with a single stride and channel set taken from its
// first mesh, so a mesh with another format or dimension cannot join it.
bool SameChannelFormats(const SharedMeshData& a, const SharedMeshData& b, ChannelMask channels)
{
    for (int channel = kVertexChannelColor; channel <= kVertexChannelTexCoord3; ++channel)
    {
        if ((channels & (1u << channel)) == 0)
            continue;
        const ChannelInfo& x = a.vertexData.GetChannel(channel);
        const ChannelInfo& y = b.vertexData.GetChannel(channel);
        if (x.format != y.format || x.dimension != y.dimension)
            return false;
    }
    return true;
}

// A strip counts more than its own indices, as joining strips into one draw takes linking indices:
// 1 extra for the first and 3 for each later one. Two strips of 4 indices count 5 and 7, so 12 in
// all; two triangle lists of 6 count just 12.
int CountedIndices(const SubMesh& subMesh, bool first)
{
    bool strip = subMesh.topology == kPrimitiveTriangleStrip;
    return int(subMesh.indexCount) + (strip ? (first ? 1 : 3) : 0);
}

// The dynamic batch of the group [first, first + count): one scratch chunk,
// one draw.
void DrawDynamicBatch(GfxDevice& device, const BatchSource& source, int first, int count,
                      GfxPrimitiveType topology, ChannelMask passMask, ChannelMask filled, int vertexTotal,
                      int indexTotal)
{
    const RenderBatch& batch = source.m_Batch;
    const SharedMeshData& firstMesh = *source.GetItem(first).mesh;
    const ChannelMask firstChannels = firstMesh.vertexData.GetChannelMask() & filled;
    // What the pass reads, the first mesh lacks and the device can fill in. If the pass wants
    // colour and the mesh has none, kBatchFillColor is set and the vertex size below accounts for
    // it.
    const ChannelMask missing = passMask & ~firstChannels & kFillableChannels;
    uint32_t defaultFlags = 0;
    defaultFlags |= (missing & kChannelMaskNormal) != 0 ? uint32_t(kBatchFillNormal) : 0u;
    defaultFlags |= (missing & kChannelMaskColor) != 0 ? uint32_t(kBatchFillColor) : 0u;
    defaultFlags |= (missing & kChannelMaskTexCoord0) != 0 ? uint32_t(kBatchFillTexCoord0) : 0u;
    defaultFlags |= (missing & kChannelMaskTangent) != 0 ? uint32_t(kBatchFillTangent) : 0u;

    bool begun = false;
    bool added = false;
    for (int e = first; e < first + count; ++e)
    {
        BatchItem item = source.GetItem(e);
        const SharedMeshData& mesh = *item.mesh;
        const RenderBatchEntry& entry = batch.entries[e];
        const SubMesh& subMesh = mesh.subMeshes[uint64_t(ClampSubMeshIndex(mesh, entry.subsetIndex))];
        const uint16_t* indices = SubMeshIndexPointer(mesh, subMesh);
        // Skipped entries are still part of vertexTotal and indexTotal, so the totals are upper
        // bounds for the space the batch needs.
        if (indices == nullptr || subMesh.vertexCount == 0 || subMesh.indexCount == 0)
            continue;
        VertexStreamSource vertices;
        MakeStreamSource(mesh.vertexData, vertices);
        // The batch is opened at the first entry that has geometry, so a group in which every
        // entry is skipped opens none. That same pass through the loop sets added, so each begin
        // gets its end.
        if (!begun)
        {
            int stride = GetBatchVertexSize(vertices, firstChannels, defaultFlags);
            device.BeginDynamicBatch(*source.m_Channels, stride, firstChannels, nullptr, vertexTotal,
                                     indexTotal, topology);
            begun = true;
        }
        uint32_t flags = defaultFlags;
        // Non-uniform scale matters to normals, which then cannot be transformed like directions
        // in the surface, so the flag is set only for passes that read them. It is decided per
        // entry, unlike the default fills.
        if ((entry.transformType & kTransformNonUniformScale) != 0 && (passMask & kChannelMaskNormal) != 0)
            flags |= kBatchNonUniformScale;
        device.DynamicBatchMesh(entry.worldMatrix, vertices, int(subMesh.firstVertex),
                                int(subMesh.vertexCount), indices, int(subMesh.indexCount), flags);
        // The device keeps the geometry alive until it is done with the batch.
        const_cast<SharedMeshData&>(mesh).AddRef();
        device.ReleaseSharedObjectLabel14(const_cast<SharedMeshData*>(&mesh));
        added = true;
    }
    if (added)
        device.EndDynamicBatch(0);
}

// Greedy grouping: start is the first entry of a group, and end moves on until a neighbour does
// not fit. Entries are never reordered, so what could merge must already be adjacent. Every path
// moves start forward by at least one, which ends the loop.
void RenderBatchGroups(const BatchSource& source)
{
    const RenderBatch& batch = source.m_Batch;
    if (batch.count <= 0 || source.m_Channels == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    source.ApplyFirstSheet(device);
    const ChannelMask passMask = PassMask(source.m_Channels);
    const ChannelMask filled = GetFilledBatchChannels(passMask);

    int start = 0;
    while (start < batch.count)
    {
        BatchItem item = source.GetItem(start);
        MeshDrawBuffers firstBuffers;
        // An entry that has no mesh, no collectable streams or no submeshes is dropped here. This
        // also guarantees that ClampSubMeshIndex below yields a valid index.
        if (item.mesh == nullptr || !source.Collect(start, false, firstBuffers) ||
            item.mesh->subMeshes.empty())
        {
            ++start;
            continue;
        }
        const SharedMeshData& firstMesh = *item.mesh;
        const SubMesh& firstSub =
            firstMesh.subMeshes[uint64_t(ClampSubMeshIndex(firstMesh, batch.entries[start].subsetIndex))];
        const GfxPrimitiveType topology = firstSub.topology;
        const int firstVertices = int(firstSub.vertexCount);
        int indexTotal = CountedIndices(firstSub, true);
        int end = start + 1;

        if (item.staticBatchID != 0)
        {
            for (; end < batch.count; ++end)
            {
                BatchItem next = source.GetItem(end);
                // Neighbours must share the static batch ID; a missing mesh or an empty one also
                // ends the group, and the outer loop then looks at that entry again as a possible
                // start.
                if (next.staticBatchID != item.staticBatchID || next.mesh == nullptr ||
                    next.mesh->subMeshes.empty())
                    break;
                const SubMesh& sub =
                    next.mesh
                        ->subMeshes[uint64_t(ClampSubMeshIndex(*next.mesh, batch.entries[end].subsetIndex))];
                MeshDrawBuffers buffers;
                // One call can bind one index buffer and one topology, so both must match the
                // first entry. Channel masks need to agree only where the pass reads: with masks
                // 0x1F and 0x0F and a pass mask of 0x0F, the XOR is 0x10, which the pass mask
                // clears, and the entry fits.
                if (sub.topology != topology || !source.Collect(end, false, buffers) ||
                    buffers.indexBuffer != firstBuffers.indexBuffer ||
                    ((next.mesh->vertexData.GetChannelMask() ^ firstMesh.vertexData.GetChannelMask()) &
                     passMask) != 0 ||
                    indexTotal + CountedIndices(sub, false) > kStaticBatchMaxIndices)
                    break;
                indexTotal += CountedIndices(sub, false);
            }
            // Ranges can be drawn together only out of an index buffer; without one each entry
            // collects for itself.
            if (firstBuffers.indexBuffer != nullptr)
                source.DrawStatic(firstMesh, firstBuffers, start, end - start);
            else
                source.DrawAlone(device, start, end - start);
            start = end;
            continue;
        }

        const int32_t firstType = batch.entries[start].transformType;
        // The first entry must pass every test by itself. Mirroring is excluded because it
        // reverses triangle winding once the vertices are transformed, and line strips because
        // consecutive strips would be joined by a visible line. Additional streams are excluded as
        // the batch is built from the mesh's own vertex data.
        bool qualifies = batch.allowDynamicBatching && firstBuffers.indexBuffer != nullptr &&
                         CanDynamicBatch(firstMesh, filled, firstVertices) && !item.hasAdditionalStreams &&
                         topology != kPrimitiveLineStrip && indexTotal <= kDynamicBatchMaxFirstIndices &&
                         (firstType & kTransformMirrored) == 0;
        if (!qualifies)
        {
            source.DrawAlone(device, start, 1);
            start = end;
            continue;
        }
        int vertexTotal = firstVertices;
        // Later entries must have exactly these channels within the filled set, because the
        // batch's layout is fixed by the first mesh.
        const ChannelMask firstChannels = firstMesh.vertexData.GetChannelMask() & filled;
        // Runs of one mesh are the common case: its streams, once collected
        // with an index buffer, need no second look.
        const SharedMeshData* collectedMesh = item.mesh;
        const void* collectedStreams = item.streams;
        for (; end < batch.count; ++end)
        {
            const RenderBatchEntry& entry = batch.entries[end];
            BatchItem next = source.GetItem(end);
            if ((entry.transformType & kTransformMirrored) != 0 || next.mesh == nullptr ||
                next.staticBatchID != 0 || next.hasAdditionalStreams || next.mesh->subMeshes.empty())
                break;
            const SubMesh& sub =
                next.mesh->subMeshes[uint64_t(ClampSubMeshIndex(*next.mesh, entry.subsetIndex))];
            MeshDrawBuffers buffers;
            // The limits are tested with the candidate already added, so an entry that would
            // overflow the batch starts the next group instead. The stream collection is skipped
            // when mesh and streams equal those of the last accepted entry; null streams prove
            // nothing and are always collected.
            if (sub.topology != topology || !CanDynamicBatch(*next.mesh, filled, int(sub.vertexCount)) ||
                vertexTotal + int(sub.vertexCount) > kDynamicBatchMaxVertices ||
                indexTotal + CountedIndices(sub, false) > kDynamicBatchMaxIndices ||
                ((next.streams == nullptr || next.streams != collectedStreams ||
                  next.mesh != collectedMesh) &&
                 (!source.Collect(end, false, buffers) || buffers.indexBuffer == nullptr)) ||
                (next.mesh != &firstMesh && !SameChannelFormats(*next.mesh, firstMesh, filled)) ||
                (next.mesh->vertexData.GetChannelMask() & filled) != firstChannels)
                break;
            collectedMesh = next.mesh;
            collectedStreams = next.streams;
            vertexTotal += int(sub.vertexCount);
            indexTotal += CountedIndices(sub, false);
        }
        // A group with nothing to draw is passed over as a whole, and no batch is begun with a
        // zero size.
        if (vertexTotal == 0 || indexTotal == 0)
        {
            start = end;
            continue;
        }
        // A single entry would gain nothing from having its vertices transformed and copied, so it
        // is drawn from its own buffers.
        if (end - start >= 2)
            DrawDynamicBatch(device, source, start, end - start, topology, passMask, filled, vertexTotal,
                             indexTotal);
        else
            source.DrawAlone(device, start, 1);
        start = end;
    }
}

void AccumulateRange(const DrawRange& range, int& primitives, int& vertices)
{
    // Strips shorter than one primitive count none (GetPrimitiveCount clamps).
    primitives += GetPrimitiveCount(range.topology, int(range.indexCount), false);
    vertices += int(range.vertexCount);
}

// Builds the ranges of a static batch, on the stack up to kStackRanges.
template <class RangeOf>
void DrawStaticRanges(GfxDevice& device, const MeshDrawBuffers& buffers, int count,
                      const VertexChannelBindings* channels, bool addStats, RangeOf rangeOf)
{
    DrawRange stackRanges[kStackRanges];
    dynamic_array<DrawRange> heapRanges(kMemTempAlloc);
    DrawRange* ranges = stackRanges;
    // The heap array gets its full size before its pointer is taken and is not resized afterwards,
    // so ranges stays valid. A count of 70 still fits on the stack, 71 does not.
    if (count > kStackRanges)
    {
        heapRanges.resize_uninitialized(uint64_t(count));
        ranges = heapRanges.data();
    }
    const bool tessellation = IsTessellationActive(device);
    int primitives = 0;
    int vertices = 0;
    int rangeCount = 0;
    for (int e = 0; e < count; ++e)
    {
        // The callback writes into the next free slot, and if it refuses, the slot is used again.
        // Of three entries with the second refused, slots 0 and 1 hold the first and the third, so
        // the device gets a list without gaps.
        if (!rangeOf(e, tessellation, ranges[rangeCount]))
            continue;
        AccumulateRange(ranges[rangeCount], primitives, vertices);
        ++rangeCount;
    }
    if (rangeCount == 0)
        return;
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, int(buffers.streamCount), ranges, rangeCount,
                       buffers.vertexDeclaration, PassMask(channels));
    // The caller that asks for statistics accepts every entry, so count is also the number of
    // ranges drawn.
    if (addStats)
        device.AddBatchStats(primitives, vertices, count);
}
} // namespace

// Closes the gaps between the lowest and highest copied channel the pass reads, leaving other bits
// as they are. For 0x29 the copied part is 0x28, bits 3 and 5; the span is 0x38 and the result
// 0x39, with bit 4 added.
ChannelMask GetFilledBatchChannels(ChannelMask passChannels)
{
    ChannelMask copied = passChannels & kCopiedChannels;
    // The bit scans below are undefined for zero, so a pass without copied channels must leave
    // here.
    if (copied == 0)
        return passChannels;
    int lowest = __builtin_ctz(copied);
    int highest = 31 - __builtin_clz(copied);
    ChannelMask span = ((2u << highest) - 1) & ~((1u << lowest) - 1);
    return passChannels | span;
}

// Limits the work per mesh both by vertices and by vertices times channels: 100 vertices with 4
// filled channels count as 400 attributes. The mesh also needs its indices in CPU memory, since
// DynamicBatchMesh is given a pointer to them.
bool CanDynamicBatch(const SharedMeshData& mesh, ChannelMask filledChannels, int vertexCount)
{
    if (vertexCount > kDynamicBatchMaxMeshVertices || mesh.indexBuffer.empty())
        return false;
    return vertexCount * __builtin_popcount(filledChannels) <= kDynamicBatchMaxMeshAttributes;
}

// With 3 submeshes, -1 gives 0 and 7 gives 2. An empty mesh also gives 0, which is no valid index,
// so callers must rule out an empty mesh before using the result.
int ClampSubMeshIndex(const SharedMeshData& mesh, int subsetIndex)
{
    int count = int(mesh.subMeshes.size());
    if (count == 0 || subsetIndex < 0)
        return 0;
    return subsetIndex < count - 1 ? subsetIndex : count - 1;
}

// Sets neither matrix nor properties, so the caller must have put both on the device. A mesh whose
// streams do not collect, or that has no index buffer, is not drawn.
void DrawMeshWithChannels(const VertexChannelBindings* channels, Mesh& mesh, int subsetIndex,
                          const Mesh* additionalStreams)
{
    MeshDrawBuffers buffers;
    if (!mesh.CollectVertexStreams(buffers, PassMask(channels), additionalStreams, false))
        return;
    if (buffers.indexBuffer != nullptr)
        DrawMeshSubMesh(buffers, mesh.GetSharedData(), channels, subsetIndex);
}

void DrawMeshWithFirstStream(const VertexChannelBindings* channels, Mesh& mesh, int subsetIndex,
                             VertexBuffer* firstStream)
{
    MeshDrawBuffers buffers;
    if (!mesh.CollectVertexStreams(buffers, PassMask(channels), nullptr, false))
        return;
    // Only the buffer of stream 0 is replaced; the rest of its description stays as collected from
    // the mesh, so the given buffer must have the same layout.
    if (firstStream != nullptr)
        buffers.streams[0].buffer = firstStream;
    if (buffers.indexBuffer != nullptr)
        DrawMeshSubMesh(buffers, mesh.GetSharedData(), channels, subsetIndex);
}

void DrawMeshSubMesh(const MeshDrawBuffers& buffers, const SharedMeshData& mesh,
                     const VertexChannelBindings* channels, int subsetIndex)
{
    if (mesh.subMeshes.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    const SubMesh& subMesh = mesh.subMeshes[uint64_t(ClampSubMeshIndex(mesh, subsetIndex))];
    DrawRange range = GetSubMeshDrawRange(subMesh, IsTessellationActive(device));
    // A range without vertices is dropped before it reaches the device.
    if (range.vertexCount == 0)
        return;
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, int(buffers.streamCount), &range, 1,
                       buffers.vertexDeclaration, PassMask(channels));
}

void RenderMeshRendererBatch(const RenderBatch& batch, const VertexChannelBindings* channels,
                             bool shareSheets)
{
    RenderBatchGroups(RendererBatchSource(batch, channels, shareSheets));
}

void RenderMeshNodeBatch(const RenderNodeQueue& queue, const RenderBatch& batch,
                         const VertexChannelBindings* channels, int flags)
{
    // Only bit 0 of flags is read: 1 and 3 share the sheets, 2 does not.
    RenderBatchGroups(NodeBatchSource(queue, batch, channels, (flags & 1) != 0));
}

void DrawMeshNode(const RenderNodeQueue& queue, int nodeIndex, const VertexChannelBindings* channels,
                  int subsetIndex)
{
    if (nodeIndex < 0 || uint64_t(nodeIndex) >= queue.nodes.size())
        return;
    const RenderNode& node = queue.nodes[uint64_t(nodeIndex)];
    MeshRenderNodeData data = ReadNodeData(queue, node);
    MeshDrawBuffers buffers;
    // All checks come before the first device call, so a node that cannot be drawn leaves matrix
    // and properties untouched.
    if (data.meshData == nullptr ||
        !CollectVertexStreams(AsRenderData(data), PassMask(channels), buffers, false) ||
        data.meshData->subMeshes.empty())
        return;
    if (data.firstStream != nullptr)
        buffers.streams[0].buffer = data.firstStream;
    GfxDevice& device = GetGfxDevice();
    const SubMesh& subMesh =
        data.meshData->subMeshes[uint64_t(ClampSubMeshIndex(*data.meshData, subsetIndex))];
    DrawRange range = GetSubMeshDrawRange(subMesh, IsTessellationActive(device));
    device.SetWorldMatrixAndType(node.worldMatrix, uint32_t(node.transformType));
    ApplySheet(device, node.customProperties, true);
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, int(buffers.streamCount), &range, 1,
                       buffers.vertexDeclaration, PassMask(channels));
}

// Gives up the node's references to its mesh and rendering data. The record in the queue keeps its
// pointers, so this must run once per node and after the node's last draw. The index is not
// checked and must be valid.
void ReleaseMeshNodeData(RenderNodeQueue& queue, int nodeIndex)
{
    RenderNode& node = queue.nodes[uint64_t(nodeIndex)];
    if (node.customDataOffset < 0)
        return;
    MeshRenderNodeData data;
    std::memcpy(&data, queue.At(uint32_t(node.customDataOffset)), sizeof(data));
    if (data.meshData != nullptr)
        ThreadSharedObject::Release(data.meshData, kMemVertexData);
    if (data.renderingData != nullptr)
        ThreadSharedObject::Release(data.renderingData, kMemVertexData);
    if (data.additionalMeshData != nullptr)
        ThreadSharedObject::Release(data.additionalMeshData, kMemVertexData);
    if (data.additionalRenderingData != nullptr)
        ThreadSharedObject::Release(data.additionalRenderingData, kMemVertexData);
}

// Every range is looked up in this one mesh and drawn with the first entry's matrix, so the
// vertices of all entries must already be in that matrix's space.
void DrawStaticBatch(const SharedMeshData& mesh, const MeshDrawBuffers& buffers,
                     const RenderBatchEntry* entries, int count, const VertexChannelBindings* channels)
{
    if (count <= 0 || mesh.subMeshes.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrixAndType(entries[0].worldMatrix, 0);
    DrawStaticRanges(device, buffers, count, channels, true,
                     [&](int e, bool tessellation, DrawRange& range)
                     {
                         int subset = ClampSubMeshIndex(mesh, entries[e].subsetIndex);
                         range = GetSubMeshDrawRange(mesh.subMeshes[uint64_t(subset)], tessellation);
                         return true;
                     });
}

void DrawStaticBatchNodes(const RenderNodeQueue& queue, const MeshDrawBuffers& buffers,
                          const RenderBatchEntry* entries, int count, const VertexChannelBindings* channels)
{
    if (count <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrixAndType(queue.nodes[uint64_t(entries[0].nodeIndex)].worldMatrix, 0);
    DrawStaticRanges(device, buffers, count, channels, false,
                     [&](int e, bool tessellation, DrawRange& range)
                     {
                         MeshRenderNodeData data =
                             ReadNodeData(queue, queue.nodes[uint64_t(entries[e].nodeIndex)]);
                         // Here each entry brings its own mesh, so one without submeshes can drop
                         // out while the others are still drawn.
                         if (data.meshData == nullptr || data.meshData->subMeshes.empty())
                             return false;
                         int subset = ClampSubMeshIndex(*data.meshData, entries[e].subsetIndex);
                         range =
                             GetSubMeshDrawRange(data.meshData->subMeshes[uint64_t(subset)], tessellation);
                         return true;
                     });
}

// Appends one sprite and moves both cursors past what was written, so calls can follow one
// another. The caller provides the room: 4 vertices with normals take 4 * 36 = 144 bytes.
void WriteSpriteBatchVertices(uint8_t*& vertexCursor, uint16_t*& indexCursor, ChannelMask channelSet,
                              const Matrix4x4f& matrix, const SpriteVertex* vertices, int vertexCount,
                              const uint16_t* indices, int indexCount, uint32_t color, uint16_t indexOffset)
{
    const bool normals = (channelSet & kChannelMaskNormal) != 0;
    // Tangents are written only along with normals; a set with tangents alone gets the 24-byte
    // vertex. The size must match what the chosen kernel writes, or the next sprite would start in
    // the wrong place.
    const bool tangents = normals && (channelSet & kChannelMaskTangent) != 0;
    const int vertexSize = tangents ? 52 : (normals ? 36 : 24);
    if (vertexCount > 0)
    {
        const uint8_t* source = reinterpret_cast<const uint8_t*>(vertices);
        SelectSpriteVertexKernel(normals, tangents)(
            source, source + size_t(vertexCount) * sizeof(SpriteVertex), matrix, vertexCursor, color);
        vertexCursor += size_t(vertexCount) * size_t(vertexSize);
    }
    if (indexCount <= 0)
        return;
    // Indices count from the sprite's own first vertex, and the offset moves them to its place in
    // the batch: index 2 with offset 8 becomes 10. Sums must stay within 65535, as the cast drops
    // higher bits.
    if (indexOffset == 0)
        std::memcpy(indexCursor, indices, size_t(indexCount) * sizeof(uint16_t));
    else
        for (int i = 0; i < indexCount; ++i)
            indexCursor[i] = uint16_t(indices[i] + indexOffset);
    indexCursor += indexCount;
}
