#include <gtest/gtest.h>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/MessageHandler.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"

// Starts the engine's class and message services as start-up does, then runs
// the tests.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    RegisterSceneClasses();
    RegisterAllClasses();
    GetObjectRegistry().BuildClassHierarchy();
    CreateMessageHandlerRegistry();
    InitializeGlobalManagerTable();
    GetObjectRegistry().InitializeAllClasses();
    BuildMessageHandlerTables();
    return RUN_ALL_TESTS();
}
