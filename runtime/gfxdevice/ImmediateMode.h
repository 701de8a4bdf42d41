#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/gfxdevice/DynamicVBO.h"
#include "runtime/gfxdevice/MeshVertexFormat.h"
#include "runtime/gfxdevice/VertexChannels.h"

class GfxDevice;

// One immediate-mode vertex (88 bytes): position, normal, colour, and four sets
// of texture coordinates, all floats.
struct ImmediateVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBAf color;
    Vector3f texCoords[4];
};
static_assert(sizeof(ImmediateVertex) == 88, "an immediate vertex is 88 bytes");

enum ImmediateShapeType : int32_t
{
    kImmediateShapeCube = 0,
    kImmediateShapeSphere = 1,
};

// Primitives built vertex by vertex, as the scripting API's GL class builds
// them. The vertices go into the device's dynamic vertex buffer, or into a
// buffer of the record's own when the capabilities say so, in chunks of 768.
class ImmediateModeState
{
public:
    static constexpr int kChunkVertices = 768;
    static constexpr int kChunkBytes = kChunkVertices * int(sizeof(ImmediateVertex));
    static constexpr int kQuadIndexCount = 1152;

    explicit ImmediateModeState(GfxDevice& device);
    ~ImmediateModeState();
    ImmediateModeState(const ImmediateModeState&) = delete;
    ImmediateModeState& operator=(const ImmediateModeState&) = delete;

    void Begin(GfxPrimitiveType type, const VertexChannelsInfo* bindings);
    void Vertex(float x, float y, float z);
    void Normal(float x, float y, float z) { m_Current.normal = Vector3f(x, y, z); }
    void Color(float r, float g, float b, float a) { m_Current.color = ColorRGBAf(r, g, b, a); }
    void TexCoordAll(float x, float y, float z);
    void TexCoord(int unit, float x, float y, float z);
    void End();
    void Shape(int shape, float x, float y, float z, float size);

    // Position, normal and texture coordinates zero, colour white.
    void ResetCurrentVertex();
    // Deletes the record's own buffers.
    void ReleaseBuffers();

    bool IsOpen() const { return m_Write != nullptr; }
    const ImmediateVertex& GetCurrentVertex() const { return m_Current; }
    // Position, normal, colour and texture coordinates 0-3 to the inputs 0, 2,
    // 1 and 4-7, or 12, 13, 14 and 15-18 where generic attributes are bound.
    VertexChannelBindings GetDefaultBindings() const;
    // The declaration layout of the record's vertex format for the given source
    // channels.
    VertexChannelsLayout GetVertexLayout(ChannelMask channels) const;
    const MeshVertexFormat& GetVertexFormat() const { return m_VertexFormat; }

private:
    bool ObtainVertexMemory();
    void AppendCurrentVertex();
    void DrawCollected();

    GfxDevice& m_Device;
    VertexChannelBindings m_Bindings;
    VertexChannelBindings m_DefaultBindings;
    // The immediate vertex's layout; its declarations come from the real device.
    MeshVertexFormat m_VertexFormat;
    VertexBuffer* m_OwnVertexBuffer = nullptr;
    IndexBuffer* m_QuadIndexBuffer = nullptr;
    ImmediateVertex* m_Write = nullptr;
    DynamicVBOChunkHandle m_Chunk;
    int32_t m_VertexCount = 0;
    ImmediateVertex m_Current;
    ImmediateVertex m_Saved;
    GfxPrimitiveType m_Type = kPrimitiveTriangles;
    bool m_UseDynamicVBO;
};
