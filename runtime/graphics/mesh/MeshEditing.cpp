/*
 * Replaces a mesh's vertex channels, indices, submeshes and bounds, then records what is dirty and
 * tells the mesh's listeners. Edits take one of two routes. The general one goes through
 * MakeDataUnique, may reshape the vertex data, and copies the input in. The short one writes at
 * addresses kept from an earlier look, provided the payload's reference count is 1 and its edit
 * stamp still matches. MakeDataUnique takes a new stamp, so a general edit makes the next short
 * one look the addresses up again. Index edits keep the submeshes' ranges back to back in one
 * 16-bit buffer.
 */
#include <algorithm>
#include <bit>
#include <cstring>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/mesh/Mesh.h"

// The operations scripts and other subsystems build geometry with. Each makes
// the payload its own first, changes it, marks what changed and notifies.

namespace
{
// A vertex count of 65535 makes 65534 the highest index, so an index that passes the range check
// fits the 16-bit buffer.
constexpr uint32_t kMaxVertexCount = 65535;

const char* const kOutOfBounds =
    "Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.";

// The argument fills the %s of the message with the property's name. Callers return straight
// after, before touching the channel.
void ReportOutOfBounds(const char* what)
{
    ReportMessageFormat(kLogModeError, 0, __LINE__, kOutOfBounds, what);
}

// The record never moves: edits read it without the look-up's guard.
const GraphicsCapabilities& g_MeshEditingCaps = GetGraphicsCapabilities();
} // namespace

// Sets the mesh's vertex count as well as its positions, where the normal, tangent, uv and colour
// setters demand an array of the current count. Both refusals come before MakeDataUnique, so a
// refused call leaves the payload, its stamp and the flags as they were.
void Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    uint32_t oldCount = GetVertexCount();
    if (count > kMaxVertexCount)
    {
        // The text names the old limit; the bound is 65535.
        ErrorStringObject("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.",
                          GetInstanceID());
        return;
    }
    // Only a shrink can strand an index, so growth skips the scan. With indices 0 1 2 2 1 3, going
    // from 4 vertices to 3 is refused because index 3 would have no vertex, while going to 5 needs
    // no look.
    if (count < oldCount)
    {
        uint32_t indexCount = m_SharedData->GetIndexCount();
        const uint16_t* indices = m_SharedData->GetIndices();
        for (uint32_t i = 0; i < indexCount; ++i)
        {
            if (indices[i] >= count)
            {
                ErrorStringObject(
                    "Mesh.vertices is too small. The supplied vertex array has less vertices than "
                    "are referenced by the triangles array.",
                    GetInstanceID());
                return;
            }
        }
    }
    MakeDataUnique();
    if (count != oldCount)
    {
        ResizeVertexDataInternal(count, GetChannelMask() | kChannelMaskPosition, 0, kDefaultChannelFormats,
                                 ChooseStreamsLayout());
        // Vertices added at the end have no values yet in the channels other than position.
        // Growing from 4 to 6 fills entries 4 and 5 with defaults there; the positions are left
        // out because the loop below writes them.
        ChannelMask others = GetChannelMask() & ~kChannelMaskPosition;
        if (oldCount != 0 && count > oldCount && others != 0)
            m_SharedData->vertexData.FillChannelsWithDefaults(oldCount, count - oldCount, others);
    }
    // With an unchanged count the resize above did not run, so a mesh lacking a position channel
    // gets it here.
    if (!m_SharedData->vertexData.HasChannel(kVertexChannelPosition))
        ResizeVertexDataInternal(count, GetChannelMask() | kChannelMaskPosition, 0, kDefaultChannelFormats,
                                 ChooseStreamsLayout());
    // Null here means the channel is not float or has fewer than three components. The iterator
    // has to be taken after the resizes, which can move the data, and again after the format
    // change below.
    StrideIterator<Vector3f> out =
        GetChannelStrideIterator<Vector3f>(kVertexChannelPosition, kChannelFormatFloat, 3);
    if (out.IsNull() && count != 0)
    {
        // An existing position channel of another format becomes floats.
        SetChannelFormat(kVertexChannelPosition, kChannelFormatFloat, 3);
        out = GetChannelStrideIterator<Vector3f>(kVertexChannelPosition, kChannelFormatFloat, 3);
    }
    uint32_t copy = count < GetVertexCount() ? count : GetVertexCount();
    for (uint32_t v = 0; v < copy && !out.IsNull(); ++v)
        out[v] = positions[v];
    MarkModified(kChannelMaskPosition, false);
    // Bounds are recomputed here only when the count changed. A caller that moves the same number
    // of vertices follows up with RecalculateBounds or SetBounds, or uses SetVerticesAndBounds.
    if (count != oldCount)
    {
        RecomputeAllBounds();
        NotifyBoundsChanged();
    }
}

// Sprites and other dynamic geometry rewrite their positions and bounds
// together every few frames without changing the vertex count: the renderer
// and the collision cache hear of it once, not once per value.
void Mesh::SetVerticesAndBounds(const Vector3f* positions, uint32_t count, const AABB& bounds)
{
    StrideIterator<Vector3f> out{nullptr, 0};
    // A count above 1 means someone else holds the payload and may be reading it, so the write
    // must go through SetVertices, which copies it first. Null or empty input goes there too.
    if (positions != nullptr && count != 0 && m_SharedData->GetRefCount() == 1)
    {
        KnowInPlaceTargets();
        // An equal count means there is nothing to reshape and no index can fall out of range, so
        // the checks of SetVertices are not needed on this route.
        if (count == m_KeptCount && m_KeptPositions != nullptr)
            out =
                StrideIterator<Vector3f>{reinterpret_cast<Vector3f*>(m_KeptPositions), m_KeptPositionsStride};
    }
    if (out.IsNull())
    {
        SetVertices(positions, count);
        SetBounds(bounds);
        return;
    }
    for (uint32_t v = 0; v < count; ++v)
        out[v] = positions[v];
    NotePositionsWritten(bounds);
}

// The factors apply to source and not to what the mesh holds, so the caller keeps the unscaled
// positions and passes them each time: source (1, 2, 3) with scale (2, 2, 1) stores (2, 4, 3)
// however often it is repeated. Passing the mesh's own positions would compound the scale.
bool Mesh::SetScaledVerticesAndBounds(const Vector3f* source, uint32_t count, const Vector3f& scale,
                                      const AABB& bounds)
{
    // Each refusal comes before the first write, so after false the caller can hand the scaled
    // positions to SetVerticesAndBounds.
    if (source == nullptr || count == 0 || m_SharedData->GetRefCount() != 1)
        return false;
    KnowInPlaceTargets();
    if (count != m_KeptCount || m_KeptPositions == nullptr)
        return false;
    StrideIterator<Vector3f> out{reinterpret_cast<Vector3f*>(m_KeptPositions), m_KeptPositionsStride};
    // Taken first: the positions written could otherwise be the scale, read
    // again for every vertex.
    const float sx = scale.x, sy = scale.y, sz = scale.z;
    for (uint32_t v = 0; v < count; ++v)
        out[v] = Vector3f(source[v].x * sx, source[v].y * sy, source[v].z * sz);
    NotePositionsWritten(bounds);
    return true;
}

// The common end of the in-place position writes, also reached by outside writers through
// NoteKeptPositionsWritten. It does not call MakeDataUnique, so the stamp stays and the kept
// addresses serve the next write as well.
void Mesh::NotePositionsWritten(const AABB& bounds)
{
    m_LocalAABB = bounds;
    m_MeshStateFlags |= kVerticesDirty;
    m_CollisionMeshes.MarkMeshModified();
    DropBoneBounds();
    // The one notice stands for both: every user that reacts to new bounds
    // reacts to a modification the same way.
    SendModifiedToUsers();
    // The transient renderers are kept in a list apart from m_Users, so the notice above does not
    // reach them and they are told of the new bounds here.
    if (!m_IntermediateUsers.IsEmpty())
        NotifyIntermediateUsersOfBounds();
}

namespace
{
// Adds (or re-formats) a float channel and copies the values in, or removes it.
template <class Copy>
bool SetFloatChannel(Mesh& mesh, int channel, uint8_t dimension, bool present, Copy copy)
{
    if (!present)
    {
        mesh.RemoveChannel(channel);
        return true;
    }
    const ChannelInfo& info = mesh.GetVertexData().GetChannel(channel);
    // Presence, format and component count must all match for the channel to be kept. A uv channel
    // of two floats, for instance, is re-formatted when three per vertex arrive.
    if (info.format != kChannelFormatFloat || info.dimension != dimension ||
        !mesh.GetVertexData().HasChannel(channel))
        mesh.SetChannelFormat(channel, kChannelFormatFloat, dimension);
    // The iterator is asked for after the possible format change, because that can move the
    // channel; one taken before could point into the old storage.
    copy(mesh.GetChannelStrideIterator<float>(channel, kChannelFormatFloat, dimension));
    return true;
}
} // namespace

void Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    bool present = normals != nullptr && count > 0;
    // No normals for a mesh without them: nothing to change or to tell.
    if (!present && !m_SharedData->vertexData.HasChannel(kVertexChannelNormal))
        return;
    MakeDataUnique();
    uint32_t n = GetVertexCount();
    if (present && count != n)
    {
        ReportOutOfBounds("normals");
        return;
    }
    SetFloatChannel(*this, kVertexChannelNormal, 3, present,
                    [&](StrideIterator<float> out)
                    {
                        // The iterator is typed float but advances by the channel's stride, so
                        // out[v] is the first component of vertex v, and the 12 bytes copied are
                        // its x, y and z.
                        for (uint32_t v = 0; v < n && !out.IsNull(); ++v)
                            std::memcpy(&out[v], &normals[v], 12);
                    });
    m_MeshStateFlags |= kVerticesDirty;
    SendModifiedToUsers();
}

void Mesh::SetTangents(const float* tangents, uint32_t count)
{
    bool present = tangents != nullptr && count > 0;
    if (!present && !m_SharedData->vertexData.HasChannel(kVertexChannelTangent))
        return;
    MakeDataUnique();
    uint32_t n = GetVertexCount();
    if (present && count != n)
    {
        ReportOutOfBounds("tangents");
        return;
    }
    SetFloatChannel(*this, kVertexChannelTangent, 4, present,
                    [&](StrideIterator<float> out)
                    {
                        // The source is tightly packed, four floats to a vertex: vertex 2 is read
                        // from tangents + 8, and 16 bytes are copied.
                        for (uint32_t v = 0; v < n && !out.IsNull(); ++v)
                            std::memcpy(&out[v], tangents + size_t(v) * 4, 16);
                    });
    m_MeshStateFlags |= kVerticesDirty;
    SendModifiedToUsers();
}

// Sets 0 to 3 map to consecutive texture coordinate channels, each with one to four floats per
// vertex. A set or dimension outside those ranges is ignored without a message and without
// touching the payload.
void Mesh::SetUvs(int set, const float* values, int dimension, uint32_t count)
{
    static const char* const kNames[4] = {"uv", "uv2", "uv3", "uv4"};
    if (set < 0 || set > 3 || dimension < 1 || dimension > 4)
        return;
    MakeDataUnique();
    int channel = kVertexChannelTexCoord0 + set;
    // A null or empty array removes the channel, and the change is still reported under that
    // channel's bit.
    if (values == nullptr || count == 0)
    {
        RemoveChannel(channel);
        MarkModified(1u << channel, false);
        return;
    }
    uint32_t n = GetVertexCount();
    if (count != n)
    {
        ReportOutOfBounds(kNames[set]);
        return;
    }
    SetFloatChannel(*this, channel, uint8_t(dimension), true,
                    [&](StrideIterator<float> out)
                    {
                        // The source's step is dimension floats, whatever the stride in the mesh.
                        // With dimension 2, vertex 3 comes from values + 6 and takes 8 bytes.
                        for (uint32_t v = 0; v < n && !out.IsNull(); ++v)
                            std::memcpy(&out[v], values + size_t(v) * dimension, size_t(dimension) * 4);
                    });
    MarkModified(1u << channel, false);
}

// Looks up both channels in one pass and stamps the result, so a colour fill also readies the
// positions. A null address under a current stamp is an answer too: the channel cannot be written
// in place, and the look is not repeated until the stamp or the payload changes. The strides mean
// something only beside a non-null address.
void Mesh::FindInPlaceTargets()
{
    const VertexData& data = m_SharedData->vertexData;
    m_KeptPayload = m_SharedData;
    m_KeptEdits = m_PayloadEdits;
    m_KeptCount = data.GetVertexCount();
    const ChannelInfo& colors = data.GetChannel(kVertexChannelColor);
    m_KeptColors = nullptr;
    // Only packed four-component colours qualify. After SetColors has made the channel float, the
    // in-place fill is refused until SetColors32 converts it back.
    if (data.HasChannel(kVertexChannelColor) && colors.format == kChannelFormatColor && colors.dimension == 4)
    {
        m_KeptColors = data.GetChannelDataPtr(kVertexChannelColor);
        m_KeptColorsStride = uint8_t(data.GetChannelStride(kVertexChannelColor));
    }
    // As GetChannelStrideIterator finds them for a write of float triples.
    const ChannelInfo& positions = data.GetChannel(kVertexChannelPosition);
    m_KeptPositions = nullptr;
    if (positions.format == kChannelFormatFloat && positions.dimension >= 3)
    {
        m_KeptPositions = data.GetChannelDataPtr(kVertexChannelPosition);
        m_KeptPositionsStride = uint8_t(data.GetChannelStride(kVertexChannelPosition));
    }
}

inline uint8_t* Mesh::ColorsInPlace(uint32_t count, uint32_t& stride)
{
    // The payload's reference count is asked every time: a draw holds the
    // payload between two frames' fills, and a held one is never written.
    if (count == 0 || m_SharedData->GetRefCount() != 1)
        return nullptr;
    // The count was just seen to be 1, so no one else holds the payload at this point. This is
    // recorded before the channel is examined because it concerns the payload, whether or not
    // colours can be written.
    m_PayloadLent = 0;
    KnowInPlaceTargets();
    if (count != m_KeptCount || m_KeptColors == nullptr)
        return nullptr;
    stride = m_KeptColorsStride;
    return m_KeptColors;
}

inline void Mesh::NoteColors32Written()
{
    // A sprite's fade and its rescale come in the same frames: the line of
    // the bounds the rescale writes is asked for here, so that its miss
    // overlaps the writer's work in between.
    __builtin_prefetch(&m_LocalAABB, 1);
    // The colour writers that come here have overwritten every vertex, so one flag can describe
    // the byte order of the whole channel. The flags are settled before the notice goes out, so a
    // user that reacts at once sees the new state. GetQuietFillRule encodes the flags exactly as
    // they stand after this function, and the two must change together.
    if (g_MeshEditingCaps.usesVertexColorBGRA != 0)
        m_MeshStateFlags |= kColorsInDeviceOrder;
    else
        m_MeshStateFlags &= uint8_t(~kColorsInDeviceOrder);
    m_MeshStateFlags |= kVerticesDirty;
    SendModifiedToUsers();
}

bool Mesh::FillColors32InPlace(const ColorRGBA& color, uint32_t count)
{
    uint32_t stride = 0;
    uint8_t* out = ColorsInPlace(count, stride);
    if (out == nullptr)
        return false;
    uint32_t word;
    // The colour is copied to a local first, so the writes below cannot alter it if the reference
    // points into the mesh. The loop then steps by the stride: four vertices 24 bytes apart are
    // written at offsets 0, 24, 48 and 72.
    std::memcpy(&word, &color, sizeof(word));
    for (uint32_t v = 0; v < count; ++v, out += stride)
        std::memcpy(out, &word, sizeof(word));
    NoteColors32Written();
    return true;
}

bool Mesh::GetKeptColors32(KeptColors32& out) const
{
    // Kept addresses are handed out only while the stamp and the payload pointer both match. They
    // are not looked up again here, so after a general edit a fill has to succeed before this
    // returns true.
    if (m_KeptColors == nullptr || !KeptPlacesStand())
        return false;
    // noticesAt is the distance from the stamp to the flags byte. With 8-byte pointers the stamp
    // lies 40 bytes into the aligned block and the flags 56, which gives 16. Moving members
    // between the two changes this value.
    out = {m_KeptColors,
           m_KeptColorsStride,
           m_KeptCount,
           &m_PayloadEdits,
           m_PayloadEdits,
           m_SharedData->RefCountCell(),
           int16_t(&m_MeshStateFlags - reinterpret_cast<const uint8_t*>(&m_PayloadEdits))};
    return true;
}

Mesh::QuietFillRule Mesh::GetQuietFillRule() const
{
    // Starts as a rule that can match nothing, since a word masked by 0 is never 1. It is returned
    // unchanged when the layout test below fails.
    QuietFillRule rule{MessageHandlerRegistry::ReceiverGenerationCell(),
                       &g_MeshEditingCaps.usesVertexColorBGRA,
                       0,
                       1,
                       1,
                       0,
                       1};
    const uint8_t* word = &m_MeshStateFlags;
    // The shifts below assume that the flags are the lowest byte, followed by the held notices,
    // the users' judgement, the lent byte and then the generation. That holds only in
    // little-endian order with the five members adjacent, so reordering them in the class turns
    // the shortcut off.
    if (std::endian::native != std::endian::little || &m_HeldNotices != word + 1 ||
        &m_UsersLetNoticesWait != word + 2 || &m_PayloadLent != word + 3 ||
        reinterpret_cast<const uint8_t*>(&m_UsersJudgedGeneration) != word + 4)
        return rule;
    // As NoteColors32Written leaves the flags, SendModifiedToUsers finds the
    // notice held: the judged generation is compared whole.
    rule.mask = uint64_t(kVerticesDirty | kColorsInDeviceOrder) | uint64_t(kHeldModifiedNotice) << 8 |
                uint64_t(0xff) << 16 | uint64_t(0xffffffff) << 32;
    // The lower half must read 0x10101: vertices dirty, modification notice held, users willing to
    // wait. With colours in device order it is 0x10111. The writer adds the current receiver
    // generation as the upper half before comparing.
    rule.plain = uint64_t(kVerticesDirty) | uint64_t(kHeldModifiedNotice) << 8 | uint64_t(1) << 16;
    rule.deviceOrdered = rule.plain | kColorsInDeviceOrder;
    rule.lentMask = uint64_t(0xff) << 24;
    rule.lentClear = 0;
    return rule;
}

bool Mesh::GetKeptPositions(KeptPositions& out) const
{
    // The addresses may have been found by a colour fill, as one look records both channels.
    if (m_KeptPositions == nullptr || !KeptPlacesStand())
        return false;
    out = {m_KeptPositions, m_KeptPositionsStride, m_KeptCount,
           &m_PayloadEdits, m_PayloadEdits,        m_SharedData->RefCountCell()};
    return true;
}

void Mesh::NoteKeptColors32Written()
{
    NoteColors32Written();
}

void Mesh::SetColors32(const ColorRGBA* colors, uint32_t count)
{
    // A sprite's tint, every frame of a fade: the colour channel stays as it
    // is and takes the colours where it lies.
    uint32_t stride = 0;
    // Null input, a shared payload, a different count or a channel that is not packed all give
    // null here and fall through to the general route, which copies, converts, removes the channel
    // or reports the mismatch.
    if (uint8_t* out = colors != nullptr ? ColorsInPlace(count, stride) : nullptr)
    {
        for (uint32_t v = 0; v < count; ++v, out += stride)
            std::memcpy(out, &colors[v], sizeof(ColorRGBA));
        NoteColors32Written();
        return;
    }
    MakeDataUnique();
    if (colors == nullptr || count == 0)
    {
        RemoveChannel(kVertexChannelColor);
        m_MeshStateFlags |= kVerticesDirty;
        SendModifiedToUsers();
        m_MeshStateFlags &= uint8_t(~kColorsInDeviceOrder);
        return;
    }
    uint32_t n = GetVertexCount();
    if (count != n)
    {
        ReportOutOfBounds("colors");
        return;
    }
    const ChannelInfo& info = GetVertexData().GetChannel(kVertexChannelColor);
    // The format is changed only when it differs, since the change may reshape the vertex data.
    if (!GetVertexData().HasChannel(kVertexChannelColor) || info.format != kChannelFormatColor ||
        info.dimension != 4)
        SetChannelFormat(kVertexChannelColor, kChannelFormatColor, 4);
    if (GetGraphicsCapabilities().usesVertexColorBGRA != 0)
        m_MeshStateFlags |= kColorsInDeviceOrder;
    else
        m_MeshStateFlags &= uint8_t(~kColorsInDeviceOrder);
    // The device order holds the same bytes, so the colours copy unchanged.
    StrideIterator<ColorRGBA> out =
        GetChannelStrideIterator<ColorRGBA>(kVertexChannelColor, kChannelFormatColor, 4);
    for (uint32_t v = 0; v < n && !out.IsNull(); ++v)
        out[v] = colors[v];
    m_MeshStateFlags |= kVerticesDirty;
    SendModifiedToUsers();
}

void Mesh::SetColors(const ColorRGBAf* colors, uint32_t count)
{
    MakeDataUnique();
    if (colors != nullptr && count > 0)
    {
        uint32_t n = GetVertexCount();
        if (count != n)
        {
            ReportOutOfBounds("colors");
            return;
        }
        // Four floats a vertex, 16 bytes, replace whatever format the colours had. The device byte
        // order concerns packed colours, so its flag is cleared along with the change.
        SetChannelFormat(kVertexChannelColor, kChannelFormatFloat, 4);
        m_MeshStateFlags &= uint8_t(~kColorsInDeviceOrder);
        StrideIterator<float> out =
            GetChannelStrideIterator<float>(kVertexChannelColor, kChannelFormatFloat, 4);
        for (uint32_t v = 0; v < n && !out.IsNull(); ++v)
            std::memcpy(&out[v], &colors[v], 16);
        m_MeshStateFlags |= kVerticesDirty;
        SendModifiedToUsers();
        return;
    }
    RemoveChannel(kVertexChannelColor);
    m_MeshStateFlags |= kVerticesDirty;
    SendModifiedToUsers();
    m_MeshStateFlags &= uint8_t(~kColorsInDeviceOrder);
}

// ---- triangles and indices

bool Mesh::AppendSubMeshTriangles(dynamic_array<uint32_t>& output, uint32_t subMeshIndex) const
{
    if (subMeshIndex >= GetSubMeshCount())
        return false;
    const SubMesh& subMesh = m_SharedData->subMeshes[subMeshIndex];
    const uint16_t* indices = GetSubMeshIndexPointer(subMeshIndex);
    // A submesh without an index pointer counts as empty. It still answers true if its topology is
    // made of triangles, so false means a bad submesh index or an unsupported topology, not a lack
    // of triangles.
    uint32_t count = indices != nullptr ? subMesh.indexCount : 0;
    switch (subMesh.topology)
    {
    case kPrimitiveTriangles:
        for (uint32_t i = 0; i < count; ++i)
            output.push_back(indices[i]);
        return true;
    case kPrimitiveTriangleStrip:
        // Each index after the second closes a triangle, and odd ones swap their first two corners
        // to keep the facing: 0 1 2 3 gives (0, 1, 2) and (2, 1, 3). Triangles with a repeated
        // index are skipped but still advance j, so the alternation stays right after them.
        // Writing j + 2 < count avoids the wrap that count - 2 would suffer on short strips.
        for (uint32_t j = 0; j + 2 < count; ++j)
        {
            uint32_t a = indices[j], b = indices[j + 1], c = indices[j + 2];
            if (a == b || b == c || a == c)
                continue;
            if ((j & 1) == 0)
                output.push_back(a), output.push_back(b), output.push_back(c);
            else
                output.push_back(b), output.push_back(a), output.push_back(c);
        }
        return true;
    case kPrimitiveQuads:
        // A quad 0 1 2 3 becomes (0, 1, 2) and (0, 2, 3). Indices left over after the last full
        // group of four are ignored, so 6 indices yield one quad.
        for (uint32_t q = 0; q + 3 < count; q += 4)
        {
            uint32_t a = indices[q], b = indices[q + 1], c = indices[q + 2], d = indices[q + 3];
            output.push_back(a), output.push_back(b), output.push_back(c);
            output.push_back(a), output.push_back(c), output.push_back(d);
        }
        return true;
    default:
        return false; // lines or points
    }
}

void Mesh::GetTriangles(dynamic_array<uint32_t>& output) const
{
    output.clear();
    // A submesh of lines or points logs an error and adds nothing, while the triangles of the
    // others are still collected.
    for (uint32_t i = 0; i < GetSubMeshCount(); ++i)
        if (!AppendSubMeshTriangles(output, i))
            ErrorStringObject("Failed getting triangles. Submesh topology is lines or points.",
                              GetInstanceID());
}

void Mesh::GetSubMeshTriangles(dynamic_array<uint32_t>& output, uint32_t subMesh) const
{
    output.clear();
    // Tested here so that a false from AppendSubMeshTriangles below can only mean the topology.
    if (subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    if (!AppendSubMeshTriangles(output, subMesh))
        ErrorStringObject("Failed getting triangles. Submesh topology is lines or points.", GetInstanceID());
}

void Mesh::GetIndices(dynamic_array<uint32_t>& output, uint32_t subMesh) const
{
    output.clear();
    if (subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting indices. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    // The indices are returned as stored, so strips and quads are not split into triangles and
    // lines and points are accepted.
    const uint16_t* indices = GetSubMeshIndexPointer(subMesh);
    uint32_t count = indices != nullptr ? m_SharedData->subMeshes[subMesh].indexCount : 0;
    for (uint32_t i = 0; i < count; ++i)
        output.push_back(indices[i]);
}

// Replaces one submesh's part of the shared index buffer, resizing the buffer in the middle and
// shifting the submeshes behind it. The arguments are fully checked before the buffer or the
// submesh is touched, so a false return leaves the old indices in place.
bool Mesh::SetIndices(const void* indices, uint32_t count, uint32_t subMeshIndex, GfxPrimitiveType topology,
                      uint32_t options)
{
    MakeDataUnique();
    bool sixteenBit = (options & kIndicesAreUInt16) != 0;
    if (indices == nullptr && count > 0)
    {
        ErrorStringObject("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (subMeshIndex >= GetSubMeshCount())
    {
        ErrorStringObject("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ErrorStringObject(
            "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
            GetInstanceID());
        return false;
    }
    uint32_t vertexCount = GetVertexCount();
    // The largest index alone decides: a loop without an early exit or a
    // per-element width test runs in vector registers.
    auto largest = [count](const auto* source)
    {
        uint32_t top = 0;
        for (uint32_t i = 0; i < count; ++i)
            top = std::max<uint32_t>(top, source[i]);
        return top;
    };
    const uint32_t top = sixteenBit ? largest(static_cast<const uint16_t*>(indices))
                                    : largest(static_cast<const uint32_t*>(indices));
    // The count is tested because an empty list yields a largest index of 0, which would be
    // refused on a mesh without vertices. With 4 vertices, 3 is the largest index accepted.
    if (count > 0 && top >= vertexCount)
    {
        ReportMessageFormat(kLogModeError, GetInstanceID(), __LINE__,
                            "Failed setting triangles. Some indices are referencing out of bounds vertices. "
                            "IndexCount: %d, VertexCount: %d",
                            int(count), int(vertexCount));
        return false;
    }

    dynamic_array<uint8_t>& buffer = m_SharedData->indexBuffer;
    dynamic_array<SubMesh>& subMeshes = m_SharedData->subMeshes;
    SubMesh& subMesh = subMeshes[subMeshIndex];
    // Suppose submesh 0 has 6 indices in bytes 0 to 12 and submesh 1 has 3 in bytes 12 to 18.
    // Giving submesh 0 nine indices adds 6 bytes at offset 12, moves the 6-byte tail to 18, and
    // the loop below sets submesh 1's firstByte to 18.
    uint64_t oldBytes = uint64_t(subMesh.indexCount) * 2;
    uint64_t newBytes = uint64_t(count) * 2;
    uint64_t rangeEnd = uint64_t(subMesh.firstByte) + oldBytes;
    if (rangeEnd > buffer.size())
        rangeEnd = buffer.size();
    if (newBytes > oldBytes)
    {
        // Opened in place, where a zeroed block of its own cost an allocation
        // each time a mesh's triangles grow.
        const uint64_t added = newBytes - oldBytes;
        const uint64_t tail = buffer.size() - rangeEnd;
        buffer.resize_uninitialized(buffer.size() + added, true);
        // Source and destination overlap when the tail is longer than the gap, hence memmove. Both
        // addresses are taken after the resize, which may have moved the buffer.
        if (tail != 0)
            std::memmove(buffer.data() + rangeEnd + added, buffer.data() + rangeEnd, size_t(tail));
        std::memset(buffer.data() + rangeEnd, 0, size_t(added));
    }
    else if (newBytes < oldBytes)
    {
        // Shrinking cuts bytes from the end of the submesh's own range, which pulls later
        // submeshes forward. Which of its old indices survive does not matter, as the range is
        // rewritten below.
        buffer.erase(buffer.begin() + (rangeEnd - (oldBytes - newBytes)), buffer.begin() + rangeEnd);
    }
    subMesh.indexCount = count;
    subMesh.topology = topology;
    // Each later start is derived from its predecessor, which relies on the ranges lying in
    // submesh order without gaps. The submesh's new indexCount must be stored first.
    for (uint64_t k = subMeshIndex + 1; k < subMeshes.size(); ++k)
        subMeshes[k].firstByte = subMeshes[k - 1].firstByte + 2 * subMeshes[k - 1].indexCount;
    uint8_t* out = buffer.data() + subMesh.firstByte;
    if (sixteenBit)
    {
        if (count != 0)
            std::memcpy(out, indices, size_t(count) * 2);
    }
    else
    {
        const auto* source = static_cast<const uint32_t*>(indices);
        auto* narrow = reinterpret_cast<uint16_t*>(out);
        for (uint32_t i = 0; i < count; ++i)
            narrow[i] = uint16_t(source[i]);
    }
    // The vertex range depends on the indices, so it is recomputed only once they have been
    // copied.
    RecomputeSubMeshVertexRange(subMeshIndex);
    RecomputeSubMeshBounds(subMeshIndex);
    NotifyBoundsChanged();
    // SetTriangles passes this option; a caller of SetIndices that leaves it out does not mark the
    // collision meshes here.
    if ((options & kMarkCollisionDirty) != 0)
        m_CollisionMeshes.MarkMeshModified();
    MarkModified(0, true);
    return true;
}

void Mesh::SetSubMeshCount(uint32_t count, bool recomputeBounds)
{
    MakeDataUnique();
    dynamic_array<SubMesh>& subMeshes = m_SharedData->subMeshes;
    dynamic_array<uint8_t>& buffer = m_SharedData->indexBuffer;
    if (count == 0)
    {
        buffer.clear();
        subMeshes.clear();
        return;
    }
    if (count < subMeshes.size())
    {
        // The first dropped submesh starts where the last kept one ends, so its firstByte is the
        // new buffer size. With starts at 0, 12 and 18, a count of 1 keeps 12 bytes.
        uint64_t cut = subMeshes[count].firstByte;
        if (cut < buffer.size())
            buffer.resize_uninitialized(cut);
        subMeshes.resize_initialized(count);
        return;
    }
    while (subMeshes.size() < count)
    {
        SubMesh subMesh;
        // New submeshes begin at the end of the buffer. Several added together share that offset
        // until SetIndices gives one of them indices and moves the starts of those behind it.
        subMesh.firstByte = uint32_t(buffer.size());
        subMeshes.push_back(subMesh);
    }
    if (recomputeBounds)
    {
        RecomputeAllBounds();
        NotifyBoundsChanged();
    }
}

void Mesh::SetBindposes(const Matrix4x4f* matrices, uint32_t count)
{
    MakeDataUnique();
    m_SharedData->bindPoses.assign(matrices, matrices + count);
}

// The box lives in the mesh and not in the shared payload, so no private copy is needed and the
// kept in-place addresses stay valid.
void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
}

void Mesh::RecalculateBounds()
{
    RecomputeAllBounds();
    NotifyBoundsChanged();
}

void Mesh::RecalculateNormals()
{
    MakeDataUnique();
    uint32_t n = GetVertexCount();
    if (n > 0)
    {
        ChannelMask wanted = GetChannelMask() | kChannelMaskPosition | kChannelMaskNormal;
        // Adds the normal channel where it is missing while keeping the channels already there. It
        // may move the vertex data, so both iterators are taken after it.
        ResizeVertexDataInternal(n, wanted, 0, kDefaultChannelFormats, ChooseStreamsLayout());
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        // Strips and quads arrive split into triangles, so the calculation sees one plain list
        // over all submeshes. Submeshes of lines or points log an error and contribute nothing.
        GetTriangles(triangles);
        StrideIterator<Vector3f> positions =
            GetChannelStrideIterator<Vector3f>(kVertexChannelPosition, kChannelFormatFloat, 3);
        StrideIterator<Vector3f> normals =
            GetChannelStrideIterator<Vector3f>(kVertexChannelNormal, kChannelFormatFloat, 3);
        if (!positions.IsNull() && !normals.IsNull())
            CalculateVertexNormals(StrideIterator<const Vector3f>{positions.pointer, positions.stride},
                                   triangles.data(), n, uint32_t(triangles.size() / 3), normals);
    }
    m_MeshStateFlags |= kVerticesDirty;
    SendModifiedToUsers();
}

void Mesh::Clear(bool keepVertexLayout)
{
    MakeDataUnique();
    // Taken before the vertex data is dropped, so that the notice at the end can name the channels
    // the mesh had.
    ChannelMask before = GetChannelMask();
    m_SharedData->subMeshes.clear();
    // One submesh remains, so SetIndices can fill submesh 0 again without a call to
    // SetSubMeshCount.
    m_SharedData->subMeshes.push_back(SubMesh());
    m_Shapes.Clear();
    m_SharedData->indexBuffer.clear_dealloc();
    if (GetVertexCount() > 0)
    {
        if (keepVertexLayout)
        {
            ResizeVertexData(0, before);
        }
        else
        {
            // The swap leaves the payload with no channels at all, and the old vertex data goes
            // with the local at the end of the block. The other branch keeps the channels with
            // zero vertices.
            VertexData empty;
            m_SharedData->vertexData.Swap(empty);
            m_MeshStateFlags |= kVerticesDirty;
        }
    }
    m_SharedData->skin.clear_dealloc();
    m_MeshStateFlags &= uint8_t(~kColorsInDeviceOrder);
    DropSkinDerivedData();
    MarkModified(before, true);
}
