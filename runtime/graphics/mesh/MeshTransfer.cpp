/*
 * Reads and writes a mesh through one template, so that each kind of transfer walks the same field
 * sequence. Transfer handles the general fields and hands indices, weights and vertices to
 * TransferGeometry, which picks the plain or compressed form from the compression setting
 * transferred just before. Byte order is corrected while reading, and older vertex arrays are
 * repacked into the current vertex data. After a read, cached skin data is dropped and the
 * geometry is either validated or, if decoding failed, cleared. A mesh that fails validation is
 * reported and keeps one default submesh.
 */
#include <cstring>
#include <type_traits>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/graphics/mesh/CompressedMesh.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"

// The serialized form: every variant visits the same fields in the same order.
// A mesh stored compressed keeps fields 11-13 empty and its geometry in field
// 14; a duplicate made through serialization copies the plain fields instead.

IMPLEMENT_OBJECT_SERIALIZE(Mesh)

namespace
{
constexpr int32_t kMeshVersion = 8;
// Bit tested in the transfer's flags; when set, TransferGeometry uses the plain fields whatever
// the compression setting is.
constexpr uint32_t kDuplicatingObject = 0x4000;

// Two answers are fixed by the transfer type at compile time; only the tolerant reader has to be
// asked at run time.
template <class TransferFunction> bool StreamIsSwapped(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, SwappedReadTransfer>)
        return true;
    else if constexpr (std::is_same_v<TransferFunction, TolerantReadTransfer>)
        return transfer.ConvertEndianess();
    else
        return false;
}
} // namespace

template <class TransferFunction> void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kMeshVersion);
    constexpr bool kReading = TransferFunction::IsReading();
    // Reading overwrites the shared data in place, so it must first stop being shared with other
    // meshes. The reference to it below is taken only after this step.
    if constexpr (kReading)
        MakeDataUnique();
    // Colours are transferred in their stored order. The flag is remembered here because restoring
    // that order comes before the transfer, and device order is put back once the geometry is
    // done.
    bool colorsInDeviceOrder = (m_MeshStateFlags & kColorsInDeviceOrder) != 0;
    if constexpr (!TransferFunction::IsTypeTreeGeneration())
        RestoreStoredColorOrder(true);

    SharedMeshData& data = *m_SharedData;
    transfer.Transfer(data.subMeshes, "m_SubMeshes", 1);
    transfer.Transfer(m_Shapes, "m_Shapes", 1);
    transfer.Transfer(data.bindPoses, "m_BindPose", 1);
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", 1);
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", 1);
    // Must come before TransferGeometry, which on reading uses the value just loaded to choose
    // between the two forms.
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", 1);
    transfer.Transfer(m_IsReadable, "m_IsReadable", 1);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", 1);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", 1);
    transfer.Align();

    bool geometryOk = true;
    TransferGeometry(transfer);
    if constexpr (kReading)
        geometryOk = m_LoadedGeometryOk;

    if (colorsInDeviceOrder)
        SyncColorOrderWithDevice(true);
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", 1);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", 1);
    m_CollisionMeshes.Transfer(transfer, this);

    if constexpr (kReading)
    {
        // Vertices and indices are marked dirty since both may have been replaced, and caches
        // built from the previous weights no longer apply.
        m_MeshStateFlags |= kVerticesDirty | kIndicesDirty;
        DropSkinDerivedData();
        // A decoding failure goes straight to clearing, because the contents are not fit to be
        // examined by ValidateLoadedGeometry.
        if (!geometryOk)
            ClearGeometryAfterFailedLoad();
        else
            ValidateLoadedGeometry();
    }
}

template <class TransferFunction> void Mesh::TransferGeometry(TransferFunction& transfer)
{
    constexpr bool kReading = TransferFunction::IsReading();
    SharedMeshData& data = *m_SharedData;
    // False for a duplicate even if the mesh has compression set, so copying skips the encoder and
    // decoder.
    bool compressed = m_MeshCompression != 0 && (transfer.GetFlags() & kDuplicatingObject) == 0;
    bool legacyVertices = false;
    // Data of version 5 or lower holds separate vertex arrays; from version 6 on it holds
    // m_VertexData.
    if constexpr (std::is_same_v<TransferFunction, TolerantReadTransfer>)
        legacyVertices = transfer.FieldVersionAtMost(5);
    m_LoadedGeometryOk = true;

    if (!compressed || TransferFunction::IsTypeTreeGeneration())
    {
        transfer.Transfer(data.indexBuffer, "m_IndexBuffer", 1);
        transfer.Align();
        // The index buffer is transferred as bytes, so the transfer cannot swap its 16-bit values
        // itself.
        if constexpr (kReading)
            if (StreamIsSwapped(transfer))
                SwapIndexBytes();
        transfer.Transfer(data.skin, "m_Skin", 1);
        if (legacyVertices)
        {
            if constexpr (std::is_same_v<TransferFunction, TolerantReadTransfer>)
                TransferLegacyVertices(transfer);
        }
        else
        {
            transfer.Transfer(data.vertexData, "m_VertexData", 1);
            transfer.Align();
            if constexpr (kReading)
            {
                // Swapping relies on the layout to find each value, so it is skipped when the
                // layout could not be matched to the data.
                if (data.vertexData.ReadFailed())
                    m_LoadedGeometryOk = false;
                else if (StreamIsSwapped(transfer))
                    data.vertexData.SwapDataBytes();
            }
        }
    }
    else
    {
        // The plain fields of a compressed mesh are empty on the way out and
        // ignored on the way in.
        dynamic_array<uint8_t> indices(kMemTempAlloc);
        dynamic_array<BoneInfluence> skin(kMemTempAlloc);
        VertexData vertexData;
        // These calls mirror the plain branch, alignment included, so that both forms keep the
        // same sequence of fields.
        transfer.Transfer(indices, "m_IndexBuffer", 1);
        transfer.Align();
        transfer.Transfer(skin, "m_Skin", 1);
        transfer.Transfer(vertexData, "m_VertexData", 1);
        transfer.Align();
    }

    CompressedMesh compressedMesh;
    if constexpr (TransferFunction::IsWriting())
        if (compressed)
            CompressMesh(compressedMesh, *this, GetMeshCompressionBits(m_MeshCompression));
    // Transferred in both forms; for an uncompressed mesh it is written as the empty object built
    // above.
    transfer.Transfer(compressedMesh, "m_CompressedMesh", 1);
    if constexpr (kReading)
    {
        // DidReadLastField refers to m_CompressedMesh only while no other transfer comes between.
        // If that field was not read, the geometry already held is left alone.
        if (compressed && transfer.DidReadLastField())
        {
            // A fresh start: nothing of an earlier state survives the decoder.
            data.indexBuffer.clear();
            data.skin.clear();
            VertexData empty;
            data.vertexData.Swap(empty);
            if (!DecompressMesh(compressedMesh, *this))
                m_LoadedGeometryOk = false;
        }
    }
}

// Reads one array per attribute and interleaves them into the current vertex data. The position
// array sets the vertex count, and an empty array means its channel is absent.
template <class TransferFunction> void Mesh::TransferLegacyVertices(TransferFunction& transfer)
{
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<Vector2f> uv(kMemTempAlloc), uv1(kMemTempAlloc);
    dynamic_array<Vector4f> tangents(kMemTempAlloc);
    dynamic_array<Vector3f> normals(kMemTempAlloc);
    dynamic_array<ColorRGBA> colors(kMemTempAlloc);
    transfer.Transfer(vertices, "m_Vertices", 1);
    transfer.Transfer(uv, "m_UV", 1);
    transfer.Transfer(uv1, "m_UV1", 1);
    transfer.Transfer(tangents, "m_Tangents", 1);
    transfer.Transfer(normals, "m_Normals", 1);
    transfer.Transfer(colors, "m_Colors", 1);
    uint32_t count = uint32_t(vertices.size());
    ChannelMask mask = 0;
    mask |= vertices.empty() ? 0 : kChannelMaskPosition;
    mask |= normals.empty() ? 0 : kChannelMaskNormal;
    mask |= tangents.empty() ? 0 : kChannelMaskTangent;
    mask |= uv.empty() ? 0 : kChannelMaskTexCoord0;
    mask |= uv1.empty() ? 0 : kChannelMaskTexCoord1;
    mask |= colors.empty() ? 0 : kChannelMaskColor;
    if (count != GetVertexCount() || mask != GetChannelMask())
        ResizeVertexDataInternal(count, mask, 0, kDefaultChannelFormats, ChooseStreamsLayout());
    VertexData& data = m_SharedData->vertexData;
    auto copy = [&](int channel, const void* source, size_t elementSize, uint64_t length)
    {
        // A null pointer means the channel is not in the layout, so its array is skipped.
        uint8_t* out = data.GetChannelDataPtr(channel);
        if (out == nullptr)
            return;
        uint32_t stride = data.GetChannelStride(channel);
        // The smaller length keeps both sides in bounds: with 8 positions and 12 coordinates, 8
        // are copied; with 8 positions and 6 normals, 6 are.
        uint64_t n = length < count ? length : count;
        for (uint64_t v = 0; v < n; ++v)
            std::memcpy(out + v * stride, static_cast<const uint8_t*>(source) + v * elementSize, elementSize);
    };
    // The sizes are those of the packed source elements: 12 for three floats, 16 for four, 8 for
    // two and 4 for a colour.
    copy(kVertexChannelPosition, vertices.data(), 12, vertices.size());
    copy(kVertexChannelNormal, normals.data(), 12, normals.size());
    copy(kVertexChannelTangent, tangents.data(), 16, tangents.size());
    copy(kVertexChannelTexCoord0, uv.data(), 8, uv.size());
    copy(kVertexChannelTexCoord1, uv1.data(), 8, uv1.size());
    copy(kVertexChannelColor, colors.data(), 4, colors.size());
}

void Mesh::SwapIndexBytes()
{
    uint16_t* indices = m_SharedData->GetIndices();
    // Swaps in place, turning 0x0102 into 0x0201, so it must run exactly once per load.
    for (uint32_t i = 0; i < m_SharedData->GetIndexCount(); ++i)
        indices[i] = __builtin_bswap16(indices[i]);
}

// Leaves a consistent empty mesh: no vertices, indices, weights, bind poses or shapes, zero bounds
// and a single default submesh.
void Mesh::ClearGeometryAfterFailedLoad()
{
    SharedMeshData& data = *m_SharedData;
    VertexData empty;
    data.vertexData.Swap(empty);
    data.indexBuffer.clear_dealloc();
    data.skin.clear_dealloc();
    data.bindPoses.clear_dealloc();
    data.subMeshes.clear();
    data.subMeshes.push_back(SubMesh());
    m_Shapes.Clear();
    m_LocalAABB = AABB::zero;
    DropSkinDerivedData();
}

// Checks that ranges and references stay inside the arrays they point into. On a problem it
// reports one message, clears the geometry and returns false.
bool Mesh::ValidateLoadedGeometry()
{
    SharedMeshData& data = *m_SharedData;
    const char* problem = nullptr;
    uint32_t vertexCount = data.vertexData.GetVertexCount();
    uint64_t indexBytes = data.indexBuffer.size();
    if (data.vertexData.ReadFailed())
        problem = "its vertex layout does not describe its vertex data";
    else if (indexBytes % 2 != 0)
        problem = "its index buffer holds an odd number of bytes";
    for (uint64_t i = 0; problem == nullptr && i < data.subMeshes.size(); ++i)
    {
        const SubMesh& subMesh = data.subMeshes[i];
        // The unsigned cast also catches negative topologies. The range sum is done in 64 bits so
        // that it cannot wrap: start 6 with 3 indices ends at byte 12, which fits a 12-byte buffer
        // but not one of 10. An empty submesh may start right at the end.
        if (uint32_t(subMesh.topology) > kPrimitivePoints)
            problem = "a submesh has an unknown topology";
        else if (subMesh.firstByte % 2 != 0 ||
                 (subMesh.indexCount != 0 &&
                  uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2 > indexBytes) ||
                 (subMesh.indexCount == 0 && subMesh.firstByte > indexBytes))
        {
            // A mesh that freed its indices after loading keeps its ranges.
            if (indexBytes != 0 || m_IsReadable || m_KeepIndices)
                problem = "a submesh's index range lies outside the index buffer";
        }
    }
    // Reached only after the byte count was found even, so the 16-bit view covers the whole
    // buffer. With 4 vertices, indices 0 to 3 pass.
    if (problem == nullptr && !data.indexBuffer.empty())
    {
        const uint16_t* indices = data.GetIndices();
        for (uint32_t i = 0; i < data.GetIndexCount(); ++i)
        {
            if (indices[i] >= vertexCount)
            {
                problem = "an index refers to a vertex the mesh does not have";
                break;
            }
        }
    }
    // No weights at all is valid. Only their number is checked here; the bone indices are checked
    // by CheckBoneIndices when bone boxes are requested.
    if (problem == nullptr && !data.skin.empty() && data.skin.size() != vertexCount)
        problem = "its bone weights are not one per vertex";
    if (problem == nullptr)
    {
        const BlendShapeData& shapes = m_Shapes;
        for (const BlendShapeVertex& vertex : shapes.vertices)
            if (vertex.index >= vertexCount)
                problem = "a blend-shape vertex refers to a vertex the mesh does not have";
        for (const MeshBlendShape& shape : shapes.shapes)
            if (uint64_t(shape.firstVertex) + shape.vertexCount > shapes.vertices.size())
                problem = "a blend shape's vertex range lies outside its vertices";
        // Negative values are refused before the casts, since a frame index of -1 with a count of
        // 1 would wrap to 0 and pass the range test.
        for (const MeshBlendShapeChannel& channel : shapes.channels)
            if (channel.frameIndex < 0 || channel.frameCount < 0 ||
                uint64_t(channel.frameIndex) + uint64_t(channel.frameCount) > shapes.shapes.size())
                problem = "a blend-shape channel's frames lie outside its shapes";
        // An empty weight array is accepted; otherwise there must be one weight for each entry in
        // shapes.
        if (problem == nullptr && !shapes.fullWeights.empty() &&
            shapes.fullWeights.size() != shapes.shapes.size())
            problem = "its blend-shape weights are not one per frame";
    }
    if (problem == nullptr)
        return true;
    ReportMessageFormat(kLogModeError, GetInstanceID(), __LINE__,
                        "The mesh '%s' is corrupt: %s. It is loaded without geometry.", GetName(), problem);
    ClearGeometryAfterFailedLoad();
    return false;
}
