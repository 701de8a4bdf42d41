/*
 * Builds one mesh's share of a dynamic batch: indices shifted to their place in the batch, and
 * vertices transformed by a matrix and packed tightly. TransformBatchVertices turns stream and
 * channel descriptions into raw pointers for TransformVertices, which first offers simple layouts
 * to TransformVerticesStrided and otherwise picks one of eight template loops from a table.
 * GetBatchVertexSize adds up the bytes of one output vertex from the same channel set and flags.
 * The functions that write do not check the room at the destination, so the caller has to provide
 * enough.
 */
#include "runtime/gfxdevice/BatchVertexTransform.h"

#include <cstring>

#include "runtime/foundation/math/KernelPath.h"
#include "runtime/foundation/math/Matrix3x3f.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/VertexTransform.h"

#if TAVRO_KERNELS_SSE
#include <emmintrin.h>
#endif

namespace
{
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Largest copied block, in bytes per vertex, that TransformVertices still offers to
// TransformVerticesStrided.
constexpr int kFastCopyLimit = 23;

Vector3f LoadVector3(const uint8_t* bytes)
{
    // memcpy lets the source bytes lie at any alignment, which reading through a Vector3f pointer
    // would not.
    Vector3f value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

// Moves the caller's pointer past the value, so the order of the writes in TransformLoop is the
// output layout.
void StoreVector3(uint8_t*& out, const Vector3f& value)
{
    std::memcpy(out, &value, sizeof(value));
    out += sizeof(value);
}

// One loop per (normal, tangent, flags) combination, so that the per-vertex
// work does no channel dispatch.
template <bool kNormal, bool kTangent, bool kFlags>
void TransformLoop(uint8_t* out, const Matrix4x4f& matrix, const Matrix3x3f& normalMatrix,
                   const uint8_t* positions, int stride, int vertexCount, const uint8_t* normals,
                   const uint8_t* tangents, const uint8_t* copySource, int copyStride, int copyBytes,
                   uint32_t flags)
{
    // Uses the normal matrix, so the default normal gets the inverse transpose too when
    // kBatchNonUniformScale is set.
    const Vector3f defaultNormal = normalMatrix.MultiplyVector3(Vector3f(0, 0, 1));
    const Vector4f column0 = matrix.GetColumn(0);
    const float defaultTangent[4] = {column0.x, column0.y, column0.z, 1.0f};
    for (int v = 0; v < vertexCount; ++v)
    {
        // One stride steps positions, normals and tangents alike; only the copied block has its
        // own. Widening before the multiplication keeps a large offset from overflowing int.
        size_t at = size_t(v) * size_t(stride);
        StoreVector3(out, matrix.MultiplyPoint3(LoadVector3(positions + at)));
        if constexpr (kNormal)
            StoreVector3(out, normalMatrix.MultiplyVector3(LoadVector3(normals + at)));
        if constexpr (kFlags)
        {
            if ((flags & kBatchFillNormal) != 0)
                StoreVector3(out, defaultNormal);
            if ((flags & kBatchFillColor) != 0)
            {
                std::memcpy(out, &kWhite, 4);
                out += 4;
            }
            if ((flags & kBatchFillTexCoord0) != 0)
            {
                std::memset(out, 0, 8);
                out += 8;
            }
        }
        if (copyBytes > 0)
        {
            std::memcpy(out, copySource + size_t(v) * size_t(copyStride), size_t(copyBytes));
            out += copyBytes;
        }
        if constexpr (kTangent)
        {
            float tangent[4];
            std::memcpy(tangent, tangents + at, sizeof(tangent));
            // A tangent lies along the surface, so it takes the matrix itself and not the normal
            // matrix. Its fourth component is copied unchanged.
            Vector3f direction = matrix.MultiplyVector3(Vector3f(tangent[0], tangent[1], tangent[2]));
            StoreVector3(out, direction);
            std::memcpy(out, &tangent[3], 4);
            out += 4;
        }
        if constexpr (kFlags)
        {
            if ((flags & kBatchFillTangent) != 0)
            {
                std::memcpy(out, defaultTangent, sizeof(defaultTangent));
                out += sizeof(defaultTangent);
            }
        }
    }
}

using TransformLoopFunc = void (*)(uint8_t*, const Matrix4x4f&, const Matrix3x3f&, const uint8_t*, int, int,
                                   const uint8_t*, const uint8_t*, const uint8_t*, int, int, uint32_t);

// Index: normal * 4 + tangent * 2 + flags.
constexpr TransformLoopFunc kTransformLoops[8] = {
    &TransformLoop<false, false, false>, &TransformLoop<false, false, true>,
    &TransformLoop<false, true, false>,  &TransformLoop<false, true, true>,
    &TransformLoop<true, false, false>,  &TransformLoop<true, false, true>,
    &TransformLoop<true, true, false>,   &TransformLoop<true, true, true>,
};

int ChannelBytes(const ChannelInfo& info)
{
    return int(info.dimension) * GetChannelFormatSize(ChannelFormat(info.format));
}
} // namespace

int CopyBatchIndices(uint16_t* destination, const uint16_t* source, int count, int firstVertex,
                     int batchVertices, bool strip)
{
    if (count <= 0)
        return 0;
    // May be negative; the narrowing to 16 bits still gives the right index. With firstVertex 10
    // and batchVertices 4 it is -6, and index 12 becomes 6.
    const int rebase = batchVertices - firstVertex;
    uint16_t* out = destination;
    // Reads destination[-1], so destination has to point just past the previous strip's indices in
    // the same buffer. With the rebase of -6, strip 10, 11, 12 after a last index of 3 becomes 3,
    // 4, 4, 5, 6, 6, and the result is 6.
    if (strip && batchVertices > 0)
    {
        // The previous strip's last index and this one's first make the
        // degenerate triangles that join the two.
        out[0] = destination[-1];
        out[1] = uint16_t(source[0] + rebase);
        out += 2;
    }
    int i = 0;
#if TAVRO_KERNELS_SSE
    // Eight indices a step: 16-bit lanes wrap as the narrowing below does.
    const __m128i offset = _mm_set1_epi16(int16_t(uint16_t(rebase)));
    for (; i + 8 <= count; i += 8)
    {
        const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi16(values, offset));
    }
#endif
    // Finishes what the eight-wide loop left, the last 3 of 19 indices for example, or does them
    // all without SSE.
    for (; i < count; ++i)
        out[i] = uint16_t(source[i] + rebase);
    out += count;
    // The two joining indices do not change parity, so an odd count alone decides whether one more
    // index is needed for an even total.
    if (strip && (count & 1) != 0)
    {
        out[0] = out[-1];
        ++out;
    }
    return int(out - destination);
}

void TransformVertices(uint8_t* destination, const Matrix4x4f& matrix, const uint8_t* positions, int stride,
                       int vertexCount, const uint8_t* normals, const uint8_t* tangents,
                       const uint8_t* copySource, int copyStride, int copyBytes, uint32_t flags)
{
    if (vertexCount <= 0)
        return;
    // The strided routine is told of neither fills nor non-uniform scale, so any flag rules it
    // out. When it returns false, the general loops below do the work.
    if (flags == 0 && copyBytes <= kFastCopyLimit && (copyBytes == 0 || copyStride == stride))
    {
        // Offsets count from the position pointer, with -1 for an absent channel, so normals and
        // tangents have to lie in the same buffer as the positions.
        int normalOffset = normals != nullptr ? int(normals - positions) : -1;
        int tangentOffset = tangents != nullptr ? int(tangents - positions) : -1;
        if (TransformVerticesStrided(destination, matrix, vertexCount, positions, normalOffset, tangentOffset,
                                     stride, copyBytes > 0 ? copySource : nullptr, copyStride, copyBytes, 0))
            return;
    }
    Matrix3x3f normalMatrix(matrix);
    if ((flags & kBatchNonUniformScale) != 0)
        normalMatrix.InvertTranspose();
    // Drops kBatchNonUniformScale, already applied above, so that it does not by itself select a
    // loop with fill tests.
    uint32_t fillFlags =
        flags & (kBatchFillNormal | kBatchFillColor | kBatchFillTexCoord0 | kBatchFillTangent);
    // Normals and a fill without tangents give 4 + 0 + 1 = 5, the entry with kNormal and kFlags
    // true.
    int index = (normals != nullptr ? 4 : 0) + (tangents != nullptr ? 2 : 0) + (fillFlags != 0 ? 1 : 0);
    kTransformLoops[index](destination, matrix, normalMatrix, positions, stride, vertexCount, normals,
                           tangents, copySource, copyStride, copyBytes, fillFlags);
}

void TransformBatchVertices(uint8_t* destination, const Matrix4x4f& matrix, const VertexStreamSource& source,
                            int firstVertex, int vertexCount, ChannelMask channelSet, uint32_t flags)
{
    const ChannelInfo& position = source.channels[kVertexChannelPosition];
    if (source.data == nullptr || !position.IsValid() || position.stream >= kMaxVertexStreams)
        return;
    // With a stream offset of 0, a channel offset of 12, a stride of 32 and firstVertex 10, the
    // address is data + 332.
    auto channelAddress = [&](const ChannelInfo& info)
    {
        const StreamInfo& stream = source.streams[info.stream];
        return source.data + stream.offset + info.offset + size_t(firstVertex) * stream.stride;
    };
    const int stride = source.streams[position.stream].stride;
    const uint8_t* positions = channelAddress(position);
    const uint8_t* normals = nullptr;
    const uint8_t* tangents = nullptr;
    const ChannelInfo& normal = source.channels[kVertexChannelNormal];
    const ChannelInfo& tangent = source.channels[kVertexChannelTangent];
    // A channel that is asked for but absent stays null and takes no output space unless its fill
    // flag is set.
    if ((channelSet & kChannelMaskNormal) != 0 && normal.IsValid())
        normals = channelAddress(normal);
    if ((channelSet & kChannelMaskTangent) != 0 && tangent.IsValid())
        tangents = channelAddress(tangent);

    const uint8_t* copySource = nullptr;
    int copyStride = 0;
    int copyBytes = 0;
    // Address and stride come from the first channel found; later ones only add bytes. The
    // channels therefore have to lie back to back in one stream: a 4-byte colour followed by an
    // 8-byte coordinate is copied as 12 bytes.
    for (int channel = kVertexChannelColor; channel <= kVertexChannelTexCoord3; ++channel)
    {
        const ChannelInfo& info = source.channels[channel];
        if ((channelSet & (1u << channel)) == 0 || !info.IsValid())
            continue;
        if (copySource == nullptr)
        {
            copySource = channelAddress(info);
            copyStride = source.streams[info.stream].stride;
        }
        copyBytes += ChannelBytes(info);
    }
    TransformVertices(destination, matrix, positions, stride, vertexCount, normals, tangents, copySource,
                      copyStride, copyBytes, flags);
}

// Position counts only if its bit is in the set, while TransformBatchVertices writes it
// regardless, so the set has to include it for the two to agree. Position, normal and a two-float
// coordinate with a filled colour take 12 + 12 + 8 + 4 = 36 bytes.
int GetBatchVertexSize(const VertexStreamSource& source, ChannelMask channelSet, uint32_t flags)
{
    int size = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        const ChannelInfo& info = source.channels[channel];
        if ((channelSet & (1u << channel)) != 0 && info.IsValid())
            size += ChannelBytes(info);
    }
    size += (flags & kBatchFillNormal) != 0 ? 12 : 0;
    size += (flags & kBatchFillColor) != 0 ? 4 : 0;
    size += (flags & kBatchFillTexCoord0) != 0 ? 8 : 0;
    size += (flags & kBatchFillTangent) != 0 ? 16 : 0;
    return size;
}
