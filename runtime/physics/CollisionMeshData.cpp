#include "runtime/physics/CollisionMeshData.h"

#include <cmath>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneQueries.h"

namespace
{
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

bool IsNonFinite(float value)
{
    return (FloatBits(value) & 0x7F800000u) == 0x7F800000u;
}

uint32_t HashPosition(const Vector3f& v)
{
    uint32_t h = (FloatBits(v.x) + 11u * FloatBits(v.y) - 17u * FloatBits(v.z)) & 0x7FFFFFFFu;
    return h ^ (h >> 12) ^ (h >> 22);
}

void LogMeshMessage(const Mesh& mesh, uint32_t mode, const EngineString& text)
{
    EngineString message = text + " " + GetMeshDescriptionForMessages(mesh);
    ReportMessage(message.c_str(), 0, "", __LINE__, mode, mesh.GetInstanceID());
}

// Welds equal positions in one pass through a chained hash table.
void WeldPositions(dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& remap)
{
    uint32_t count = uint32_t(positions.size());
    uint32_t tableSize = 1;
    while (tableSize < count)
        tableSize <<= 1;
    dynamic_array<uint32_t> heads(kMemTempAlloc);
    heads.resize_initialized(tableSize, 0xFFFFFFFFu);
    dynamic_array<uint32_t> next(kMemTempAlloc);
    next.resize_initialized(count, 0xFFFFFFFFu);
    remap.resize_uninitialized(count);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vector3f v = positions[i];
        uint32_t bucket = HashPosition(v) & (tableSize - 1);
        uint32_t found = 0xFFFFFFFFu;
        for (uint32_t k = heads[bucket]; k != 0xFFFFFFFFu; k = next[k])
            if (positions[k].x == v.x && positions[k].y == v.y && positions[k].z == v.z)
            {
                found = k;
                break;
            }
        if (found != 0xFFFFFFFFu)
        {
            remap[i] = found;
            continue;
        }
        positions[kept] = v;
        next[kept] = heads[bucket];
        heads[bucket] = kept;
        remap[i] = kept++;
    }
    positions.resize_uninitialized(kept);
}
} // namespace

// ---- MemoryStream

MemoryStream::MemoryStream(const uint8_t* block, uint32_t size)
    : m_Block(const_cast<uint8_t*>(block)), m_Owns(false), m_Length(size), m_BlockSize(size)
{
}

MemoryStream::MemoryStream(uint32_t size) : m_Owns(true), m_BlockSize(size)
{
    m_Block = static_cast<uint8_t*>(
        LabelledAlloc(kMemFile, size != 0 ? size : 1, kDefaultMemAlignment, 0, __FILE__, __LINE__));
}

MemoryStream::~MemoryStream()
{
    if (m_Owns)
        LabelledFree(kMemFile, m_Block);
}

uint32_t MemoryStream::Write(const void* source, uint32_t count)
{
    // A wrapped block is the caller's: nothing is written into it.
    if (!m_Owns)
        return 0;
    if (uint64_t(m_Length) + count >= m_BlockSize)
    {
        uint32_t growth = count <= 4096 ? 4096 : 2 * count;
        uint32_t size = m_BlockSize + growth;
        auto* block =
            static_cast<uint8_t*>(LabelledAlloc(kMemFile, size, kDefaultMemAlignment, 0, __FILE__, __LINE__));
        if (block == nullptr)
            return 0;
        std::memcpy(block, m_Block, m_Length);
        LabelledFree(kMemFile, m_Block);
        m_Block = block;
        m_BlockSize = size;
    }
    std::memcpy(m_Block + m_Length, source, count);
    m_Length += count;
    return count;
}

uint32_t MemoryStream::Read(void* destination, uint32_t count)
{
    // Bounded by what was written: the rest of a grown block holds nothing.
    uint32_t available = m_Length > m_ReadPosition ? m_Length - m_ReadPosition : 0;
    if (count > available)
        count = available;
    std::memcpy(destination, m_Block + m_ReadPosition, count);
    m_ReadPosition += count;
    return count;
}

// ---- messages

const char* GetTopologyName(int topology)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return "Triangles";
    case kPrimitiveTriangleStrip:
        return "TriangleStrip";
    case kPrimitiveQuads:
        return "Quads";
    case kPrimitiveLines:
        return "Lines";
    case kPrimitiveLineStrip:
        return "LineStrip";
    case kPrimitivePoints:
        return "Points";
    default:
        return "Unknown type";
    }
}

EngineString GetMeshDescriptionForMessages(const Mesh& mesh)
{
    EngineString text;
    Object* owner =
        mesh.GetInstanceOwnerID() != 0 ? FindLiveObjectByInstanceID(mesh.GetInstanceOwnerID()) : nullptr;
    if (owner != nullptr)
        text = FormatHierarchyPathForLog(owner);
    text += ", Mesh asset path \"\" Mesh name \"";
    text += mesh.GetName();
    text += "\"";
    return text;
}

// ---- extraction and cooking

bool ExtractCollisionData(const Mesh& mesh, dynamic_array<Vector3f>& positions,
                          dynamic_array<uint16_t>& indices, dynamic_array<uint32_t>& remap)
{
    uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    if (!mesh.IsReadable())
    {
        LogMeshMessage(
            mesh, kLogModeError,
            "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible.");
        return false;
    }
    positions.resize_uninitialized(vertexCount);
    mesh.ExtractVertices(positions.data());
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        const Vector3f& v = positions[i];
        if (IsNonFinite(v.x) || IsNonFinite(v.y) || IsNonFinite(v.z))
        {
            char text[256];
            std::snprintf(
                text, sizeof(text),
                "Collision mesh vertex at index %i contains a non-finite value (%f, %f, %f). This might "
                "cause a crash.",
                int(i), double(v.x), double(v.y), double(v.z));
            LogMeshMessage(mesh, kLogModeWarningWithPosition, text);
            break;
        }
    }

    indices.clear();
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& subMesh = mesh.GetSubMesh(s);
        char text[512];
        if (subMesh.indexCount == 0 || mesh.GetSubMeshIndexPointer(s) == nullptr)
        {
            std::snprintf(text, sizeof(text), "Failed getting triangles. Submesh %u has no indices.", s);
            LogMeshMessage(mesh, kLogModeError, text);
            return false;
        }
        if (subMesh.topology != kPrimitiveTriangles && subMesh.topology != kPrimitiveTriangleStrip)
        {
            std::snprintf(
                text, sizeof(text),
                "Failed to extract collision data: Submesh %u uses unsupported primitive type \"%s\". "
                "Please use either \"%s\" or \"%s\".%s",
                s, GetTopologyName(subMesh.topology), "TriangleStrip", "Triangles",
                subMesh.topology == kPrimitiveQuads
                    ? " Please make sure you have unchecked \"Keep Quads\" on your model's Import "
                      "Settings."
                    : "");
            LogMeshMessage(mesh, kLogModeError, text);
            return false;
        }
        triangles.clear();
        mesh.AppendSubMeshTriangles(triangles, s);
        for (uint32_t index : triangles)
        {
            // An index past the vertices would send the weld and the kit out of bounds.
            if (index >= vertexCount)
            {
                std::snprintf(text, sizeof(text),
                              "Failed to extract collision data: Submesh %u has the index %u, at or past the "
                              "vertex count %u.",
                              s, index, vertexCount);
                LogMeshMessage(mesh, kLogModeError, text);
                return false;
            }
            indices.push_back(uint16_t(index));
        }
    }

    WeldPositions(positions, remap);
    for (uint16_t& index : indices)
        index = uint16_t(remap[index]);
    return true;
}

bool CookCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& transform, int scaleFlags,
                       physkit::OutputStream& output)
{
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint32_t> remap(kMemTempAlloc);
    if (!ExtractCollisionData(mesh, positions, indices, remap))
        return false;
    if (scaleFlags != 0)
        for (Vector3f& position : positions)
            position = transform.MultiplyVector3(position);
    physkit::Cooking* cooking = GetPhysicsCooking();
    if (cooking == nullptr)
        return false;
    static_assert(sizeof(Vector3f) == sizeof(physkit::Vec3), "positions go to the kit as they are");
    if (convex)
    {
        physkit::ConvexMeshDesc desc;
        desc.points = reinterpret_cast<const physkit::Vec3*>(positions.data());
        desc.pointCount = uint32_t(positions.size());
        return cooking->CookConvexMesh(desc, output);
    }
    physkit::TriangleMeshDesc desc;
    desc.points = reinterpret_cast<const physkit::Vec3*>(positions.data());
    desc.pointCount = uint32_t(positions.size());
    desc.indices16 = indices.data();
    desc.triangleCount = uint32_t(indices.size() / 3);
    desc.flipNormals = (scaleFlags & kCollisionScaleFlipNormals) != 0;
    return cooking->CookTriangleMesh(desc, output);
}
