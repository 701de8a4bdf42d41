/*
 * Copies an object, or a whole game object hierarchy, in separate passes that share one table of
 * source and clone instance IDs. The first pass creates the empty copies and links them under the
 * object lock, then sorts the table. The second streams each source's data into its copy and
 * redirects references through the table. Renaming, placing and waking come last, and waking reads
 * the same table, so it has to outlive CloneObjectImpl.
 */
#include "runtime/scene/CloneObject.h"

#include <algorithm>
#include <optional>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/persistentmanager/LoadedObjectQueue.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/TransferFlags.h"
#include "runtime/persistence/streams/BlockMemoryCacheWriter.h"
#include "runtime/persistence/streams/MemoryCacherReadBlocks.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/LifetimeScripting.h"
#include "runtime/scene/RectTransform.h"
#include "runtime/scene/Transform.h"

namespace
{
constexpr uint64_t kReservedPairs = 64;
constexpr uint32_t kCloneReadFlags = kIgnoreGameObjectLinks | 0x10000000u;
constexpr int32_t kCloneTargetPlatform = -2;

// References to a source become references to its copy; others stay.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const CloneRemapTable& table) : m_Table(table) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override { return Remap(instanceID); }
    int32_t Remap(int32_t instanceID) const
    {
        // The binary search needs the table sorted by source. With pairs {10, -4} and {20, -6}, ID
        // 20 becomes -6, while 15 lands on the pair of 20, does not match and comes back as 15.
        const ClonePair* found =
            std::lower_bound(m_Table.begin(), m_Table.end(), instanceID,
                             [](const ClonePair& pair, int32_t id) { return pair.source < id; });
        return found != m_Table.end() && found->source == instanceID ? found->clone : instanceID;
    }

private:
    const CloneRemapTable& m_Table;
};

Object* ProduceEmptyCopy(Object& source, CloneRemapTable& table)
{
    // The no-lock creation mode fits the caller: CollectAndProduceClones already holds the
    // ObjectMapLock here.
    Object* copy = CreateObjectOfClass(source.GetClassID(), 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    if (copy == nullptr)
        return nullptr;
    if (IsDerivedFrom(source.GetClassID(), ClassID::kPravikBehaviour))
        GetLifetimeScripting().CopyScriptReference(static_cast<Component*>(&source),
                                                   static_cast<Component*>(copy));
    // Only a copy that was really created gets a pair, so references to a source without one keep
    // pointing at that source.
    table.push_back(ClonePair{source.GetInstanceID(), copy->GetInstanceID()});
    return copy;
}

// Builds the copy of one game object with its components, then calls itself for each child of the
// transform. Links between the copies are set here by pointer, because the later data pass leaves
// game object links out and passes over plain game objects and transforms.
GameObject* ProduceGameObjectCopy(GameObject& source, CloneRemapTable& table)
{
    GameObject* copy = static_cast<GameObject*>(ProduceEmptyCopy(source, table));
    if (copy == nullptr)
        return nullptr;
    copy->CopyStateForClone(source);

    GameObject::Container& components = copy->GetComponentContainerInternal();
    components.reserve(uint64_t(source.GetComponentCount()));
    for (int i = 0; i < source.GetComponentCount(); ++i)
    {
        Component* component = source.GetComponentAt(i);
        // Empty places and components that could not be created are dropped, so an index into the
        // copy's components can be lower than in the source.
        if (component == nullptr)
            continue;
        Component* componentCopy = static_cast<Component*>(ProduceEmptyCopy(*component, table));
        if (componentCopy == nullptr)
            continue;
        componentCopy->SetGameObjectInternal(copy);
        components.push_back(GameObject::ComponentPair{source.GetComponentClassIDAt(i), componentCopy,
                                                       componentCopy->GetInstanceID()});
    }
    copy->CollectComponentClasses();

    Transform* transform = source.FindTransform();
    Transform* transformCopy = copy->FindTransform();
    if (transform != nullptr && transformCopy != nullptr)
    {
        transformCopy->CopyLocalValues(*transform);
        Transform::TransformList& children = transformCopy->GetChildrenInternal();
        children.reserve(uint64_t(transform->GetChildCount()));
        for (int i = 0; i < transform->GetChildCount(); ++i)
        {
            Transform* child = transform->GetChild(i);
            GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
            GameObject* childCopy =
                childObject != nullptr ? ProduceGameObjectCopy(*childObject, table) : nullptr;
            Transform* childTransform = childCopy != nullptr ? childCopy->FindTransform() : nullptr;
            if (childTransform == nullptr)
                continue;
            // Both directions of the link are written together: the child's parent pointer here
            // and the parent's child list on the next line.
            childTransform->SetParentInternal(transformCopy);
            children.push_back(childTransform);
        }
    }
    return copy;
}

void CollectAndProduceClones(Object& source, CloneRemapTable& table)
{
    // Held while the copies are produced and the table is sorted, and released on return, before
    // any data is streamed.
    ObjectMapLock lock;
    GameObject* root = nullptr;
    if (IsDerivedFrom(source.GetClassID(), GameObject::kClassID))
        root = static_cast<GameObject*>(&source);
    else if (IsDerivedFrom(source.GetClassID(), Component::kClassID))
        root = static_cast<Component&>(source).GetGameObjectPtr();
    if (root != nullptr)
        ProduceGameObjectCopy(*root, table);
    else
        ProduceEmptyCopy(source, table);
    // Pairs were added in hierarchy order, parents before children. They must be in source order
    // before the first Remap, which searches by halves.
    std::sort(table.begin(), table.end(),
              [](const ClonePair& a, const ClonePair& b) { return a.source < b.source; });
}

// The blocks are the clone's, written anew from their start for each object:
// what one object left past its own end is never read.
void CopyData(Object& source, Object& copy, ReferenceRemapTransfer& remap, BlockMemoryCacheWriter& blocks)
{
    // Writer and reader both carry kIgnoreGameObjectLinks, so both skip the same fields and the
    // stream stays in step. Component::Transfer, for one, then leaves the owner set during
    // production untouched.
    BinaryWriteTransfer writer(kIgnoreGameObjectLinks, kCloneTargetPlatform);
    writer.SetupWrite(blocks);
    source.VirtualRedirectTransfer(writer);
    writer.EndWriting();

    // The length is that of this object alone and bounds the read, as the blocks may still hold
    // more from a larger object before it.
    uint64_t length = blocks.GetStreamLength();
    MemoryCacherReadBlocks cache(blocks.GetBlocks(), int32_t(length), BlockMemoryCacheWriter::kBlockSize);
    BinaryReadTransfer reader(kCloneReadFlags, copy.GetMemoryLabel());
    reader.GetReader().InitRead(cache, 0, length);
    copy.VirtualRedirectTransfer(reader);
    reader.GetReader().EndRead();

    // This has to follow the read: only now does the copy hold the source's references, which the
    // remap pass turns into references to other copies where a pair exists.
    copy.VirtualRedirectTransfer(remap);
}

void RenameClone(Object& copy)
{
    // The name is copied into a string of its own before it is extended and set. "Lamp" becomes
    // "Lamp(Clone)"; for an attached component GetName and SetName reach the game object, so the
    // cloned game object is renamed.
    EngineString name(copy.GetName());
    name += "(Clone)";
    copy.SetName(name.c_str());
}
} // namespace

Object* CloneObjectImpl(Object* source, CloneRemapTable& table)
{
    if (source == nullptr)
        return nullptr;
    table.reserve(kReservedPairs);
    CollectAndProduceClones(*source, table);

    RemapFunctorTempRemapTable functor(table);
    ReferenceRemapTransfer remap(kIgnoreGameObjectLinks, true);
    remap.SetGenerateIDFunctor(&functor);
    // One set of blocks for every object of the clone, kept from one to the
    // next, where each object made and freed a set of its own; none for a
    // clone of a bare game object.
    std::optional<BlockMemoryCacheWriter> blocks;
    for (const ClonePair& pair : table)
    {
        // Objects are looked up again by ID, as the lock is no longer held; a pair with either
        // side gone is skipped.
        Object* original = FindLiveObjectByInstanceID(pair.source);
        Object* copy = FindLiveObjectByInstanceID(pair.clone);
        if (original == nullptr || copy == nullptr)
            continue;
        int32_t classID = original->GetClassID();
        // Their state was copied while the copies were produced.
        if (classID == GameObject::kClassID || classID == Transform::kClassID)
            continue;
        if (!blocks)
            blocks.emplace(kMemTempAlloc);
        CopyData(*original, *copy, remap, *blocks);
    }
    // Remapping the source's own ID picks the matching copy: cloning a component returns the
    // copied component, not the game object that was copied along with it.
    return FindLiveObjectByInstanceID(functor.Remap(source->GetInstanceID()));
}

void AwakeClonedObjects(CloneRemapTable& table)
{
    // All copies are queued before any is woken, so the references between them already lead to
    // finished data when the first one wakes.
    LoadedObjectQueue queue(kMemTempAlloc);
    queue.Reserve(table.size());
    for (const ClonePair& pair : table)
    {
        Object* copy = FindLiveObjectByInstanceID(pair.clone);
        if (copy == nullptr)
            continue;
        // The copies drop whatever hide flags came over with the source's state.
        copy->SetHideFlags(0);
        queue.Add(*copy);
    }
    queue.AwakeAllWithConsistency(kAwakeFromLoadCopied, false);
}

Object* DuplicateObject(Object* source)
{
    CloneRemapTable table(kMemTempAlloc);
    Object* copy = CloneObjectImpl(source, table);
    if (copy == nullptr)
        return nullptr;
    RenameClone(*copy);
    AwakeClonedObjects(table);
    return copy;
}

Object* InstantiateObject(Object* source, const Vector3f& position, const Quaternionf& rotation)
{
    CloneRemapTable table(kMemTempAlloc);
    Object* copy = CloneObjectImpl(source, table);
    if (copy == nullptr)
        return nullptr;
    // A cloned component is placed by moving the transform of its game object. With neither a game
    // object nor an attached component, position and rotation go unused.
    Transform* transform = nullptr;
    if (GameObject* gameObject = DynamicCastToGameObject(copy))
        transform = gameObject->FindTransform();
    else if (Component* component = DynamicCastToComponent(copy))
        transform = component->GetGameObjectPtr() != nullptr ? component->GetGameObjectPtr()->FindTransform()
                                                             : nullptr;
    RenameClone(*copy);
    if (transform != nullptr)
    {
        // A RectTransform gets its OnLoaded here, ahead of the position and rotation set below;
        // the other copies wait for AwakeClonedObjects.
        if (IsDerivedFrom(transform->GetClassID(), RectTransform::kClassID))
            transform->OnLoaded(kAwakeFromLoadCreatedByCode);
        transform->SetPosition(position);
        transform->SetRotation(rotation);
    }
    // Waking comes after placing, so code that runs on awake finds the object at its final
    // position.
    AwakeClonedObjects(table);
    return copy;
}

Component* DynamicCastToComponent(Object* object)
{
    return object != nullptr && IsDerivedFrom(object->GetClassID(), Component::kClassID)
               ? static_cast<Component*>(object)
               : nullptr;
}

GameObject* DynamicCastToGameObject(Object* object)
{
    return object != nullptr && IsDerivedFrom(object->GetClassID(), GameObject::kClassID)
               ? static_cast<GameObject*>(object)
               : nullptr;
}
