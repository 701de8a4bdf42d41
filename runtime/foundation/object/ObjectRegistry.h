#pragma once

#include <cstdint>
#include <type_traits>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/Object.h"

// Makes a new constructed object of one class, or null.
using ObjectFactory = Object* (*)(MemLabelId label, ObjectCreationMode mode);
using ClassCallback = void (*)();

// The record of one registered class. Records live under the Permanent label
// until the registry is destroyed.
struct RTTI
{
    const RTTI* base;      // null for Object and for classes whose base is not registered
    ObjectFactory factory; // null for abstract classes
    int32_t classID;
    const char* className; // static text
    int32_t size;          // instance size in bytes
    bool isAbstract;
    bool secondFlag; // given at registration; nothing reads it
    bool thirdFlag;  // set by SetClassFlag; nothing reads it
};

struct ClassCallbacks
{
    ClassCallback registerClass;
    ClassCallback initialize;
    ClassCallback postInitialize;
    ClassCallback cleanup;
};

// Every engine class has a fixed numeric ID (the IDs are part of the file
// format), a name, a base, a size and a factory. The registry keeps one record
// per class, creates objects by class ID, answers derived-from questions in
// constant time through a bit matrix over the whole ID space, and runs each
// class's callbacks in ascending class ID. Registration and building run on
// the main thread at start-up; afterwards everything is read-only and may be
// read from any thread.
class ObjectRegistry
{
public:
    // Class IDs 0 .. kClassIDSpace - 1.
    static constexpr int32_t kClassIDSpace = 327;

    ObjectRegistry();
    ~ObjectRegistry();
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    // Stores a class's callbacks (any may be null). A class ID that already
    // has callbacks logs the duplicate and takes the new ones.
    void AddClassCallbacks(int32_t classID, ClassCallback registerClass, ClassCallback initialize,
                           ClassCallback postInitialize, ClassCallback cleanup);
    // Creates the class record (from a class's register callback); a second
    // registration of the same ID is ignored.
    void AddClass(int32_t classID, int32_t baseClassID, const char* name, int32_t size, ObjectFactory factory,
                  bool isAbstract, bool secondFlag);
    // Runs every register callback, then builds the derived-from matrix.
    void BuildClassHierarchy();
    void InitializeAllClasses();
    void PostInitializeAllClasses();
    // Runs the cleanup callbacks, then forgets the callback table.
    void CleanupAllClasses();

    const RTTI* FindClassRecord(int32_t classID) const;
    // "" for an unregistered ID.
    const char* ClassNameOf(int32_t classID) const;
    // -1 when no class has the name.
    int32_t ClassIDOfName(const char* name) const;
    int32_t ClassIDOfNameString(const EngineString& name) const;
    // 0 for classes without a base and for unregistered IDs.
    int32_t BaseClassIDOf(int32_t classID) const;
    void SetClassFlag(int32_t classID);

    // The derived-from bit; false for IDs outside the ID space.
    bool IsDerivedFrom(int32_t classID, int32_t baseID) const
    {
        if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(baseID) >= uint32_t(m_ClassCount))
            return false;
        uint32_t bit = uint32_t(classID) * uint32_t(m_ClassCount) + uint32_t(baseID);
        return (m_DerivedFrom[bit >> 5] >> (bit & 31)) & 1u;
    }
    // Appends every registered class that is or derives from classID, in
    // ascending ID order (abstract ones skipped with onlyNonAbstract).
    void CollectDerivedClassIDs(int32_t classID, dynamic_array<int32_t>& out, bool onlyNonAbstract) const;

    // Registered class IDs in ascending order.
    void CollectAllClassIDs(dynamic_array<int32_t>& out) const;
    int32_t GetClassCount() const { return m_ClassCount; }
    const ClassCallbacks* GetClassCallbacks(int32_t classID) const;

private:
    struct Impl;
    enum CallbackKind
    {
        kInitialize,
        kPostInitialize,
        kCleanup
    };
    void RunCallbacks(CallbackKind kind);

    Impl* m_Impl;
    const uint32_t* m_DerivedFrom; // words of the matrix, owned by m_Impl
    int32_t m_ClassCount;
};

// The process-wide registry (made with the object model's statics).
ObjectRegistry& GetObjectRegistry();

inline bool IsDerivedFrom(int32_t classID, int32_t baseID)
{
    return GetObjectRegistry().IsDerivedFrom(classID, baseID);
}
void CollectDerivedClassIDs(int32_t classID, dynamic_array<int32_t>& out, bool onlyNonAbstract);

// Creates an object by class ID; null for unregistered and abstract classes.
// instanceID 0 gives the object a fresh run-time ID; any other ID is stored
// as is. The creation mode says whether and how the object enters the map.
Object* CreateObjectOfClass(int32_t classID, int32_t instanceID, MemLabelId label, ObjectCreationMode mode);
// The same through a class record the caller found once (a loader making many
// objects of one class); null for an abstract class.
Object* CreateObjectOfClassRecord(const RTTI& record, int32_t instanceID, MemLabelId label,
                                  ObjectCreationMode mode);
inline Object* CreateObjectOfClass(int32_t classID)
{
    return CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
}

// The derived-from test on an object's stamped class ID.
template <class T> [[gnu::always_inline]] inline bool IsObjectOfClass(const Object* object)
{
    // An object of T itself (most casts) needs no look at the derived-from matrix.
    if (object == nullptr)
        return false;
    const int32_t classID = object->GetStampedClassID();
    return classID == T::kClassID || IsDerivedFrom(classID, T::kClassID);
}
// Engine-class cast by the derived-from bit; null when the object is not a T.
template <class T> [[gnu::always_inline]] inline T* dynamic_object_cast(Object* object)
{
    return IsObjectOfClass<T>(object) ? static_cast<T*>(object) : nullptr;
}

// A class that keeps its instances in memory of its own (packed together for
// the walks over them) destroys and frees them itself: its destroyer answers
// false for an object it did not place, which is then destroyed and freed
// under its label as usual. Installed before the class makes its first object;
// read on every thread that deletes objects.
using ObjectDestroyer = bool (*)(Object* object);
void SetClassDestroyer(int32_t classID, ObjectDestroyer destroyer);
ObjectDestroyer GetClassDestroyer(int32_t classID);

// The factory of a concrete class: allocates under the label and constructs.
template <class T> Object* ProduceObject(MemLabelId label, ObjectCreationMode mode)
{
    void* memory = LabelledAlloc(label, sizeof(T), AlignmentFor<T>(), kAllocateOptionReturnNullIfOutOfMemory,
                                 "", __LINE__);
    if (memory == nullptr)
        return nullptr;
    return new (memory) T(label, mode);
}
template <class T> constexpr ObjectFactory FactoryOf()
{
    if constexpr (std::is_abstract_v<T>)
        return nullptr;
    else
        return &ProduceObject<T>;
}
