#pragma once

#include <cstdint>

#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/gfxdevice/VertexChannels.h"
#include "runtime/graphics/renderers/BaseRenderer.h"

class Matrix4x4f;
class Mesh;
class SharedMeshData;
class VertexBuffer;
struct MeshDrawBuffers;

// Drawing mesh renderers: one submesh with one device draw, and the runs the
// draw batcher hands over drawn as cheaply as the data allows (statically
// batched renderers over one combined mesh as one multi-range draw, small
// meshes transformed on the CPU into one dynamic batch, the rest one by one).
// The same rules run over renderer objects and over render nodes.

// The limits of batching, in one place.
inline constexpr int kDynamicBatchMaxMeshVertices = 300;
inline constexpr int kDynamicBatchMaxMeshAttributes = 900;
inline constexpr int kDynamicBatchMaxVertices = 65535;
inline constexpr int kDynamicBatchMaxIndices = 32000;
inline constexpr int kDynamicBatchMaxFirstIndices = 31999;
inline constexpr int kStaticBatchMaxIndices = 0xC000;
// Transform type bits the batching reads.
inline constexpr int kTransformNonUniformScale = 2;
inline constexpr int kTransformMirrored = 4;

// Collects the mesh's streams for the pass's channels (uploading a dirty mesh
// first) and, when it has an index buffer, draws the submesh.
void DrawMeshWithChannels(const VertexChannelBindings* channels, Mesh& mesh, int subsetIndex,
                          const Mesh* additionalStreams);
// The same with firstStream drawn in place of the mesh's first vertex stream
// (same layout and stride: the skinned copy of it).
void DrawMeshWithFirstStream(const VertexChannelBindings* channels, Mesh& mesh, int subsetIndex,
                             VertexBuffer* firstStream);
// One submesh with one device draw; the caller has set the world matrix.
void DrawMeshSubMesh(const MeshDrawBuffers& buffers, const SharedMeshData& mesh,
                     const VertexChannelBindings* channels, int subsetIndex);

// A mesh renderer's batched draw (shareSheets: the first renderer's sheet goes
// to the device as shared rather than copied).
void RenderMeshRendererBatch(const RenderBatch& batch, const VertexChannelBindings* channels,
                             bool shareSheets);
// The draw-a-batch, draw-one and cleanup callbacks of mesh render nodes.
void RenderMeshNodeBatch(const RenderNodeQueue& queue, const RenderBatch& batch,
                         const VertexChannelBindings* channels, int flags);
void DrawMeshNode(const RenderNodeQueue& queue, int nodeIndex, const VertexChannelBindings* channels,
                  int subsetIndex);
void ReleaseMeshNodeData(RenderNodeQueue& queue, int nodeIndex);

// One device draw over the entries' ranges of a combined mesh, with one static
// batch added to the statistics.
void DrawStaticBatch(const SharedMeshData& mesh, const MeshDrawBuffers& buffers,
                     const RenderBatchEntry* entries, int count, const VertexChannelBindings* channels);
void DrawStaticBatchNodes(const RenderNodeQueue& queue, const MeshDrawBuffers& buffers,
                          const RenderBatchEntry* entries, int count, const VertexChannelBindings* channels);

// The pass mask with every colour and texture-coordinate bit between its
// lowest and highest such bit set.
ChannelMask GetFilledBatchChannels(ChannelMask passChannels);
bool CanDynamicBatch(const SharedMeshData& mesh, ChannelMask filledChannels, int vertexCount);
// min(subset, submesh count - 1); 0 for a mesh without submeshes.
int ClampSubMeshIndex(const SharedMeshData& mesh, int subsetIndex);

// A sprite vertex as sprite meshes keep it (20 bytes): its position in the
// sprite's local units and its texture coordinate. Files of data version 2
// store the position only; the texture coordinate is computed at load.
struct SpriteVertex
{
    Vector3f pos;
    Vector2f uv;

    static const char* GetTypeString() { return "SpriteVertex"; }
    static constexpr uint64_t kMinimumStreamSize = 12;
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(pos, "pos", 0x200000);
        if constexpr (TransferFunction::IsReading())
            if (transfer.FieldVersionEquals(1))
                transfer.Transfer(uv, "uv");
    }
};
static_assert(sizeof(SpriteVertex) == 20, "a sprite vertex is 20 bytes");

// Writes a sprite's vertices in world space (position, the normal when the set
// has channel 1, the colour, the texture coordinate, the tangent when the set
// has channels 1 and 7) and its indices with the offset added; both cursors
// advance.
void WriteSpriteBatchVertices(uint8_t*& vertexCursor, uint16_t*& indexCursor, ChannelMask channelSet,
                              const Matrix4x4f& matrix, const SpriteVertex* vertices, int vertexCount,
                              const uint16_t* indices, int indexCount, uint32_t color, uint16_t indexOffset);
