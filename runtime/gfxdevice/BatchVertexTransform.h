#pragma once

#include <cstdint>

#include "runtime/gfxdevice/VertexChannels.h"

class Matrix4x4f;

// What dynamic batching writes into its scratch chunk for each mesh: indices
// rebased onto the batch (strips stitched with degenerate triangles) and
// vertices moved to world space, with the channels the pass needs but the
// mesh lacks filled with defaults.

// Options of one mesh's vertex transform.
enum BatchVertexFlags : uint32_t
{
    kBatchFillNormal = 1,       // write the default normal M * (0, 0, 1)
    kBatchFillColor = 2,        // write colour 0xFFFFFFFF
    kBatchFillTexCoord0 = 4,    // write texture coordinate (0, 0)
    kBatchFillTangent = 8,      // write the default tangent (column 0 of M, 1)
    kBatchNonUniformScale = 16, // normals go through the inverse transpose
};

// Copies count indices, each with batchVertices - firstVertex added. A strip
// that follows another (batchVertices > 0) first repeats the batch's last
// index and its own first one; a strip of odd length ends with its last index
// once more, so that the next strip keeps its winding. Returns the indices
// written.
int CopyBatchIndices(uint16_t* destination, const uint16_t* source, int count, int firstVertex,
                     int batchVertices, bool strip);

// Transforms vertexCount vertices of the source from firstVertex on: the
// position from the first stream, the normal and tangent when the channel set
// has them, and the block of the set's colour and texture coordinates copied
// as it is. Output vertices are packed in channel order.
void TransformBatchVertices(uint8_t* destination, const Matrix4x4f& matrix, const VertexStreamSource& source,
                            int firstVertex, int vertexCount, ChannelMask channelSet, uint32_t flags);

// The per-vertex work of TransformBatchVertices over raw pointers: normal and
// tangent sources may be null, copyBytes may be 0. Fills the flagged defaults.
void TransformVertices(uint8_t* destination, const Matrix4x4f& matrix, const uint8_t* positions, int stride,
                       int vertexCount, const uint8_t* normals, const uint8_t* tangents,
                       const uint8_t* copySource, int copyStride, int copyBytes, uint32_t flags);

// The bytes one output vertex takes for a channel set and fill flags.
int GetBatchVertexSize(const VertexStreamSource& source, ChannelMask channelSet, uint32_t flags);
