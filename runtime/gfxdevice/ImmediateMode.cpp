/*
 * Collects vertices given one at a time into chunks and draws each chunk when it is full or the
 * primitive ends. Begin fixes the bindings and the primitive type and obtains memory, Vertex
 * appends a copy of the current vertex, and End draws what is left. The memory comes either from
 * the device's dynamic vertex buffer or from a buffer owned here, and one flag selects the same
 * path for obtaining, finishing and drawing. Cubes and spheres are built on top, sent as ordinary
 * immediate primitives through the device.
 */
#include "runtime/gfxdevice/ImmediateMode.h"

#include <algorithm>
#include <cmath>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GraphicsCaps.h"

namespace
{
// Four corners per face, counter-clockwise seen from outside, to be drawn as quads. The
// coordinates are signs that Shape multiplies by size, so size is half the edge length.
const signed char kCubeCorners[24][3] = {
    {-1, -1, 1},  {1, -1, 1},   {1, 1, 1},   {-1, 1, 1},  // +z
    {1, -1, -1},  {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1},  // -z
    {1, -1, 1},   {1, -1, -1},  {1, 1, -1},  {1, 1, 1},   // +x
    {-1, -1, -1}, {-1, -1, 1},  {-1, 1, 1},  {-1, 1, -1}, // -x
    {-1, 1, 1},   {1, 1, 1},    {1, 1, -1},  {-1, 1, -1}, // +y
    {-1, -1, -1}, {1, -1, -1},  {1, -1, 1},  {-1, -1, 1}, // -y
};

constexpr float kSphereRadiusScale = 1.258408f;
constexpr int kDodecahedronTriangles = 36;

// The 108 corners of a regular dodecahedron of circumradius 1, three triangles
// per pentagonal face, each face wound counter-clockwise seen from outside.
struct DodecahedronTable
{
    Vector3f corners[kDodecahedronTriangles * 3];

    DodecahedronTable()
    {
        // With phi about 1.618 and inv about 0.618, inv * inv + phi * phi is 3, the squared length
        // of a (1, 1, 1) corner. The 8 cube corners and the 12 points added below therefore lie on
        // one sphere of radius sqrt(3).
        const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
        const double inv = 1.0 / phi;
        double vertices[20][3];
        int n = 0;
        for (int sx = -1; sx <= 1; sx += 2)
            for (int sy = -1; sy <= 1; sy += 2)
                for (int sz = -1; sz <= 1; sz += 2)
                {
                    vertices[n][0] = sx, vertices[n][1] = sy, vertices[n][2] = sz;
                    ++n;
                }
        for (int a = -1; a <= 1; a += 2)
            for (int b = -1; b <= 1; b += 2)
            {
                double v[3][3] = {{0, a * inv, b * phi}, {a * inv, b * phi, 0}, {a * phi, 0, b * inv}};
                for (int k = 0; k < 3; ++k, ++n)
                    for (int c = 0; c < 3; ++c)
                        vertices[n][c] = v[k][c];
            }
        // Face centres point along the corners of the dual icosahedron.
        double normals[12][3];
        int f = 0;
        for (int a = -1; a <= 1; a += 2)
            for (int b = -1; b <= 1; b += 2)
            {
                double v[3][3] = {{0, a * phi, double(b)}, {double(a), 0, b * phi}, {a * phi, double(b), 0}};
                for (int k = 0; k < 3; ++k, ++f)
                    for (int c = 0; c < 3; ++c)
                        normals[f][c] = v[k][c];
            }
        const double radius = std::sqrt(3.0);
        int out = 0;
        for (int face = 0; face < 12; ++face)
        {
            // The five corners of a face are those reaching furthest along its normal. For the
            // normal (0, phi, 1) they all give about 2.618 and the next corner only 0.618, so the
            // small tolerance absorbs rounding without admitting a sixth. The normals need no unit
            // length for this.
            const double* normal = normals[face];
            double best = -1e30;
            for (int i = 0; i < 20; ++i)
                best = std::max(best, Dot(vertices[i], normal));
            int ring[5] = {};
            int count = 0;
            for (int i = 0; i < 20 && count < 5; ++i)
                if (Dot(vertices[i], normal) > best - 1e-6)
                    ring[count++] = i;
            double centre[3] = {0, 0, 0};
            for (int i = 0; i < 5; ++i)
                for (int c = 0; c < 3; ++c)
                    centre[c] += vertices[ring[i]][c] / 5.0;
            double u[3], w[3];
            for (int c = 0; c < 3; ++c)
                u[c] = vertices[ring[0]][c] - centre[c];
            // w is normal x u, so angles measured from u towards w grow counter-clockwise seen
            // from outside. w is longer than u because the normal is not normalized; that distorts
            // the angles but not their order.
            w[0] = normal[1] * u[2] - normal[2] * u[1];
            w[1] = normal[2] * u[0] - normal[0] * u[2];
            w[2] = normal[0] * u[1] - normal[1] * u[0];
            // The corners lie near 0, 72, 144, -72 and -144 degrees before that distortion, none
            // close to the jump of atan2 at 180, so rounding cannot change the cyclic order.
            std::sort(ring, ring + 5,
                      [&](int a, int b)
                      { return AngleOf(vertices[a], centre, u, w) < AngleOf(vertices[b], centre, u, w); });
            // Splits the pentagon into a fan around its first sorted corner: 0 1 2, 0 2 3 and 0 3
            // 4. Each triangle keeps the winding of the ring.
            for (int t = 0; t < 3; ++t)
            {
                const int fan[3] = {ring[0], ring[t + 1], ring[t + 2]};
                for (int k = 0; k < 3; ++k)
                {
                    const double* p = vertices[fan[k]];
                    corners[out++] =
                        Vector3f(float(p[0] / radius), float(p[1] / radius), float(p[2] / radius));
                }
            }
        }
    }

    static double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
    static double AngleOf(const double* p, const double* centre, const double* u, const double* w)
    {
        double d[3] = {p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]};
        return std::atan2(Dot(d, w), Dot(d, u));
    }
};

const DodecahedronTable& GetDodecahedron()
{
    static const DodecahedronTable table;
    return table;
}

// The immediate vertex: seven float channels of stream 0; no tangent.
const ChannelInfo kImmediateChannels[kVertexChannelCount] = {
    {0, 0, kChannelFormatFloat, 3},  {0, 12, kChannelFormatFloat, 3},
    {0, 24, kChannelFormatFloat, 4}, {0, 40, kChannelFormatFloat, 3},
    {0, 52, kChannelFormatFloat, 3}, {0, 64, kChannelFormatFloat, 3},
    {0, 76, kChannelFormatFloat, 3}, {0, 0, 0, 0},
};

// The offsets in the table must agree with the member order of ImmediateVertex, because vertices
// are stored as that struct and read through this layout. Three floats take 12 bytes and the
// colour 16, so the channels span 88 bytes.
VertexChannelsLayout ImmediateLayout()
{
    VertexChannelsLayout layout;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
        layout.channels[channel] = kImmediateChannels[channel];
    return layout;
}
} // namespace

// The vertex path is chosen from the capability as it stands at construction, whereas Begin asks
// for the default bindings again.
ImmediateModeState::ImmediateModeState(GfxDevice& device)
    : m_Device(device), m_VertexFormat(0, ImmediateLayout(), true),
      m_UseDynamicVBO(GetGraphicsCapabilities().immediateUsesDynamicVBO)
{
    m_DefaultBindings = GetDefaultBindings();
    m_Bindings = m_DefaultBindings;
    ResetCurrentVertex();
    m_Saved = m_Current;
}

VertexChannelBindings ImmediateModeState::GetDefaultBindings() const
{
    // Asked at every primitive: the device fills the capabilities after it
    // constructed this record.
    bool generic = GetGraphicsCapabilities().bindsGenericVertexAttributes;
    VertexChannelBindings bindings;
    bindings.Bind(kVertexChannelPosition, generic ? 12 : 0);
    bindings.Bind(kVertexChannelNormal, generic ? 13 : 2);
    bindings.Bind(kVertexChannelColor, generic ? 14 : 1);
    for (int unit = 0; unit < 4; ++unit)
        bindings.Bind(kVertexChannelTexCoord0 + unit, (generic ? 15 : 4) + unit);
    return bindings;
}

ImmediateModeState::~ImmediateModeState() = default;

// Has to be called while the device can still delete buffers, since the destructor releases
// neither of them. Clearing the pointers makes a second call harmless and lets Begin and
// DrawCollected create the buffers anew. Vertices collected but not yet drawn are dropped.
void ImmediateModeState::ReleaseBuffers()
{
    if (m_OwnVertexBuffer != nullptr)
        m_Device.DeleteBuffer(m_OwnVertexBuffer);
    if (m_QuadIndexBuffer != nullptr)
        m_Device.DeleteBuffer(m_QuadIndexBuffer);
    m_OwnVertexBuffer = nullptr;
    m_QuadIndexBuffer = nullptr;
    m_Write = nullptr;
    m_VertexCount = 0;
}

// Begin calls this last, so texture coordinates set before Begin are lost; attributes belong
// between Begin and the vertices that use them.
void ImmediateModeState::ResetCurrentVertex()
{
    m_Current.position = Vector3f();
    m_Current.normal = Vector3f();
    m_Current.color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    for (Vector3f& uv : m_Current.texCoords)
        uv = Vector3f();
}

VertexChannelsLayout ImmediateModeState::GetVertexLayout(ChannelMask channels) const
{
    return m_VertexFormat.BuildDeclarationLayout(channels, nullptr);
}

void ImmediateModeState::TexCoordAll(float x, float y, float z)
{
    for (Vector3f& uv : m_Current.texCoords)
        uv = Vector3f(x, y, z);
}

void ImmediateModeState::TexCoord(int unit, float x, float y, float z)
{
    if (unit >= 0 && unit < 4)
        m_Current.texCoords[unit] = Vector3f(x, y, z);
}

// Starts an empty chunk with room for kChunkVertices vertices. On failure m_Write is null, and
// nothing may be stored until a later call succeeds.
bool ImmediateModeState::ObtainVertexMemory()
{
    m_VertexCount = 0;
    if (m_UseDynamicVBO)
    {
        // A fresh chunk every time, so that no drawn chunk's record is reused.
        m_Chunk = DynamicVBOChunkHandle();
        if (m_Device.GetDynamicVBO().GetChunk(sizeof(ImmediateVertex), kChunkVertices, 0, m_Type, m_Chunk))
            m_Write = static_cast<ImmediateVertex*>(m_Chunk.vertices);
        else
            m_Write = nullptr;
    }
    else
    {
        m_Write =
            m_OwnVertexBuffer != nullptr
                ? static_cast<ImmediateVertex*>(m_Device.BeginBufferWrite(m_OwnVertexBuffer, 0, kChunkBytes))
                : nullptr;
    }
    return m_Write != nullptr;
}

// A Begin inside an open primitive is ignored, and the first one keeps its type and bindings. The
// owned buffer is created on first use at the size of a full chunk, without contents.
void ImmediateModeState::Begin(GfxPrimitiveType type, const VertexChannelsInfo* bindings)
{
    if (IsOpen())
        return;
    if (!m_UseDynamicVBO && m_OwnVertexBuffer == nullptr)
    {
        m_OwnVertexBuffer = m_Device.CreateVertexBuffer();
        m_Device.UpdateBuffer(m_OwnVertexBuffer, 1, 0, kChunkBytes, nullptr);
    }
    if (bindings == nullptr)
        m_DefaultBindings = GetDefaultBindings();
    m_Bindings = bindings != nullptr ? *bindings : m_DefaultBindings;
    // Must be set before the memory is obtained, because the dynamic buffer is asked for a chunk
    // of this type.
    m_Type = type;
    ObtainVertexMemory();
    ResetCurrentVertex();
}

void ImmediateModeState::Vertex(float x, float y, float z)
{
    if (!IsOpen())
        return;
    m_Current.position = Vector3f(x, y, z);
    AppendCurrentVertex();
}

void ImmediateModeState::AppendCurrentVertex()
{
    m_Write[m_VertexCount++] = m_Current;
    // At a count of 767 this keeps vertex 766, the last but one of the chunk. Vertex 767 is still
    // in m_Current when the chunk is full, so neither has to be read back from memory already
    // handed over.
    if (m_VertexCount == kChunkVertices - 1 && m_Type == kPrimitiveTriangleStrip)
        m_Saved = m_Current;
    if (m_VertexCount < kChunkVertices)
        return;
    // A full chunk: draw it and go on in a new one. 768 is a multiple of every
    // list's vertices per primitive; a strip continues from its last two.
    DrawCollected();
    if (!ObtainVertexMemory())
        return;
    if (m_Type == kPrimitiveTriangleStrip)
    {
        // The next strip triangle needs vertices 766 and 767, which become 0 and 1 of the new
        // chunk. As 766 is even, the alternating winding of the strip carries on unchanged.
        m_Write[0] = m_Saved;
        m_Write[1] = m_Current;
        m_VertexCount = 2;
    }
}

void ImmediateModeState::End()
{
    if (IsOpen())
        DrawCollected();
}

// Hands the chunk back even when it holds no complete primitive; only the draw is skipped then.
// Writing is finished before the draw, with the number of vertices actually stored rather than the
// chunk's capacity.
void ImmediateModeState::DrawCollected()
{
    int primitives = GetPrimitiveCount(m_Type, m_VertexCount, false);
    ChannelMask channels = m_Bindings.sourceMask;
    VertexDeclaration* declaration = m_VertexFormat.GetVertexDeclaration(channels, nullptr, &m_Device);
    if (m_UseDynamicVBO)
    {
        DynamicVBO& vbo = m_Device.GetDynamicVBO();
        vbo.ReleaseChunk(m_Chunk, uint32_t(m_VertexCount), 0);
        if (primitives > 0)
            vbo.DrawChunk(m_Chunk, m_Bindings, channels, declaration, nullptr, 0);
    }
    else
    {
        m_Device.EndBufferWrite(m_OwnVertexBuffer, size_t(m_VertexCount) * sizeof(ImmediateVertex));
        if (primitives > 0)
        {
            VertexStream stream{m_OwnVertexBuffer, uint32_t(sizeof(ImmediateVertex))};
            DrawRange range;
            range.vertexCount = uint32_t(m_VertexCount);
            IndexBuffer* indices = nullptr;
            if (m_Type == kPrimitiveQuads && !GetGraphicsCapabilities().hasNativeQuads)
            {
                if (m_QuadIndexBuffer == nullptr)
                {
                    uint16_t quadIndices[kQuadIndexCount];
                    // Quad q uses vertices 4q to 4q + 3 and becomes two triangles of the same
                    // winding; quad 1 gives 5 6 4 and 6 7 4. The pattern does not depend on the
                    // vertices, so one buffer built on first need serves every later chunk.
                    for (int q = 0; q < kQuadIndexCount / 6; ++q)
                    {
                        uint16_t c = uint16_t(q * 4);
                        uint16_t* out = quadIndices + q * 6;
                        out[0] = uint16_t(c + 1), out[1] = uint16_t(c + 2), out[2] = c;
                        out[3] = uint16_t(c + 2), out[4] = uint16_t(c + 3), out[5] = c;
                    }
                    m_QuadIndexBuffer = m_Device.CreateIndexBuffer();
                    m_Device.UpdateBuffer(m_QuadIndexBuffer, 0, 0, sizeof(quadIndices), quadIndices);
                }
                indices = m_QuadIndexBuffer;
                range.topology = kPrimitiveTriangles;
                // The division drops an incomplete last quad: 10 vertices give 2 quads and 12
                // indices.
                range.indexCount = uint32_t(m_VertexCount / 4 * 6);
            }
            else
            {
                range.topology = m_Type;
            }
            m_Device.DrawBuffers(indices, &stream, 1, &range, 1, declaration, channels);
        }
    }
    m_Write = nullptr;
    m_VertexCount = 0;
}

void ImmediateModeState::Shape(int shape, float x, float y, float z, float size)
{
    if (shape == kImmediateShapeCube)
    {
        // Begin comes before the normal because it may reset the current vertex.
        m_Device.ImmediateBegin(kPrimitiveQuads, nullptr);
        m_Device.ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const signed char* corner : kCubeCorners)
            m_Device.ImmediateVertex(x + corner[0] * size, y + corner[1] * size, z + corner[2] * size);
        m_Device.ImmediateEnd();
    }
    else if (shape == kImmediateShapeSphere)
    {
        // A dodecahedron with its corners at distance 1 has its faces about 0.79465 from the
        // centre. Scaled by 1.258408 the faces lie at distance size, so the solid encloses a
        // sphere of that radius and its corners stick out by about a quarter.
        float radius = kSphereRadiusScale * size;
        m_Device.ImmediateBegin(kPrimitiveTriangles, nullptr);
        m_Device.ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const Vector3f& corner : GetDodecahedron().corners)
            m_Device.ImmediateVertex(x + corner.x * radius, y + corner.y * radius, z + corner.z * radius);
        m_Device.ImmediateEnd();
    }
    else
    {
        ErrorString("Unknown ImmediateShape");
    }
}
