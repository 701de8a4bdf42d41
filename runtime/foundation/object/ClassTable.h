#pragma once

#include <cstdint>

#include "runtime/foundation/object/ObjectRegistry.h"

// The table of every engine class of this build: its fixed ID (the IDs are
// the file format), name, base and whether it is abstract. All classes are
// registered from this one table, so their IDs are fixed even for classes
// whose code lives in libraries above the foundation. Such a library supplies
// a class's factory, size and callbacks with IMPLEMENT_OBJECT_CLASS before
// RegisterAllClasses runs; a concrete class without them registers with no
// factory and size 0, and cannot be created until its library is linked.
struct ClassTableRow
{
    int32_t classID;
    const char* name;
    int32_t baseClassID; // -1 for Object
    bool isAbstract;
    bool secondFlag;
};

// The script behaviour's ID: the libraries below the scripting bridge, which
// owns the class, tell script behaviours by it.
constexpr int32_t kPravikBehaviourClassID = 114;

// The rows in ascending class ID (Object included).
const ClassTableRow* GetClassTable();
int GetClassTableSize();
// The row of a class ID, or null.
const ClassTableRow* FindClassTableRow(int32_t classID);

// What a class's own code provides for its registration. IMPLEMENT_OBJECT_CLASS
// also records what the class's declaration says (its C++ name and its base's
// ID), so that registration can hold the declaration against the table row.
struct ClassImplementation
{
    ObjectFactory factory = nullptr;
    int32_t size = 0;
    ClassCallback initialize = nullptr;
    ClassCallback postInitialize = nullptr;
    ClassCallback cleanup = nullptr;
    const char* declaredName = nullptr; // null: nothing declared to check
    int32_t declaredBaseClassID = -1;
    // A test's stand-in takes another class's ID under a name of its own; its
    // declared base may be any ancestor of the row's class.
    bool isStandIn = false;
};

// Records a class's implementation; false (with an error) for an ID the table
// does not have. Must run before RegisterAllClasses.
bool SetClassImplementation(int32_t classID, const ClassImplementation& implementation);

// Holds a declaration against its table row: true when the declared name is
// the row's and the declared base is the row's base (for a stand-in: the row's
// base or one of its ancestors). Reports every disagreement and answers false.
bool CheckClassDeclaration(int32_t classID, const ClassImplementation& implementation);

// Checks every supplied declaration against its row, then registers the
// callbacks of every class of the table except Object (which its subclasses
// register on demand) with the process-wide registry. False when a supply was
// refused or a declaration disagrees with its row: start-up must not go on.
bool RegisterAllClasses();

// Supplies the implementation of ClassName from its source file. It defines
// ClassName::RegisterClassImplementation(), which a static initializer runs; a
// module lists its classes once, in RegisterClassImplementations<...>(), which
// start-up calls so that the linker cannot drop a class whose source nothing
// else references (calling it twice is harmless). The free function
// RegisterClassImplementation_ClassName() does the same.
#define IMPLEMENT_OBJECT_CLASS(ClassName, initialize, postInitialize, cleanup)                               \
    TAVRO_IMPLEMENT_CLASS_SUPPLY(ClassName, initialize, postInitialize, cleanup, false)
// The same for a test's stand-in that takes the ID of a class whose own code
// lives elsewhere (see ClassImplementation::isStandIn).
#define IMPLEMENT_STAND_IN_CLASS(ClassName, initialize, postInitialize, cleanup)                             \
    TAVRO_IMPLEMENT_CLASS_SUPPLY(ClassName, initialize, postInitialize, cleanup, true)

#define TAVRO_IMPLEMENT_CLASS_SUPPLY(ClassName, initialize, postInitialize, cleanup, standIn)                \
    void ClassName::RegisterClassImplementation()                                                            \
    {                                                                                                        \
        SetClassImplementation(ClassName::kClassID,                                                          \
                               ClassImplementation{FactoryOf<ClassName>(), int32_t(sizeof(ClassName)),       \
                                                   (initialize), (postInitialize), (cleanup), #ClassName,    \
                                                   ClassName::Super::kClassID, (standIn)});                  \
    }                                                                                                        \
    void RegisterClassImplementation_##ClassName()                                                           \
    {                                                                                                        \
        ClassName::RegisterClassImplementation();                                                            \
    }                                                                                                        \
    namespace                                                                                                \
    {                                                                                                        \
    const bool g_ClassImplementationRegistered_##ClassName =                                                 \
        (ClassName::RegisterClassImplementation(), true);                                                    \
    }

// A module's one list of its classes: supplies each one's implementation.
template <class... Classes> void RegisterClassImplementations()
{
    (Classes::RegisterClassImplementation(), ...);
}
