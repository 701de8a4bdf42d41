#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/object/MessageHandler.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/graphics/mesh/IntermediateUsers.h"
#include "runtime/graphics/mesh/SharedMeshData.h"
#include "runtime/graphics/mesh/SharedMeshRenderingData.h"
#include "runtime/scene/IntrusiveList.h"
#include "runtime/scene/collision/MeshCollisionCache.h"

struct ColorRGBA;
struct ColorRGBAf;
struct MessageIdentifier;
class Mesh;

// The geometry asset: vertices, indices, submeshes, bind poses and bone weights
// in a reference-counted payload (copied before every write while anyone else
// holds it), the device buffers of its last upload in a second one, the
// collision meshes the physics module made from it, and the parties that hear
// of its changes.
class Mesh : public NamedObject
{
    DECLARE_OBJECT_CLASS(Mesh, NamedObject, 43)
    DECLARE_OBJECT_SERIALIZE()
public:
    // meshStateFlags bits.
    enum StateFlags : uint8_t
    {
        kVerticesDirty = 0x01,
        kIndicesDirty = 0x02,
        kDynamicBuffers = 0x04,
        kBufferMode = 0x08,
        kColorsInDeviceOrder = 0x10,
    };
    // SetIndices options.
    enum SetIndicesOptions : uint32_t
    {
        kIndicesAreUInt16 = 0x1,
        kMarkCollisionDirty = 0x4,
    };

    Mesh(MemLabelId label, ObjectCreationMode mode);
    ~Mesh() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void OnLoadedThreaded() override;
    bool HasClassTrait() const override { return true; }

    // ---- copy-on-write payload
    void MakeDataUnique();
    // A reference the caller releases (directly or through the device).
    SharedMeshData* AcquireSharedMeshData();
    SharedMeshRenderingData* AcquireSharedMeshRenderingData();
    const SharedMeshData& GetSharedData() const { return *m_SharedData; }
    SharedMeshData& GetSharedDataForWriting()
    {
        MakeDataUnique();
        return *m_SharedData;
    }
    const SharedMeshRenderingData& GetRenderingData() const { return *m_RenderingData; }

    // ---- vertex layout
    VertexStreamsLayout ChooseStreamsLayout() const;
    void ResizeVertexData(uint32_t vertexCount, ChannelMask channels);
    void ResizeVertexDataWithFormats(uint32_t vertexCount, ChannelMask channels, ChannelMask forcedChannels,
                                     const ChannelFormatAndDimension* formats);
    void ResizeVertexDataInternal(uint32_t vertexCount, ChannelMask channels, ChannelMask forcedChannels,
                                  const ChannelFormatAndDimension* formats,
                                  const VertexStreamsLayout& layout);
    void SetChannelFormat(int channel, uint8_t format, uint8_t dimension);
    void RemoveChannel(int channel);
    void GetVertexStreamSource(VertexStreamSource& out) const;
    const VertexData& GetVertexData() const { return m_SharedData->vertexData; }
    uint32_t GetVertexCount() const { return m_SharedData->vertexData.GetVertexCount(); }
    ChannelMask GetChannelMask() const { return m_SharedData->vertexData.GetChannelMask(); }

    template <class T>
    StrideIterator<T> GetChannelStrideIterator(int channel, uint8_t format, int minimumDimension)
    {
        const ChannelInfo& info = m_SharedData->vertexData.GetChannel(channel);
        if (info.format != format || info.dimension < minimumDimension)
            return StrideIterator<T>{nullptr, 0};
        return m_SharedData->vertexData.MakeStrideIterator<T>(channel, 0);
    }
    template <class T> StrideIterator<T> GetChannelEnd(int channel, uint8_t format, int minimumDimension)
    {
        const ChannelInfo& info = m_SharedData->vertexData.GetChannel(channel);
        if (info.format != format || info.dimension < minimumDimension)
            return StrideIterator<T>{nullptr, 0};
        return m_SharedData->vertexData.MakeStrideIterator<T>(channel, GetVertexCount());
    }

    // ---- colour byte order
    void SyncColorOrderWithDevice(bool convert);
    void RestoreStoredColorOrder(bool convert);

    // ---- channel extraction (destination holds GetVertexCount() entries)
    void ExtractVertices(Vector3f* destination) const;
    void GetColors32(ColorRGBA* destination) const;
    void GetColors(ColorRGBAf* destination) const;
    void GetUVs(int set, float* destination, int dimension) const;

    // ---- submeshes and bounds
    uint32_t GetSubMeshCount() const { return uint32_t(m_SharedData->subMeshes.size()); }
    const SubMesh& GetSubMesh(uint32_t index) const { return m_SharedData->subMeshes[index]; }
    const uint16_t* GetSubMeshIndexPointer(uint32_t index) const;
    void RecomputeSubMeshVertexRange(uint32_t index);
    void RecomputeSubMeshBounds(uint32_t index);
    void RecomputeAllBounds();
    int GetPrimitiveCount() const;
    const AABB& GetBounds() const { return m_LocalAABB; }

    // ---- change notification
    // A held notice goes to the users the edit had before another joins.
    void AddUser(ListNode<Object>& node)
    {
        if (m_HeldNotices != 0)
            SendHeldNotice();
        m_Users.push_back(node);
        m_UsersJudgedGeneration = 0;
    }
    // The transient renderers drawing this mesh: told of new bounds and of
    // the mesh's release.
    IntermediateUsers& GetIntermediateUsers() { return m_IntermediateUsers; }
    void SendToUsers(const MessageIdentifier& message);
    // SendToUsers(kOnDidModifyMesh), with nothing to do when that notice is
    // held already for users judged under the registry's receivers as they
    // stand (a sprite's edits every frame, between two reads of its bounds).
    void SendModifiedToUsers()
    {
        if ((m_HeldNotices & kHeldModifiedNotice) != 0 && m_UsersLetNoticesWait != 0 &&
            m_UsersJudgedGeneration == MessageHandlerRegistry::GetReceiverGeneration())
            return;
        SendModifiedNotice();
    }
    // A modification or bounds notice that every user takes through a
    // handler that lets it wait (see AllowHeldMeshNotices) is held until
    // FlushMeshNotices, once per mesh.
    bool HasHeldNotice() const { return m_HeldNotices != 0; }
    void MarkModified(ChannelMask changedChannels, bool indicesChanged);
    void NotifyBoundsChanged();

    // ---- editing (MeshEditing.cpp)
    void SetVertices(const Vector3f* positions, uint32_t count);
    // SetVertices then SetBounds, with one notice to the users for both when
    // the vertex count stays (the positions are written where they lie).
    void SetVerticesAndBounds(const Vector3f* positions, uint32_t count, const AABB& bounds);
    // The same for source scaled per axis, written only where the positions
    // already lie (count vertices of float triples, the payload its own);
    // false, with nothing changed, when SetVerticesAndBounds would have to
    // reshape, copy or refuse. A flying sprite's rescale, every frame.
    bool SetScaledVerticesAndBounds(const Vector3f* source, uint32_t count, const Vector3f& scale,
                                    const AABB& bounds);
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const float* tangents, uint32_t count);
    void SetUvs(int set, const float* values, int dimension, uint32_t count);
    void SetUv(int set, const float* values, uint32_t count) { SetUvs(set, values, 2, count); }
    void SetColors(const ColorRGBAf* colors, uint32_t count);
    void SetColors32(const ColorRGBA* colors, uint32_t count);
    // SetColors32 of `count` copies of one colour where the mesh's colour
    // channel already lies (count vertices of packed colours, its payload
    // its own); false, with nothing changed, when SetColors32 would have to
    // reshape, copy or refuse. A tint's fade, every frame.
    bool FillColors32InPlace(const ColorRGBA& color, uint32_t count);
    // Where the last FillColors32InPlace wrote, for a writer that puts the
    // same bytes there itself: valid while *edits still reads editsSeen
    // (no edit since could have moved, reshaped or replaced the payload, nor
    // made it unreadable) and *references reads 1 (no draw holds the payload);
    // the writer then calls NoteKeptColors32Written, as the fill would have
    // marked and told. False (nothing kept) before a fill or after a change.
    // noticesAt: how many bytes past *edits the mesh's notice word lies
    // (see QuietFillRule).
    struct KeptColors32
    {
        uint8_t* colours;
        uint32_t stride;
        uint32_t count;
        const uint64_t* edits;
        uint64_t editsSeen;
        const std::atomic<int32_t>* references;
        int16_t noticesAt;
    };
    bool GetKeptColors32(KeptColors32& out) const;
    void NoteKeptColors32Written();
    // When a fill at the kept place need not call NoteKeptColors32Written:
    // the eight bytes at the place's notice word, masked, equal the pattern
    // for the device's colour order (*deviceOrder nonzero: deviceOrdered)
    // with *receiverGeneration in the upper half. The mesh is then marked
    // as the notice would mark it and its modification notice is held for
    // users judged under the registry's receivers as they stand, so the
    // notice would change nothing. The word masked by lentMask equal to
    // lentClear says that no draw can hold the payload (see m_PayloadLent),
    // where the place's reference count need not be read. The same for
    // every mesh; a mask of 0 with a pattern of 1 never matches (a layout
    // the word does not fit).
    struct QuietFillRule
    {
        const uint32_t* receiverGeneration;
        const uint8_t* deviceOrder;
        uint64_t mask;
        uint64_t plain;
        uint64_t deviceOrdered;
        uint64_t lentMask;
        uint64_t lentClear;
    };
    QuietFillRule GetQuietFillRule() const;
    // The same for the positions the last SetScaledVerticesAndBounds wrote
    // (float triples at stride); the writer then calls
    // NoteKeptPositionsWritten with the bounds, as the call would have set,
    // marked and told.
    struct KeptPositions
    {
        uint8_t* positions;
        uint32_t stride;
        uint32_t count;
        const uint64_t* edits;
        uint64_t editsSeen;
        const std::atomic<int32_t>* references;
    };
    bool GetKeptPositions(KeptPositions& out) const;
    void NoteKeptPositionsWritten(const AABB& bounds) { NotePositionsWritten(bounds); }

private:
    // Whether the kept places still lie in the live, unedited payload.
    bool KeptPlacesStand() const
    {
        return m_KeptEdits == m_PayloadEdits && m_SharedData != nullptr && m_KeptPayload == m_SharedData;
    }

public:
    bool AppendSubMeshTriangles(dynamic_array<uint32_t>& output, uint32_t subMesh) const;
    void GetTriangles(dynamic_array<uint32_t>& output) const;
    void GetSubMeshTriangles(dynamic_array<uint32_t>& output, uint32_t subMesh) const;
    void GetIndices(dynamic_array<uint32_t>& output, uint32_t subMesh) const;
    bool SetIndices(const void* indices, uint32_t count, uint32_t subMesh, GfxPrimitiveType topology,
                    uint32_t options);
    bool SetTriangles(const uint32_t* indices, uint32_t count, uint32_t subMesh,
                      GfxPrimitiveType topology = kPrimitiveTriangles)
    {
        return SetIndices(indices, count, subMesh, topology, kMarkCollisionDirty);
    }
    void SetSubMeshCount(uint32_t count, bool recomputeBounds);
    void SetBindposes(const Matrix4x4f* matrices, uint32_t count);
    void SetBounds(const AABB& bounds);
    void RecalculateBounds();
    void RecalculateNormals();
    void Clear(bool keepVertexLayout);
    void MarkDynamic() { m_MeshStateFlags |= kDynamicBuffers; }
    void SetBufferMode(bool enabled);

    // ---- device upload (MeshUpload.cpp)
    void UploadToDevice();
    void UnshareRenderingData();
    static void AppendTriangleListRanges(dynamic_array<SubMesh>& subMeshes, dynamic_array<uint16_t>& indices);
    bool CollectVertexStreams(MeshDrawBuffers& out, ChannelMask requestedChannels, const Mesh* additional,
                              bool append);
    DrawRange GetSubMeshForRendering(uint32_t index, bool tessellationActive) const;

    // ---- bone weights and bone bounds (MeshSkin.cpp)
    bool SetBoneWeights(const BoneInfluence* weights, uint32_t count);
    void ConvertChannelsForDevice();
    const void* GetSkinForBoneCount(int bonesPerVertex)
    {
        return m_SharedData->GetSkinForBoneCount(bonesPerVertex);
    }
    VertexBuffer* GetSkinBuffer(int bonesPerVertex);
    void DeleteSkinBuffers();
    void DropSkinDerivedData();
    const dynamic_array<MinMaxAABB>& GetBoneBounds();
    bool CheckBoneIndices(int boneCount);

    // ---- other operations
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable)
    {
        m_IsReadable = readable;
        m_PayloadEdits = NewPayloadStamp();
    }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    // Mesh colliders of this mesh bake private collision copies under any scale.
    bool GetForceBakeCollision() const { return m_ForceBakeCollision; }
    void SetForceBakeCollision(bool force) { m_ForceBakeCollision = force; }
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    uint8_t GetStateFlags() const { return m_MeshStateFlags; }
    uint32_t GetInternalMeshID() const { return m_InternalMeshID; }
    int32_t GetInstanceOwnerID() const { return m_InstanceOwnerID; }
    BlendShapeData& GetBlendShapes() { return m_Shapes; }
    const BlendShapeData& GetBlendShapes() const { return m_Shapes; }
    MeshCollisionCache& GetCollisionCache() { return m_CollisionMeshes; }
    CollisionMeshHandle GetSharedTriangleCollisionMesh() { return m_CollisionMeshes.GetTriangleMesh(this); }
    CollisionMeshHandle GetSharedConvexCollisionMesh() { return m_CollisionMeshes.GetConvexMesh(this); }
    const dynamic_array<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    void SetBoneNameHashes(const uint32_t* hashes, uint32_t count)
    {
        m_BoneNameHashes.assign(hashes, hashes + count);
    }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }

    // The private copy MeshFilter.mesh hands a requesting object.
    static Mesh* GetInstanceForFilter(Mesh* current, Object& requester);
    void CopyTransformedFrom(Mesh& source, const Matrix4x4f& matrix);

    // Converts channels the device cannot read, uploads, and frees the CPU copy
    // of a mesh that is neither readable nor skinned.
    void PrepareAfterLoad(bool markNotReadable);

    // The checks a mesh read from a file passes before anything uses it: one
    // error and an empty mesh when any fails. Answers whether it passed.
    bool ValidateLoadedGeometry();

private:
    void NotifyIntermediateUsersOfBounds();
    // What a write of positions in place marks and tells, with the bounds.
    void NotePositionsWritten(const AABB& bounds);
    void SendModifiedNotice();
    // The colour channel's first colour and stride, when count packed
    // colours can be written where they lie (null when not).
    uint8_t* ColorsInPlace(uint32_t count, uint32_t& stride);
    // Finds again where the colours and positions lie, once an edit since
    // they were last found may have moved them.
    void KnowInPlaceTargets()
    {
        if (m_KeptEdits != m_PayloadEdits || m_KeptPayload != m_SharedData)
            FindInPlaceTargets();
    }
    void FindInPlaceTargets();
    // Clears the bone boxes, which positions written since no longer match.
    void DropBoneBounds()
    {
        if (!m_BoneBoundsHeld)
            return;
        m_BoneBounds.clear_dealloc();
        m_BoneBoundsHeld = false;
    }
    static uint64_t NewPayloadStamp();
    // What a write of packed colours marks and tells.
    void NoteColors32Written();
    // Whether every user takes both notices through an allowed handler, judged
    // again after a user joins or the registry's receivers change (a user that
    // leaves can only make a judged "no" stale, which costs a sent notice).
    bool UsersLetNoticesWait();
    void DropHeldNotice();
    void SendHeldNotice();
    void DeliverToUsers(const MessageIdentifier& message);
    friend void FlushMeshNotices();
    template <class TransferFunction> void TransferGeometry(TransferFunction& transfer);
    template <class TransferFunction> void TransferLegacyVertices(TransferFunction& transfer);
    void SwapIndexBytes();
    void ClearGeometryAfterFailedLoad();
    void ReleaseMeshHandle();

    // Cold, before the line of the edits.
    VertexBuffer* m_SkinBuffers[3] = {};
    int32_t m_MeshUsageFlags = 0;
    uint32_t m_InternalMeshID = 0;
    int32_t m_InstanceOwnerID = 0;
    uint32_t m_HeldNoticeIndex = 0;
    uint32_t m_RootBoneNameHash = 0;
    int32_t m_MaxBoneIndex = -1;
    // Whether the geometry fields of the read under way decoded.
    bool m_LoadedGeometryOk = true;
    // Read at loads and copies only.
    uint8_t m_MeshCompression = 0;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    bool m_ForceBakeCollision = false;

    // What an edit of the vertices reads first shares one cache line: the
    // payload, the flags, the held notices and where the colours and the
    // positions lie (a sprite's tint changes every frame of a fade, its
    // scale every frame it flies).
    alignas(64) SharedMeshData* m_SharedData;
    // Where the colour and position channels' first values lay when they
    // were last found writable in place (null where a channel is not), their
    // strides and the vertex count, for as long as nothing since could have
    // moved them or shared them: every edit that may reshape, reallocate or
    // replace the payload passes MakeDataUnique, which takes a new stamp in
    // m_PayloadEdits (as does a change of readability). A fade's tint or a
    // flying sprite's rescale, every frame, then skips the look through the
    // payload's channels and streams. Every stamp is new to the process
    // (NewPayloadStamp), so that a place kept outside of a mesh since
    // destroyed never matches another mesh made where it lay.
    uint8_t* m_KeptColors = nullptr;
    uint8_t* m_KeptPositions = nullptr;
    const SharedMeshData* m_KeptPayload = nullptr;
    uint64_t m_KeptEdits = 0;
    uint64_t m_PayloadEdits = NewPayloadStamp();
    uint32_t m_KeptCount = 0;
    uint8_t m_KeptColorsStride = 0;
    uint8_t m_KeptPositionsStride = 0;
    bool m_IsReadable = true;
    // Whether m_BoneBounds may hold boxes: a new set of positions clears
    // them, and most meshes never have any, so their line is left unread.
    bool m_BoneBoundsHeld = false;
    // The next eight bytes are one word to a writer at a kept colour place
    // (see GetQuietFillRule): the flags, the held notices, the users'
    // judgement, m_PayloadLent and the generation it was judged under, in
    // this order.
    uint8_t m_MeshStateFlags = kVerticesDirty | kIndicesDirty;
    // Held notices (modification, bounds) at m_HeldNoticeIndex.
    enum : uint8_t
    {
        kHeldModifiedNotice = 1,
        kHeldBoundsNotice = 2,
    };
    uint8_t m_HeldNotices = 0;
    uint8_t m_UsersLetNoticesWait = 0;
    // Whether the payload was handed out (AcquireSharedMeshData, the only
    // way another holder gets it) since its count was last seen at 1: while
    // it is not, the count is 1 still, without a look at the payload's line.
    uint8_t m_PayloadLent = 1;
    uint32_t m_UsersJudgedGeneration = 0;
    // What a new set of positions writes, marks and tells besides fills the
    // next line: the bounds, the collision cache's handles and the head of
    // the intermediate users (the first node's link lies within it). A flying
    // sprite's rescale then reads and writes two lines of its mesh.
    AABB m_LocalAABB;
    MeshCollisionCache m_CollisionMeshes;
    IntermediateUsers m_IntermediateUsers;
    SharedMeshRenderingData* m_RenderingData;
    dynamic_array<MinMaxAABB> m_BoneBounds;
    BlendShapeData m_Shapes;
    dynamic_array<uint32_t> m_BoneNameHashes;
    List<Object> m_Users;
};

// Per bone, the box its weighted vertices (and their blend-shape reach) occupy
// in the bone's bind space; boxes holds one (empty) box per bind pose.
void ComputeBoneBounds(const dynamic_array<Matrix4x4f>& bindPoses, StrideIterator<const Vector3f> positions,
                       const dynamic_array<BoneInfluence>& weights, uint32_t vertexCount,
                       const BlendShapeData& shapes, dynamic_array<MinMaxAABB>& boxes);

// Held mesh notices, as transforms hold theirs: a user's handler of the
// modification and bounds notices that only marks the user changed, to be
// read again when something next needs it, may hear of an edit later; an
// edit of a mesh whose every user's handler is allowed holds its notice, and
// FlushMeshNotices, which whatever reads those marks calls first, sends it.
// Main thread: elsewhere the flush does nothing.
void AllowHeldMeshNotices(MessageHandlerFunction handler);
void FlushMeshNotices();
namespace mesh_notice_detail
{
extern std::atomic<uint32_t> g_HeldCount;
} // namespace mesh_notice_detail
// Sends the held notices when there are any; most calls find none and cost
// one load.
inline void FlushMeshNoticesIfAny()
{
    if (mesh_notice_detail::g_HeldCount.load(std::memory_order_relaxed) != 0)
        FlushMeshNotices();
}

// Entries of the process-wide mesh handle pool (indices handed out so far).
uint32_t GetMeshHandlePoolEntryCount();
