#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "runtime/foundation/memory/MemoryLabels.h"

// The transfer variants an object can be serialized with. Their definitions
// live with the transfer framework; the object model only routes to them.
class BinaryWriteTransfer;
class BinaryReadTransfer;
class ReferenceRemapTransfer;
class TypeTreeBuildTransfer;
class SwappedReadTransfer;
class TolerantReadTransfer;

class Object;

// A managed (scripting) object as the engine sees it: an opaque pointer that
// only the scripting bridge looks into.
struct ScriptingObject;
using ScriptingObjectPtr = ScriptingObject*;
// A garbage-collector handle of the managed runtime; 0 = none.
using ScriptingGCHandle = uint32_t;

// How an object is being created (see CreateObjectOfClass).
enum ObjectCreationMode : int32_t
{
    kCreateObjectDefault = 0,           // registered in the instance-ID map under the object mutex
    kCreateObjectFromNonMainThread = 1, // not registered; the loader registers it later
    kCreateObjectDefaultNoLock = 2,     // registered; the caller already holds the object mutex
};

// The modes passed to Object::OnLoaded.
enum AwakeFromLoadMode : int32_t
{
    kAwakeFromLoadCreatedByCode = 0,
    kAwakeFromLoadFromFile = 3,
    kAwakeFromLoadCopied = 4,
    kAwakeFromLoadActivation = 8,
};

// Event sent to an object's event callbacks just before it is deleted.
constexpr int kObjectWillBeDeletedEvent = 2;

using ObjectEventCallback = void (*)(void* userData, Object* sender, int eventType);

// One registered event callback; nodes come from the EventManager pool.
struct ObjectEventNode
{
    void* userData;
    ObjectEventNode* next;
    ObjectEventCallback callback;
};

// Members every engine class declares: its class ID and name as constants,
// its base as Super and the matching GetClassID override.
#define DECLARE_OBJECT_CLASS(ClassName, BaseName, ClassIDValue)                                              \
public:                                                                                                      \
    using Super = BaseName;                                                                                  \
    static constexpr int32_t kClassID = ClassIDValue;                                                        \
    static constexpr int32_t GetClassIDStatic()                                                              \
    {                                                                                                        \
        return ClassIDValue;                                                                                 \
    }                                                                                                        \
    static constexpr const char* GetClassStringStatic()                                                      \
    {                                                                                                        \
        return #ClassName;                                                                                   \
    }                                                                                                        \
    int32_t GetClassID() const override                                                                      \
    {                                                                                                        \
        return ClassIDValue;                                                                                 \
    }                                                                                                        \
    /* Defined by IMPLEMENT_OBJECT_CLASS (ClassTable.h). */                                                  \
    static void RegisterClassImplementation();                                                               \
                                                                                                             \
private:

// Declares a class's Transfer template and its six transfer redirects. The
// matching IMPLEMENT_OBJECT_SERIALIZE goes in a source that includes the
// transfer framework's headers.
#define DECLARE_OBJECT_SERIALIZE()                                                                           \
public:                                                                                                      \
    template <class TransferFunction> void Transfer(TransferFunction& transfer);                             \
    void VirtualRedirectTransfer(BinaryWriteTransfer& transfer) override;                                    \
    void VirtualRedirectTransfer(BinaryReadTransfer& transfer) override;                                     \
    void VirtualRedirectTransfer(ReferenceRemapTransfer& transfer) override;                                 \
    void VirtualRedirectTransfer(TypeTreeBuildTransfer& transfer) override;                                  \
    void VirtualRedirectTransfer(SwappedReadTransfer& transfer) override;                                    \
    void VirtualRedirectTransfer(TolerantReadTransfer& transfer) override;                                   \
                                                                                                             \
private:

#define IMPLEMENT_OBJECT_SERIALIZE(ClassName)                                                                \
    void ClassName::VirtualRedirectTransfer(BinaryWriteTransfer& transfer)                                   \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void ClassName::VirtualRedirectTransfer(BinaryReadTransfer& transfer)                                    \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void ClassName::VirtualRedirectTransfer(ReferenceRemapTransfer& transfer)                                \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void ClassName::VirtualRedirectTransfer(TypeTreeBuildTransfer& transfer)                                 \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void ClassName::VirtualRedirectTransfer(SwappedReadTransfer& transfer)                                   \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void ClassName::VirtualRedirectTransfer(TolerantReadTransfer& transfer)                                  \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }

// Root of every engine class that can be registered, serialized, found by
// instance ID and destroyed. Objects are made by their class's factory (through
// CreateObjectOfClass) or a creation helper that allocates under a memory
// label and then registers an instance ID; they are deleted only through the
// deletion functions below, which free them under the label they carry.
class Object
{
public:
    static constexpr int32_t kClassID = 0;
    static constexpr int32_t GetClassIDStatic() { return 0; }
    static constexpr const char* GetClassStringStatic() { return "Object"; }

    // Flag word layout.
    static constexpr uint32_t kMemLabelBits = 12;
    static constexpr uint32_t kMemLabelMask = (1u << kMemLabelBits) - 1;
    static constexpr uint32_t kHideFlagsShift = 14;
    static constexpr uint32_t kHideFlagsMask = 0x3Fu << kHideFlagsShift;
    static constexpr uint32_t kPersistentBit = 1u << 20;
    static constexpr uint32_t kClassIDShift = 21;
    static constexpr uint32_t kClassIDMask = 0x7FFu << kClassIDShift;

    // Inline, as is SetIsPersistent: every object a file loads is made and
    // marked through them, and a derived class's constructor then joins its
    // own stores to these.
    Object(MemLabelId label, ObjectCreationMode)
        : m_InstanceID(0), m_Flags(uint32_t(label) & kMemLabelMask), m_EventList(nullptr),
          m_ScriptingGCHandle(0), m_CachedScriptingObject(nullptr)
    {
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Virtual operations, in their fixed order.
    virtual ~Object();
    // Unlinks the object from engine lists before it is deleted.
    virtual void ReleaseOnMainThread() {}
    // After the object was created, reset or loaded (AwakeFromLoadMode).
    virtual void OnLoaded(int awakeMode) { (void)awakeMode; }
    // On the reading thread, when the persistent manager has read the object.
    virtual void OnLoadedThreaded() {}
    virtual void CheckConsistency() {}
    // Sets serialized fields to their defaults.
    virtual void Reset() {}
    // Right after Reset when the object is added to a game object as a component.
    virtual void ResetAfterAddComponent() {}
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* name) { (void)name; }
    virtual bool HasClassTrait() const { return false; }
    // Stores the low 6 bits of the value as the hide flags.
    virtual void SetHideFlags(int flags);
    virtual int64_t GetAdditionalMemorySize() const { return 0; }
    virtual int32_t GetClassID() const { return 0; }
    // Ties the managed wrapper to this object (non-null) or drops it (null).
    virtual void SetCachedScriptingObject(ScriptingObjectPtr object);
    virtual bool NeedsPerObjectTypeTree() const { return false; }
    virtual void VirtualRedirectTransfer(BinaryWriteTransfer&) {}
    virtual void VirtualRedirectTransfer(BinaryReadTransfer&) {}
    virtual void VirtualRedirectTransfer(ReferenceRemapTransfer&) {}
    virtual void VirtualRedirectTransfer(TypeTreeBuildTransfer&) {}
    virtual void VirtualRedirectTransfer(SwappedReadTransfer&) {}
    virtual void VirtualRedirectTransfer(TolerantReadTransfer&) {}
    virtual void ReservedOperation() {}

    // The Object part of every class's transfer: no fields.
    template <class TransferFunction> void Transfer(TransferFunction&) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    // Used by the instance-ID functions and the persistent manager only.
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }

    uint32_t GetFlags() const { return m_Flags; }
    MemLabelId GetMemoryLabel() const { return MemLabelId(m_Flags & kMemLabelMask); }
    int GetHideFlags() const { return int((m_Flags & kHideFlagsMask) >> kHideFlagsShift); }
    bool IsPersistent() const { return (m_Flags & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent)
    {
        m_Flags = persistent ? m_Flags | kPersistentBit : m_Flags & ~kPersistentBit;
    }
    // The class ID stamped when the object got its instance ID (0 before).
    int32_t GetStampedClassID() const { return int32_t((m_Flags & kClassIDMask) >> kClassIDShift); }
    // Stamps GetClassID() into the flags.
    void StampClassID();
    // The registry name of the stamped class ID.
    const char* GetClassName() const;

    // Event callbacks (main thread only).
    void AddEvent(ObjectEventCallback callback, void* userData);
    void RemoveEvent(ObjectEventCallback callback, void* userData);
    bool HasEvent(ObjectEventCallback callback, void* userData) const;
    // Calls every callback in list order; a callback may remove its own node.
    void InvokeEvent(int eventType);
    bool HasEventList() const { return m_EventList != nullptr; }

    // Read without the object map lock: a wrapper is published complete
    // (its instance ID and native pointer set) before it is stored here.
    ScriptingObjectPtr GetCachedScriptingObject() const
    {
        return m_CachedScriptingObject.load(std::memory_order_acquire);
    }
    ScriptingGCHandle GetScriptingGCHandle() const { return m_ScriptingGCHandle; }

protected:
    friend void DeleteObjectInternal(Object* object);
    friend void PrepareObjectForDeletion(Object* object);
    void FreeEventList();

private:
    int32_t m_InstanceID;
    uint32_t m_Flags;
    ObjectEventNode* m_EventList;
    ScriptingGCHandle m_ScriptingGCHandle;
    std::atomic<ScriptingObjectPtr> m_CachedScriptingObject;
};

// Deletion paths. All ignore null.
// Detaches a persistent object from its file, then deletes it under the object mutex.
void DestroyObjectUnchecked(Object* object);
// Deletes the object under the global object mutex.
void DeleteObjectLocked(Object* object);
// The deletion steps; the caller holds the global object mutex.
void DeleteObjectInternal(Object* object);
// The deletion steps before the destructor (events, map removal, release,
// scripting wrapper): the object stays in memory, unreachable, until
// DestructAndFreeObject. The caller holds the global object mutex.
void PrepareObjectForDeletion(Object* object);
// Forgets the ID in the persistent manager, then deletes its live object, if any.
void DeleteObjectByInstanceID(int32_t instanceID);
// Destroys and frees an object that has already left the instance-ID map.
void DestructAndFreeObject(Object* object);

// The process-wide flag the destroy rules consult while callbacks that must not
// destroy objects immediately run. Main thread only.
void SetImmediateDestroyForbidden(bool forbidden);
bool IsImmediateDestroyForbidden();
