/*
 * Keeps a mesh's vertices, indices and skin in a reference-counted payload that is copied on
 * write, and tells its users when they change. An edit first calls MakeDataUnique, so that other
 * holders of the payload keep the old bytes, then changes the record and sets dirty flags that
 * lead to a device upload. Modification and bounds notices go through SendToUsers, which either
 * delivers them at once or holds them for FlushMeshNotices, while intermediate users are told
 * directly. Once loaded, an unskinned mesh that is not readable may drop its vertex and index
 * bytes, but only after the upload step. ReleaseOnMainThread leaves the payload pointers null,
 * which the destructor allows for.
 */
#include "runtime/graphics/mesh/Mesh.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/containers/HeldNoticeList.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/MessageHandler.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/statics/RuntimeStatic.h"
#include "runtime/foundation/threads/MainThread.h"
#include "runtime/foundation/utility/HandleAllocator.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/persistence/serialize/CopySerialized.h"
#include "runtime/scene/GameObject.h"

IMPLEMENT_OBJECT_CLASS(Mesh, nullptr, nullptr, nullptr)

namespace
{
// The small numbers renderers copy into their render nodes, one per loaded
// mesh; indices are reused once a mesh gives its back.
struct MeshHandlePool
{
    HandleAllocator allocator{kMemResource};
};
RuntimeStatic<MeshHandlePool> g_MeshHandlePool("MeshHandlePool", "", kMemResource, kRuntimeStaticCreateOnUse);

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Inverted on purpose: the minimum is +infinity and the maximum -infinity, so the first point
// encapsulated sets both corners. Left without a point it has no usable centre, so callers must
// replace it with a zero box.
const MinMaxAABB kEmptyBox(Vector3f(kInfinity, kInfinity, kInfinity),
                           Vector3f(-kInfinity, -kInfinity, -kInfinity));
} // namespace

void RegisterMeshClasses()
{
    RegisterClassImplementations<Mesh>();
}

EngineLibraryStartUp MeshStartUp()
{
    // Registers nothing itself; whoever runs the start-up calls the function it hands back.
    return EngineLibraryStartUp{EngineLibrary::kMesh, &RegisterMeshClasses, nullptr};
}

uint32_t GetMeshHandlePoolEntryCount()
{
    // Asks Exists first, because the pool is created on use and merely reading the count should
    // not create it.
    return g_MeshHandlePool.Exists() ? g_MeshHandlePool.Get()->allocator.GetEntryCount() : 0;
}

// ---- shared records

SharedMeshData::SharedMeshData(MemLabelId label) : bindPoses(label), skin(label), skin2(label), skin1(label)
{
}

// The base is default-constructed, so the copy begins with its own reference count instead of
// inheriting the source's.
SharedMeshData::SharedMeshData(const SharedMeshData& other)
    : ThreadSharedObject(), vertexData(other.vertexData), indexBuffer(other.indexBuffer),
      subMeshes(other.subMeshes), bindPoses(other.bindPoses), skin(other.skin), skin2(other.skin2),
      skin1(other.skin1)
{
}

// The four-bone skin is the source; the two-bone and one-bone forms are derived from it on first
// request and kept in the payload, which owns the returned array. A change to the skin therefore
// has to drop both derived arrays, or later calls return stale data. Null means no skin or a count
// other than 1, 2 or 4.
const void* SharedMeshData::GetSkinForBoneCount(int bonesPerVertex)
{
    if (skin.empty())
        return nullptr;
    if (bonesPerVertex == 4)
        return skin.data();
    if (bonesPerVertex == 2)
    {
        if (skin2.empty())
        {
            skin2.resize_initialized(skin.size());
            for (uint64_t v = 0; v < skin.size(); ++v)
            {
                const BoneInfluence& influence = skin[v];
                // The first two influences are taken as they stand, without searching for the
                // heaviest, and rescaled to sum to 1: weights 0.5, 0.25, 0.15, 0.1 give a sum of
                // 0.75 and become about 0.667 and 0.333.
                float sum = influence.weight[0] + influence.weight[1];
                BoneInfluence2& reduced = skin2[v];
                // An unweighted vertex follows its first bone alone rather than
                // dividing by zero.
                if (sum == 0.0f)
                {
                    reduced.weight[0] = 1.0f;
                    reduced.weight[1] = 0.0f;
                }
                else
                {
                    reduced.weight[0] = influence.weight[0] / sum;
                    reduced.weight[1] = influence.weight[1] / sum;
                }
                reduced.boneIndex[0] = influence.boneIndex[0];
                reduced.boneIndex[1] = influence.boneIndex[1];
            }
        }
        return skin2.data();
    }
    if (bonesPerVertex == 1)
    {
        if (skin1.empty())
        {
            skin1.resize_initialized(skin.size());
            for (uint64_t v = 0; v < skin.size(); ++v)
                skin1[v] = skin[v].boneIndex[0];
        }
        return skin1.data();
    }
    return nullptr;
}

// ---- construction and life cycle

Mesh::Mesh(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_BoneBounds(label), m_BoneNameHashes(label)
{
    m_SharedData = TavroNew<SharedMeshData>(kMemVertexData, label);
    m_RenderingData = TavroNew<SharedMeshRenderingData>(kMemVertexData);
    // A new mesh starts with one default submesh, so index 0 can be used before any is set.
    m_SharedData->subMeshes.push_back(SubMesh());
}

Mesh::~Mesh()
{
    // The held list keeps a plain pointer to this mesh, so it has to leave the list before its
    // memory goes.
    if (m_HeldNotices != 0)
        DropHeldNotice();
    m_CollisionMeshes.Cleanup();
    m_Users.clear();
    m_IntermediateUsers.UnlinkAll();
    if (m_RenderingData != nullptr)
        ThreadSharedObject::Release(m_RenderingData, kMemVertexData);
    if (m_SharedData != nullptr)
        ThreadSharedObject::Release(m_SharedData, kMemVertexData);
    ReleaseMeshHandle();
}

void Mesh::ReleaseOnMainThread()
{
    // Nothing hears of an edit to a mesh that goes away.
    if (m_HeldNotices != 0)
        DropHeldNotice();
    // Sent while the payload and the device buffers still exist. This message is not one of the
    // two that may be held, so it reaches the users before the list is cleared below.
    SendToUsers(kOnDidModifyMeshDelete);
    m_Users.clear();
    m_IntermediateUsers.Notify(kIntermediateSourceDeleted);
    m_IntermediateUsers.UnlinkAll();
    m_CollisionMeshes.Cleanup();
    if (m_RenderingData != nullptr)
        m_RenderingData->ReleaseAll();
    DeleteSkinBuffers();
    // With the device buffers released, nothing uploaded remains valid, so both halves count as
    // needing an upload.
    m_MeshStateFlags |= kVerticesDirty | kIndicesDirty;
    // Gives up this mesh's reference only; a holder that acquired the payload earlier keeps it
    // alive.
    if (m_SharedData != nullptr)
        ThreadSharedObject::Release(m_SharedData, kMemVertexData);
    if (m_RenderingData != nullptr)
        ThreadSharedObject::Release(m_RenderingData, kMemVertexData);
    m_SharedData = nullptr;
    m_RenderingData = nullptr;
    m_KeptColors = nullptr;
    // A new stamp makes any place remembered for in-place colour writes recognisably out of date.
    m_PayloadEdits = NewPayloadStamp();
    ReleaseMeshHandle();
}

void Mesh::ReleaseMeshHandle()
{
    // Zero stands for no handle, which makes a second call harmless: ReleaseOnMainThread gives the
    // index back and the destructor then finds nothing to free.
    if (m_InternalMeshID == 0)
        return;
    if (g_MeshHandlePool.Exists())
        g_MeshHandlePool.Get()->allocator.FreeIndex(m_InternalMeshID);
    m_InternalMeshID = 0;
}

void Mesh::OnLoaded(int)
{
    m_CollisionMeshes.OnMeshLoaded();
    PrepareAfterLoad(!m_IsReadable);
    // A mesh loaded again keeps the index it has, so numbers already copied into render nodes
    // still refer to it.
    if (m_InternalMeshID == 0)
        m_InternalMeshID = g_MeshHandlePool.Get()->allocator.AllocateIndex();
}

void Mesh::OnLoadedThreaded()
{
    // Collision meshes come from the physics module; without one there is
    // nothing to make them with.
    if (GetPhysicsModule() != nullptr)
        m_CollisionMeshes.CreateForUsageFlags(this);
}

// The order matters: channels are converted to what the device takes, then uploaded, and only then
// may the CPU copy be released. Readable meshes and skinned ones keep their data.
void Mesh::PrepareAfterLoad(bool markNotReadable)
{
    if (markNotReadable)
        SetIsReadable(false);
    DropSkinDerivedData();
    ConvertChannelsForDevice();
    if ((m_MeshStateFlags & (kVerticesDirty | kIndicesDirty)) != 0)
        UploadToDevice();
    if (m_IsReadable || !m_SharedData->skin.empty())
        return;
    // Releasing bytes is an edit too: without a payload of its own, this mesh would empty the data
    // under every other holder.
    MakeDataUnique();
    if (!m_KeepVertices)
        m_SharedData->vertexData.ReleaseData();
    if (!m_KeepIndices)
        m_SharedData->indexBuffer.clear_dealloc();
}

// ---- shared payload

uint64_t Mesh::NewPayloadStamp()
{
    // Loading threads edit the meshes they read.
    static std::atomic<uint64_t> s_Stamps{0};
    // Only uniqueness matters, not ordering against other memory, so a relaxed increment is
    // enough. Stamps start at 1, which leaves 0 free to mean that no stamp was given.
    return s_Stamps.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Mesh::MakeDataUnique()
{
    // Called before every edit that may reshape or reallocate the payload,
    // which ends the place kept for in-place colours.
    m_PayloadEdits = NewPayloadStamp();
    if (m_SharedData == nullptr || m_SharedData->GetRefCount() == 1)
        return;
    // With a count of 2, the copy becomes this mesh's own and the old record falls to 1, still
    // held by the other owner. References and pointers into the old payload taken before this call
    // no longer point at the mesh's data.
    SharedMeshData* copy = TavroNew<SharedMeshData>(kMemVertexData, *m_SharedData);
    ThreadSharedObject::Release(m_SharedData, kMemVertexData);
    m_SharedData = copy;
}

// The added reference is what makes the next edit copy the payload instead of changing it under
// the caller. The caller has to release it.
SharedMeshData* Mesh::AcquireSharedMeshData()
{
    m_PayloadLent = 1;
    m_SharedData->AddRef();
    return m_SharedData;
}

SharedMeshRenderingData* Mesh::AcquireSharedMeshRenderingData()
{
    m_RenderingData->AddRef();
    return m_RenderingData;
}

// ---- vertex layout

VertexStreamsLayout Mesh::ChooseStreamsLayout() const
{
    // Meshes that deform, by skin or blend shapes, use one fixed split layout whatever layout they
    // had before.
    if (!m_SharedData->skin.empty() || !m_Shapes.channels.empty())
        return kSkinnedSplitStreamLayout;
    VertexStreamsLayout layout = m_SharedData->vertexData.GetStreamsLayout();
    // Stream 0 takes every channel that streams 1 to 3 do not claim, so a newly added channel has
    // a stream to go to. If stream 1 holds mask 0x2 and the other two are empty, stream 0 gets all
    // channels except bit 1.
    layout.channelMasks[0] =
        kChannelMaskAll & ~(layout.channelMasks[1] | layout.channelMasks[2] | layout.channelMasks[3]);
    return layout;
}

void Mesh::ResizeVertexData(uint32_t vertexCount, ChannelMask channels)
{
    ResizeVertexDataInternal(vertexCount, channels, 0, kDefaultChannelFormats, ChooseStreamsLayout());
}

void Mesh::ResizeVertexDataWithFormats(uint32_t vertexCount, ChannelMask channels, ChannelMask forcedChannels,
                                       const ChannelFormatAndDimension* formats)
{
    ResizeVertexDataInternal(vertexCount, channels, forcedChannels, formats, ChooseStreamsLayout());
}

// Here channels is the complete set wanted afterwards, not an addition. Forced channels are laid
// out anew in the given formats even when already present, which is why a forced request never
// takes the early exit.
void Mesh::ResizeVertexDataInternal(uint32_t vertexCount, ChannelMask channels, ChannelMask forcedChannels,
                                    const ChannelFormatAndDimension* formats,
                                    const VertexStreamsLayout& layout)
{
    VertexData& vertexData = m_SharedData->vertexData;
    ChannelMask current = vertexData.GetChannelMask();
    if (vertexCount == vertexData.GetVertexCount() && forcedChannels == 0 && channels == current)
        return;
    MakeDataUnique();
    // Fetched again because MakeDataUnique may have replaced the payload, leaving the earlier
    // reference on the old one.
    VertexData& data = m_SharedData->vertexData;
    // The device-order flag only applies to colours in the byte format, so it is cleared before
    // they are converted to another one.
    if ((forcedChannels & current & kChannelMaskColor) != 0 &&
        formats[kVertexChannelColor].format != kChannelFormatColor)
        RestoreStoredColorOrder(true);
    // The second argument is what to add or reformat, the third what to remove. Going from
    // position and normal to position and UV with nothing forced adds UV, removes normal and
    // leaves position alone.
    data.Reshape(vertexCount, forcedChannels | (channels & ~current), current & ~channels, layout, formats);
    // The skin holds one influence per vertex, so it has to follow the vertex count; added
    // vertices get a default influence.
    if (!m_SharedData->skin.empty())
        m_SharedData->skin.resize_initialized(vertexCount, BoneInfluence());
    m_MeshStateFlags |= kVerticesDirty;
}

void Mesh::SetChannelFormat(int channel, uint8_t format, uint8_t dimension)
{
    MakeDataUnique();
    ChannelFormatAndDimension formats[kVertexChannelCount];
    // Starts from the present formats and replaces one entry, so the other channels keep theirs.
    // The channel is passed as one to add, so a mesh that lacks it gains it.
    m_SharedData->vertexData.GetChannelFormats(formats);
    formats[channel] = ChannelFormatAndDimension{format, dimension};
    VertexData& data = m_SharedData->vertexData;
    data.Reshape(data.GetVertexCount(), 1u << channel, 0, ChooseStreamsLayout(), formats);
    m_MeshStateFlags |= kVerticesDirty;
}

void Mesh::RemoveChannel(int channel)
{
    // Removing a channel the mesh does not have changes nothing: no reshape,
    // no copy of shared data.
    if (!m_SharedData->vertexData.HasChannel(channel))
        return;
    MakeDataUnique();
    VertexData& data = m_SharedData->vertexData;
    ChannelFormatAndDimension formats[kVertexChannelCount];
    data.GetChannelFormats(formats);
    data.Reshape(data.GetVertexCount(), 0, 1u << channel, ChooseStreamsLayout(), formats);
    m_MeshStateFlags |= kVerticesDirty;
}

// The result borrows the vertex bytes without taking a reference, so it is good only until the
// payload is next reshaped or released.
void Mesh::GetVertexStreamSource(VertexStreamSource& out) const
{
    const VertexData& data = m_SharedData->vertexData;
    std::memcpy(out.channels, data.GetChannels(), sizeof(out.channels));
    for (int s = 0; s < kMaxVertexStreams; ++s)
        out.streams[s] = data.GetStream(s);
    out.data = data.GetDataPtr();
    out.dataSize = data.GetDataSize();
    out.vertexCount = data.GetVertexCount();
}

// ---- colour byte order

void Mesh::SyncColorOrderWithDevice(bool convert)
{
    // Only byte colours have an order to track; for any other format the flag is cleared so that
    // it cannot outlive a format change.
    const ChannelInfo& color = m_SharedData->vertexData.GetChannel(kVertexChannelColor);
    if (color.format != kChannelFormatColor)
    {
        m_MeshStateFlags &= uint8_t(~kColorsInDeviceOrder);
        return;
    }
    bool deviceOrder = GetGraphicsCapabilities().usesVertexColorBGRA != 0;
    // The stored order and the device order are the same bytes in this
    // system, so turning colours over to the other order copies them as they are.
    (void)convert;
    if (deviceOrder)
        m_MeshStateFlags |= kColorsInDeviceOrder;
    else
        m_MeshStateFlags &= uint8_t(~kColorsInDeviceOrder);
}

void Mesh::RestoreStoredColorOrder(bool convert)
{
    (void)convert; // the conversion back copies each colour unchanged
    m_MeshStateFlags &= uint8_t(~kColorsInDeviceOrder);
}

// ---- extraction

void Mesh::ExtractVertices(Vector3f* destination) const
{
    // No count is passed, so the destination has to be sized from the mesh's vertex count. The
    // same holds for the colour and UV getters below.
    ExtractVertexChannel(m_SharedData->vertexData, kVertexChannelPosition, kChannelFormatFloat, 3,
                         destination);
}

void Mesh::GetColors32(ColorRGBA* destination) const
{
    ExtractVertexChannel(m_SharedData->vertexData, kVertexChannelColor, kChannelFormatColor, 4, destination);
}

void Mesh::GetColors(ColorRGBAf* destination) const
{
    ExtractVertexChannel(m_SharedData->vertexData, kVertexChannelColor, kChannelFormatFloat, 4, destination);
}

void Mesh::GetUVs(int set, float* destination, int dimension) const
{
    // A set outside 0 to 3 or a dimension outside 1 to 4 leaves the destination untouched, so the
    // caller sees whatever it held before.
    if (set < 0 || set > 3 || dimension < 1 || dimension > 4)
        return;
    ExtractVertexChannel(m_SharedData->vertexData, kVertexChannelTexCoord0 + set, kChannelFormatFloat,
                         uint8_t(dimension), destination);
}

// ---- submeshes and bounds

const uint16_t* Mesh::GetSubMeshIndexPointer(uint32_t index) const
{
    // Null covers three cases: no such submesh, index data that is empty or was released, and a
    // start beyond the end of the buffer.
    const dynamic_array<uint8_t>& indices = m_SharedData->indexBuffer;
    if (index >= GetSubMeshCount() || indices.empty())
        return nullptr;
    uint32_t firstByte = m_SharedData->subMeshes[index].firstByte;
    if (firstByte >= indices.size())
        return nullptr;
    // The offset counts bytes and is added before the cast: a submesh that begins at the 300th
    // 16-bit index has a firstByte of 600.
    return reinterpret_cast<const uint16_t*>(indices.data() + firstByte);
}

void Mesh::RecomputeSubMeshVertexRange(uint32_t index)
{
    // Has to come before the submesh reference is taken, since it may replace the payload that the
    // reference points into.
    MakeDataUnique();
    SubMesh& subMesh = m_SharedData->subMeshes[index];
    const uint16_t* indices = GetSubMeshIndexPointer(index);
    if (subMesh.indexCount == 0 || indices == nullptr)
    {
        subMesh.firstVertex = 0;
        subMesh.vertexCount = 0;
        return;
    }
    // Starting at the largest 16-bit value and at 0 lets the first index set both ends. Indices 5,
    // 9 and 7 give firstVertex 5 and vertexCount 9 - 5 + 1 = 5, a span that also counts unused
    // vertices in between.
    uint32_t lowest = 0xFFFF, highest = 0;
    for (uint32_t i = 0; i < subMesh.indexCount; ++i)
    {
        lowest = indices[i] < lowest ? indices[i] : lowest;
        highest = indices[i] > highest ? indices[i] : highest;
    }
    subMesh.firstVertex = lowest;
    subMesh.vertexCount = highest - lowest + 1;
}

// Writes into the payload without making it unique; RecomputeAllBounds does that once before its
// loop.
void Mesh::RecomputeSubMeshBounds(uint32_t index)
{
    SubMesh& subMesh = m_SharedData->subMeshes[index];
    const uint16_t* indices = GetSubMeshIndexPointer(index);
    StrideIterator<Vector3f> positions =
        GetChannelStrideIterator<Vector3f>(kVertexChannelPosition, kChannelFormatFloat, 3);
    uint32_t vertexCount = GetVertexCount();
    MinMaxAABB box = kEmptyBox;
    bool any = false;
    if (indices != nullptr && !positions.IsNull())
    {
        for (uint32_t i = 0; i < subMesh.indexCount; ++i)
        {
            // An index without a vertex is left out of the box instead of reading past the vertex
            // data.
            if (indices[i] >= vertexCount)
                continue;
            box.Encapsulate(positions[indices[i]]);
            any = true;
        }
    }
    // If no index contributed, the box is still infinite and its centre would be infinity minus
    // infinity, so a zero box is stored.
    subMesh.localAABB = any ? AABB(box.GetCenter(), box.GetExtent()) : AABB::zero;
}

// The mesh box covers every vertex, referenced or not, and the blend shape offsets. The submesh
// boxes cover only the vertices their indices name, in their undeformed positions.
void Mesh::RecomputeAllBounds()
{
    MakeDataUnique();
    uint32_t vertexCount = GetVertexCount();
    StrideIterator<Vector3f> positions =
        GetChannelStrideIterator<Vector3f>(kVertexChannelPosition, kChannelFormatFloat, 3);
    MinMaxAABB box = kEmptyBox;
    if (!positions.IsNull())
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
            box.Encapsulate(positions[v]);
        // Each offset is applied alone and in full to its base vertex: a vertex at x = 1 with an
        // offset of 0.5 stretches the box to 1.5. Sums of several shapes are not considered.
        for (const BlendShapeVertex& shapeVertex : m_Shapes.vertices)
            if (shapeVertex.index < vertexCount)
                box.Encapsulate(positions[shapeVertex.index] + shapeVertex.vertex);
    }
    if (vertexCount == 0 || positions.IsNull())
        m_LocalAABB = AABB::zero;
    else
        m_LocalAABB = AABB(box.GetCenter(), box.GetExtent());
    for (uint32_t i = 0; i < GetSubMeshCount(); ++i)
        RecomputeSubMeshBounds(i);
}

int Mesh::GetPrimitiveCount() const
{
    // Strips shorter than one primitive count none.
    int count = 0;
    // The unsigned cast turns a negative topology into a large number, so one comparison skips
    // values on both sides of the known range.
    for (const SubMesh& subMesh : m_SharedData->subMeshes)
        if (uint32_t(subMesh.topology) <= kPrimitivePoints)
            count += ::GetPrimitiveCount(subMesh.topology, int(subMesh.indexCount), true);
    return count;
}

// ---- notification

namespace mesh_notice_detail
{
std::atomic<uint32_t> g_HeldCount{0};
}

namespace
{
// Meshes with held notices, by their m_HeldNoticeIndex. Made on first use
// and never freed, as meshes may go after static clean-up.
HeldNoticeList<Mesh>& HeldMeshes()
{
    static HeldNoticeList<Mesh>* held =
        TavroNew<HeldNoticeList<Mesh>>(kMemDynamicArray, mesh_notice_detail::g_HeldCount);
    return *held;
}
// Handlers that accept a late notice: AllowHeldMeshNotices adds them and UsersLetNoticesWait
// checks users against them.
HeldNoticeHandlers<MessageHandlerFunction, 4> g_HeldMeshHandlers;
} // namespace

void AllowHeldMeshNotices(MessageHandlerFunction handler)
{
    // Meshes that kept their users' judgement judge them again.
    if (g_HeldMeshHandlers.Allow(handler))
        MessageHandlerRegistry::NextReceiverGeneration();
}

// Notices may wait only if every user handles both messages through an allowed handler; one user
// that does not makes all of them hear at once. The verdict is kept until the receiver generation
// changes, so a run of edits does not walk the list each time.
bool Mesh::UsersLetNoticesWait()
{
    const uint32_t generation = MessageHandlerRegistry::GetReceiverGeneration();
    if (m_UsersJudgedGeneration == generation)
        return m_UsersLetNoticesWait != 0;
    MessageHandlerRegistry* registry = GetMessageHandlerRegistry();
    bool wait = registry != nullptr && !g_HeldMeshHandlers.Empty() && !m_Users.empty();
    for (ListNode<Object>* node = m_Users.first(); wait && node != nullptr && node != m_Users.end_node();
         node = node->next)
    {
        const Object* user = node->GetData();
        const int32_t classID = user != nullptr ? user->GetStampedClassID() : 0;
        // Both messages are checked whichever is being sent, because the one stored verdict serves
        // for either.
        for (const MessageIdentifier* message : {&kOnDidModifyMesh, &kOnDidModifyMeshBounds})
            wait = wait && classID != 0 && registry->MayHandleMessage(classID, message->messageID) &&
                   g_HeldMeshHandlers.Contains(registry->GetResolvedHandler(classID, message->messageID));
    }
    m_UsersLetNoticesWait = wait ? 1 : 0;
    m_UsersJudgedGeneration = generation;
    return wait;
}

// Needs a mesh that is in the held list, since m_HeldNoticeIndex means something only then;
// callers test m_HeldNotices first.
void Mesh::DropHeldNotice()
{
    m_HeldNotices = 0;
    HeldMeshes().Drop(this, m_HeldNoticeIndex);
}

// In the order of the edits that held them, a mesh's modification notice
// before its bounds notice.
void FlushMeshNotices()
{
    // On another thread this does nothing and the notices stay held for a later flush.
    if (!CurrentThreadIsMainThread())
        return;
    HeldMeshes().Flush(
        [](Mesh& mesh)
        {
            // Taken and cleared before delivery, so that an edit made by a handler counts as a new
            // notice and is not wiped out afterwards.
            const uint8_t notices = mesh.m_HeldNotices;
            mesh.m_HeldNotices = 0;
            if (notices & Mesh::kHeldModifiedNotice)
                mesh.DeliverToUsers(kOnDidModifyMesh);
            if (notices & Mesh::kHeldBoundsNotice)
                mesh.DeliverToUsers(kOnDidModifyMeshBounds);
        });
}

void Mesh::SendToUsers(const MessageIdentifier& message)
{
    const bool modified = message.messageID == kOnDidModifyMesh.messageID;
    if ((modified || message.messageID == kOnDidModifyMeshBounds.messageID) && UsersLetNoticesWait())
    {
        // A mesh joins the list once, with its first held notice; later ones only add their bit.
        // Two vertex edits and a bounds change before a flush thus reach each user as two
        // messages, not three.
        if (m_HeldNotices == 0)
        {
            HeldMeshes().Hold(this, m_HeldNoticeIndex);
        }
        m_HeldNotices |= modified ? Mesh::kHeldModifiedNotice : Mesh::kHeldBoundsNotice;
        return;
    }
    DeliverToUsers(message);
}

void Mesh::SendModifiedNotice()
{
    SendToUsers(kOnDidModifyMesh);
}

void Mesh::SendHeldNotice()
{
    // Copied first, because dropping the notice clears the bits. The mesh is out of the list
    // before any handler runs, so a handler's edit can enter it again.
    const uint8_t notices = m_HeldNotices;
    DropHeldNotice();
    if (notices & Mesh::kHeldModifiedNotice)
        DeliverToUsers(kOnDidModifyMesh);
    if (notices & Mesh::kHeldBoundsNotice)
        DeliverToUsers(kOnDidModifyMeshBounds);
}

void Mesh::DeliverToUsers(const MessageIdentifier& message)
{
    MessageHandlerRegistry* registry = GetMessageHandlerRegistry();
    if (registry == nullptr)
        return;
    MessageData data;
    data.type = kClassID;
    data.pointerValue = this;
    ListNode<Object>* node = m_Users.first();
    while (node != nullptr && node != m_Users.end_node())
    {
        // Read before the send, because the handler may take its user out of the list and change
        // the node's links.
        ListNode<Object>* next = node->next;
        if (Object* user = node->GetData())
        {
            // The stamped class saves a virtual call per user on every edit;
            // an object not yet given an ID has none stamped.
            const int32_t classID = user->GetStampedClassID();
            registry->SendMessage(user, classID != 0 ? classID : user->GetClassID(), message.messageID, data);
        }
        node = next;
    }
}

void Mesh::MarkModified(ChannelMask changedChannels, bool indicesChanged)
{
    if (changedChannels != 0)
        m_MeshStateFlags |= kVerticesDirty;
    if (indicesChanged)
        m_MeshStateFlags |= kIndicesDirty;
    // Collision shapes and bone bounds depend on positions and triangles only, so a change of
    // colours or UVs alone leaves them as they are.
    if ((changedChannels & kChannelMaskPosition) != 0 || indicesChanged)
    {
        m_CollisionMeshes.MarkMeshModified();
        DropBoneBounds();
    }
    // Comes last, so that a user told at once already finds the dirty flags set and the derived
    // data marked.
    SendModifiedToUsers();
}

// Users may hear of this later if their notices can wait; intermediate users are told during the
// call in either case.
void Mesh::NotifyBoundsChanged()
{
    SendToUsers(kOnDidModifyMeshBounds);
    NotifyIntermediateUsersOfBounds();
}

void Mesh::NotifyIntermediateUsersOfBounds()
{
    m_IntermediateUsers.Notify(kIntermediateSourceBoundsChanged);
}

// ---- copies

Mesh* Mesh::GetInstanceForFilter(Mesh* current, Object& requester)
{
    // A mesh already made for this requester is returned as it is, so repeated calls do not pile
    // up copies.
    if (current != nullptr && current->m_InstanceOwnerID == requester.GetInstanceID())
        return current;
    if (!IsPlayModeActive())
        ErrorStringObject(
            "Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak "
            "meshes. Please use MeshFilter.sharedMesh instead.",
            requester.GetInstanceID());
    if (current != nullptr && current->GetVertexData().GetDataPtr() != nullptr)
    {
        Mesh* copy =
            static_cast<Mesh*>(CreateObjectOfClass(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The name and the owner are set after the copy, so that nothing copied from the source
        // can replace them.
        CopySerialized(*current, *copy);
        EngineString name(current->GetName());
        name += " Instance";
        copy->SetName(name.c_str());
        copy->m_InstanceOwnerID = requester.GetInstanceID();
        return copy;
    }
    // Without vertex data there is nothing to duplicate: an existing mesh is itself renamed and
    // taken over by the requester, and a missing one is created empty.
    Mesh* mesh = current;
    if (mesh == nullptr)
        mesh = static_cast<Mesh*>(CreateObjectOfClass(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->SetName(requester.GetName());
    mesh->m_InstanceOwnerID = requester.GetInstanceID();
    // Called by hand so that a mesh created here goes through the load steps and receives its
    // handle.
    mesh->OnLoaded(kAwakeFromLoadCopied);
    return mesh;
}

// Only records the choice; no buffer is rebuilt here.
void Mesh::SetBufferMode(bool enabled)
{
    if (enabled)
        m_MeshStateFlags |= kBufferMode;
    else
        m_MeshStateFlags &= uint8_t(~kBufferMode);
}

// Takes over the source's layout and channels, then transforms positions, normals and tangents,
// each only if both meshes expose it in the float format asked for.
void Mesh::CopyTransformedFrom(Mesh& source, const Matrix4x4f& matrix)
{
    // If both meshes share a payload, this separates them first, so that reshaping the destination
    // cannot disturb the data being read.
    MakeDataUnique();
    const VertexData& from = source.GetVertexData();
    ChannelFormatAndDimension formats[kVertexChannelCount];
    from.GetChannelFormats(formats);
    VertexData& to = m_SharedData->vertexData;
    ChannelMask fromChannels = from.GetChannelMask();
    to.Reshape(from.GetVertexCount(), fromChannels, ~fromChannels & kChannelMaskAll, from.GetStreamsLayout(),
               formats);
    uint32_t count = from.GetVertexCount();
    // Normals use the inverse transpose, which keeps them perpendicular to the surface under
    // uneven scaling. With x scaled by 2, a normal along (1, 1, 0) becomes (0.5, 1, 0) before it
    // is normalized.
    Matrix4x4f normalMatrix = matrix;
    normalMatrix.Invert_Full();
    normalMatrix.Transpose();
    StrideIterator<Vector3f> sourcePositions =
        source.GetChannelStrideIterator<Vector3f>(kVertexChannelPosition, kChannelFormatFloat, 3);
    StrideIterator<Vector3f> positions =
        GetChannelStrideIterator<Vector3f>(kVertexChannelPosition, kChannelFormatFloat, 3);
    if (!sourcePositions.IsNull() && !positions.IsNull())
        for (uint32_t v = 0; v < count; ++v)
            positions[v] = matrix.MultiplyPoint3(sourcePositions[v]);
    StrideIterator<Vector3f> sourceNormals =
        source.GetChannelStrideIterator<Vector3f>(kVertexChannelNormal, kChannelFormatFloat, 3);
    StrideIterator<Vector3f> normals =
        GetChannelStrideIterator<Vector3f>(kVertexChannelNormal, kChannelFormatFloat, 3);
    if (!sourceNormals.IsNull() && !normals.IsNull())
        for (uint32_t v = 0; v < count; ++v)
            normals[v] = NormalizeSafe(normalMatrix.MultiplyVector3(sourceNormals[v]));
    StrideIterator<float> sourceTangents =
        source.GetChannelStrideIterator<float>(kVertexChannelTangent, kChannelFormatFloat, 4);
    StrideIterator<float> tangents =
        GetChannelStrideIterator<float>(kVertexChannelTangent, kChannelFormatFloat, 4);
    if (!sourceTangents.IsNull() && !tangents.IsNull())
    {
        for (uint32_t v = 0; v < count; ++v)
        {
            const float* in = &sourceTangents[v];
            float* out = &tangents[v];
            // A tangent lies in the surface, so it goes through the matrix itself. The fourth
            // component is a sign rather than part of the direction and is carried over unchanged.
            Vector3f t = NormalizeSafe(matrix.MultiplyVector3(Vector3f(in[0], in[1], in[2])));
            out[0] = t.x, out[1] = t.y, out[2] = t.z, out[3] = in[3];
        }
    }
    // After MakeDataUnique two different meshes cannot share a payload, so equality here means
    // that the source is this mesh and there is nothing to copy.
    if (source.m_SharedData != m_SharedData)
    {
        m_SharedData->indexBuffer = source.m_SharedData->indexBuffer;
        m_SharedData->subMeshes = source.m_SharedData->subMeshes;
        m_SharedData->skin = source.m_SharedData->skin;
    }
    to.CopyChannelsFrom(count, 0x7C, from);
    // The colour order flag is taken from the source, whose channel formats this mesh now has; the
    // other state bits stay its own.
    m_MeshStateFlags = uint8_t((m_MeshStateFlags & ~kColorsInDeviceOrder) |
                               (source.m_MeshStateFlags & kColorsInDeviceOrder));
    m_LocalAABB = source.m_LocalAABB;
    m_CollisionMeshes.MarkMeshModified();
    MarkModified(fromChannels, true);
    DropSkinDerivedData();
}
