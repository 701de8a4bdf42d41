/*
 * Builds and fills the geometry of particles drawn as whole meshes. BuildMeshParticleLayout
 * gathers up to four meshes, holds references on their data, fixes one interleaved vertex format
 * that suits them together and counts the vertices and indices needed. WriteMeshParticles then
 * copies the chosen mesh once per particle into the output, transformed and tinted, and records
 * where each draw segment ends. Both passes pick a particle's mesh from its random seed through
 * ChooseParticleMesh, so their totals agree even when the particles were reordered in between.
 * ReleaseMeshParticleLayout gives the references back and must come after the writing, which still
 * reads the mesh data.
 */
#include "runtime/particles/MeshParticles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/mesh/SharedMeshData.h"
#include "runtime/particles/ParticleCurves.h"
#include "runtime/particles/ParticleGeometry.h"

namespace
{
const uint8_t kSetChannels[4] = {kVertexChannelTexCoord0, kVertexChannelTexCoord1, kVertexChannelTexCoord2,
                                 kVertexChannelTexCoord3};

// A float channel of at least the given width, or null.
const uint8_t* FloatChannel(const VertexData& data, int channel, int minimumDimension, uint32_t& stride,
                            int& dimension)
{
    const ChannelInfo& info = data.GetChannel(channel);
    // On this path stride and dimension are left as the caller set them, so the null pointer is
    // the only sign that the channel can't be used.
    if (info.format != kChannelFormatFloat || info.dimension < minimumDimension)
        return nullptr;
    dimension = info.dimension;
    stride = data.GetChannelStride(channel);
    return data.GetChannelDataPtr(channel, 0);
}

// A set stored in a format other than float counts as absent, giving 0, just as FloatChannel later
// refuses to read it.
uint8_t TexcoordDimension(const VertexData& data, int set)
{
    const ChannelInfo& info = data.GetChannel(kSetChannels[set]);
    return info.format == kChannelFormatFloat ? info.dimension : 0;
}
} // namespace

// The result depends on nothing but the seed and the count, which is what lets the sizing pass and
// the writing pass reach the same mesh separately. A count of 0 also answers 0, so callers must
// make sure that there is a mesh to index.
int ChooseParticleMesh(uint32_t seed, int count)
{
    if (count <= 1)
        return 0;
    uint32_t x = seed - 1135456673u;
    uint32_t y = x * 1790253981u + 1900727103u;
    uint32_t t = x ^ (x << 11);
    uint32_t v = ((y ^ t ^ (t >> 8)) & 0x7FFFFFu) ^ (y >> 19);
    // Only 23 bits are kept, which a float holds exactly, so u lies in 0 to just under 1.
    float u = float(v) * (1.0f / 8388608.0f);
    // Splits 0 to 1 into count equal ranges. With four meshes u = 0.6 falls between 0.5 and 0.75
    // and gives mesh 2; a value right on a border, such as 0.25, goes to the lower mesh because
    // that range is tested first.
    for (int k = 0; k < count; ++k)
        if (float(k) / float(count) <= u && u <= float(k + 1) / float(count))
            return k;
    return 0;
}

void BuildMeshParticleLayout(const MeshParticleSource* meshes, int meshCount,
                             const ParticleStorage& particles, MeshParticleLayout& layout)
{
    // Starting from a blank layout drops the old pointers without releasing them, so a layout that
    // still holds references has to go through ReleaseMeshParticleLayout first.
    layout = MeshParticleLayout();
    int sets = 0;
    for (int m = 0; m < std::min(meshCount, 4); ++m)
    {
        Mesh* mesh = meshes[m].mesh;
        // The first missing or empty mesh ends the list, even if usable ones follow: A, null, B
        // leaves just A. Entries therefore stay packed from 0, as ChooseParticleMesh needs.
        if (mesh == nullptr || mesh->GetVertexCount() == 0)
            break;
        MeshParticleLayout::MeshEntry& entry = layout.meshes[layout.meshCount++];
        entry.shared = mesh->AcquireSharedMeshData();
        // Borrowed, not copied: the source's index array must stay alive and unresized until the
        // job has written its indices.
        entry.indices = meshes[m].indices->data();
        entry.indexCount = uint32_t(meshes[m].indices->size());
        entry.vertexCount = mesh->GetVertexCount();
        for (int j = 0; j < 4; ++j)
        {
            entry.texcoordDimensions[j] = TexcoordDimension(entry.shared->vertexData, j);
            // Tracks the highest set in use, not how many there are. A mesh that has only set 2
            // yields three sets, and the unused ones before it are written as zeros.
            if (entry.texcoordDimensions[j] != 0)
                sets = std::max(sets, j + 1);
        }
        layout.largestVertexCount = std::max(layout.largestVertexCount, entry.vertexCount);
    }
    if (layout.meshCount == 0)
        return;
    layout.texcoordSets = uint16_t(sets);
    for (int j = 0; j < sets; ++j)
    {
        // The meshes share one vertex format, so a set takes the widest dimension found among
        // them, held between 2 and 4. Meshes with 2 and 3 components give 3, and a lone
        // 1-component set is widened to 2.
        uint8_t widest = 2;
        for (int m = 0; m < layout.meshCount; ++m)
            widest = std::max(widest, std::min<uint8_t>(layout.meshes[m].texcoordDimensions[j], 4));
        layout.setDimensions[j] = widest;
    }

    // Segments in storage order; the job cuts them again after its sort.
    MeshParticleSegments& segments = layout.segments;
    uint64_t n = particles.GetCount();
    uint32_t vertices = 0, indices = 0, first = 0;
    bool full = false;
    for (uint64_t i = 0; i < n && !full; ++i)
    {
        const MeshParticleLayout::MeshEntry& mesh =
            layout.meshes[ChooseParticleMesh(particles.randomSeed[i], layout.meshCount)];
        uint32_t end = vertices + mesh.vertexCount;
        // Cuts before the particle that would bring the segment to 0x8000 vertices. With a
        // 10000-vertex mesh three particles reach 30000; the fourth would reach 40000, so the
        // segment ends at particle 3, vertex 30000. WriteMeshParticles must keep the same limit,
        // or the totals would no longer match what it writes.
        if (end >= first + MeshParticleSegments::kSegmentVertices)
        {
            int s = segments.count++;
            segments.endParticle[s] = uint32_t(i);
            segments.endVertex[s] = vertices;
            segments.endIndex[s] = indices;
            first = vertices;
            // Here the eighth segment has just been closed, so there is nowhere to put particle i
            // or those after it, and the totals leave them out.
            if (segments.count == MeshParticleSegments::kMaxSegments)
            {
                WarningString("Mesh particle system has too many vertices - some particles will be ignored");
                full = true;
                break;
            }
        }
        indices += mesh.indexCount;
        vertices = end;
    }
    // Closes the segment still open. With no particles this records one segment with zero ends, so
    // count is at least 1 and the count - 1 lookups below stay in range.
    if (segments.count < MeshParticleSegments::kMaxSegments)
    {
        int s = segments.count++;
        segments.endParticle[s] = uint32_t(n);
        segments.endVertex[s] = vertices;
        segments.endIndex[s] = indices;
    }
    layout.totalVertices = segments.endVertex[segments.count - 1];
    layout.totalIndices = segments.endIndex[segments.count - 1];

    const VertexData& first0 = layout.meshes[0].shared->vertexData;
    bool normals = first0.GetChannel(kVertexChannelNormal).dimension != 0;
    bool tangents = first0.GetChannel(kVertexChannelTangent).dimension != 0;
    // Taken from the first mesh alone; the others follow it and get zeros for what they lack. 130
    // contains the 2 of the normals, so tangents bring a normal channel with them even if the mesh
    // has none.
    layout.normalTangentMask = tangents ? 130u : (normals ? 2u : 0u);
    // One bit per texcoord set, starting at bit 3: two sets give 32 - 8 = 24, which is bits 3 and
    // 4. Position and colour make up the constant 5, since both are written for each vertex.
    layout.channelMask = layout.normalTangentMask | ((8u << sets) - 8u) | 5u;

    uint32_t offset = 0;
    // Appends a channel at the running offset, so the order of the calls is the order in memory.
    // Position, normal, colour and one 2-wide set take 12 + 12 + 4 + 8 = 36 bytes; the largest
    // layout is 108, which fits the 8-bit offset.
    auto place = [&](int channel, uint8_t format, uint8_t dimension, uint32_t bytes)
    {
        layout.channels.channels[channel] = ChannelInfo{0, uint8_t(offset), format, dimension};
        offset += bytes;
    };
    place(kVertexChannelPosition, kChannelFormatFloat, 3, 12);
    if (layout.channelMask & kChannelMaskNormal)
        place(kVertexChannelNormal, kChannelFormatFloat, 3, 12);
    place(kVertexChannelColor, kChannelFormatColor, 4, 4);
    for (int j = 0; j < sets; ++j)
        place(kSetChannels[j], kChannelFormatFloat, layout.setDimensions[j], 4u * layout.setDimensions[j]);
    if (layout.channelMask & kChannelMaskTangent)
        place(kVertexChannelTangent, kChannelFormatFloat, 4, 16);
    layout.stride = uint16_t(offset);
    // Without a device the declaration stays null, while the sizes and offsets are still filled
    // in.
    if (GfxDeviceExists())
        layout.declaration = GetGfxDevice().GetVertexDeclaration(layout.channels);
}

void ReleaseMeshParticleLayout(MeshParticleLayout& layout)
{
    for (int m = 0; m < layout.meshCount; ++m)
        if (layout.meshes[m].shared != nullptr)
        {
            ThreadSharedObject::Release(layout.meshes[m].shared, kMemVertexData);
            // Clearing the pointer makes a second call on the same layout harmless.
            layout.meshes[m].shared = nullptr;
        }
}

namespace
{
// Where each channel of one mesh starts and how far apart its vertices lie. A null pointer means
// the mesh lacks the channel in a readable form, and the writer puts in a default.
struct MeshStreams
{
    const uint8_t* position = nullptr;
    uint32_t positionStride = 0;
    const uint8_t* normal = nullptr;
    uint32_t normalStride = 0;
    const uint8_t* tangent = nullptr;
    uint32_t tangentStride = 0;
    const uint8_t* color = nullptr;
    uint32_t colorStride = 0;
    const uint8_t* texcoord[4] = {};
    uint32_t texcoordStride[4] = {};
    int texcoordDimension[4] = {};
};

MeshStreams StreamsOf(const VertexData& data)
{
    MeshStreams s;
    int dimension = 0;
    s.position = FloatChannel(data, kVertexChannelPosition, 3, s.positionStride, dimension);
    s.normal = FloatChannel(data, kVertexChannelNormal, 3, s.normalStride, dimension);
    s.tangent = FloatChannel(data, kVertexChannelTangent, 4, s.tangentStride, dimension);
    const ChannelInfo& color = data.GetChannel(kVertexChannelColor);
    // Only packed four-byte colours are read, because the writer copies exactly 4 bytes; another
    // format leaves the pointer null and the mesh counts as white.
    if (color.format == kChannelFormatColor && color.dimension == 4)
    {
        s.color = data.GetChannelDataPtr(kVertexChannelColor, 0);
        s.colorStride = data.GetChannelStride(kVertexChannelColor);
    }
    for (int j = 0; j < 4; ++j)
        s.texcoord[j] = FloatChannel(data, kSetChannels[j], 1, s.texcoordStride[j], s.texcoordDimension[j]);
    return s;
}

// Copies the bytes rather than casting the pointer, so the stream needs no particular alignment.
// The product is widened to size_t first to keep it from wrapping at 32 bits.
Vector3f ReadVector(const uint8_t* base, uint32_t stride, uint32_t v)
{
    Vector3f out;
    std::memcpy(&out, base + size_t(v) * stride, sizeof(out));
    return out;
}
} // namespace

void WriteMeshParticles(ParticleGeometryJob& job)
{
    MeshParticleLayout& layout = job.layout;
    const ParticleStorage& particles = *job.storage;
    const ParticleGeometrySettings& settings = job.settings;
    const ParticleRenderAttributes& attributes = job.attributes;
    uint8_t* out = static_cast<uint8_t*>(job.output.vertices);
    uint16_t* indexOut = job.output.indices;
    if (out == nullptr || indexOut == nullptr || layout.meshCount == 0)
        return;
    if (layout.normalTangentMask != 0 && layout.normalTangentMask != 2 && layout.normalTangentMask != 130)
    {
        ErrorString("Invalid normalTangentMask");
        return;
    }
    // The two output fields carry the room on the way in and the amounts written on the way out,
    // so the room is saved before they are overwritten at the end.
    const uint32_t vertexRoom = job.output.vertexSizeOrCount;
    const uint32_t indexRoom = job.output.indexSizeOrCount;
    MeshStreams streams[4];
    for (int m = 0; m < layout.meshCount; ++m)
        streams[m] = StreamsOf(layout.meshes[m].shared->vertexData);
    const ChannelInfo* channels = layout.channels.channels;
    const bool normals = layout.normalTangentMask != 0;
    const bool tangents = layout.normalTangentMask == 130;
    const Vector3f& pivot = job.renderer.pivot;
    const Vector3f& S = settings.particleScale;

    MeshParticleSegments segments;
    uint32_t written = 0, indicesWritten = 0, inSegment = 0;
    uint64_t n = std::min<uint64_t>(particles.GetCount(), attributes.count);
    uint64_t i = 0;
    bool stopped = false;
    for (; i < n; ++i)
    {
        int m = ChooseParticleMesh(particles.randomSeed[i], layout.meshCount);
        const MeshParticleLayout::MeshEntry& mesh = layout.meshes[m];
        const MeshStreams& stream = streams[m];
        // The same limit as in the layout pass, written from the other side. Seven segments may be
        // closed here; the eighth is left for the closing step after the loop, so overflowing it
        // ends the writing.
        if (mesh.vertexCount + inSegment > MeshParticleSegments::kSegmentVertices - 1)
        {
            if (segments.count + 1 >= MeshParticleSegments::kMaxSegments)
            {
                stopped = true;
                break;
            }
            int s = segments.count++;
            segments.endParticle[s] = uint32_t(i);
            segments.endVertex[s] = written;
            segments.endIndex[s] = indicesWritten;
            inSegment = 0;
        }
        // The chunk was sized for the storage's order; a sorted order never
        // needs more, but the room is checked all the same.
        if (written + mesh.vertexCount > vertexRoom || indicesWritten + mesh.indexCount > indexRoom)
        {
            stopped = true;
            break;
        }
        float s = attributes.sizes[i];
        // Mesh space has its y and z swapped against the pivot, with z negated: at size 1 a pivot
        // of (0, 1, 0) becomes (0, 0, 1). It is added before the matrix is applied, so it turns
        // with the particle.
        Vector3f offset(pivot.x * s, -pivot.z * s, pivot.y * s);
        Quaternionf rotation;
        if (particles.keeps3DRotation)
            rotation = EulerToQuaternion(
                Vector3f(particles.rotationX[i], particles.rotationY[i], particles.rotation[i]), kOrderZXY);
        else
        {
            Vector3f axis = particles.keepsRotationAxes ? particles.axisOfRotation[i] : Vector3f(0, 0, 1);
            float length = Magnitude(axis);
            // An axis of almost no length can't be normalised without dividing by nearly zero, so
            // the y axis stands in.
            axis = length > 1e-5f ? axis / length : Vector3f(0, 1, 0);
            rotation = AxisAngleToQuaternion(axis, particles.rotation[i]);
        }
        Matrix4x4f matrix;
        matrix.SetTR(particles.position[i], rotation);
        // Copied before the scale goes in, so normals and tangents are only turned and keep their
        // length.
        Matrix4x4f normalMatrix = matrix;
        Vector3f scale(s * S.x, s * S.y, s * S.z);
        if (!job.localSpace)
            scale = Scale(scale, S);
        matrix.Scale(scale);
        ColorRGBA color = attributes.colors[i];
        int frame = 0;
        float blend = 0.0f;
        // Splits the sheet position into a whole frame and the rest: 0.3 of 16 frames is 4.8, so
        // frame 4 with a blend of 0.8. With no frames array the particle stays on frame 0 but is
        // still mapped into that tile.
        if (settings.sheetEnabled && attributes.frames != nullptr)
        {
            float f = attributes.frames[i] * float(settings.frameCount);
            frame = int(f);
            blend = f - float(frame);
        }
        for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        {
            uint8_t* vertex = out + size_t(written + v) * layout.stride;
            Vector3f p = stream.position != nullptr ? ReadVector(stream.position, stream.positionStride, v)
                                                    : Vector3f::zero;
            Vector3f world = matrix.MultiplyPoint3(p + offset);
            std::memcpy(vertex + channels[kVertexChannelPosition].offset, &world, 12);
            if (normals)
            {
                Vector3f normal =
                    stream.normal != nullptr
                        ? normalMatrix.MultiplyVector3(ReadVector(stream.normal, stream.normalStride, v))
                        : Vector3f::zero;
                std::memcpy(vertex + channels[kVertexChannelNormal].offset, &normal, 12);
            }
            ColorRGBA meshColor(255, 255, 255, 255);
            if (stream.color != nullptr)
                std::memcpy(&meshColor, stream.color + size_t(v) * stream.colorStride, 4);
            ColorRGBA mixed = MultiplyColor8(color, meshColor);
            std::memcpy(vertex + channels[kVertexChannelColor].offset, &mixed, 4);
            for (int j = 0; j < layout.texcoordSets; ++j)
            {
                // Components the mesh lacks stay 0, so a 2-wide mesh in a 4-wide set writes u, v,
                // 0, 0.
                float uv[4] = {0, 0, 0, 0};
                int dimension = stream.texcoord[j] != nullptr ? std::min(stream.texcoordDimension[j], 4) : 0;
                if (dimension > 0)
                    std::memcpy(uv, stream.texcoord[j] + size_t(v) * stream.texcoordStride[j],
                                4u * uint32_t(dimension));
                if (settings.sheetEnabled)
                {
                    // The tests keep a tile count of 0 from dividing by zero.
                    int column = settings.tilesX != 0 ? frame % settings.tilesX : frame;
                    int row = settings.tilesX != 0 ? frame / settings.tilesX : 0;
                    uv[0] = (uv[0] + float(column)) * settings.invTilesX;
                    // Rows count down from the top of the texture. On a 4 by 4 sheet frame 4 is
                    // column 0, row 1, and v runs from 0.5 to 0.75.
                    uv[1] = uv[1] * settings.invTilesY + 1.0f - settings.invTilesY -
                            float(row) * settings.invTilesY;
                    if (dimension >= 3)
                        uv[2] = blend;
                }
                std::memcpy(vertex + channels[kSetChannels[j]].offset, uv, 4u * layout.setDimensions[j]);
            }
            if (tangents)
            {
                float t[4] = {0, 0, 0, 0};
                if (stream.tangent != nullptr)
                    std::memcpy(t, stream.tangent + size_t(v) * stream.tangentStride, 16);
                Vector3f turned = normalMatrix.MultiplyVector3(Vector3f(t[0], t[1], t[2]));
                // The fourth component is a sign for the bitangent, not a direction, so it is
                // passed on unturned.
                float tangent[4] = {turned.x, turned.y, turned.z, t[3]};
                std::memcpy(vertex + channels[kVertexChannelTangent].offset, tangent, 16);
            }
        }
        // Indices count from the segment's first vertex, not from the start of the output, which
        // keeps them within 16 bits. After a cut at vertex 30000 the next particle's index 5 is
        // stored as 5, so a draw must add the previous segment's endVertex.
        for (uint32_t k = 0; k < mesh.indexCount; ++k)
            indexOut[indicesWritten + k] = uint16_t(mesh.indices[k] + inSegment);
        written += mesh.vertexCount;
        inSegment += mesh.vertexCount;
        indicesWritten += mesh.indexCount;
    }
    (void)stopped;
    // Closes the last segment, including when the loop stopped early; i is then the first particle
    // not written. The check in the loop leaves at most seven closed, so this index stays within
    // the eight.
    int s = segments.count++;
    segments.endParticle[s] = uint32_t(i);
    segments.endVertex[s] = written;
    segments.endIndex[s] = indicesWritten;
    job.output.vertexSizeOrCount = written;
    job.output.indexSizeOrCount = indicesWritten;
    // Replaces the storage-order segments with those of the order actually written, whose ends may
    // fall elsewhere when the meshes differ in size.
    layout.segments = segments;
    if (job.segmentsOut != nullptr)
        *job.segmentsOut = segments;
}
