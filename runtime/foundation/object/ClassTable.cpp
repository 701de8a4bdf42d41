#include "runtime/foundation/object/ClassTable.h"

#include <array>
#include <cstring>
#include <utility>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/EditorExtension.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/object/NamedObject.h"

namespace
{
#define TAVRO_CLASS_TABLE_ROW(classID, name, base, isAbstract, secondFlag)                                   \
    {classID, #name, ClassID::k##base, isAbstract, secondFlag},
const ClassTableRow kClassTable[] = {TAVRO_CLASS_TABLE(TAVRO_CLASS_TABLE_ROW)};
#undef TAVRO_CLASS_TABLE_ROW
constexpr int kClassTableSize = int(sizeof(kClassTable) / sizeof(kClassTable[0]));

// Implementations by class ID; the foundation's own classes are known here.
// Constant-initialized, so that supplies from static initializers of other
// sources, which may run first, are kept.
constinit ClassImplementation g_Implementations[ObjectRegistry::kClassIDSpace];
constinit bool g_ClassesRegistered = false;
// A supply was refused (an ID the table does not have, or one after
// registration); start-up stops on it.
constinit bool g_SupplyRefused = false;

int RowIndexOf(int32_t classID)
{
    for (int i = 0; i < kClassTableSize; ++i)
        if (kClassTable[i].classID == classID)
            return i;
    return -1;
}

void RegisterRow(int index)
{
    const ClassTableRow& row = kClassTable[index];
    ObjectRegistry& registry = GetObjectRegistry();
    if (row.baseClassID >= 0 && registry.FindClassRecord(row.baseClassID) == nullptr)
    {
        int baseIndex = RowIndexOf(row.baseClassID);
        if (baseIndex >= 0)
            RegisterRow(baseIndex);
    }
    const ClassImplementation& implementation = g_Implementations[row.classID];
    registry.AddClass(row.classID, row.baseClassID, row.name, implementation.size,
                      row.isAbstract ? nullptr : implementation.factory, row.isAbstract, row.secondFlag);
}

template <int Index> void RegisterRowCallback()
{
    RegisterRow(Index);
}

template <int... Indices> constexpr auto MakeRegisterCallbacks(std::integer_sequence<int, Indices...>)
{
    return std::array<ClassCallback, sizeof...(Indices)>{&RegisterRowCallback<Indices>...};
}
const auto kRegisterCallbacks = MakeRegisterCallbacks(std::make_integer_sequence<int, kClassTableSize>());

template <class T> void SetBuiltInImplementation()
{
    ClassImplementation& implementation = g_Implementations[T::kClassID];
    implementation.factory = FactoryOf<T>();
    implementation.size = int32_t(sizeof(T));
    if constexpr (T::kClassID != Object::kClassID)
    {
        implementation.declaredName = T::GetClassStringStatic();
        implementation.declaredBaseClassID = T::Super::kClassID;
    }
}

const char* RowName(int32_t classID)
{
    int index = RowIndexOf(classID);
    return index >= 0 ? kClassTable[index].name : "no class of this build";
}

// True when ancestorID is classID's row base or further up its chain.
bool IsRowAncestor(int32_t classID, int32_t ancestorID)
{
    int index = RowIndexOf(classID);
    for (int steps = 0; index >= 0 && steps < kClassTableSize; ++steps)
    {
        int32_t base = kClassTable[index].baseClassID;
        if (base < 0)
            return false;
        if (base == ancestorID)
            return true;
        index = RowIndexOf(base);
    }
    return false;
}

void SetBuiltInImplementations()
{
    SetBuiltInImplementation<Object>();
    SetBuiltInImplementation<EditorExtension>();
    SetBuiltInImplementation<NamedObject>();
    SetBuiltInImplementation<GameManager>();
    SetBuiltInImplementation<GlobalGameManager>();
    SetBuiltInImplementation<LevelGameManager>();
}
} // namespace

const ClassTableRow* GetClassTable()
{
    return kClassTable;
}

int GetClassTableSize()
{
    return kClassTableSize;
}

const ClassTableRow* FindClassTableRow(int32_t classID)
{
    int index = RowIndexOf(classID);
    return index >= 0 ? &kClassTable[index] : nullptr;
}

bool SetClassImplementation(int32_t classID, const ClassImplementation& implementation)
{
    if (RowIndexOf(classID) < 0)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__, "ClassID: %d is not a class of this build", classID);
        g_SupplyRefused = true;
        return false;
    }
    if (g_ClassesRegistered)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__,
                            "ClassID: %d received its implementation after the classes were registered",
                            classID);
        g_SupplyRefused = true;
        return false;
    }
    g_Implementations[classID] = implementation;
    return true;
}

bool CheckClassDeclaration(int32_t classID, const ClassImplementation& implementation)
{
    if (implementation.declaredName == nullptr)
        return true;
    const ClassTableRow* row = FindClassTableRow(classID);
    if (row == nullptr)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__,
                            "Class %s is declared with class ID %d, which is not a class of this build",
                            implementation.declaredName, classID);
        return false;
    }
    bool matches = true;
    if (!implementation.isStandIn && std::strcmp(implementation.declaredName, row->name) != 0)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__,
                            "Class %s is declared with class ID %d, which the class table gives to %s",
                            implementation.declaredName, classID, row->name);
        matches = false;
    }
    int32_t declaredBase = implementation.declaredBaseClassID;
    bool baseMatches = declaredBase == row->baseClassID ||
                       (implementation.isStandIn && IsRowAncestor(classID, declaredBase));
    if (!baseMatches)
    {
        ReportMessageFormat(
            kLogModeError, 0, __LINE__,
            "Class %s (ID %d) is declared with the base %s (ID %d), but the class table gives %s "
            "the base %s (ID %d)",
            implementation.declaredName, classID, RowName(declaredBase), declaredBase, row->name,
            RowName(row->baseClassID), row->baseClassID);
        matches = false;
    }
    return matches;
}

void ForgetClassRegistration()
{
    g_ClassesRegistered = false;
    g_SupplyRefused = false;
}

bool RegisterAllClasses()
{
    SetBuiltInImplementations();
    g_ClassesRegistered = true;
    bool consistent = !g_SupplyRefused;
    for (int i = 0; i < kClassTableSize; ++i)
        consistent &=
            CheckClassDeclaration(kClassTable[i].classID, g_Implementations[kClassTable[i].classID]);
    if (!consistent)
        return false;
    ObjectRegistry& registry = GetObjectRegistry();
    for (int i = 0; i < kClassTableSize; ++i)
    {
        const ClassTableRow& row = kClassTable[i];
        if (row.classID == Object::kClassID)
            continue;
        const ClassImplementation& implementation = g_Implementations[row.classID];
        registry.AddClassCallbacks(row.classID, kRegisterCallbacks[size_t(i)], implementation.initialize,
                                   implementation.postInitialize, implementation.cleanup);
    }
    return true;
}
