#pragma once

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Matrix3x3f.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/MatrixMultiply.h"
#include "runtime/foundation/math/QuaternionTurnAboutZ.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/object/MessageHandler.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/SceneRoots.h"
#include "runtime/scene/TransformStorage.h"

// Bits announcing what changed about a transform (the value "OnTransformChanged" carries).
enum TransformChangeBits : uint32_t
{
    kPositionChanged = 0x01,
    kRotationChanged = 0x02,
    kScaleChanged = 0x08,
    kParentChanged = 0x20,
    kChangedByLayoutOrLoad = 0x40,
    kSiblingOrderChanged = 0x80,
    kChangedThroughAncestor = 0x100,
    kPositionRotationScaleChanged = kPositionChanged | kRotationChanged | kScaleChanged,
};

// Transform types: bit sets over the scale of a local or world matrix.
enum TransformType : uint8_t
{
    kNoScaleTransformType = 0,
    kUniformScaleTransformType = 1,
    kNonUniformScaleTransformType = 2,
    kOddNegativeScaleTransformType = 4,
};

// Flags of SetParent.
enum SetParentFlags : uint32_t
{
    kWorldPositionStays = 1,
    kLocalPositionStays = 2,
    kDisableTransformMessages = 8,
};

// Places a game object in space and in the scene hierarchy. It stores only
// its values relative to its father; world values are derived from the chain
// of fathers, and the local-to-world matrix is cached per transform and
// rebuilt from the nearest ancestor whose cache is valid.
namespace transform_notice_detail
{
// The receivers' generation every held notice was judged under, or 0 when
// they were not all judged under the same one or an object's components were
// forgotten since (main thread).
extern std::atomic<uint32_t> g_HeldUnderGeneration;
} // namespace transform_notice_detail

class Transform : public Component
{
    DECLARE_OBJECT_CLASS(Transform, Component, 4)
    DECLARE_OBJECT_SERIALIZE()
public:
    using TransformList = dynamic_array<Transform*>;

    Transform(MemLabelId label, ObjectCreationMode mode);
    ~Transform() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    uint32_t QueryMessageInterest() override;
    void OnMessageInterestChanged(uint32_t bits) override;

    // ---- hierarchy
    Transform* GetParent() const { return m_Father; }
    bool SetParent(Transform* father, uint32_t flags = kWorldPositionStays);
    int GetChildCount() const { return int(m_Children.size()); }
    Transform* GetChild(int index) const { return m_Children[uint64_t(index)]; }
    const TransformList& GetChildrenInternal() const { return m_Children; }
    // Whoever may add a child here takes back the writes that skip looking for one.
    TransformList& GetChildrenInternal()
    {
        m_HeldJudgedUnder = 0;
        return m_Children;
    }
    void SetSiblingIndex(int index, bool notify);
    int GetSiblingIndex() const;
    void RemoveFromParent(bool sendMessages);
    bool IsChildOf(const Transform* ancestor) const;
    uint32_t GetDepth() const;
    Transform* FindRelative(const char* path, bool activeOnly);
    EngineString BuildPathFromAncestor(const Transform* ancestor) const;
    void SendBeforeParentChangedToHierarchy();
    void BroadcastMessageToHierarchy(const MessageIdentifier& message, MessageData& data);
    void InvalidateWorldCacheRecursive();
    Transform** FindChildPointer(Transform* child);
    void RemoveChildPointer(Transform* child);
    void CopyLocalValues(const Transform& other);
    // The link part of CheckConsistency, which sends nothing and wakes nothing:
    // a loop of fathers is broken, the father lists this transform, and the
    // children are non-null, once each, and have this transform as father.
    void RepairHierarchyLinks();
    // Set by the hierarchy code only.
    void SetParentInternal(Transform* father) { m_Father = father; }

    // ---- local values
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalRotationNormalized(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalEulerAngles(const Vector3f& degrees, RotationOrder order);
    Vector3f GetLocalEulerAngles(RotationOrder order) const;
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // Both values as the single setters store them (an equal one is left
    // as it is), with one change notice for what changed.
    void SetLocalPositionAndScale(const Vector3f& position, const Vector3f& scale);
    // The same for the position (x, y, z) and the scale (s, s, s).
    void SetLocalPositionAndUniformScale(float x, float y, float z, float s);
    void SetLocalPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetLocalPositionScaleAndRotation(const Vector3f& position, const Vector3f& scale,
                                          const Quaternionf& rotation);
    void SetLocalPositionUniformScaleAndRotation(float x, float y, float z, float s, Quaternionf rotation);
    // The same with the rotation turned about z from the one held by the
    // turn of a half-angle sine and cosine (TurnedAboutZ), side by side in
    // memory, made in place.
    void SetLocalPositionUniformScaleAndTurnAboutZ(float x, float y, float z, float s,
                                                   const float* sineThenCosine);
    void SetLocalPositionDeferred(const Vector3f& position);
    void SetLocalRotationDeferred(const Quaternionf& rotation);
    void SetLocalScaleDeferred(const Vector3f& scale);
    void FlushPendingChanges();
    void ClassifyScale();
    uint8_t GetLocalType() const { return m_LocalType; }
    uint8_t GetPendingChanges() const { return m_PendingChanges; }
    // Raw stores for merging and layout code: no comparison, no notification.
    void SetLocalPositionNoNotify(const Vector3f& position)
    {
        m_LocalPosition = position;
        LocalValuesChanged();
    }
    void AddPendingChanges(uint8_t bits) { m_PendingChanges |= bits; }
    void CopyLocalRotationAndScaleNoNotify(const Quaternionf& rotation, const Vector3f& scale)
    {
        m_LocalRotation = rotation;
        m_LocalScale = scale;
        LocalValuesChanged();
    }

    // ---- world values
    Vector3f GetPosition() const;
    void SetPosition(const Vector3f& position);
    Quaternionf GetRotation() const;
    void SetRotation(const Quaternionf& rotation);
    void SetRotationUnnormalized(const Quaternionf& rotation);
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    uint8_t GetPositionRotationAndType(Vector3f& position, Quaternionf& rotation) const;
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationNoNotify(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionNoNotify(const Vector3f& position);
    void SetRotationNoNotify(const Quaternionf& rotation);
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix3x3f GetWorldScale3x3() const;
    Vector3f GetWorldScaleLossy() const;
    void SetLocalScaleFromWorldRotationScale(const Matrix3x3f& worldRotationScale);
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;

    // ---- matrices
    // The local-to-world matrix and its transform type, from the cache when it
    // is valid (inline: the common case is one flag test and a copy).
    uint8_t GetWorldMatrixCached(Matrix4x4f& out)
    {
        if (!m_WorldCacheValid)
        {
            PrefetchAheadInStorage();
            // A root whose world slot still holds its local matrix has
            // nothing to compute (its type is the one cached with it).
            if (m_Father == nullptr && m_WorldSlotHoldsLocal)
                m_WorldCacheValid = 1;
            else if (m_Father != nullptr && m_Father->m_WorldCacheValid && m_LocalMatrixValid &&
                     ((m_LocalType | m_Father->m_CachedWorldType) & kOddNegativeScaleTransformType) == 0)
                MultiplyByValidFather();
            else
                UpdateWorldMatrixCache();
        }
        out = *m_WorldMatrix;
        return m_CachedWorldType;
    }
    Matrix4x4f GetLocalToWorldMatrix();
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetWorldTRMatrix() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    uint8_t GetWorldScaleMatrix(Matrix4x4f& out);
    uint8_t GetLocalMatrix(Matrix4x4f& out) const;
    bool IsWorldCacheValid() const { return m_WorldCacheValid != 0; }
    uint8_t GetCachedWorldType() const { return m_CachedWorldType; }
    // The bytes of a slot of TransformStorage: whole cache lines, so that the
    // line the world-matrix update reads of each transform is one line.
    static constexpr size_t StorageSlotBytes()
    {
        constexpr size_t align = alignof(Transform) > 64 ? alignof(Transform) : 64;
        return (sizeof(Transform) + align - 1) / align * align;
    }
    // The TransformStorage chunk (TransformStorage::kChunkBytes from here)
    // that holds this transform and its matrices, or null when it has a block
    // of its own.
    const void* GetStorageChunk() const
    {
        return m_Placed ? TransformStorage::ChunkOf(const_cast<Transform*>(this), m_WorldMatrix) : nullptr;
    }

    // ---- change notification
    void NotifyChanged(uint32_t bits);
    // A write's notice that the object's receivers let wait (see
    // AllowHeldTransformNotices) is held until FlushTransformNotices; this
    // sends a held one now.
    bool HasHeldNotice() const { return m_NoticeHeld != 0; }
    void SendHeldNotice();
    bool GetSendChangedMessages() const { return m_SendChangedMessages != 0; }
    void SetSendChangedMessages(bool send)
    {
        m_SendChangedMessages = send ? 1 : 0;
        if (!send)
            m_HeldJudgedUnder = 0;
    }
    // The object's receivers changed without a new registry generation: a
    // held notice is judged again by the next write.
    void ForgetHeldJudgement()
    {
        if (m_HeldJudgedUnder != 0)
            m_HeldJudgedUnder = 0;
    }

    // ---- scene roots
    SceneRootNode& GetSceneRootNode() { return m_SceneRootNode; }
    // The transform whose node this is.
    static Transform* OfSceneRootNode(const SceneRootNode* node);
    SceneRootList* GetScene() const { return m_Scene; }
    void SetSceneInternal(SceneRootList* scene) { m_Scene = scene; }

private:
    // Makes the world cache valid: the one-step cases (a root, or a father
    // whose cache is valid) without a walk, the rest through the chain.
    void UpdateWorldMatrixCache();
    // The product straight into the world slot, for a transform whose father's
    // cache and own local matrix are valid and whose chain mirrors nothing.
    void MultiplyByValidFather()
    {
        MultiplyMatrices4x4(m_Father->m_WorldMatrix, &LocalSlot(), m_WorldMatrix);
        m_WorldSlotHoldsLocal = 0;
        uint8_t type = uint8_t(m_LocalType | m_Father->m_CachedWorldType);
        if (type & kNonUniformScaleTransformType)
            type &= uint8_t(~kUniformScaleTransformType);
        m_CachedWorldType = type;
        m_WorldCacheValid = 1;
    }
    void UpdateWorldMatrixChain();
    // Transforms made one after another lie in neighbouring slots, and an
    // update over them (a scene refreshed in the order it was made or loaded)
    // asks for them in that order: the line it reads of the transform a few
    // slots on and that slot's matrices are asked of memory now, so that they
    // arrive by the time the update gets there, across the page boundaries
    // the processor's own prefetch stops at. Near a chunk's end the slots
    // ahead are the first of the chunk made after it (chunks lie apart, among
    // other blocks), so that the update does not wait at every chunk's start.
    // Prefetches never fault, so a slot past the chunk's end or not in use
    // costs only the fetch.
    void PrefetchAheadInStorage() const
    {
        // Not asked first whether this transform is placed: for one with a
        // block of its own the fetches are merely wasted (and GCC 12 drops
        // a branch that holds nothing but prefetches). The addresses, in
        // other objects or none, are made as integers, as pointer arithmetic
        // past this object would be undefined.
        // Far enough ahead for memory's answer on a loaded machine, which
        // takes longer than the update's cheapest steps over that many
        // slots (a root that only marks its cache); 24 slots left the
        // update waiting.
        constexpr uintptr_t kSlotsAhead = 56;
        constexpr uintptr_t kSlots = TransformStorage::kSlotsPerChunk;
        constexpr uintptr_t kSlotBytes = StorageSlotBytes();
        constexpr uintptr_t kMatrixBytes = sizeof(Matrix4x4f);
        const uintptr_t self = reinterpret_cast<uintptr_t>(this);
        const uintptr_t lineAt = reinterpret_cast<uintptr_t>(&m_WorldCacheValid) - self;
        uintptr_t line = self + lineAt + kSlotsAhead * kSlotBytes;
        uintptr_t world = reinterpret_cast<uintptr_t>(m_WorldMatrix);
        // Slot i of a chunk lies (first slot - first world matrix) + i times
        // (slot - matrix) bytes past its world matrix.
        const uintptr_t index =
            (self - world - (TransformStorage::kFirstSlotAt - TransformStorage::kChunkHeadBytes)) /
            (kSlotBytes - kMatrixBytes);
        uintptr_t following = 0;
        if (index >= kSlots - kSlotsAhead && m_Placed)
            following = TransformStorage::FollowingChunk(
                reinterpret_cast<const void*>(self - TransformStorage::kFirstSlotAt - index * kSlotBytes));
        if (following != 0)
        {
            const uintptr_t beyond = index + kSlotsAhead - kSlots;
            line = following + TransformStorage::kFirstSlotAt + beyond * kSlotBytes + lineAt;
            world = following + TransformStorage::kChunkHeadBytes + beyond * kMatrixBytes;
        }
        else
            world += kSlotsAhead * kMatrixBytes;
        __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
        __builtin_prefetch(reinterpret_cast<const void*>(world), 1);
        __builtin_prefetch(
            reinterpret_cast<const void*>(world + uintptr_t(ptrdiff_t(m_LocalMatrixStep) * 16)));
    }
    void ComputeWorldMatrixDeep(Matrix4x4f& out, uint8_t& type);
    bool IsOnFatherCycle() const;
    static uint8_t CombineTransformType(uint8_t bits, const Transform* t);
    // Made by ProduceObject<Transform> in a slot of the storage's chunk.
    Transform(MemLabelId label, ObjectCreationMode mode, Matrix4x4f* placedWorldMatrix);
    Matrix4x4f& WorldSlot() { return *m_WorldMatrix; }
    Matrix4x4f& LocalSlot()
    {
        return *reinterpret_cast<Matrix4x4f*>(reinterpret_cast<char*>(m_WorldMatrix) +
                                              ptrdiff_t(m_LocalMatrixStep) * 16);
    }
    // The local matrix of the current local values, rebuilt only after one of
    // them (or the scale class) changed.
    const Matrix4x4f& GetCachedLocalMatrix()
    {
        if (!m_LocalMatrixValid)
        {
            GetLocalMatrix(LocalSlot());
            m_LocalMatrixValid = 1;
            m_HeldJudgedUnder = 0;
        }
        return LocalSlot();
    }
    // The notice of a write to the local values: held for a transform
    // without children whose receivers all let it wait, else sent now. The
    // world caches are invalidated at once either way.
    // The scale stored (it differs from the one held) and the notice of a
    // write that changed it, with whatever else that write stored.
    // Built into the local writes of Transform.cpp, its only callers.
    [[gnu::always_inline]] inline void StoreScaleAndNotify(const Vector3f& scale);
    [[gnu::always_inline]] inline void StorePositionIfMoved(float x, float y, float z);
    // The two uniform-scale writes with a rotation, the rotation as its four
    // lanes, which stay in a register from the turn to the store.
    [[gnu::always_inline]] inline void
    StorePositionUniformScaleAndRotation(float x, float y, float z, float s, QuaternionLanes rotation);
    [[gnu::noinline, gnu::cold]] void MoveAndRotateWithScaleHeld(float x, float y, float z,
                                                                 QuaternionLanes rotation);
    [[gnu::always_inline]] inline void StoreUniformScaleAndNotify(float s);
    // The kind and notice of a NaN scale (s, s, s), whose parts never agree,
    // apart so that the writes keep no frame of their own.
    [[gnu::noinline, gnu::cold]] void NaNScaleStored();
    // SetLocalPositionAndUniformScale of a scale equal to the one held.
    [[gnu::noinline, gnu::cold]] void MoveWithScaleHeld(float x, float y, float z);
    // The notice of a stored scale of that kind.
    [[gnu::always_inline]] inline void KindOfScaleStored(uint8_t kind);
    void NotifyValuesChanged(uint32_t bits)
    {
        if (m_SendChangedMessages && m_Children.empty() && (HeldAsJudged() || NoticeCanWait()))
        {
            LocalValuesChanged();
            m_WorldCacheValid = 0;
            m_PendingChanges = uint8_t(m_PendingChanges | bits);
            if (!m_NoticeHeld)
                HoldNotice();
            // Judged under this generation: either just now, or at the
            // hold, with every notice held since under the same one.
            m_HeldJudgedUnder = MessageHandlerRegistry::GetReceiverGeneration();
            return;
        }
        NotifyChanged(bits);
    }
    void StoreLocalType(uint8_t kind)
    {
        m_LocalType = kind;
        m_LocalTypeKept = uint8_t(kind & 7u);
    }
    // The notice of a later write to a transform an earlier write marked
    // (its caches invalid, no child), while that write's notice still waits
    // as judged: its bits join the waiting notice, and the write reads and
    // writes nothing but the values' line. False when the write must go the
    // whole way. One load and one comparison: the generation is never 0.
    bool JoinWaitingNotice(uint32_t bits)
    {
        if (m_HeldJudgedUnder != MessageHandlerRegistry::GetReceiverGeneration())
            return false;
        m_PendingChanges = uint8_t(m_PendingChanges | bits);
        return true;
    }
    bool NoticeCanWait() const;
    // A notice already held stands as judged while its object's receivers and
    // the registry's are as they were when it was held: a transform written
    // every frame asks its object again only once a flush sent its notice.
    bool HeldAsJudged() const
    {
        return m_NoticeHeld != 0 &&
               transform_notice_detail::g_HeldUnderGeneration.load(std::memory_order_relaxed) ==
                   MessageHandlerRegistry::GetReceiverGeneration();
    }
    void HoldNotice();
    void DropHeldNotice();
    friend void FlushTransformNotices();
    // Every store to a local value (or to the scale class) passes here. The
    // flags are stored only when set: a line that already says so is left
    // clean, so that jobs writing transforms the main thread's notices read
    // next do not take that line from the main thread's cache each frame.
    void LocalValuesChanged()
    {
        if ((m_LocalMatrixValid | m_WorldSlotHoldsLocal) != 0)
        {
            m_LocalMatrixValid = 0;
            m_WorldSlotHoldsLocal = 0;
        }
    }

    // Cold for the world-matrix update: the rest of the object's first cache
    // line (after the 48 bytes of Object and Component).
    SceneRootList* m_Scene = nullptr;
    // In the held notices at this index while m_NoticeHeld. Only holding,
    // dropping and sending a notice use it, and each of those reads the
    // game object on this line anyway.
    uint32_t m_HeldNoticeIndex = 0;

    // All that the world-matrix update and the invalidation walk read of the
    // transform itself shares one cache line: the flags, where the matrix pair
    // lies, the father and the children. The matrices (a line each) lie
    // apart: in the storage chunk's arrays for a transform placed there, so
    // that the matrices of transforms made one after another lie in a row, or
    // else in a block of the transform's own (world, then local).
    alignas(64) uint8_t m_WorldCacheValid = 0;
    uint8_t m_LocalMatrixValid = 0;
    // The world slot holds the local matrix of the current local values (a
    // root's world matrix is its local matrix, so a root needs no local slot).
    uint8_t m_WorldSlotHoldsLocal = 0;
    uint8_t m_CachedWorldType = 0;
    uint8_t m_LocalType = 0;
    // Lives in a slot of TransformStorage.
    uint8_t m_Placed = 0;
    // The distance from the world matrix to the local one, in steps of 16
    // bytes.
    int16_t m_LocalMatrixStep = 0;
    Transform* m_Father = nullptr;
    TransformList m_Children;
    // In the storage's chunk for a placed transform, else in a block of the
    // transform's own.
    Matrix4x4f* m_WorldMatrix = nullptr;
    // The storage of m_Children while there is one child at most, so that a
    // walk down a chain reads no block apart from the transforms.
    Transform* m_InlineChild = nullptr;

    // Read only when the local matrix is rebuilt or a value is asked for.
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    SceneRootNode m_SceneRootNode;

protected:
    // What a write to the local values asks of its notice lies on the
    // values' line, in the room after the scene node: a transform written
    // every frame leaves the object's first line (its header and game
    // object) to those who ask for them. Set by RectTransform, which always
    // receives its own change messages.
    uint8_t m_SendChangedMessages = 0;

private:
    uint8_t m_PendingChanges = kPositionRotationScaleChanged;
    // In the held notices at m_HeldNoticeIndex.
    uint8_t m_NoticeHeld = 0;
    // m_LocalType as kept beside the values, so that a rescale that keeps
    // the kind asks nothing of the world-matrix line.
    uint8_t m_LocalTypeKept = 0;
    // The receivers' generation under which a held notice stands as judged
    // for a later write to join, or 0. Nonzero only while the notice is held,
    // changes are sent, no child was added since, the held write left the
    // world and local caches invalid and nothing has rebuilt the local
    // matrix (which every rebuild of the world cache from those states does
    // first), so that such a write needs no look at the caches' flags. Taken
    // back by every such rebuild, every way to a new child, every send or
    // drop of the notice, a stop of change messages and a change of the
    // object's receivers.
    uint32_t m_HeldJudgedUnder = 0;

    friend Object* ProduceObject<Transform>(MemLabelId label, ObjectCreationMode mode);
    friend bool DestroyStoredTransform(Object* object);
};

inline Transform* Transform::OfSceneRootNode(const SceneRootNode* node)
{
    // No virtual base: the node lies at one place in every transform.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr size_t at = offsetof(Transform, m_SceneRootNode);
#pragma GCC diagnostic pop
    return reinterpret_cast<Transform*>(reinterpret_cast<char*>(const_cast<SceneRootNode*>(node)) - at);
}

inline Transform* SceneRootNode::Owner() const
{
    return Transform::OfSceneRootNode(this);
}

// Transforms are made in TransformStorage's packed chunks where it takes them.
template <> Object* ProduceObject<Transform>(MemLabelId label, ObjectCreationMode mode);
// The class destroyer of Transform: destroys and releases a transform placed
// in TransformStorage; false for every other object.
bool DestroyStoredTransform(Object* object);

// The rotation normalised, or the identity when its length is below 1e-5.
Quaternionf NormalizeSafeRotation(const Quaternionf& q);
// The scale class of a local scale (tolerance 1e-4).
uint8_t ClassifyLocalScale(const Vector3f& scale);
// The same for an exactly uniform scale (x == y == z), which passes both
// differences at once: only its size and sign are asked. In line, for the
// writes that rescale every frame.
inline uint8_t ClassifyUniformLocalScale(float s)
{
    if (std::fabs(s - 1.0f) <= 1e-4f)
        return kNoScaleTransformType;
    return s < 0.0f ? uint8_t(kNonUniformScaleTransformType | kOddNegativeScaleTransformType)
                    : uint8_t(kUniformScaleTransformType);
}
// Held transform notices. A handler of kOnTransformChanged whose reaction
// only marks its component changed, to be read again when something next
// needs it (a renderer's bounds), may hear of a write later: the notices of
// objects whose every receiver's handler is allowed are held, once per
// transform, and sent by FlushTransformNotices, which whatever reads those
// marks calls first. Main thread: elsewhere the flush does nothing.
void AllowHeldTransformNotices(MessageHandlerFunction handler);
bool IsHeldTransformNoticeHandler(MessageHandlerFunction handler);
void FlushTransformNotices();
namespace transform_notice_detail
{
// Read by renderers' bounds reads on job workers too (which find none held:
// the frame sends them before its jobs start).
extern std::atomic<uint32_t> g_HeldCount;
} // namespace transform_notice_detail
inline bool HasHeldTransformNotices()
{
    return transform_notice_detail::g_HeldCount.load(std::memory_order_relaxed) != 0;
}
// Sends the held notices when there are any; most calls find none and cost
// one load.
inline void FlushTransformNoticesIfAny()
{
    if (HasHeldTransformNotices())
        FlushTransformNotices();
}

// Searches the roots of the active game objects.
Transform* FindGameObjectWithPath(const char* path);
