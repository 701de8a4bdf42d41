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

// What a class's own code provides for its registration.
struct ClassImplementation
{
    ObjectFactory factory;
    int32_t size;
    ClassCallback initialize;
    ClassCallback postInitialize;
    ClassCallback cleanup;
};

// Records a class's implementation; false (with an error) for an ID the table
// does not have. Must run before RegisterAllClasses.
bool SetClassImplementation(int32_t classID, const ClassImplementation& implementation);

// Registers the callbacks of every class of the table except Object (which its
// subclasses register on demand) with the process-wide registry.
void RegisterAllClasses();

// Supplies the implementation of ClassName from its source file. It defines
// RegisterClassImplementation_ClassName(), which a static initializer runs; a
// start-up that must not depend on the linker keeping that source can call
// the function itself before RegisterAllClasses (calling it twice is harmless).
#define IMPLEMENT_OBJECT_CLASS(ClassName, initialize, postInitialize, cleanup)                               \
    void RegisterClassImplementation_##ClassName()                                                           \
    {                                                                                                        \
        SetClassImplementation(ClassName::kClassID,                                                          \
                               ClassImplementation{FactoryOf<ClassName>(), int32_t(sizeof(ClassName)),       \
                                                   (initialize), (postInitialize), (cleanup)});              \
    }                                                                                                        \
    namespace                                                                                                \
    {                                                                                                        \
    const bool g_ClassImplementationRegistered_##ClassName =                                                 \
        (RegisterClassImplementation_##ClassName(), true);                                                   \
    }
