/*
 * Keeps an object's local position, rotation and scale together with its place in the tree of
 * fathers and children. SetLocalPosition shows the path of a write: compare, store, join a notice
 * that already waits, or else mark the values changed and send one. The deferred setters gather
 * bits in m_PendingChanges until FlushPendingChanges sends them. SetParent keeps both ends of a
 * link and the scene's root list in step, and RepairHierarchyLinks mends links that disagree. The
 * matrices lie outside the object, in a storage chunk or a block of its own, so creation and
 * destruction must agree on which.
 */
#include "runtime/scene/Transform.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/RectTransform.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/TransformStorage.h"

template <> Object* ProduceObject<Transform>(MemLabelId label, ObjectCreationMode mode)
{
    void* chunk = nullptr;
    // Storage that has a place also supplies the chunk holding the matrices. Without a place the
    // object gets ordinary memory and chunk stays null, which selects the constructor that
    // allocates its own matrix pair.
    void* memory = TransformStorage::Place(label, chunk);
    if (memory == nullptr)
        memory = LabelledAlloc(label, sizeof(Transform), AlignmentFor<Transform>(),
                               kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    if (memory == nullptr)
        return nullptr;
    if (chunk == nullptr)
        return new (memory) Transform(label, mode);
    return new (memory) Transform(label, mode, TransformStorage::WorldMatrixOf(chunk, memory));
}

// Returns true when the object has been destroyed and its place given back; false leaves all of
// the work to the caller.
bool DestroyStoredTransform(Object* object)
{
    // Only a transform itself: a class standing in under the same ID, or a
    // transform made elsewhere, goes the usual way.
    if (typeid(*object) != typeid(Transform))
        return false;
    Transform* transform = static_cast<Transform*>(object);
    if (!transform->m_Placed)
        return false;
    // The chunk is found through the matrix pointer, so it has to be looked up before the
    // destructor ends the object's life.
    void* chunk = TransformStorage::ChunkOf(transform, transform->m_WorldMatrix);
    transform->~Transform();
    TransformStorage::Release(chunk, transform);
    return true;
}

IMPLEMENT_OBJECT_CLASS(Transform, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Transform)

namespace
{
// Installed before any transform exists (the table is constant-initialized).
const bool g_TransformDestroyerInstalled =
    (SetClassDestroyer(Transform::kClassID, &DestroyStoredTransform), true);

// Guards FindRelative against runaway nesting; one counter for the process.
int g_FindRelativeDepth = 0;
// The limit counts nested calls, not path length alone: each path segment, ".." included, costs
// one level.
constexpr int kMaxFindRelativeDepth = 2000;

bool IsRectTransform(const Transform* t)
{
    return t != nullptr && IsDerivedFrom(t->GetClassID(), RectTransform::kClassID);
}

bool GameObjectBeingDestroyed(const Transform* t)
{
    return t != nullptr && t->GetGameObjectPtr() != nullptr && t->GetGameObjectPtr()->IsBeingDestroyed();
}

bool GameObjectActivating(const Transform* t)
{
    return t != nullptr && t->GetGameObjectPtr() != nullptr &&
           t->GetGameObjectPtr()->IsActivationInProgress();
}

void SendToGameObject(Transform* t, const MessageIdentifier& message)
{
    if (t == nullptr || t->GetGameObjectPtr() == nullptr)
        return;
    MessageData data;
    t->GetGameObjectPtr()->SendMessageToComponents(message, data);
}

// An exponent of all ones marks an infinity or a NaN. Testing the bits also works where the
// compiler may assume that floating-point values are finite.
bool IsFinite(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return (bits & 0x7F800000u) != 0x7F800000u;
}

// Counting in a constructor and destructor keeps the depth right on each of FindRelative's many
// returns.
struct FindRelativeDepthGuard
{
    FindRelativeDepthGuard() { ++g_FindRelativeDepth; }
    ~FindRelativeDepthGuard() { --g_FindRelativeDepth; }
};
} // namespace

// Scales the quaternion to length 1, so (0, 0, 0, 2) becomes (0, 0, 0, 1).
Quaternionf NormalizeSafeRotation(const Quaternionf& q)
{
    // A square sum of exactly 1 is a length of exactly 1, which divides
    // every part into itself: q as it stands, without the root and the
    // divisions (an identity, or any turn stored unit-exact).
    const float squares = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (squares == 1.0f)
        return q;
    float length = std::sqrt(squares);
    // A length this close to zero holds no usable direction, and dividing by zero would give
    // non-finite parts.
    if (length < 1e-5f)
        return Quaternionf::identity;
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}

// Sorts a scale into none, uniform or non-uniform, with a flag for mirroring. (1, 1.00005, 1) is
// within the tolerance and counts as no scale; (1, 2, 1) is non-uniform; (-1, 2, 1) has the
// product -2 and is mirroring as well; (-1, -2, 1) mirrors twice, has the product 2 and does not
// get the flag.
uint8_t ClassifyLocalScale(const Vector3f& s)
{
    const float tolerance = 1e-4f;
    if (s.x == s.y && s.y == s.z)
        return ClassifyUniformLocalScale(s.x);
    if (std::fabs(s.x - s.y) > tolerance || std::fabs(s.y - s.z) > tolerance)
        return s.x * s.y * s.z < 0.0f
                   ? uint8_t(kNonUniformScaleTransformType | kOddNegativeScaleTransformType)
                   : uint8_t(kNonUniformScaleTransformType);
    if (std::fabs(s.x - 1.0f) <= tolerance)
        return kNoScaleTransformType;
    // A uniform negative scale counts as non-uniform and mirroring.
    if (s.x < 0.0f)
        return kNonUniformScaleTransformType | kOddNegativeScaleTransformType;
    return kUniformScaleTransformType;
}

Transform::Transform(MemLabelId label, ObjectCreationMode mode) : Transform(label, mode, nullptr) {}

Transform::Transform(MemLabelId label, ObjectCreationMode mode, Matrix4x4f* placedWorldMatrix)
    : Component(label, mode), m_Children(label), m_LocalRotation(0, 0, 0, 1), m_LocalPosition(0, 0, 0),
      m_LocalScale(1, 1, 1)
{
    // A write of the local values that joins a waiting notice reads and
    // writes the values' line alone (the line callers ask for ahead of it).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr size_t valuesLine = offsetof(Transform, m_LocalRotation) / 64;
    static_assert(offsetof(Transform, m_LocalRotation) % 64 == 0 &&
                      offsetof(Transform, m_LocalScale) / 64 == valuesLine &&
                      offsetof(Transform, m_PendingChanges) / 64 == valuesLine &&
                      offsetof(Transform, m_LocalTypeKept) / 64 == valuesLine &&
                      (offsetof(Transform, m_HeldJudgedUnder) + sizeof(uint32_t) - 1) / 64 == valuesLine,
                  "what a joining write touches lies on the values' line");
#pragma GCC diagnostic pop
    // Room for one child in place; a second moves the list to a block.
    m_Children.assign_external(&m_InlineChild, &m_InlineChild + 1);
    m_Children.resize_uninitialized(0);
    if (placedWorldMatrix != nullptr)
    {
        m_Placed = 1;
        m_WorldMatrix = placedWorldMatrix;
        // The step is the distance from the world matrix to the local one in units of 16 bytes. It
        // differs between the two kinds of storage: in a chunk the matrices lie
        // kLocalMatrixDistance apart, in an own block directly behind each other.
        m_LocalMatrixStep = int16_t(TransformStorage::kLocalMatrixDistance / 16);
    }
    else
    {
        m_WorldMatrix =
            static_cast<Matrix4x4f*>(TAVRO_MALLOC_ALIGNED(label, TransformStorage::kMatrixPairBytes, 64));
        m_LocalMatrixStep = int16_t(sizeof(Matrix4x4f) / 16);
    }
    WorldSlot() = Matrix4x4f::identity;
}

Transform::~Transform()
{
    if (m_NoticeHeld)
        DropHeldNotice();
    // A placed transform's matrices belong to the chunk, which DestroyStoredTransform releases;
    // only an own block is freed here.
    if (!m_Placed)
        TAVRO_FREE(GetMemoryLabel(), m_WorldMatrix);
}

template <class TransferFunction> void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", 0x800);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", 0x800);
    transfer.Transfer(m_LocalScale, "m_LocalScale", 0x800);
    // The kind of scale is not part of the data, so it is derived again from the scale just read.
    if constexpr (TransferFunction::IsReading())
        ClassifyScale();
    if ((transfer.GetFlags() & kIgnoreGameObjectLinks) != 0)
        return;

    bool threaded = (transfer.GetFlags() & kLoadingOnLoadingThread) != 0;
    // Links are stored as object references rather than pointers, so the lists go through
    // temporary copies and are resolved after the transfer.
    dynamic_array<PPtr<Transform>> children(kMemTempAlloc);
    children.reserve(m_Children.size());
    for (Transform* child : m_Children)
        children.push_back(PPtr<Transform>(child));
    transfer.Transfer(children, "m_Children", 0x10041);
    PPtr<Transform> father(m_Father);
    transfer.Transfer(father, "m_Father", 0x10001);
    // Remapping can change the referenced IDs just as reading does, so the pointers are looked up
    // again in both cases.
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
    {
        if (m_Children.capacity() == 0)
            m_Children.set_label(transfer.GetMemoryLabel());
        m_Children.clear();
        m_HeldJudgedUnder = 0;
        // A child that can't be resolved leaves a null entry, which holds its place until
        // RepairHierarchyLinks drops it.
        for (const PPtr<Transform>& child : children)
            m_Children.push_back(
                dynamic_object_cast<Transform>(ResolveInstanceIDLocked(child.GetInstanceID(), threaded)));
        m_Father = dynamic_object_cast<Transform>(ResolveInstanceIDLocked(father.GetInstanceID(), threaded));
    }
}
INSTANTIATE_OBJECT_TRANSFER(Transform)

void Transform::ReleaseOnMainThread()
{
    // Nothing hears of a write to a transform that goes away.
    if (m_NoticeHeld)
        DropHeldNotice();
    Super::ReleaseOnMainThread();
    // Only a transform without a father can be in a root list. RemoveFromParent leaves m_Father
    // set, so a child on its way out skips this.
    if (m_Father == nullptr)
        RemoveFromSceneRoots(*this);
}

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity;
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
    ClassifyScale();
    // Only this transform's own flag is cleared directly; telling others is left to the notice
    // below.
    m_WorldCacheValid = 0;
    if (GetGameObjectPtr() != nullptr)
        NotifyChanged(kPositionRotationScaleChanged);
}

// Asks the game object whether anything on it handles kOnTransformChanged. The answer is a bit
// mask of the form OnMessageInterestChanged takes, which turns the sending of change messages on
// or off.
uint32_t Transform::QueryMessageInterest()
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->WillHandleMessage(kOnTransformChanged)
               ? kTransformChangedInterest
               : 0;
}

void Transform::OnMessageInterestChanged(uint32_t bits)
{
    SetSendChangedMessages((bits & kTransformChangedInterest) != 0);
}

void Transform::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    // Objects created by code get their cache, scale kind and change notice here; the other awake
    // modes go straight on to the scene roots.
    if (awakeMode == kAwakeFromLoadCreatedByCode)
    {
        InvalidateWorldCacheRecursive();
        ClassifyScale();
        NotifyChanged(kPositionRotationScaleChanged | kChangedByLayoutOrLoad);
    }
    // Only a root joins a scene's roots: a child (every pooled instance under
    // its group, woken at each hand-out) asks for no scene.
    if (m_SceneRootNode.IsLinked() || m_Father != nullptr)
        return;
    // The scene being integrated comes first, so that a root loaded while another scene is active
    // lands in its own scene. The active scene is the fallback.
    SceneRootList* scene = GetIntegratingSceneRoots();
    if (scene == nullptr)
        scene = GetActiveSceneRoots();
    if (scene != nullptr && !IsPersistent())
        AddRootTransform(*scene, *this);
}

bool Transform::IsOnFatherCycle() const
{
    // Two walkers up the chain of fathers, one twice as fast: they meet only
    // when the chain loops; then this transform is on the loop when walking
    // the loop once comes back to it.
    const Transform* slow = this;
    const Transform* fast = this;
    // The fast walker reaches the end of a chain without a loop and finds null, so the walk ends.
    while (fast != nullptr && fast->m_Father != nullptr)
    {
        slow = slow->m_Father;
        fast = fast->m_Father->m_Father;
        if (slow == fast)
        {
            const Transform* walker = slow;
            do
            {
                if (walker == this)
                    return true;
                walker = walker->m_Father;
            } while (walker != slow);
            // The loop lies further up and this transform merely leads into it: with this under A,
            // A under B and B under A, the answer is false here and true for A and B.
            return false;
        }
    }
    return false;
}

void Transform::CheckConsistency()
{
    Super::CheckConsistency();

    // Non-finite values become 0, then the rotation is normalised.
    float* values[] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                       &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x,
                       &m_LocalScale.y,    &m_LocalScale.z};
    // This must come before the normalisation, because one NaN would spread through the length to
    // all four parts. A rotation whose parts all become 0 ends up as the identity.
    for (float* value : values)
        if (!IsFinite(*value))
            *value = 0.0f;
    m_LocalRotation = NormalizeSafeRotation(m_LocalRotation);
    LocalValuesChanged();
    RepairHierarchyLinks();
}

// Makes fathers and children agree again: first the link upwards, then the list of children, where
// null entries, children of another father and repeated entries are removed. Errors are reported
// for the loop and the removed entries, while a missing entry in the father's list is added
// silently.
void Transform::RepairHierarchyLinks()
{
    // A chain of fathers that leads back here (only damaged data makes one)
    // would never end: this transform leaves its father.
    if (m_Father != nullptr && IsOnFatherCycle())
    {
        ReportMessage("CheckConsistency: Transform is its own ancestor; detached from its parent", 0, "",
                      __LINE__, kLogModeError, GetInstanceID());
        // The father must drop its entry while m_Father still points at it; otherwise it would
        // keep listing a transform that no longer names it.
        m_Father->RemoveChildPointer(this);
        m_Father = nullptr;
    }
    if (m_Father != nullptr && m_Father->FindChildPointer(this) == nullptr)
    {
        m_Father->m_Children.push_back(this);
        // Cleared together with adding a child, as Transfer and SetParent also do; other code that
        // adds one needs to keep the two together.
        m_Father->m_HeldJudgedUnder = 0;
    }

    for (uint64_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        // Null has to be ruled out first, since the checks below read the child.
        if (child == nullptr)
        {
            ReportMessage("CheckConsistency: Transform child can't be loaded", 0, "", __LINE__, kLogModeError,
                          GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        // The child's own father pointer decides, so just the entry here goes and the child stays
        // where it points.
        if (child->m_Father != this)
        {
            m_Children.erase(m_Children.begin() + i);
            ReportMessage("CheckConsistency: Transform child has another parent", 0, "", __LINE__,
                          kLogModeError, child->GetInstanceID());
            continue;
        }
        bool removed = false;
        // The first entry stays, which keeps the child's place among its siblings. After an erase
        // the next entry has moved to j, so j advances only when nothing was removed.
        for (uint64_t j = i + 1; j < m_Children.size();)
        {
            if (m_Children[j] == child)
            {
                m_Children.erase(m_Children.begin() + j);
                removed = true;
                continue;
            }
            ++j;
        }
        if (removed)
            ReportMessage(
                "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous "
                "links from parent",
                0, "", __LINE__, kLogModeError, child->GetInstanceID());
        ++i;
    }
}

// ---- hierarchy

bool Transform::SetParent(Transform* father, uint32_t flags)
{
    Transform* old = m_Father;
    // Asking for the father it already has succeeds without any message, and the transform keeps
    // its place among the siblings.
    if (father == old)
        return true;
    if (GameObjectBeingDestroyed(this) || GameObjectBeingDestroyed(father))
        return false;
    // A held notice goes out before the father has a child it would reach.
    if (father != nullptr && father->m_NoticeHeld)
        father->SendHeldNotice();
    if (GameObjectActivating(old) || GameObjectActivating(father))
    {
        ReportMessage("Cannot change GameObject hierarchy while activating or deactivating the parent.", 0,
                      "", __LINE__, kLogModeError, GetInstanceID());
        return false;
    }
    // Refuses a father that is this transform or lies below it, since the link would close a loop
    // and the walks up the fathers would not end.
    for (Transform* ancestor = father; ancestor != nullptr; ancestor = ancestor->m_Father)
        if (ancestor == this)
            return false;

    bool silent = (flags & kDisableTransformMessages) != 0;
    bool keepWorld = (flags & kWorldPositionStays) != 0;
    // Goes out while the old links still stand, so receivers see the hierarchy as it was.
    if (!silent)
        SendBeforeParentChangedToHierarchy();

    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldRotationScale;
    RectTransform* rect = IsRectTransform(this) ? static_cast<RectTransform*>(this) : nullptr;
    if (keepWorld)
    {
        // World values depend on the fathers above, so they have to be taken before the link
        // changes. They are written back once the new father is in place.
        GetPositionAndRotation(worldPosition, worldRotation);
        worldRotationScale = GetWorldRotationAndScale();
        if (rect != nullptr)
            rect->SaveWorldRect();
    }

    if (old != nullptr)
        old->RemoveChildPointer(this);
    if (father != nullptr)
    {
        // A new child goes to the end of the list, so it becomes the last sibling.
        father->m_Children.push_back(this);
        father->m_HeldJudgedUnder = 0;
    }
    m_Father = father;

    // With kDisableTransformMessages the local values stay as they are, even when
    // kWorldPositionStays is set: the saved world values are written back in this branch alone.
    if (!silent)
    {
        if (keepWorld)
        {
            SetPositionAndRotationNoNotify(worldPosition, worldRotation);
            SetLocalScaleFromWorldRotationScale(worldRotationScale);
            if (rect != nullptr)
                rect->RestoreWorldRect();
            NotifyChanged(kParentChanged);
        }
        else
        {
            // The local values now apply under another father, so position, rotation and scale in
            // the world may all have changed.
            NotifyChanged(kPositionRotationScaleChanged | kParentChanged);
        }
        SendToGameObject(old, kOnTransformChildrenChanged);
        SendToGameObject(father, kOnTransformChildrenChanged);
    }

    // A former root leaves its list, and a child that lost its father becomes a root of the active
    // scene, whichever scene it came from. A move from one father to another touches no list.
    if (old == nullptr)
    {
        RemoveFromSceneRoots(*this);
    }
    else if (father == nullptr)
    {
        SceneRootList* scene = GetActiveSceneRoots();
        // The father is checked again because receivers of the messages above may have set a new
        // one in the meantime.
        if (m_Father == nullptr && scene != nullptr && !IsPersistent())
            AddRootTransform(*scene, *this);
    }
    // The world values of everything below depend on the new father too, so the whole subtree is
    // marked.
    InvalidateWorldCacheRecursive();
    return true;
}

// A root answers 0. The answer -1 means the father is still recorded but no longer lists this
// transform, as after RemoveFromParent.
int Transform::GetSiblingIndex() const
{
    if (m_Father == nullptr)
        return 0;
    for (uint64_t i = 0; i < m_Father->m_Children.size(); ++i)
        if (m_Father->m_Children[i] == this)
            return int(i);
    return -1;
}

// Moves this transform to the given place among its siblings. With A, B, C, D, moving B to 2 first
// leaves A, C, D and then gives A, C, B, D, so the index is the final one.
void Transform::SetSiblingIndex(int index, bool notify)
{
    if (m_Father == nullptr)
        return;
    TransformList& siblings = m_Father->m_Children;
    uint64_t count = siblings.size();
    if (uint32_t(index) < count && siblings[uint64_t(index)] == this)
        return;
    // The cast turns a negative index into a huge one, so it means the last place just as an index
    // past the end does. Since this transform is taken out first, count - 1 is then the end of the
    // list.
    uint64_t target = uint32_t(index) < count ? uint64_t(index) : count - 1;
    m_Father->RemoveChildPointer(this);
    Transform* self = this;
    siblings.insert(siblings.begin() + target, self);
    if (notify)
        NotifyChanged(kSiblingOrderChanged);
}

void Transform::RemoveFromParent(bool sendMessages)
{
    if (m_Father == nullptr)
        return;
    bool withMessages = sendMessages && GetGameObjectPtr() != nullptr;
    if (withMessages)
        SendBeforeParentChangedToHierarchy();
    TransformList& siblings = m_Father->m_Children;
    // Taking the last child needs no search, so removing children from the back stays cheap even
    // for a long list.
    if (!siblings.empty() && siblings.back() == this)
        siblings.pop_back();
    else
        m_Father->RemoveChildPointer(this);
    if (withMessages)
    {
        NotifyChanged(kParentChanged);
        SendToGameObject(m_Father, kOnTransformChildrenChanged);
    }
    // The father stays recorded: the transform is about to be destroyed.
}

// A transform counts as a child of itself; a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const
{
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
        if (t == ancestor)
            return true;
    return false;
}

// A root has depth 0 and its direct child depth 1.
uint32_t Transform::GetDepth() const
{
    uint32_t depth = 0;
    for (const Transform* t = m_Father; t != nullptr; t = t->m_Father)
        ++depth;
    return depth;
}

// Resolves one segment of the path and hands the rest to the transform it found. An empty rest
// means the transform itself, so "Arm/" finds the same child as "Arm". A leading slash starts a
// search from the scene's roots instead.
Transform* Transform::FindRelative(const char* path, bool activeOnly)
{
    FindRelativeDepthGuard guard;
    if (g_FindRelativeDepth > kMaxFindRelativeDepth)
        return nullptr;
    if (path == nullptr || path[0] == 0)
        return this;
    if (path[0] == '/')
        return FindGameObjectWithPath(path);

    const char* slash = std::strchr(path, '/');
    size_t length = slash != nullptr ? size_t(slash - path) : std::strlen(path);
    if (length == 2 && path[0] == '.' && path[1] == '.')
    {
        if (slash == nullptr)
            return m_Father;
        // The rest of the path is searched without activeOnly, as for children below: the flag
        // filters just the first level of children.
        return m_Father != nullptr ? m_Father->FindRelative(slash + 1, false) : nullptr;
    }
    for (uint64_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        GameObject* gameObject = child->GetGameObjectPtr();
        if (activeOnly && (gameObject == nullptr || !gameObject->IsActive()))
            continue;
        const char* name = child->GetName();
        // The length is compared as well, so that the segment "Arm" does not match a child named
        // "Arms".
        if (std::strlen(name) != length || std::memcmp(name, path, length) != 0)
            continue;
        if (slash == nullptr)
            return child;
        // Siblings may share a name: when the first "Arm" has no "Hand" below it, the search for
        // "Arm/Hand" goes on with the next one.
        if (Transform* found = child->FindRelative(slash + 1, false))
            return found;
    }
    return nullptr;
}

// Searches the active game objects for one whose name begins the path, then follows the rest of
// the path below it. A leading slash admits only roots as the start; without it the start may lie
// at any depth.
Transform* FindGameObjectWithPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    bool absolute = path[0] == '/';
    if (absolute)
        ++path;
    if (path[0] == 0)
        return nullptr;
    ActiveGameObjectLists& lists = GetActiveGameObjectLists();
    // Tagged objects are searched first, so of two objects that fit, the tagged one is returned.
    List<GameObject>* searched[] = {&lists.tagged, &lists.untagged};
    for (List<GameObject>* list : searched)
    {
        for (ListNode<GameObject>* node = list->begin_node(); node != list->end_node(); node = node->next)
        {
            GameObject* gameObject = node->owner;
            const char* name = gameObject->GetName();
            size_t length = std::strlen(name);
            // The object's whole name is compared with the head of the path, so a name that itself
            // contains a slash can be found as well.
            if (std::strncmp(name, path, length) != 0)
                continue;
            const char* rest = path + length;
            if (rest[0] == '/')
                ++rest;
            Transform* transform = gameObject->FindTransform();
            if (transform == nullptr || (absolute && transform->GetParent() != nullptr))
                continue;
            Transform* result =
                rest[0] == 0 && gameObject->IsActive() ? transform : transform->FindRelative(rest, true);
            if (result != nullptr)
                return result;
        }
    }
    return nullptr;
}

// For C below B below A, the path from A is "B/C" and the path from null is "A/B/C". An ancestor
// that is not above this transform also gives the full path from the root.
EngineString Transform::BuildPathFromAncestor(const Transform* ancestor) const
{
    EngineString path;
    if (this == ancestor)
        return path;
    path = GetName();
    for (const Transform* t = m_Father; t != nullptr && t != ancestor; t = t->m_Father)
        path = EngineString(t->GetName()) + "/" + path;
    return path;
}

void Transform::SendBeforeParentChangedToHierarchy()
{
    MessageData data;
    BroadcastMessageToHierarchy(kOnBeforeTransformParentChanged, data);
}

// The object's own components hear the message before those of its children. The size is read anew
// at each step because a receiver may change the list.
void Transform::BroadcastMessageToHierarchy(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageToComponents(message, data);
    for (uint64_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->BroadcastMessageToHierarchy(message, data);
}

void Transform::InvalidateWorldCacheRecursive()
{
    m_WorldCacheValid = 0;
    // The walk does not stop at a child whose cache is already invalid, so deeper ones are reached
    // regardless.
    for (Transform* child : m_Children)
        child->InvalidateWorldCacheRecursive();
}

// The returned address points into the list and holds only until the list changes;
// RemoveChildPointer uses it at once.
Transform** Transform::FindChildPointer(Transform* child)
{
    for (Transform*& slot : m_Children)
        if (slot == child)
            return &slot;
    return nullptr;
}

void Transform::RemoveChildPointer(Transform* child)
{
    if (Transform** slot = FindChildPointer(child))
        m_Children.erase(slot);
}

void Transform::CopyLocalValues(const Transform& other)
{
    m_LocalRotation = other.m_LocalRotation;
    m_LocalPosition = other.m_LocalPosition;
    m_LocalScale = other.m_LocalScale;
    // The kind is taken over together with the scale it was derived from, so it isn't worked out
    // again. No notice is sent here; that is left to the caller.
    StoreLocalType(other.m_LocalType);
    LocalValuesChanged();
}

// ---- local values

void Transform::ClassifyScale()
{
    StoreLocalType(ClassifyLocalScale(m_LocalScale));
    LocalValuesChanged();
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    if (position == m_LocalPosition)
        return;
    m_LocalPosition = position;
    // The value is stored before this, because a successful join ends the write: the waiting
    // notice then covers it, and no second one is needed.
    if (JoinWaitingNotice(kPositionChanged))
        return;
    LocalValuesChanged();
    NotifyValuesChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    if (rotation == m_LocalRotation)
        return;
    m_LocalRotation = rotation;
    if (JoinWaitingNotice(kRotationChanged))
        return;
    LocalValuesChanged();
    NotifyValuesChanged(kRotationChanged);
}

void Transform::SetLocalRotationNormalized(const Quaternionf& rotation)
{
    // SetLocalRotation stores what it is given, so callers whose quaternion may not have length 1
    // come through here.
    SetLocalRotation(NormalizeSafeRotation(rotation));
}

// A sprite's height shown in its scale is the same on every axis: its kind
// is asked of one number (StoreScaleAndNotify).
void Transform::SetLocalScale(const Vector3f& scale)
{
    if (scale == m_LocalScale)
        return;
    StoreScaleAndNotify(scale);
}

Vector3f Transform::GetLocalEulerAngles(RotationOrder order) const
{
    // Brings the angles to roughly 0 to 360 degrees: -90 reads as 270. Values within 1e-4 radians
    // of zero stay put, and those just below a full turn wrap, so 359.999 reads as about -0.001
    // rather than jumping between the two ends.
    Vector3f angles = QuaternionToEuler(NormalizeSafeRotation(m_LocalRotation), order);
    for (int i = 0; i < 3; ++i)
    {
        if (angles[i] < -1e-4f)
            angles[i] += 6.2831855f;
        else if (angles[i] > 6.2830853f)
            angles[i] -= 6.2831855f;
        angles[i] *= 57.295776f;
    }
    return angles;
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees, RotationOrder order)
{
    Vector3f radians(degrees.x * 0.017453294f, degrees.y * 0.017453294f, degrees.z * 0.017453294f);
    SetLocalRotation(NormalizeSafeRotation(EulerToQuaternion(radians, order)));
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    Quaternionf normalized = NormalizeSafeRotation(rotation);
    // The normalised rotation is the one compared, since that is what gets stored; a longer
    // quaternion for the same turn then counts as no change.
    if (normalized == m_LocalRotation && position == m_LocalPosition && scale == m_LocalScale)
        return;
    m_LocalRotation = normalized;
    m_LocalPosition = position;
    // An unchanged scale is left out of the notice. Position and rotation are both named, even if
    // just one of them differs.
    if (scale == m_LocalScale)
    {
        ClassifyScale();
        NotifyValuesChanged(kPositionChanged | kRotationChanged);
        return;
    }
    m_LocalScale = scale;
    ClassifyScale();
    NotifyValuesChanged(kPositionRotationScaleChanged);
}

inline void Transform::StoreScaleAndNotify(const Vector3f& scale)
{
    m_LocalScale = scale;
    KindOfScaleStored(scale.x == scale.y && scale.y == scale.z ? ClassifyUniformLocalScale(scale.x)
                                                               : ClassifyLocalScale(scale));
}

// The position (x, y, z) as the setters store it: an equal one is left as it
// is, its bits included.
inline void Transform::StorePositionIfMoved(float x, float y, float z)
{
    // Written as a negated equality so that a NaN, which equals nothing, is stored. A -0 counts as
    // equal to a held 0 and is not.
    if (!(x == m_LocalPosition.x && y == m_LocalPosition.y && z == m_LocalPosition.z))
    {
        m_LocalPosition.x = x;
        m_LocalPosition.y = y;
        m_LocalPosition.z = z;
    }
}

// StoreScaleAndNotify((s, s, s)).
inline void Transform::StoreUniformScaleAndNotify(float s)
{
    m_LocalScale.x = s;
    m_LocalScale.y = s;
    m_LocalScale.z = s;
    // Only a NaN differs from itself. It takes the general classification, so the kind matches
    // what SetLocalScale would give for the same values.
    if (s != s)
        return NaNScaleStored();
    KindOfScaleStored(ClassifyUniformLocalScale(s));
}

// Ends each scale write that goes through the two store helpers. The notice names position and
// rotation too, because callers may have stored those just before without announcing them.
inline void Transform::KindOfScaleStored(uint8_t kind)
{
    // A scale that keeps its kind leaves the kind's byte unwritten.
    if (kind == m_LocalTypeKept)
    {
        if (JoinWaitingNotice(kPositionRotationScaleChanged))
            return;
    }
    else
        StoreLocalType(kind);
    LocalValuesChanged();
    NotifyValuesChanged(kPositionRotationScaleChanged);
}

void Transform::NaNScaleStored()
{
    KindOfScaleStored(ClassifyLocalScale(m_LocalScale));
}

// An object that moves and grows (or turns) in one frame tells its
// receivers once, not once per value.
void Transform::SetLocalPositionAndScale(const Vector3f& position, const Vector3f& scale)
{
    // Both comparisons are made before anything is stored, so they tell which notice is due:
    // position alone, or the wider one of a scale write.
    const bool moved = !(position == m_LocalPosition);
    const bool scaled = !(scale == m_LocalScale);
    if (!moved && !scaled)
        return;
    if (moved)
        m_LocalPosition = position;
    if (!scaled)
    {
        if (JoinWaitingNotice(kPositionChanged))
            return;
        LocalValuesChanged();
        NotifyValuesChanged(kPositionChanged);
        return;
    }
    StoreScaleAndNotify(scale);
}

// A particle in the air moves and grows with its height in one frame, its
// scale the same on every axis: its kind is asked of s alone (but for a
// NaN, whose parts never agree, as the general write asks). The values come
// as numbers and go to their fields one by one, through no copy in memory.
void Transform::MoveWithScaleHeld(float x, float y, float z)
{
    // The held scale is passed back in and compares equal to itself, so just the position part of
    // the write runs.
    SetLocalPositionAndScale(Vector3f(x, y, z), m_LocalScale);
}

void Transform::SetLocalPositionAndUniformScale(float x, float y, float z, float s)
{
    // A scale equal to the one held (by value: its bits stay) is the rare
    // case, apart so that the write keeps no frame of its own.
    if (s == m_LocalScale.x && s == m_LocalScale.y && s == m_LocalScale.z)
        return MoveWithScaleHeld(x, y, z);
    // The position goes in before the scale because storing the scale also sends the notice, and
    // receivers should find both values in place.
    StorePositionIfMoved(x, y, z);
    StoreUniformScaleAndNotify(s);
}

// A particle in the air moves, grows with its height and spins in one frame:
// its one write tells what the three setters would have told together.
void Transform::SetLocalPositionScaleAndRotation(const Vector3f& position, const Vector3f& scale,
                                                 const Quaternionf& rotation)
{
    // With the scale unchanged, the narrower write decides whether position, rotation or both are
    // announced.
    if (scale == m_LocalScale)
    {
        SetLocalPositionAndRotation(position, rotation);
        return;
    }
    if (!(position == m_LocalPosition))
        m_LocalPosition = position;
    if (!(rotation == m_LocalRotation))
        m_LocalRotation = rotation;
    StoreScaleAndNotify(scale);
}

void Transform::MoveAndRotateWithScaleHeld(float x, float y, float z, QuaternionLanes rotation)
{
    Quaternionf turned;
    StoreQuaternionLanes(turned, rotation);
    SetLocalPositionAndRotation(Vector3f(x, y, z), turned);
}

inline void Transform::StorePositionUniformScaleAndRotation(float x, float y, float z, float s,
                                                            QuaternionLanes rotation)
{
    if (s == m_LocalScale.x && s == m_LocalScale.y && s == m_LocalScale.z)
        return MoveAndRotateWithScaleHeld(x, y, z, rotation);
    StorePositionIfMoved(x, y, z);
    // An equal rotation is not written, so its held bits stay, as in the version that takes a
    // Quaternionf.
    if (!QuaternionLanesEqual(rotation, LoadQuaternionLanes(m_LocalRotation)))
        StoreQuaternionLanes(m_LocalRotation, rotation);
    StoreUniformScaleAndNotify(s);
}

// The same with the rotation, as SetLocalPositionScaleAndRotation stores it.
void Transform::SetLocalPositionUniformScaleAndRotation(float x, float y, float z, float s,
                                                        Quaternionf rotation)
{
    StorePositionUniformScaleAndRotation(x, y, z, s, LoadQuaternionLanes(rotation));
}

// A particle spinning in the air turns from the rotation it holds: the turn
// is made where the rotation is read, and goes to its store in a register.
void Transform::SetLocalPositionUniformScaleAndTurnAboutZ(float x, float y, float z, float s,
                                                          const float* sineThenCosine)
{
    // The turn is added to the rotation held now, so calling this twice with the same values turns
    // the object twice.
    StorePositionUniformScaleAndRotation(
        x, y, z, s, TurnedAboutZ(LoadQuaternionLanes(m_LocalRotation), TurnAboutZLanes(sineThenCosine)));
}

void Transform::SetLocalPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    const bool moved = !(position == m_LocalPosition);
    const bool turned = !(rotation == m_LocalRotation);
    if (!moved && !turned)
        return;
    if (moved)
        m_LocalPosition = position;
    if (turned)
        m_LocalRotation = rotation;
    // The notice names exactly what differs: a pure move carries kPositionChanged alone.
    const uint32_t bits =
        (moved ? uint32_t(kPositionChanged) : 0u) | (turned ? uint32_t(kRotationChanged) : 0u);
    if (JoinWaitingNotice(bits))
        return;
    LocalValuesChanged();
    NotifyValuesChanged(bits);
}

// Stores the value at once but leaves the notice to FlushPendingChanges, so several deferred
// writes share one.
void Transform::SetLocalPositionDeferred(const Vector3f& position)
{
    // The limit is on the squared distance, so moves up to about 1e-5 are dropped. A step of
    // 0.000005 has the square 2.5e-11 and leaves the position as it was.
    if (SqrMagnitude(position - m_LocalPosition) > 1e-10f)
    {
        m_LocalPosition = position;
        LocalValuesChanged();
        m_PendingChanges |= kPositionChanged;
    }
}

void Transform::SetLocalRotationDeferred(const Quaternionf& rotation)
{
    // q and -q are the same rotation.
    if (SqrMagnitude(rotation - m_LocalRotation) > 1e-10f &&
        SqrMagnitude(rotation + m_LocalRotation) > 1e-10f)
    {
        m_LocalRotation = rotation;
        LocalValuesChanged();
        m_PendingChanges |= kRotationChanged;
    }
}

void Transform::SetLocalScaleDeferred(const Vector3f& scale)
{
    if (SqrMagnitude(scale - m_LocalScale) > 1e-10f)
    {
        m_LocalScale = scale;
        m_PendingChanges |= kScaleChanged;
        // The kind must follow the new scale right away, since only the notice is deferred.
        ClassifyScale();
    }
}

// Sends the notices that the deferred setters left waiting, from this transform downwards.
void Transform::FlushPendingChanges()
{
    // The walk ends at a transform with waiting bits, whose notice goes out with all of them
    // together; one without any passes the call on to its children.
    if (m_PendingChanges != 0)
    {
        NotifyChanged(m_PendingChanges);
        return;
    }
    for (uint64_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->FlushPendingChanges();
}
