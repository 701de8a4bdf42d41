#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/physics3d/KitFoundation.h"
#include "platform/physics3d/KitTypes.h"

class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

// Collision meshes: cooked into a versioned byte format and made again from
// those bytes. The reader trusts nothing in the bytes.
//
// Format (little-endian): magic "TKTM" (triangles) or "TKCV" (convex), format
// version (uint32), flags (uint32; triangles: bit 0 flipped normals), vertex
// count (uint32), for triangles the triangle count (uint32), then the vertices
// as three floats each and, for triangles, three uint32 indices per triangle.
namespace physkit
{
constexpr uint32_t kCookedFormatVersion = 1;
constexpr uint32_t kMaxConvexVertices = 256;

// Where cooked bytes go and where a mesh is read from; the caller owns the memory.
class OutputStream
{
public:
    virtual ~OutputStream() = default;
    // The number of bytes taken.
    virtual uint32_t Write(const void* source, uint32_t count) = 0;
};

class InputStream
{
public:
    virtual ~InputStream() = default;
    // The number of bytes read; fewer than asked at the end.
    virtual uint32_t Read(void* destination, uint32_t count) = 0;
};

struct CookingParams
{
    TolerancesScale scale;
    int targetPlatform = 3;
    float skinWidth = 0.025f;
    float areaTestEpsilon = 0.06f;
    float meshSizePerformanceTradeOff = 0.55f;
};

struct TriangleMeshDesc
{
    const Vec3* points = nullptr;
    uint32_t pointCount = 0;
    const uint16_t* indices16 = nullptr; // three per triangle
    const uint32_t* indices32 = nullptr; // used when indices16 is null
    uint32_t triangleCount = 0;
    bool flipNormals = false;
};

struct ConvexMeshDesc
{
    const Vec3* points = nullptr;
    uint32_t pointCount = 0;
};

class Cooking
{
public:
    const CookingParams& GetParams() const { return m_Params; }
    void SetParams(const CookingParams& params) { m_Params = params; }
    // Appends the cooked bytes; false (reported) for a bad description.
    bool CookTriangleMesh(const TriangleMeshDesc& desc, std::vector<uint8_t>& out) const;
    // The hull of the points; false when it has more than 256 vertices or is flat.
    bool CookConvexMesh(const ConvexMeshDesc& desc, std::vector<uint8_t>& out) const;
    // The same into a stream; false as well when the stream takes fewer bytes.
    bool CookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& out) const;
    bool CookConvexMesh(const ConvexMeshDesc& desc, OutputStream& out) const;
    void Release();

private:
    friend Cooking* CreateCooking(uint32_t, class Foundation&, const CookingParams&);
    CookingParams m_Params;
};

Cooking* CreateCooking(uint32_t version, class Foundation& foundation, const CookingParams& params);

class TriangleMesh final : public Base
{
public:
    uint32_t GetNbVertices() const { return m_VertexCount; }
    uint32_t GetNbTriangles() const { return m_TriangleCount; }
    const Vec3* GetVertices() const { return m_Vertices; }
    const uint32_t* GetTriangles() const { return m_Indices; }
    // The source triangle of a cooked one (cooking keeps the order).
    uint32_t GetTriangleRemap(uint32_t triangle) const { return triangle; }
    void Release() override;
    btBvhTriangleMeshShape* GetBulletShape() const { return m_Shape; }

    // Internal: made by CreateTriangleMesh, freed by Release.
    TriangleMesh() = default;
    ~TriangleMesh();

private:
    friend TriangleMesh* CreateTriangleMesh(const uint8_t*, size_t);
    uint32_t m_VertexCount = 0;
    uint32_t m_TriangleCount = 0;
    Vec3* m_Vertices = nullptr;
    uint32_t* m_Indices = nullptr;
    btTriangleIndexVertexArray* m_Interface = nullptr;
    btBvhTriangleMeshShape* m_Shape = nullptr;
};

class ConvexMesh final : public Base
{
public:
    uint32_t GetNbVertices() const { return m_VertexCount; }
    const Vec3* GetVertices() const { return m_Vertices; }
    void Release() override;

    // Internal: made by CreateConvexMesh, freed by Release.
    ConvexMesh() = default;
    ~ConvexMesh();

private:
    friend ConvexMesh* CreateConvexMesh(const uint8_t*, size_t);
    uint32_t m_VertexCount = 0;
    Vec3* m_Vertices = nullptr;
};

// Heights over a grid of rows x columns samples, row by row.
struct HeightFieldDesc
{
    uint32_t rows = 0;    // at least 2
    uint32_t columns = 0; // at least 2
    const int16_t* heights = nullptr;
};

class HeightField final : public Base
{
public:
    uint32_t GetNbRows() const { return m_Rows; }
    uint32_t GetNbColumns() const { return m_Columns; }
    float GetHeight(uint32_t row, uint32_t column) const { return m_Heights[column * m_Rows + row]; }
    float GetMinHeight() const { return m_MinHeight; }
    float GetMaxHeight() const { return m_MaxHeight; }
    // The heights column by column, as Bullet's height field reads them.
    const float* GetBulletHeights() const { return m_Heights; }
    void Release() override;

    // Internal: made by CreateHeightField, freed by Release.
    HeightField() = default;
    ~HeightField();

private:
    friend HeightField* CreateHeightField(const HeightFieldDesc&);
    uint32_t m_Rows = 0;
    uint32_t m_Columns = 0;
    float* m_Heights = nullptr;
    float m_MinHeight = 0;
    float m_MaxHeight = 0;
};

// Null (reported through the foundation) for fewer than two rows or columns,
// a grid too large to address or no heights.
HeightField* CreateHeightField(const HeightFieldDesc& desc);

// From cooked bytes; null (reported through the foundation) when the bytes are
// not a whole, well-formed mesh of this format.
TriangleMesh* CreateTriangleMesh(const uint8_t* bytes, size_t length);
ConvexMesh* CreateConvexMesh(const uint8_t* bytes, size_t length);
// From everything the stream holds.
TriangleMesh* CreateTriangleMesh(InputStream& stream);
ConvexMesh* CreateConvexMesh(InputStream& stream);
} // namespace physkit
