#pragma once

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/EditorExtension.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"

// Stand-ins for classes whose own code lives above the foundation: they take
// the table's IDs so the registry can create them in these tests.
class TestComponent : public EditorExtension
{
    DECLARE_OBJECT_CLASS(TestComponent, EditorExtension, 2)
public:
    TestComponent(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};

class TestTransform : public TestComponent
{
    DECLARE_OBJECT_CLASS(TestTransform, TestComponent, 4)
public:
    TestTransform(MemLabelId label, ObjectCreationMode mode) : TestComponent(label, mode) {}
};

class TestTimeManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TestTimeManager, GlobalGameManager, 5)
public:
    TestTimeManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
};

// The test main starts the engine (tests/support/TestMain.cpp), so these
// classes are registered before any test runs.
