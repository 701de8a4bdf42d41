/*
 * Turns a canvas's render instructions into batches that share one vertex and one index buffer,
 * and draws them directly for overlay canvases or hands them to cameras as intermediate renderers.
 * RebuildBatches starts a chain of jobs: blocks of instructions become records, the records are
 * packed, given depths and grouped into batches, and a geometry job then writes the vertices and
 * indices. The jobs share one heap record, which the geometry job deletes, and leave their results
 * in the canvas's CanvasBatchData. Code that reads or frees those results has to wait for the jobs
 * first, as the draw, emit and release functions do. Nested canvases stand in the batch list as
 * markers, and drawing recurses into the next child at each one.
 */
#include "runtime/ui/CanvasBatchData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/foundation/jobs/BlockRanges.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/MeshVertexFormat.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/renderers/IntermediateRenderer.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/ScreenManager.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/ShaderPropertySheet.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasManager.h"

namespace UI
{
namespace
{
constexpr int kMinimumInstructionsPerBlock = 1024;
constexpr int kRecordsPerInstruction = kMaxCanvasSubMeshes;

// What one rebuild's jobs share. The geometry job's output record comes
// first: the device hands the job that pointer.
struct RebuildJobData
{
    GeometryJobOutput output;
    const RenderInstruction* instructions = nullptr;
    int32_t instructionCount = 0;
    bool notWorldSpace = true;
    bool linearColorSpace = false;
    float bucketSize = 0.1f;
    int32_t cellSize = 1;
    uint8_t alpha8 = 255;
    int32_t blockCount = 0;
    BlockRange ranges[kMaximumBlockRanges] = {};
    // Each block job writes its own slot only, so the blocks need no lock between them.
    RecordTotals blockTotals[kMaximumBlockRanges];
    // Each block's first record slot: every instruction has room for one
    // record a sub-mesh (at least one); the combine step packs them.
    int32_t blockStart[kMaximumBlockRanges] = {};
    // The sum of the room reserved for all blocks, an upper limit on the records that conversion
    // can produce.
    int32_t recordCapacity = 0;
    // Records and items are borrowed from the canvas's scratch memory, so deleting this structure
    // does not free them.
    RenderRecord* records = nullptr;
    GeometryItem* items = nullptr;
    RecordTotals totals;
    BatchOutput batchOutput;
    // Where the canvas keeps the batch build's count and bounds.
    int32_t* subBatchCount = nullptr;
    MinMaxAABB* bounds = nullptr;
    // A copy of the canvas's own batch fence, so that the geometry job can wait without reaching
    // back into the canvas.
    JobHandle batchFence;
    std::atomic<int32_t>* skippedItems = nullptr;
};

int32_t g_GUIZTestMode = FastPropertyName::kNotInitialized;

int32_t GUIZTestModeProperty()
{
    // The property is registered on first use and its id then kept for the life of the process.
    if (g_GUIZTestMode == FastPropertyName::kNotInitialized)
        FastPropertyName::Init(g_GUIZTestMode, "tavro_GUIZTestMode");
    return g_GUIZTestMode;
}

void SetGUIZTestMode(float mode)
{
    // The value is global and stays until the next call, so each draw or emit entry point sets its
    // own before it handles canvases.
    GetPassApplyContext().globalProperties.SetFloat(GUIZTestModeProperty(), false, mode);
}

bool UsesLinearColorSpace()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    // Without player settings the answer is false, and colours are then written unconverted.
    return settings != nullptr && settings->GetDesiredColorSpace() == 1;
}

// ---- the job chain

void ConvertBlockJob(void* userData, unsigned block)
{
    RebuildJobData& data = *static_cast<RebuildJobData*>(userData);
    const BlockRange& range = data.ranges[block];
    // The block writes into its own reserved stretch of the records, so blocks can run at the same
    // time. The stretches may end up partly filled, which leaves gaps for the combine step to
    // close.
    data.blockTotals[block] = ConvertInstructions(data.instructions, range.startIndex, range.rangeSize,
                                                  data.notWorldSpace, data.records + data.blockStart[block]);
}

// Runs once all blocks are converted and makes one dense array of their records. With block starts
// 0 and 2000 and 1500 and 900 records made, the second block moves from 2000 down to 1500 and the
// total becomes 2400. Source and target overlap in that case, hence memmove.
void CombineBlocksJob(void* userData)
{
    RebuildJobData& data = *static_cast<RebuildJobData*>(userData);
    RecordTotals& totals = data.totals;
    totals = RecordTotals();
    // Min and Max need the empty bounds as their start, so that the first block's corners replace
    // them.
    totals.bounds = EmptyCanvasBounds();
    for (int block = 0; block < data.blockCount; ++block)
    {
        const RecordTotals& part = data.blockTotals[block];
        RenderRecord* source = data.records + data.blockStart[block];
        // Blocks move down only, so earlier packing never overwrites a later block.
        if (source != data.records + totals.records && part.records > 0)
            std::memmove(static_cast<void*>(data.records + totals.records), source,
                         sizeof(RenderRecord) * size_t(part.records));
        totals.records += part.records;
        totals.vertices += part.vertices;
        totals.indices += part.indices;
        // Relaxed order is enough for a plain count, since it is read only after the jobs have
        // been waited for.
        if (part.skipped > 0)
            data.skippedItems->fetch_add(part.skipped, std::memory_order_relaxed);
        totals.bounds.m_Min = Min(totals.bounds.m_Min, part.bounds.m_Min);
        totals.bounds.m_Max = Max(totals.bounds.m_Max, part.bounds.m_Max);
    }
    // A record's index is its place in the packed array, which a block could not know while the
    // others were still converting.
    for (int i = 0; i < totals.records; ++i)
        data.records[i].index = i;
}

// Picks the cell size of the depth grid, then assigns the depths. The cell grows with the content
// but never goes below the canvas's own value: with a bucket of 0.1 and a cell of 120, content
// 2000 wide gives 200, while content 800 wide gives 80 and keeps 120.
void DepthSortJob(void* userData)
{
    RebuildJobData& data = *static_cast<RebuildJobData*>(userData);
    const MinMaxAABB& bounds = data.totals.bounds;
    int32_t cell = data.cellSize;
    if (data.totals.records > 0)
    {
        const float side = std::max(bounds.m_Max.x - bounds.m_Min.x, bounds.m_Max.y - bounds.m_Min.y);
        const float scaled = data.bucketSize * side;
        // Infinite or NaN sizes fail the test, and the upper limit keeps the conversion to a
        // 32-bit integer in range.
        if (std::isfinite(scaled) && scaled > float(cell) && scaled < 1e9f)
            cell = int32_t(scaled);
    }
    AssignDepths(data.records, data.totals.records, cell);
}

// Fills the canvas's batch and sub-batch arrays through the pointers in batchOutput, then copies
// out the count and the bounds. None of these may be read before the batch fence has completed.
void BuildBatchesJob(void* userData)
{
    RebuildJobData& data = *static_cast<RebuildJobData*>(userData);
    BuildBatches(data.records, data.items, data.totals.records, data.alpha8, data.linearColorSpace,
                 data.batchOutput);
    *data.subBatchCount = data.batchOutput.subBatchCount;
    *data.bounds = data.batchOutput.bounds;
}

// One float channel of an item's vertices, resolved once for the item: the
// first vertex's bytes, the stride, and how many floats a vertex holds. A
// channel the mesh lacks, or holds in another format, reads as nothing.
struct ChannelReader
{
    // Set for a present channel of any format, not just floats, because byte colours are read
    // straight from this pointer.
    const uint8_t* data = nullptr;
    uint32_t stride = 0;
    int dimension = 0;
    int wanted = 0;
    int format = 0;
    bool floats = false;

    ChannelReader(const VertexData& vertices, int channel, uint32_t firstVertex, int count) : wanted(count)
    {
        if (!vertices.HasChannel(channel))
            return;
        const ChannelInfo& info = vertices.GetChannel(channel);
        format = info.format;
        // The pointer already starts at the item's first vertex, so the index given to Read counts
        // from the item and not from the mesh.
        data = vertices.GetChannelDataPtr(channel, firstVertex);
        stride = vertices.GetChannelStride(channel);
        // A channel wider than the caller asked for is cut to the wanted count: four stored floats
        // read as three for a position.
        dimension = std::min<int>(info.dimension, count);
        floats = data != nullptr && format == kChannelFormatFloat;
    }
    // Overwrites out with vertex v's floats, zeros past the channel's own;
    // false when the channel is not read. Copies of a known size stay
    // inline: this runs for every channel of every vertex.
    template <int N> bool Read(uint32_t v, float (&out)[N]) const
    {
        // The output is left untouched here, so a caller sets its default value before the call
        // and keeps it when the channel is missing.
        if (!floats)
            return false;
        // Widening before the multiplication keeps the byte offset from wrapping at 32 bits.
        const uint8_t* source = data + size_t(v) * stride;
        float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        switch (dimension)
        {
        case 4:
            std::memcpy(values, source, sizeof(float) * 4);
            break;
        case 3:
            std::memcpy(values, source, sizeof(float) * 3);
            break;
        case 2:
            std::memcpy(values, source, sizeof(float) * 2);
            break;
        case 1:
            std::memcpy(values, source, sizeof(float));
            break;
        default:
            break;
        }
        static_assert(N <= 4);
        std::copy(values, values + N, out);
        return true;
    }
};

// Clamps to [0, 1] and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 1.2 gives 255.
uint8_t PackChannel(float value)
{
    value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return uint8_t(value * 255.0f + 0.5f);
}

// An item whose indices leave its vertex range is drawn as nothing: its
// indices all name its first vertex.
bool IndicesInRange(const uint16_t* indices, const GeometryItem& item)
{
    // The end is exclusive: for a first vertex of 100 and four vertices, indices 100 to 103 pass
    // and 104 fails.
    const uint32_t end = item.firstVertex + item.vertexCount;
    for (uint32_t i = 0; i < item.indexCount; ++i)
        if (indices[i] < item.firstVertex || indices[i] >= end)
            return false;
    return true;
}

// A plain mesh has neither a second uv nor tangents: its vertices take the
// canvas vertex's defaults for them.
inline void WritePlainUv1AndTangent(float* out)
{
    // A vertex is laid out as fifteen four-byte slots: position in 0 to 2, normal in 3 to 5,
    // packed colour in 6, first uv in 7 and 8, second uv in 9 and 10, tangent in 11 to 14. Each of
    // the writers has to keep to this layout.
    out[9] = 0.0f;
    out[10] = 0.0f;
    out[11] = 1.0f;
    out[12] = 0.0f;
    out[13] = 0.0f;
    out[14] = -1.0f;
}

#if defined(__SSE2__)
// The plain mesh's vertices (float positions, float or byte colours, float
// uvs; no colour-space change) four lanes at a time: the same products and
// sums in the same order as the scalar loop, so the same bits. The colour's
// clamp to [0, 1] takes a NaN to 0, as the scalar conversion does.
void WritePlainVertices(const Matrix4x4f& m, const float tint[4], const ChannelReader& position,
                        const ChannelReader& color, bool byteColor, const ChannelReader& uv0, uint32_t count,
                        uint8_t* vertexOut)
{
    // The matrix is stored by columns, so each load takes one whole column, and elements 12 to 14
    // hold the translation.
    const __m128 column0 = _mm_loadu_ps(&m[0]);
    const __m128 column1 = _mm_loadu_ps(&m[4]);
    const __m128 column2 = _mm_loadu_ps(&m[8]);
    const __m128 column3 = _mm_loadu_ps(&m[12]);
    const __m128 tints = _mm_loadu_ps(tint);
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 scale = _mm_set1_ps(255.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    for (uint32_t v = 0; v < count; ++v)
    {
        float* out = reinterpret_cast<float*>(vertexOut + size_t(v) * kCanvasVertexStride);
        float p[3];
        std::memcpy(p, position.data + size_t(v) * position.stride, sizeof(p));
        // The additions are nested to match the scalar expression, which sums from left to right.
        // Regrouping them could change the last bits of a position.
        const __m128 placed = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(column0, _mm_set1_ps(p[0])),
                                                               _mm_mul_ps(column1, _mm_set1_ps(p[1]))),
                                                    _mm_mul_ps(column2, _mm_set1_ps(p[2]))),
                                         column3);
        // This stores four floats, so the fourth lands in the normal's first slot. The normal has
        // to be written after it.
        _mm_storeu_ps(out, placed);
        out[3] = 0.0f;
        out[4] = 0.0f;
        out[5] = -1.0f;
        __m128 c;
        if (byteColor)
        {
            // All four colour bytes are fetched in one load, then widened from 8 to 16 to 32 bits
            // by interleaving them with zeros.
            int32_t bytes = 0;
            std::memcpy(&bytes, color.data + size_t(v) * color.stride, sizeof(bytes));
            const __m128i wide = _mm_unpacklo_epi16(
                _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), _mm_setzero_si128()), _mm_setzero_si128());
            c = _mm_mul_ps(_mm_cvtepi32_ps(wide), _mm_set1_ps(1.0f / 255.0f));
        }
        else
        {
            float floats[4];
            // Reading four floats needs a colour channel of four components, which WriteItem
            // checks before it calls this function.
            std::memcpy(floats, color.data + size_t(v) * color.stride, sizeof(floats));
            c = _mm_loadu_ps(floats);
        }
        // The operand order matters: when a value is NaN, the maximum returns its second operand,
        // here zero. Swapping the two would let the NaN through.
        const __m128 clamped = _mm_min_ps(_mm_max_ps(_mm_mul_ps(c, tints), zero), one);
        // Adding a half and truncating rounds the same way as PackChannel, so 0.5 becomes 128 here
        // too.
        const __m128i channels = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(clamped, scale), half));
        // Two narrowing packs bring the four 32-bit channels down to bytes, which leaves red,
        // green, blue and alpha in order in the lowest 32 bits.
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(channels, channels), channels);
        const int32_t colour = _mm_cvtsi128_si32(packed);
        // The packed colour is copied as bits into a float slot. An assignment would convert the
        // integer to a float and destroy it.
        std::memcpy(out + 6, &colour, sizeof(colour));
        std::memcpy(out + 7, uv0.data + size_t(v) * uv0.stride, sizeof(float) * 2);
        WritePlainUv1AndTangent(out);
    }
}
#endif

// Writes one item's indices and transformed vertices at places the caller has already checked for
// room. The indices are tested first, then a short path handles the common vertex layout and a
// general path the rest.
void WriteItem(const GeometryItem& item, uint8_t* vertexOut, uint16_t* indexOut, uint32_t vertexCursor,
               bool linear, std::atomic<int32_t>* skipped)
{
    const SharedMeshData& mesh = *item.meshData;
    const VertexData& vertices = mesh.vertexData;
    // The start is kept in bytes while the indices are 16 bits wide, hence the division by two.
    const uint16_t* indices = mesh.GetIndices() + item.firstIndexByte / 2;
    // Written indices count from the item's base vertex, not from the start of the buffer. With
    // the cursor at 70000 and a base of 68000 the offset is 2000, which fits 16 bits although the
    // cursor does not.
    const uint16_t offset = uint16_t(vertexCursor - item.baseVertex);
    if (!IndicesInRange(indices, item))
    {
        // A job only counts the bad item. WaitForCanvasJobs picks the count up later and logs the
        // error.
        if (skipped != nullptr)
            skipped->fetch_add(1, std::memory_order_relaxed);
        // The item keeps its room in both buffers, because the caller's cursors move past it
        // either way. It is therefore filled with zeroed vertices and triangles that collapse to a
        // point, not left with old contents.
        std::memset(vertexOut, 0, size_t(item.vertexCount) * kCanvasVertexStride);
        for (uint32_t i = 0; i < item.indexCount; ++i)
            indexOut[i] = offset;
        return;
    }
    // Moves an index from the mesh's numbering to the batch's: index 103 with a first vertex of
    // 100 and an offset of 2000 becomes 2003.
    for (uint32_t i = 0; i < item.indexCount; ++i)
        indexOut[i] = uint16_t(indices[i] - item.firstVertex + offset);

    const Matrix4x4f& m = item.matrix;
    const Vector3f column0(m[0], m[1], m[2]);
    const float length = Magnitude(column0);
    // Normals and tangents are multiplied by this to take the matrix's scale out again, judged by
    // its first column alone. A scale of 0.01 gives 100, and a column of almost no length gives 1
    // so that nothing is divided by zero.
    const float inverse = length > 1e-6f ? 1.0f / length : 1.0f;
    const ChannelReader position(vertices, kVertexChannelPosition, item.firstVertex, 3);
    const ChannelReader normal(vertices, kVertexChannelNormal, item.firstVertex, 3);
    const ChannelReader color(vertices, kVertexChannelColor, item.firstVertex, 4);
    const ChannelReader uv0(vertices, kVertexChannelTexCoord0, item.firstVertex, 2);
    const ChannelReader uv1(vertices, kVertexChannelTexCoord1, item.firstVertex, 2);
    const ChannelReader tangent(vertices, kVertexChannelTangent, item.firstVertex, 4);
    // Byte colours do not count as floats for the reader, so the two colour formats are told apart
    // here and bytes are decoded by hand.
    const bool byteColor = color.data != nullptr && color.format == kChannelFormatColor;
    const bool floatColor = color.data != nullptr && color.format == kChannelFormatFloat;
    const float tint[4] = {item.color.r, item.color.g, item.color.b, item.color.a};
    // What nearly every element's mesh holds: three float positions, four
    // float or byte colours and two float uvs, nothing else. The same sums
    // as below, without asking each vertex which channels it has.
    if (position.floats && position.dimension == 3 && uv0.floats && uv0.dimension == 2 && !normal.floats &&
        !uv1.floats && !tangent.floats && (byteColor || (floatColor && color.dimension == 4)))
    {
#if defined(__SSE2__)
        // The vector path has no gamma conversion, so linear colour space takes the scalar loop
        // below.
        if (!linear)
        {
            WritePlainVertices(m, tint, position, color, byteColor, uv0, item.vertexCount, vertexOut);
            return;
        }
#endif
        for (uint32_t v = 0; v < item.vertexCount; ++v)
        {
            float* out = reinterpret_cast<float*>(vertexOut + size_t(v) * kCanvasVertexStride);
            float p[3];
            std::memcpy(p, position.data + size_t(v) * position.stride, sizeof(p));
            out[0] = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
            out[1] = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
            out[2] = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
            out[3] = 0.0f;
            out[4] = 0.0f;
            out[5] = -1.0f;
            float c[4];
            if (byteColor)
            {
                const uint8_t* bytes = color.data + size_t(v) * color.stride;
                for (int k = 0; k < 4; ++k)
                    c[k] = float(bytes[k]) * (1.0f / 255.0f);
            }
            else
            {
                std::memcpy(c, color.data + size_t(v) * color.stride, sizeof(c));
            }
            // The mesh's colour is converted before the tint is applied, and only red, green and
            // blue: alpha is not a gamma-encoded value.
            if (linear)
                for (int k = 0; k < 3; ++k)
                    c[k] = CanvasGammaToLinear(c[k]);
            uint8_t* packed = reinterpret_cast<uint8_t*>(out + 6);
            for (int k = 0; k < 4; ++k)
                packed[k] = PackChannel(c[k] * tint[k]);
            std::memcpy(out + 7, uv0.data + size_t(v) * uv0.stride, sizeof(float) * 2);
            WritePlainUv1AndTangent(out);
        }
        return;
    }
    for (uint32_t v = 0; v < item.vertexCount; ++v)
    {
        float* out = reinterpret_cast<float*>(vertexOut + size_t(v) * kCanvasVertexStride);
        // Missing components stay zero, so a mesh with two-dimensional positions lies in the plane
        // z = 0 before the transform.
        float p[3] = {0.0f, 0.0f, 0.0f};
        position.Read(v, p);
        out[0] = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
        out[1] = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
        out[2] = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
        // A mesh without normals gets this one as it stands, since only a normal read from the
        // mesh goes through the matrix.
        float n[3] = {0.0f, 0.0f, -1.0f};
        if (normal.Read(v, n))
        {
            const float x = n[0], y = n[1], z = n[2];
            // Directions use the three rotation and scale columns only and leave out the
            // translation.
            n[0] = (m[0] * x + m[4] * y + m[8] * z) * inverse;
            n[1] = (m[1] * x + m[5] * y + m[9] * z) * inverse;
            n[2] = (m[2] * x + m[6] * y + m[10] * z) * inverse;
        }
        out[3] = n[0];
        out[4] = n[1];
        out[5] = n[2];
        float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        if (byteColor)
        {
            const uint8_t* bytes = color.data + size_t(v) * color.stride;
            for (int k = 0; k < 4; ++k)
                c[k] = float(bytes[k]) * (1.0f / 255.0f);
        }
        else if (floatColor && color.Read(v, c) && color.dimension < 4)
        {
            // Read fills the components a channel lacks with zeros, which would make a
            // three-component colour fully transparent. Alpha goes back to one.
            c[3] = 1.0f;
        }
        // The default white of a mesh without colours needs no conversion and skips it.
        if ((byteColor || floatColor) && linear)
            for (int k = 0; k < 3; ++k)
                c[k] = CanvasGammaToLinear(c[k]);
        uint8_t* packed = reinterpret_cast<uint8_t*>(out + 6);
        for (int k = 0; k < 4; ++k)
            packed[k] = PackChannel(c[k] * tint[k]);
        float uv[2] = {0.0f, 0.0f};
        uv0.Read(v, uv);
        out[7] = uv[0];
        out[8] = uv[1];
        // Read leaves its output alone when the channel is missing, so without this reset the
        // second uv would repeat the first.
        uv[0] = uv[1] = 0.0f;
        uv1.Read(v, uv);
        out[9] = uv[0];
        out[10] = uv[1];
        float t[4] = {1.0f, 0.0f, 0.0f, -1.0f};
        if (tangent.Read(v, t))
        {
            const float x = t[0], y = t[1], z = t[2];
            // The tangent's fourth component is not part of the direction and is passed on
            // unchanged.
            t[0] = (m[0] * x + m[4] * y + m[8] * z) * inverse;
            t[1] = (m[1] * x + m[5] * y + m[9] * z) * inverse;
            t[2] = (m[2] * x + m[6] * y + m[10] * z) * inverse;
        }
        out[11] = t[0];
        out[12] = t[1];
        out[13] = t[2];
        out[14] = t[3];
    }
}

// The last job of a rebuild: it walks the items in order and writes each one behind the last in
// the device's mapped memory.
void CanvasGeometryJob(void* userData)
{
    RebuildJobData* data = static_cast<RebuildJobData*>(userData);
    // The items, the record total and the validity flags come from the earlier jobs, so nothing of
    // them may be read before this wait ends.
    WaitForJob(data->batchFence);
    uint8_t* vertexOut = static_cast<uint8_t*>(data->output.vertices);
    uint16_t* indexOut = data->output.indices;
    // The capacities come from the memory the device handed over, so a smaller mapping limits the
    // writes.
    const uint32_t vertexCapacity = data->output.vertexSizeOrCount / kCanvasVertexStride;
    const uint32_t indexCapacity = data->output.indexSizeOrCount / 2;
    uint32_t vertexCursor = 0, indexCursor = 0;
    const int count = data->totals.records;
    for (int i = 0; i < count; ++i)
    {
        const GeometryItem& item = data->items[i];
        // Every element has a mesh of its own somewhere in the heap: ask for
        // the next ones' while this one is written.
        if (i + 4 < count && data->items[i + 4].meshData != nullptr)
            __builtin_prefetch(data->items[i + 4].meshData);
        if (i + 2 < count && data->items[i + 2].meshData != nullptr)
        {
            // Following the mesh pointer is cheap at this point, as its cache line was requested
            // two items ago. Item i + 2 still holds its reference, because an item's reference is
            // dropped only when the loop reaches it.
            const SharedMeshData& next = *data->items[i + 2].meshData;
            __builtin_prefetch(next.vertexData.GetDataPtr());
            __builtin_prefetch(next.GetIndices());
        }
        // An invalid item takes no room, so neither cursor moves.
        if (!item.valid)
            continue;
        if (vertexOut != nullptr && indexOut != nullptr &&
            vertexCursor + item.vertexCount <= vertexCapacity &&
            indexCursor + item.indexCount <= indexCapacity)
            WriteItem(item, vertexOut + size_t(vertexCursor) * kCanvasVertexStride, indexOut + indexCursor,
                      vertexCursor, data->linearColorSpace, data->skippedItems);
        // The cursors advance and the reference is released even if the item was not written, so
        // the places of later items do not depend on whether this one fitted.
        vertexCursor += item.vertexCount;
        indexCursor += item.indexCount;
        // Its reference goes while the mesh is still in the cache.
        ThreadSharedObject::Release(item.meshData, kMemVertexData);
    }
    // This job is the last user of the shared record and owns its deletion.
    TavroDelete(data, kMemTempJobAlloc);
}

// A job after another, or right here when the engine runs without a queue.
void RunAfter(JobHandle& handle, JobFunction function, void* userData, JobHandle dependency)
{
    // Running the step at once is correct only because the steps before it ran the same way and
    // are finished. The handle keeps its default value.
    if (GetJobQueue() == nullptr)
    {
        function(userData);
        return;
    }
    SubmitJobAfter(handle, function, userData, dependency);
}

void EnsureBuffers(CanvasBatchData& data, GfxDevice& device, uint32_t vertexBytes, uint32_t indexBytes)
{
    // The declaration is looked up once and kept. If no format is available, the next rebuild
    // tries again.
    if (data.declaration == nullptr)
        if (MeshVertexFormat* format =
                GetMeshVertexFormatManager().GetOrCreateVertexFormatForMask(kCanvasVertexChannels))
            data.declaration = format->GetVertexDeclaration(kCanvasVertexChannels, nullptr);
    if (data.vertexBuffer == nullptr)
        data.vertexBuffer = device.CreateVertexBuffer();
    // Buffers only grow: after a rebuild of 6000 bytes, one of 4000 keeps the larger buffer. The
    // null data reserves room without contents, which the geometry job supplies.
    if (data.vertexBuffer != nullptr && data.vertexBufferBytes < vertexBytes)
    {
        device.UpdateBuffer(data.vertexBuffer, 1, 0, vertexBytes, nullptr);
        data.vertexBufferBytes = vertexBytes;
    }
    if (data.indexBuffer == nullptr)
        data.indexBuffer = device.CreateIndexBuffer();
    if (data.indexBuffer != nullptr && data.indexBufferBytes < indexBytes)
    {
        device.UpdateBuffer(data.indexBuffer, 1, 0, indexBytes, nullptr);
        data.indexBufferBytes = indexBytes;
    }
}

// The world matrix of the root canvas, used for nested canvases too, or the identity when the root
// has no transform.
Matrix4x4f RootWorldMatrix(Canvas& canvas)
{
    Matrix4x4f world = Matrix4x4f::identity;
    if (Transform* root = ComponentTransform(*canvas.GetRootCanvas()))
        root->GetWorldMatrixCached(world);
    return world;
}

void DrawBatch(CanvasBatchData& data, const CanvasBatch& batch)
{
    // The material is looked up by instance id at each draw, so one destroyed since the rebuild
    // makes the batch vanish instead of leaving a dangling pointer.
    Material* material = dynamic_object_cast<Material>(InstanceIDToObject(int32_t(batch.materialInstanceID)));
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
    {
        const VertexChannelsInfo* channels = material->SetPass(pass, GetPassApplyContext());
        if (channels == nullptr || data.vertexBuffer == nullptr || data.indexBuffer == nullptr)
            continue;
        const VertexStream stream{data.vertexBuffer, kCanvasVertexStride};
        // Sub-batches run inside the pass loop, so the material's state is set once a pass and
        // only the property sheet changes between draws.
        for (uint32_t s = batch.firstSubBatch; s < batch.firstSubBatch + batch.subBatchCount; ++s)
        {
            const SubBatch& subBatch = data.subBatches[s];
            if (subBatch.sheet != nullptr)
                device.ApplyPropertySheetCopy(*subBatch.sheet);
            device.DrawBuffers(data.indexBuffer, &stream, 1, &subBatch.range, 1, data.declaration,
                               channels->sourceMask);
        }
    }
}

bool IsEmptyBounds(const MinMaxAABB& bounds)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // One corner still at its starting infinity is enough to call the bounds empty.
    return bounds.m_Min == Vector3f(kInfinity, kInfinity, kInfinity) ||
           bounds.m_Max == Vector3f(-kInfinity, -kInfinity, -kInfinity);
}
} // namespace

CanvasBatchData::CanvasBatchData()
    : batches(kMemRenderer), subBatches(kMemRenderer), bounds(EmptyCanvasBounds())
{
}

// The jobs hold these raw pointers, so a caller must have waited for them. The zero capacity makes
// the next rebuild allocate again.
void CanvasBatchData::ReleaseScratch()
{
    if (records != nullptr)
        TAVRO_FREE(kMemRenderer, records);
    if (items != nullptr)
        TAVRO_FREE(kMemRenderer, items);
    records = nullptr;
    items = nullptr;
    scratchCapacity = 0;
}

CanvasBatchData::~CanvasBatchData()
{
    ReleaseScratch();
    // Walks every slot, not just those the last rebuild used, since unused slots can still hold a
    // property sheet.
    for (SubBatch& slot : subBatches)
        if (slot.sheet != nullptr)
            ThreadSharedObject::Release(slot.sheet, kMemRenderer);
}

void WaitForCanvasBatchJob(Canvas& canvas)
{
    // Enough for reading the batches, sub-batches and bounds. The geometry job may still be
    // writing vertices after this returns.
    WaitForJob(canvas.GetBatchData().batchFence);
}

// Waits for the whole chain, the geometry job included, and then reports what the jobs could not
// draw. Calling it again is cheap, because the geometry handle is zero by then.
void WaitForCanvasJobs(Canvas& canvas)
{
    CanvasBatchData& data = canvas.GetBatchData();
    WaitForJob(data.batchFence);
    if (data.geometryJobHandle != 0 && GfxDeviceExists())
        GetGfxDevice().EndGeometryJob(data.geometryJobHandle);
    data.geometryJobHandle = 0;
    // The exchange reads and clears the count in one step, so skipped items are not counted twice.
    // The error is logged once for a canvas, not at each rebuild.
    const int32_t skipped = data.skippedItems.exchange(0, std::memory_order_relaxed);
    if (skipped > 0 && !data.reportedSkippedItems)
    {
        data.reportedSkippedItems = true;
        ErrorStringObject("A canvas element was not drawn: its vertex or index range lies outside its mesh.",
                          canvas.GetInstanceID());
    }
}

void RebuildBatches(Canvas& canvas, int count, const RenderInstruction* instructions, int32_t vertexTotal,
                    int32_t indexTotal, const RebuildParams& params, float alpha)
{
    CanvasBatchData& data = canvas.GetBatchData();
    // A previous rebuild's jobs write to the same arrays and scratch memory that are reset and
    // reused below.
    WaitForCanvasJobs(canvas);
    data.batches.clear();
    // The sub-batch array itself is not cleared, as its slots may own property sheets. The count
    // says how many are in use.
    data.subBatchCount = 0;
    data.bounds = EmptyCanvasBounds();
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    // Negative totals count as zero, because the cast to unsigned would otherwise ask for an
    // enormous buffer.
    const uint32_t vertexBytes = uint32_t(std::max(vertexTotal, 0)) * kCanvasVertexStride;
    const uint32_t indexBytes = uint32_t(std::max(indexTotal, 0)) * 2;
    EnsureBuffers(data, device, vertexBytes, indexBytes);
    // An empty canvas ends here with no batches but keeps its buffers for the next rebuild.
    if (count <= 0 || vertexTotal <= 0 || indexTotal <= 0)
        return;

    RebuildJobData* job = TavroNew<RebuildJobData>(kMemTempJobAlloc);
    // The pointer is borrowed, not copied: the instruction array has to stay alive and unchanged
    // until the jobs have read it.
    job->instructions = instructions;
    job->instructionCount = count;
    job->notWorldSpace = params.notWorldSpace;
    job->linearColorSpace = UsesLinearColorSpace();
    job->bucketSize = params.bucketSize;
    job->cellSize = params.depthCellSize;
    // Rounds the alpha to a byte: 0.5 gives 128, and values outside [0, 1] end at 0 or 255.
    job->alpha8 = uint8_t(std::clamp(std::floor(alpha * 255.0f + 0.5f), 0.0f, 255.0f));
    job->blockCount = SplitWorkIntoBlockRanges(job->ranges, count, kMinimumInstructionsPerBlock);
    for (int block = 0; block < job->blockCount; ++block)
    {
        // Each block starts where the room reserved for the previous ones ends. Instructions with
        // 0, 3 and 1 sub-meshes reserve 1, 3 and 1 slots, so the next block would start at 5.
        job->blockStart[block] = job->recordCapacity;
        const BlockRange& range = job->ranges[block];
        for (int i = range.startIndex; i < range.startIndex + range.rangeSize; ++i)
            job->recordCapacity += std::clamp(instructions[i].subMeshCount, 1, kRecordsPerInstruction);
    }
    // Records and items are written in full before they are read; fresh
    // memory every rebuild would cost its page faults every rebuild.
    if (job->recordCapacity > data.scratchCapacity)
    {
        // The old scratch memory can go without a copy, since its contents do not outlive a
        // rebuild and no job is using it after the wait above.
        data.ReleaseScratch();
        data.records = static_cast<RenderRecord*>(TAVRO_MALLOC_ALIGNED(
            kMemRenderer, sizeof(RenderRecord) * size_t(job->recordCapacity), alignof(RenderRecord)));
        data.items = static_cast<GeometryItem*>(TAVRO_MALLOC_ALIGNED(
            kMemRenderer, sizeof(GeometryItem) * size_t(job->recordCapacity), alignof(GeometryItem)));
        data.scratchCapacity = job->recordCapacity;
    }
    job->records = data.records;
    job->items = data.items;
    job->batchOutput.batches = &data.batches;
    job->batchOutput.subBatches = &data.subBatches;
    job->subBatchCount = &data.subBatchCount;
    job->bounds = &data.bounds;
    job->skippedItems = &data.skippedItems;

    JobHandle converted, sorted;
    // The combine step belongs to the parallel job and follows its last block, so the converted
    // handle covers both. Without a queue the same order is kept by hand.
    if (GetJobQueue() != nullptr)
        SubmitParallelJob(converted, &ConvertBlockJob, job, job->blockCount, &CombineBlocksJob);
    else
    {
        for (int block = 0; block < job->blockCount; ++block)
            ConvertBlockJob(job, unsigned(block));
        CombineBlocksJob(job);
    }
    RunAfter(sorted, &DepthSortJob, job, converted);
    RunAfter(data.batchFence, &BuildBatchesJob, job, sorted);
    // Must be set before the geometry job is scheduled, which waits on this copy.
    job->batchFence = data.batchFence;

    data.geometryJobHandle = device.AllocateGeometryJobHandle();
    GeometryJobData geometry;
    geometry.handle = data.geometryJobHandle;
    geometry.output = &job->output;
    // Only the bytes this rebuild needs are mapped, though the buffers may be larger.
    geometry.buffers =
        GeometryJobData::BufferPart{data.vertexBuffer, 0, vertexBytes, data.indexBuffer, 0, indexBytes};
    // From here on the job record belongs to the geometry job, which may already have deleted it.
    device.ScheduleGeometryJobs(&CanvasGeometryJob, &geometry, 1);
}

void ReleaseBatchData(Canvas& canvas)
{
    // The batches emitted this frame still name the buffers that go now:
    // they stop drawing before the buffers are deleted, and leave the canvas.
    IntermediateUsers& users = canvas.GetIntermediateUsers();
    users.Notify(kIntermediateSourceDeleted);
    users.UnlinkAll();
    CanvasBatchData& data = canvas.GetBatchData();
    // The geometry job may still be writing into the buffers deleted below, and the batch job into
    // the arrays.
    WaitForCanvasJobs(canvas);
    for (SubBatch& slot : data.subBatches)
        if (slot.sheet != nullptr)
            ThreadSharedObject::Release(slot.sheet, kMemRenderer);
    // Without a device there is nothing left to delete the buffers with, so their pointers are
    // only dropped.
    if (GfxDeviceExists())
    {
        GfxDevice& device = GetGfxDevice();
        if (data.vertexBuffer != nullptr)
            device.DeleteBuffer(data.vertexBuffer);
        if (data.indexBuffer != nullptr)
            device.DeleteBuffer(data.indexBuffer);
    }
    data.vertexBuffer = nullptr;
    data.indexBuffer = nullptr;
    // Zero sizes and null pointers make the next rebuild create and size everything again.
    data.vertexBufferBytes = 0;
    data.indexBufferBytes = 0;
    data.declaration = nullptr;
    data.subBatches.clear_dealloc();
    data.batches.clear_dealloc();
    data.ReleaseScratch();
    data.subBatchCount = 0;
    data.batchFence = JobHandle();
    data.geometryJobHandle = 0;
    data.bounds = EmptyCanvasBounds();
}

// ---- drawing

void DrawOverlayCanvas(Canvas& canvas)
{
    WaitForCanvasJobs(canvas);
    const dynamic_array<Canvas*>& children = canvas.GetChildCanvases();
    CanvasBatchData& data = canvas.GetBatchData();
    // A canvas that draws nothing itself has no markers to place its children by, so they are
    // drawn in list order.
    if (data.batches.empty())
    {
        for (uint64_t i = 0; i < children.size(); ++i)
            DrawOverlayCanvas(*children[i]);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // The first marker in the batches stands for the first child, the second for the second, and
    // so on. This holds only while the child list is in the order of the markers.
    uint64_t nextChild = 0;
    for (uint64_t b = 0; b < data.batches.size(); ++b)
    {
        const CanvasBatch& batch = data.batches[b];
        if (batch.nestedCanvas)
        {
            if (nextChild < children.size())
                DrawOverlayCanvas(*children[nextChild++]);
            continue;
        }
        // The matrices are set for each batch, because a nested canvas drawn in between sets its
        // own.
        device.SetProjectionMatrix(canvas.GetOverlayProjection());
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(Matrix4x4f::identity);
        DrawBatch(data, batch);
    }
}

void DrawOverlayCanvases(int display)
{
    CanvasManager* manager = GetCanvasManagerPtr();
    ScreenManager* screen = GetScreenManager();
    if (manager == nullptr || !GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    const float width = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
    const float height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
    device.SetViewport(RectInt{0, 0, int(std::lround(width)), int(std::lround(height))});
    static int s_ScreenParams = -1;
    // The parameter's index is looked up until it is found and then kept.
    if (s_ScreenParams < 0)
        FindBuiltinVector("_ScreenParams", &s_ScreenParams);
    // The last two components are one plus the size of a pixel, about 1.00052 for a width of 1920.
    // The size test avoids dividing by zero.
    if (s_ScreenParams >= 0 && width > 0.0f && height > 0.0f)
        device.GetBuiltinParamValues().GetVector(s_ScreenParams) =
            Vector4f(width, height, 1.0f + 1.0f / width, 1.0f + 1.0f / height);
    SetGUIZTestMode(8.0f);
    Matrix4x4f ortho;
    // Maps one unit to one pixel, with the origin in a corner of the screen.
    ortho.SetOrtho(0.0f, width, 0.0f, height, -1000.0f, 1000.0f);
    const dynamic_array<Canvas*>& canvases = manager->GetCanvases();
    for (uint64_t i = 0; i < canvases.size(); ++i)
    {
        Canvas& canvas = *canvases[i];
        if (canvas.GetTargetDisplay() != display || canvas.GetEffectiveRenderMode() != kScreenSpaceOverlay)
            continue;
        // The root's world matrix is folded into the projection, which is why the view and world
        // matrices stay the identity while drawing.
        const Matrix4x4f projection = ortho * RootWorldMatrix(canvas);
        canvas.SetOverlayProjection(projection);
        for (Canvas* child : canvas.GetChildCanvases())
            child->SetOverlayProjection(projection);
        DrawOverlayCanvas(canvas);
    }
}

void EmitIntermediateRenderers(Canvas& canvas, Camera* camera, uint16_t& counter, bool fromCameraCallback)
{
    WaitForCanvasJobs(canvas);
    // A camera outside the manager gets nothing in the regular passes, but does when the call is
    // made for that camera explicitly.
    if (camera != nullptr && !fromCameraCallback && !camera->IsAddedToManager())
        return;
    GameObject* gameObject = canvas.GetGameObjectPtr();
    const int layer = gameObject != nullptr ? int(gameObject->GetLayer()) : 0;
    const Matrix4x4f world = RootWorldMatrix(canvas);
    const dynamic_array<Canvas*>& children = canvas.GetChildCanvases();
    CanvasBatchData& data = canvas.GetBatchData();
    if (data.batches.empty())
    {
        for (uint64_t i = 0; i < children.size(); ++i)
            EmitIntermediateRenderers(*children[i], camera, counter, fromCameraCallback);
        return;
    }
    Canvas* sortingRoot = canvas.GetSortingRoot();
    uint64_t nextChild = 0;
    for (uint64_t b = 0; b < data.batches.size(); ++b)
    {
        const CanvasBatch& batch = data.batches[b];
        if (batch.nestedCanvas)
        {
            if (nextChild < children.size())
                EmitIntermediateRenderers(*children[nextChild++], camera, counter, fromCameraCallback);
            continue;
        }
        // The counter is shared by reference with nested canvases, so numbers follow drawing
        // order: a parent's batch gets 1, a nested canvas between its batches 2 and 3, and the
        // parent's next batch 4. It advances even if the batch is then left out.
        ++counter;
        // All batches under one sorting root share that root's bounds, not bounds of their own.
        const MinMaxAABB& bounds = sortingRoot->GetHierarchyBounds();
        if (IsEmptyBounds(bounds))
            continue;
        // The renderer is registered with the canvas's intermediate users, through which
        // ReleaseBatchData reaches it before the buffers go.
        CanvasBatchIntermediateRenderer* renderer = CanvasBatchIntermediateRenderer::Create(
            &canvas.GetIntermediateUsers(), data.vertexBuffer, data.declaration, int(kCanvasVertexStride),
            data.indexBuffer, world, counter, AABB(bounds.GetCenter(), bounds.GetExtent()),
            MaterialReference(int32_t(batch.materialInstanceID)), layer, 0, false,
            camera != nullptr ? &camera->GetIntermediateRenderers() : nullptr);
        if (renderer == nullptr)
            continue;
        const uint32_t rank = uint32_t(uint16_t(sortingRoot->GetSortingLayerRank()));
        const uint32_t order = uint32_t(uint16_t(int32_t(sortingRoot->GetOwnSortingOrder()) + 0x8000));
        // The key holds the layer rank in its upper half and the order in its lower half, both
        // shifted so that signed values compare correctly as unsigned. Rank 0 with order 5 gives
        // 0x80008005, rank 0 with order -1 gives 0x80007FFF, and rank 1 with order -1 gives
        // 0x80017FFF, above both.
        renderer->m_SortingKey = ((rank << 16) ^ 0x80000000u) | order;
        for (uint32_t s = batch.firstSubBatch; s < batch.firstSubBatch + batch.subBatchCount; ++s)
            renderer->AddSubBatch(data.subBatches[s].range, data.subBatches[s].sheet);
    }
}

void EmitCameraCanvases()
{
    CanvasManager* manager = GetCanvasManagerPtr();
    if (manager == nullptr)
        return;
    SetGUIZTestMode(4.0f);
    // One counter runs through all canvases of the pass, so later canvases get higher numbers.
    uint16_t counter = 0;
    const dynamic_array<Canvas*>& canvases = manager->GetCanvases();
    for (uint64_t i = 0; i < canvases.size(); ++i)
    {
        Canvas& canvas = *canvases[i];
        if (canvas.GetEffectiveRenderMode() != kScreenSpaceCamera)
            continue;
        EmitIntermediateRenderers(canvas, canvas.GetRootCanvas()->GetCamera(), counter, false);
    }
}

void EmitWorldCanvases()
{
    CanvasManager* manager = GetCanvasManagerPtr();
    CameraRegistry* registry = GetCameraRegistryPtr();
    if (manager == nullptr)
        return;
    SetGUIZTestMode(4.0f);
    dynamic_array<int32_t> offscreen(kMemTempAlloc), onscreen(kMemTempAlloc);
    if (registry != nullptr)
    {
        // The lists are copied, so the loops below are unaffected if the registry changes
        // meanwhile.
        offscreen = registry->GetOffscreenCameras();
        onscreen = registry->GetOnscreenCameras();
    }
    uint16_t counter = 0;
    const dynamic_array<Canvas*>& canvases = manager->GetCanvases();
    for (uint64_t i = 0; i < canvases.size(); ++i)
    {
        Canvas& canvas = *canvases[i];
        if (canvas.GetEffectiveRenderMode() != kWorldSpace)
            continue;
        // A world-space canvas is emitted once for each camera, offscreen ones first. Ids that no
        // longer name a camera are passed over.
        for (const dynamic_array<int32_t>* list : {&offscreen, &onscreen})
            for (int32_t id : *list)
                if (Camera* camera = dynamic_object_cast<Camera>(InstanceIDToObject(id)))
                    EmitIntermediateRenderers(canvas, camera, counter, false);
    }
}

void EmitCanvasesForCamera(Camera& camera)
{
    CanvasManager* manager = GetCanvasManagerPtr();
    if (manager == nullptr)
        return;
    SetGUIZTestMode(4.0f);
    uint16_t counter = 0;
    const dynamic_array<Canvas*>& canvases = manager->GetCanvases();
    for (uint64_t i = 0; i < canvases.size(); ++i)
    {
        Canvas& canvas = *canvases[i];
        const CanvasRenderMode mode = canvas.GetEffectiveRenderMode();
        // World canvases are emitted for whichever camera asks, camera-space ones only for the
        // camera their root is assigned to, and overlay canvases not at all.
        if (mode == kWorldSpace ||
            (mode == kScreenSpaceCamera && canvas.GetRootCanvas()->GetCamera() == &camera))
            EmitIntermediateRenderers(canvas, &camera, counter, true);
    }
}
} // namespace UI
