/*
 * Keeps the class records and callbacks behind ObjectRegistry and makes objects from them.
 * Start-up fills the callback table first; BuildClassHierarchy then runs the register callbacks,
 * which add the records, and turns their base links into the bit matrix that IsDerivedFrom reads.
 * The initialize, post-initialize and cleanup passes walk the same callback table. Object creation
 * finds a record by class ID, calls its factory, then gives the new object its instance ID and,
 * depending on the mode, enters it in the instance-ID map.
 */
#include "runtime/foundation/object/ObjectRegistry.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectModelStatics.h"

namespace
{
using ClassIDMap = std::map<int32_t, RTTI*, std::less<int32_t>,
                            LabelAllocator<std::pair<const int32_t, RTTI*>, kMemBaseObject>>;
// Hashed: every component a script adds by type looks its class up by name,
// where a tree of a few hundred names cost a string compare per level.
using ClassNameMap =
    std::unordered_map<std::string_view, int32_t, std::hash<std::string_view>,
                       std::equal_to<std::string_view>,
                       LabelAllocator<std::pair<const std::string_view, int32_t>, kMemBaseObject>>;

constexpr uint32_t kMatrixBitCount =
    uint32_t(ObjectRegistry::kClassIDSpace) * uint32_t(ObjectRegistry::kClassIDSpace);
// One bit per (class, base) pair, rounded up to whole words: 327 * 327 = 106929 bits take 3342
// words.
constexpr uint32_t kMatrixWordCount = (kMatrixBitCount + 31) / 32;

// Set at start-up, read by every deletion: a plain table of constant-initialized
// pointers, outside the registry so that it holds before the registry exists.
ObjectDestroyer g_ClassDestroyers[ObjectRegistry::kClassIDSpace] = {};
} // namespace

void SetClassDestroyer(int32_t classID, ObjectDestroyer destroyer)
{
    // The unsigned compare rejects negative IDs as well, since -1 becomes 4294967295.
    if (uint32_t(classID) < uint32_t(ObjectRegistry::kClassIDSpace))
        g_ClassDestroyers[classID] = destroyer;
}

ObjectDestroyer GetClassDestroyer(int32_t classID)
{
    return uint32_t(classID) < uint32_t(ObjectRegistry::kClassIDSpace) ? g_ClassDestroyers[classID] : nullptr;
}

struct ObjectRegistry::Impl
{
    // Owns the records. Its ascending key order is what gives the Collect methods their ordered
    // output.
    ClassIDMap classes;
    // The same records by class ID, for the lookup every object creation makes.
    const RTTI* byID[ObjectRegistry::kClassIDSpace] = {};
    // The keys are views of each record's className and copy no text, so a registered name must
    // stay in memory as long as the registry.
    ClassNameMap names;
    dynamic_array<ClassCallbacks> callbacks{kMemBaseObject};
    bool hasCallbackTable = false;
    dynamic_array<uint32_t> derivedFrom{kMemBaseObject};
};

// A class count of zero makes IsDerivedFrom answer false before it touches the null matrix
// pointer, so the test may be called before the hierarchy is built.
ObjectRegistry::ObjectRegistry()
    : m_Impl(TavroNew<Impl>(kMemBaseObject)), m_DerivedFrom(nullptr), m_ClassCount(0)
{
}

ObjectRegistry::~ObjectRegistry()
{
    // Records are freed under the label AddClass allocated them with, and before the Impl whose
    // map leads to them.
    for (auto& entry : m_Impl->classes)
        TavroDelete(entry.second, kMemPermanent);
    TavroDelete(m_Impl, kMemBaseObject);
}

void ObjectRegistry::AddClassCallbacks(int32_t classID, ClassCallback registerClass, ClassCallback initialize,
                                       ClassCallback postInitialize, ClassCallback cleanup)
{
    if (classID < 0 || classID >= kClassIDSpace)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__, "ClassID: %d is outside the class ID range", classID);
        return;
    }
    dynamic_array<ClassCallbacks>& table = m_Impl->callbacks;
    m_Impl->hasCallbackTable = true;
    // Grows the table just far enough, with empty entries in the gaps: ID 5 in an empty table
    // gives six entries, of which 0 to 4 hold only nulls.
    if (table.size() < uint64_t(classID) + 1)
        table.resize_initialized(uint64_t(classID) + 1, ClassCallbacks{}, true);
    // Taken after the resize, which may move the entries.
    ClassCallbacks& entry = table[uint64_t(classID)];
    if (entry.registerClass != nullptr || entry.initialize != nullptr || entry.postInitialize != nullptr ||
        entry.cleanup != nullptr)
    {
        char buffer[512];
        std::snprintf(buffer, sizeof(buffer),
                      "ClassID: %d is already registered. ClassID's have to be unique", classID);
        ReportMessage(buffer, 0, "", __LINE__, kLogModeOutOfMemory, 0);
    }
    entry = {registerClass, initialize, postInitialize, cleanup};
}

void ObjectRegistry::AddClass(int32_t classID, int32_t baseClassID, const char* name, int32_t size,
                              ObjectFactory factory, bool isAbstract, bool secondFlag)
{
    if (classID < 0 || classID >= kClassIDSpace || name == nullptr)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__, "ClassID: %d can not be registered", classID);
        return;
    }
    // The first record stays, because other records and callers may already point to it.
    if (m_Impl->classes.count(classID) != 0)
        return;
    RTTI* record = TavroNew<RTTI>(kMemPermanent);
    // The base is looked up once, here, so it has to be registered before its derived classes.
    // Otherwise the link stays null and the class's ancestor chain ends at itself.
    record->base = FindClassRecord(baseClassID);
    record->factory = factory;
    record->classID = classID;
    record->className = name;
    record->size = size;
    record->isAbstract = isAbstract;
    record->secondFlag = secondFlag;
    record->thirdFlag = false;
    m_Impl->classes[classID] = record;
    m_Impl->byID[classID] = record;
    m_Impl->names[record->className != nullptr ? record->className : ""] = classID;
}

void ObjectRegistry::BuildClassHierarchy()
{
    // A register callback may register further callbacks; read the table anew
    // after every call.
    for (uint64_t i = 0; i < m_Impl->callbacks.size(); ++i)
    {
        // Callbacks added at a higher ID during this pass still run in it, since the size is read
        // again each time round.
        ClassCallback registerClass = m_Impl->callbacks[i].registerClass;
        if (registerClass != nullptr)
            registerClass();
    }

    dynamic_array<uint32_t>& matrix = m_Impl->derivedFrom;
    matrix.resize_initialized(kMatrixWordCount, 0u);
    // Clears the whole matrix, so a second build keeps no bits from an earlier one.
    for (uint64_t w = 0; w < kMatrixWordCount; ++w)
        matrix[w] = 0;
    // This is the row width of the matrix, not the number of registered classes. IsDerivedFrom
    // multiplies by it, so it must equal the factor used for the bits below.
    m_ClassCount = kClassIDSpace;
    for (const auto& derived : m_Impl->classes)
    {
        for (const auto& base : m_Impl->classes)
        {
            bool isBase = false;
            // The walk starts at the class itself, so every registered class counts as derived
            // from itself.
            for (const RTTI* walk = derived.second; walk != nullptr; walk = walk->base)
            {
                if (walk == base.second)
                {
                    isBase = true;
                    break;
                }
            }
            if (isBase)
            {
                // Row is the derived class, column the base. Class 4 with base 1 gives bit 4 * 327
                // + 1 = 1309, which is bit 29 of word 40.
                uint32_t bit = uint32_t(derived.first) * uint32_t(kClassIDSpace) + uint32_t(base.first);
                matrix[bit >> 5] |= 1u << (bit & 31);
            }
        }
    }
    // Points into the matrix's own storage, so it holds only until that array is resized.
    m_DerivedFrom = matrix.data();
}

void ObjectRegistry::RunCallbacks(CallbackKind kind)
{
    for (uint64_t i = 0; i < m_Impl->callbacks.size(); ++i)
    {
        const ClassCallbacks& entry = m_Impl->callbacks[i];
        ClassCallback callback = kind == kInitialize       ? entry.initialize
                                 : kind == kPostInitialize ? entry.postInitialize
                                                           : entry.cleanup;
        if (callback != nullptr)
            callback();
    }
}

void ObjectRegistry::InitializeAllClasses()
{
    RunCallbacks(kInitialize);
}

void ObjectRegistry::PostInitializeAllClasses()
{
    RunCallbacks(kPostInitialize);
}

void ObjectRegistry::CleanupAllClasses()
{
    RunCallbacks(kCleanup);
    // Dropped only after the callbacks have run. Records and matrix remain, so class lookups still
    // work after cleanup.
    m_Impl->callbacks.clear_dealloc();
    m_Impl->hasCallbackTable = false;
}

const RTTI* ObjectRegistry::FindClassRecord(int32_t classID) const
{
    return uint32_t(classID) < uint32_t(kClassIDSpace) ? m_Impl->byID[classID] : nullptr;
}

const char* ObjectRegistry::ClassNameOf(int32_t classID) const
{
    const RTTI* record = FindClassRecord(classID);
    return record != nullptr ? record->className : "";
}

int32_t ObjectRegistry::ClassIDOfName(const char* name) const
{
    if (name == nullptr)
        return -1;
    ClassNameMap::const_iterator found = m_Impl->names.find(name);
    return found != m_Impl->names.end() ? found->second : -1;
}

int32_t ObjectRegistry::ClassIDOfNameString(const EngineString& name) const
{
    return ClassIDOfName(name.c_str());
}

int32_t ObjectRegistry::BaseClassIDOf(int32_t classID) const
{
    const RTTI* record = FindClassRecord(classID);
    // 0 is also a valid class ID, so the result alone does not tell a missing base from a base
    // with ID 0.
    return record != nullptr && record->base != nullptr ? record->base->classID : 0;
}

void ObjectRegistry::SetClassFlag(int32_t classID)
{
    // Goes through the map because byID holds the records as const.
    ClassIDMap::iterator found = m_Impl->classes.find(classID);
    if (found != m_Impl->classes.end())
        found->second->thirdFlag = true;
}

void ObjectRegistry::CollectDerivedClassIDs(int32_t classID, dynamic_array<int32_t>& out,
                                            bool onlyNonAbstract) const
{
    for (const auto& entry : m_Impl->classes)
    {
        // Relies on the matrix, so nothing is appended before BuildClassHierarchy has run.
        if (!IsDerivedFrom(entry.first, classID))
            continue;
        if (onlyNonAbstract && entry.second->isAbstract)
            continue;
        out.push_back(entry.first);
    }
}

void ObjectRegistry::CollectAllClassIDs(dynamic_array<int32_t>& out) const
{
    for (const auto& entry : m_Impl->classes)
        out.push_back(entry.first);
}

const ClassCallbacks* ObjectRegistry::GetClassCallbacks(int32_t classID) const
{
    // An ID in a gap of the table yields an entry of null callbacks, not null, so callers must
    // test each callback too.
    if (classID < 0 || uint64_t(classID) >= m_Impl->callbacks.size())
        return nullptr;
    return &m_Impl->callbacks[uint64_t(classID)];
}

void CollectDerivedClassIDs(int32_t classID, dynamic_array<int32_t>& out, bool onlyNonAbstract)
{
    GetObjectRegistry().CollectDerivedClassIDs(classID, out, onlyNonAbstract);
}

Object* CreateObjectOfClass(int32_t classID, int32_t instanceID, MemLabelId label, ObjectCreationMode mode)
{
    const RTTI* record = GetObjectRegistry().FindClassRecord(classID);
    return record != nullptr ? CreateObjectOfClassRecord(*record, instanceID, label, mode) : nullptr;
}

Object* CreateObjectOfClassRecord(const RTTI& record, int32_t instanceID, MemLabelId label,
                                  ObjectCreationMode mode)
{
    if (record.factory == nullptr)
        return nullptr;
    Object* object = record.factory(label, mode);
    if (object == nullptr)
        return nullptr;
    if (instanceID != 0)
    {
        // ID and class stamp are set before the object enters the map, because a lookup there may
        // cast it by its stamped class at once.
        object->SetInstanceID(instanceID);
        object->StampClassID();
        // In any other mode the object keeps the given ID but is not entered in the map here.
        if (mode == kCreateObjectDefault)
            RegisterObjectInIDMapLocked(object);
        else if (mode == kCreateObjectDefaultNoLock)
            RegisterObjectInIDMap(object);
    }
    else if (mode == kCreateObjectDefaultNoLock)
    {
        AllocateAndRegisterInstanceIDNoLock(object);
    }
    else
    {
        // With no ID given, every mode except the no-lock one comes here, including those that
        // skip registration above.
        AllocateAndRegisterInstanceID(object);
    }
    return object;
}
