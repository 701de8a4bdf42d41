#include <gtest/gtest.h>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/scripting/ScriptingRuntime.h"

// Starts the class services and the managed runtime as start-up does, then
// runs the tests.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    RegisterScriptingClasses();
    RegisterAllClasses();
    GetObjectRegistry().BuildClassHierarchy();
    InitializeGlobalManagerTable();
    GetObjectRegistry().InitializeAllClasses();
    const char* arguments[] = {""};
    if (!InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, arguments))
        return 1;
    int result = RUN_ALL_TESTS();
    CleanupScriptingRuntime();
    return result;
}
