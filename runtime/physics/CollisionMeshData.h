#pragma once

#include <cstdint>

#include "platform/physics3d/KitCooking.h"
#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Vector3f.h"

class Matrix4x4f;
class Mesh;

// A block of memory the cooking writes into and the kit reads a mesh from.
// Over a caller's block it only wraps it; made empty it owns a block that
// grows as bytes are written. Reads never pass the written length.
class MemoryStream : public physkit::OutputStream, public physkit::InputStream
{
public:
    // Wraps bytes the caller keeps; all of them count as written.
    MemoryStream(const uint8_t* block, uint32_t size);
    // Owns a block of the size (0 allowed) under the file label.
    explicit MemoryStream(uint32_t size);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    uint32_t Write(const void* source, uint32_t count) override;
    uint32_t Read(void* destination, uint32_t count) override;

    const uint8_t* GetData() const { return m_Block; }
    uint32_t GetLength() const { return m_Length; }
    uint32_t GetBlockSize() const { return m_BlockSize; }

private:
    uint8_t* m_Block = nullptr;
    bool m_Owns = false;
    uint32_t m_ReadPosition = 0;
    uint32_t m_Length = 0;
    uint32_t m_BlockSize = 0;
};

// The name of a mesh topology in messages ("Triangles", ..., "Unknown type").
const char* GetTopologyName(int topology);

// What every collision-mesh message ends with: where the mesh is used and its name.
EngineString GetMeshDescriptionForMessages(const Mesh& mesh);

// The mesh's positions, welded (equal positions become the first of them), and
// its triangles as 16-bit indices into them, strips made into lists; remap
// takes an old vertex index to its welded one. False, with the reason logged,
// for a mesh that cannot give collision data.
bool ExtractCollisionData(const Mesh& mesh, dynamic_array<Vector3f>& positions,
                          dynamic_array<uint16_t>& indices, dynamic_array<uint32_t>& remap);

// Scale flags of a collision mesh; bit 2 (a negative scale) flips a triangle
// mesh's normals.
constexpr int kCollisionScaleFlipNormals = 4;

// Extracts and cooks the mesh as a convex hull or a triangle mesh. With scale
// flags the positions go through the matrix's rotation and scale first.
bool CookCollisionMesh(const Mesh& mesh, bool convex, const Matrix4x4f& transform, int scaleFlags,
                       physkit::OutputStream& output);
