/*
 * Cooks triangle and convex meshes into a flat byte format and builds runtime meshes from it;
 * height fields are made straight from their samples. Cooking checks the description before it
 * appends a byte, so refused input adds nothing to the output. Loading repeats the checks on the
 * bytes themselves, because Bullet will later follow the indices without checking them. The stream
 * overloads gather the bytes in memory and use the byte versions. Each runtime object owns its
 * arrays and frees them in its destructor.
 */
#include "platform/physics3d/KitCooking.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/physics3d/KitInternal.h"

namespace physkit
{
namespace
{
constexpr char kTriangleMagic[4] = {'T', 'K', 'T', 'M'};
constexpr char kConvexMagic[4] = {'T', 'K', 'C', 'V'};
// Magic, then four 32-bit words: format version, flip flag, vertex count and triangle count, 20
// bytes in all.
constexpr size_t kTriangleHeaderBytes = 4 + 4 * 4;
// Magic, then version, a zero word and the vertex count, 16 bytes. The zero word puts the count at
// offset 12, as in the triangle header.
constexpr size_t kConvexHeaderBytes = 4 + 3 * 4;

// Low byte first whatever the machine's byte order: 0x01020304 is written as 04 03 02 01.
void PutUInt32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    // Copies the bit pattern, so the value is read back exactly; a pointer cast would break the
    // aliasing rules.
    std::memcpy(&bits, &value, 4);
    PutUInt32(out, bits);
}

uint32_t GetUInt32(const uint8_t* p)
{
    // Works byte by byte, so p needs no alignment. The casts come before the shifts because a
    // promoted signed int could overflow at 24 bits.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float GetFloat(const uint8_t* p)
{
    uint32_t bits = GetUInt32(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

bool FinitePoint(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Reads count points after offset into a new block; null when a value is not finite.
Vec3* ReadPoints(const uint8_t* bytes, size_t offset, uint32_t count)
{
    auto* points = static_cast<Vec3*>(GetFoundation()->Allocate(sizeof(Vec3) * (count == 0 ? 1 : count),
                                                                "MeshVertices", __FILE__, __LINE__));
    if (points == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        // A point takes 12 bytes, so point 2 starts 24 bytes after offset. Nothing here knows the
        // length of the data; the caller must have checked it.
        const uint8_t* p = bytes + offset + size_t(i) * 12;
        points[i] = Vec3{GetFloat(p), GetFloat(p + 4), GetFloat(p + 8)};
        if (!FinitePoint(points[i]))
        {
            // The block is not handed out yet, so it has to be freed here.
            GetFoundation()->Deallocate(points);
            return nullptr;
        }
    }
    return points;
}
} // namespace

Cooking* CreateCooking(uint32_t version, Foundation& foundation, const CookingParams& params)
{
    (void)foundation;
    // A caller built for another kit version gets null, without a report.
    if (version != kKitVersion)
        return nullptr;
    Cooking* cooking = KitNew<Cooking>("Cooking");
    if (cooking != nullptr)
        cooking->m_Params = params;
    return cooking;
}

void Cooking::Release()
{
    KitDelete(this);
}

// Appends to out and keeps what is there. CreateTriangleMesh wants the exact length, so start with
// an empty vector if the whole of it will be loaded.
bool Cooking::CookTriangleMesh(const TriangleMeshDesc& desc, std::vector<uint8_t>& out) const
{
    if (desc.points == nullptr || desc.pointCount == 0 || desc.triangleCount == 0 ||
        (desc.indices16 == nullptr && desc.indices32 == nullptr))
    {
        KIT_REPORT(kErrorInvalidParameter,
                   "Cooking::cookTriangleMesh: the mesh has no vertices or triangles");
        return false;
    }
    for (uint32_t i = 0; i < desc.pointCount; ++i)
    {
        if (!FinitePoint(desc.points[i]))
        {
            KIT_REPORT(kErrorInvalidParameter, "Cooking::cookTriangleMesh: vertex %u is not finite", i);
            return false;
        }
    }
    // Widened before the multiplication, so that on 64-bit targets a large triangle count does not
    // wrap.
    size_t indexCount = size_t(desc.triangleCount) * 3;
    for (size_t i = 0; i < indexCount; ++i)
    {
        // When both index arrays are given, the 16-bit one wins, here and in the writing loop
        // below.
        uint32_t index = desc.indices16 != nullptr ? desc.indices16[i] : desc.indices32[i];
        if (index >= desc.pointCount)
        {
            KIT_REPORT(kErrorInvalidParameter, "Cooking::cookTriangleMesh: index %u is out of range", index);
            return false;
        }
    }
    out.insert(out.end(), kTriangleMagic, kTriangleMagic + 4);
    PutUInt32(out, kCookedFormatVersion);
    // Only a record: the winding is already swapped in the stored indices and the loader does not
    // read this word, so it must not be applied again.
    PutUInt32(out, desc.flipNormals ? 1u : 0u);
    PutUInt32(out, desc.pointCount);
    PutUInt32(out, desc.triangleCount);
    for (uint32_t i = 0; i < desc.pointCount; ++i)
    {
        PutFloat(out, desc.points[i].x);
        PutFloat(out, desc.points[i].y);
        PutFloat(out, desc.points[i].z);
    }
    for (uint32_t t = 0; t < desc.triangleCount; ++t)
    {
        // Indices are stored as 32 bits whatever width came in. With flipped normals, 0, 1, 2 is
        // written as 0, 2, 1.
        uint32_t index[3];
        for (int k = 0; k < 3; ++k)
            index[k] = desc.indices16 != nullptr ? desc.indices16[t * 3 + k] : desc.indices32[t * 3 + k];
        // Flipped normals turn every triangle's winding.
        if (desc.flipNormals)
            std::swap(index[1], index[2]);
        for (uint32_t value : index)
            PutUInt32(out, value);
    }
    return true;
}

// Stores only the corners of the computed hull: points inside it are dropped and faces are not
// written. Like the triangle version, it appends to out.
bool Cooking::CookConvexMesh(const ConvexMeshDesc& desc, std::vector<uint8_t>& out) const
{
    if (desc.points == nullptr || desc.pointCount < 4)
    {
        KIT_REPORT(kErrorInvalidParameter, "Cooking::cookConvexMesh: a hull needs at least 4 vertices");
        return false;
    }
    for (uint32_t i = 0; i < desc.pointCount; ++i)
    {
        if (!FinitePoint(desc.points[i]))
        {
            KIT_REPORT(kErrorInvalidParameter, "Cooking::cookConvexMesh: vertex %u is not finite", i);
            return false;
        }
    }
    btConvexHullComputer hull;
    // Reads the points as packed floats, so Vec3 must stay x, y, z in a row. The two zeros ask for
    // a hull that is not shrunk.
    hull.compute(&desc.points[0].x, sizeof(Vec3), int(desc.pointCount), 0, 0);
    uint32_t count = uint32_t(hull.vertices.size());
    // A closed solid has at least four corners and four faces. Both are counted, since a flat
    // square also has four corners.
    if (count < 4 || hull.faces.size() < 4)
    {
        KIT_REPORT(kErrorInvalidParameter, "Cooking::cookConvexMesh: the points span no volume");
        return false;
    }
    // The limit is on hull corners, not input points, so a dense cloud still passes when few of
    // its points lie on the hull.
    if (count > kMaxConvexVertices)
    {
        KIT_REPORT(kErrorInvalidParameter,
                   "Cooking::cookConvexMesh: the hull has %u vertices, at most %u are allowed", count,
                   kMaxConvexVertices);
        return false;
    }
    out.insert(out.end(), kConvexMagic, kConvexMagic + 4);
    PutUInt32(out, kCookedFormatVersion);
    PutUInt32(out, 0);
    PutUInt32(out, count);
    for (uint32_t i = 0; i < count; ++i)
    {
        PutFloat(out, float(hull.vertices[int(i)].x()));
        PutFloat(out, float(hull.vertices[int(i)].y()));
        PutFloat(out, float(hull.vertices[int(i)].z()));
    }
    return true;
}

TriangleMesh* CreateTriangleMesh(const uint8_t* bytes, size_t length)
{
    // The length test comes before the compare, so short data is never read past its end.
    if (bytes == nullptr || length < kTriangleHeaderBytes || std::memcmp(bytes, kTriangleMagic, 4) != 0)
    {
        KIT_REPORT(kErrorInvalidParameter, "createTriangleMesh: the data is not a cooked triangle mesh");
        return nullptr;
    }
    uint32_t version = GetUInt32(bytes + 4);
    if (version != kCookedFormatVersion)
    {
        KIT_REPORT(kErrorInvalidParameter, "createTriangleMesh: cooked format version %u is not supported",
                   version);
        return nullptr;
    }
    // Offset 8 holds the flip flag, which is skipped.
    uint32_t vertexCount = GetUInt32(bytes + 12);
    uint32_t triangleCount = GetUInt32(bytes + 16);
    // Sizes in 64 bits: the counts come from the data and must not wrap.
    uint64_t needed =
        uint64_t(kTriangleHeaderBytes) + uint64_t(vertexCount) * 12 + uint64_t(triangleCount) * 12;
    // The length must match exactly, so trailing bytes are refused as well as missing ones: 4
    // vertices and 2 triangles need 20 + 48 + 24 = 92 bytes.
    if (vertexCount == 0 || triangleCount == 0 || needed != uint64_t(length))
    {
        KIT_REPORT(kErrorInvalidParameter,
                   "createTriangleMesh: %u vertices and %u triangles do not fit the %zu bytes of data",
                   vertexCount, triangleCount, length);
        return nullptr;
    }
    size_t indexOffset = kTriangleHeaderBytes + size_t(vertexCount) * 12;
    size_t indexCount = size_t(triangleCount) * 3;
    // Done before any allocation, so a bad index can return with nothing to free.
    for (size_t i = 0; i < indexCount; ++i)
    {
        uint32_t index = GetUInt32(bytes + indexOffset + i * 4);
        if (index >= vertexCount)
        {
            KIT_REPORT(kErrorInvalidParameter,
                       "createTriangleMesh: index %u of triangle %zu is past the %u vertices", index, i / 3,
                       vertexCount);
            return nullptr;
        }
    }
    Vec3* vertices = ReadPoints(bytes, kTriangleHeaderBytes, vertexCount);
    if (vertices == nullptr)
    {
        KIT_REPORT(kErrorInvalidParameter, "createTriangleMesh: a vertex is not a finite number");
        return nullptr;
    }
    auto* indices = static_cast<uint32_t*>(
        GetFoundation()->Allocate(sizeof(uint32_t) * indexCount, "MeshIndices", __FILE__, __LINE__));
    // Stays null when the index block failed, so the branch below covers both failures.
    TriangleMesh* mesh = indices != nullptr ? KitNew<TriangleMesh>("TriangleMesh") : nullptr;
    if (mesh == nullptr)
    {
        GetFoundation()->Deallocate(vertices);
        GetFoundation()->Deallocate(indices);
        KIT_REPORT(kErrorOutOfMemory, "createTriangleMesh: out of memory");
        return nullptr;
    }
    for (size_t i = 0; i < indexCount; ++i)
        indices[i] = GetUInt32(bytes + indexOffset + i * 4);
    mesh->m_VertexCount = vertexCount;
    mesh->m_TriangleCount = triangleCount;
    // From here the mesh owns both blocks and its destructor frees them.
    mesh->m_Vertices = vertices;
    mesh->m_Indices = indices;
    // Describes the arrays to Bullet without copying them, so they must stay in place, unchanged,
    // as long as the shape lives.
    btIndexedMesh part;
    part.m_numTriangles = int(triangleCount);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices);
    part.m_triangleIndexStride = 3 * sizeof(uint32_t);
    part.m_numVertices = int(vertexCount);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices);
    part.m_vertexStride = sizeof(Vec3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    mesh->m_Interface = new btTriangleIndexVertexArray();
    mesh->m_Interface->addIndexedMesh(part, PHY_INTEGER);
    // The flags ask for quantized bounds and for the tree to be built now, so the vertices and
    // indices have to be complete by this point.
    mesh->m_Shape = new btBvhTriangleMeshShape(mesh->m_Interface, true, true);
    return mesh;
}

// Users go before what they use: the shape reads through the interface, and the interface points
// into the arrays.
TriangleMesh::~TriangleMesh()
{
    delete m_Shape;
    delete m_Interface;
    GetFoundation()->Deallocate(m_Vertices);
    GetFoundation()->Deallocate(m_Indices);
}

void TriangleMesh::Release()
{
    KitDelete(this);
}

ConvexMesh* CreateConvexMesh(const uint8_t* bytes, size_t length)
{
    if (bytes == nullptr || length < kConvexHeaderBytes || std::memcmp(bytes, kConvexMagic, 4) != 0)
    {
        KIT_REPORT(kErrorInvalidParameter, "createConvexMesh: the data is not a cooked convex mesh");
        return nullptr;
    }
    uint32_t version = GetUInt32(bytes + 4);
    if (version != kCookedFormatVersion)
    {
        KIT_REPORT(kErrorInvalidParameter, "createConvexMesh: cooked format version %u is not supported",
                   version);
        return nullptr;
    }
    uint32_t vertexCount = GetUInt32(bytes + 12);
    uint64_t needed = uint64_t(kConvexHeaderBytes) + uint64_t(vertexCount) * 12;
    // Holds the data to the same corner limits as cooking, and to the exact size: 8 vertices need
    // 16 + 96 = 112 bytes.
    if (vertexCount < 4 || vertexCount > kMaxConvexVertices || needed != uint64_t(length))
    {
        KIT_REPORT(kErrorInvalidParameter, "createConvexMesh: %u vertices do not fit the %zu bytes of data",
                   vertexCount, length);
        return nullptr;
    }
    Vec3* vertices = ReadPoints(bytes, kConvexHeaderBytes, vertexCount);
    if (vertices == nullptr)
    {
        KIT_REPORT(kErrorInvalidParameter, "createConvexMesh: a vertex is not a finite number");
        return nullptr;
    }
    ConvexMesh* mesh = KitNew<ConvexMesh>("ConvexMesh");
    if (mesh == nullptr)
    {
        // The mesh never took the vertices over, so they are freed here.
        GetFoundation()->Deallocate(vertices);
        return nullptr;
    }
    mesh->m_VertexCount = vertexCount;
    mesh->m_Vertices = vertices;
    return mesh;
}

ConvexMesh::~ConvexMesh()
{
    GetFoundation()->Deallocate(m_Vertices);
}

void ConvexMesh::Release()
{
    KitDelete(this);
}
namespace
{
bool WriteAll(const std::vector<uint8_t>& bytes, OutputStream& out)
{
    // A short write counts as a failure; what was already written stays in the stream.
    return out.Write(bytes.data(), uint32_t(bytes.size())) == bytes.size();
}

// Reads to the end of the stream, taking a chunk that is not full as the end: 10000 bytes arrive
// as 4096, 4096 and 1808, and exactly 4096 bytes take a second, empty read. A stream that returns
// less before its end would be cut off there.
std::vector<uint8_t> ReadAll(InputStream& stream)
{
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    for (;;)
    {
        uint32_t n = stream.Read(chunk, sizeof(chunk));
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (n < sizeof(chunk))
            return bytes;
    }
}
} // namespace

// Cooks into memory first, so a refused mesh writes nothing to the stream.
bool Cooking::CookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& out) const
{
    std::vector<uint8_t> bytes;
    return CookTriangleMesh(desc, bytes) && WriteAll(bytes, out);
}

bool Cooking::CookConvexMesh(const ConvexMeshDesc& desc, OutputStream& out) const
{
    std::vector<uint8_t> bytes;
    return CookConvexMesh(desc, bytes) && WriteAll(bytes, out);
}

// Takes everything left in the stream, so the mesh must be the last thing in it. An empty stream
// fails the header check and gives null.
TriangleMesh* CreateTriangleMesh(InputStream& stream)
{
    std::vector<uint8_t> bytes = ReadAll(stream);
    return CreateTriangleMesh(bytes.data(), bytes.size());
}

ConvexMesh* CreateConvexMesh(InputStream& stream)
{
    std::vector<uint8_t> bytes = ReadAll(stream);
    return CreateConvexMesh(bytes.data(), bytes.size());
}

// ---- height fields

HeightField* CreateHeightField(const HeightFieldDesc& desc)
{
    // Two samples a side make the smallest cell. The upper limit of 32768 a side keeps rows *
    // columns within 2^30, so the 32-bit sample indices below cannot wrap.
    if (desc.heights == nullptr || desc.rows < 2 || desc.columns < 2 || desc.rows > 0x8000 ||
        desc.columns > 0x8000)
    {
        KIT_REPORT(kErrorInvalidParameter, "createHeightField: %u x %u samples cannot make a height field",
                   desc.rows, desc.columns);
        return nullptr;
    }
    HeightField* field = KitNew<HeightField>("HeightField");
    field->m_Rows = desc.rows;
    field->m_Columns = desc.columns;
    field->m_Heights = static_cast<float*>(GetFoundation()->Allocate(sizeof(float) * desc.rows * desc.columns,
                                                                     "HeightField", __FILE__, __LINE__));
    // Starts from a real sample rather than 0, so the range is also right when all heights are
    // negative or all are positive.
    field->m_MinHeight = field->m_MaxHeight = float(desc.heights[0]);
    for (uint32_t row = 0; row < desc.rows; ++row)
        for (uint32_t column = 0; column < desc.columns; ++column)
        {
            const float height = float(desc.heights[row * desc.columns + column]);
            // Input runs row by row, storage column by column. With 2 rows and 3 columns, row 0
            // column 2 is read from index 2 and stored at 2 * 2 + 0 = 4; readers of m_Heights must
            // use the stored order.
            field->m_Heights[column * desc.rows + row] = height;
            field->m_MinHeight = std::min(field->m_MinHeight, height);
            field->m_MaxHeight = std::max(field->m_MaxHeight, height);
        }
    return field;
}

HeightField::~HeightField()
{
    GetFoundation()->Deallocate(m_Heights);
}

void HeightField::Release()
{
    KitDelete(this);
}
} // namespace physkit
