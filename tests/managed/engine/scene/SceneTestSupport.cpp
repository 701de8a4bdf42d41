#include "tests/managed/engine/scene/SceneTestSupport.h"

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scripting/PravikManager.h"
#include "tests/support/LoadedObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

void SceneTest::SetUp()
{
    CreatePathNamePersistentManager();
    std::string managersPath = m_Folder / "globalgamemanagers";
    GetPersistentManager().SetPathRemap("globalgamemanagers", managersPath.c_str());
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    {
        PravikManager manager(kMemBaseObject, kCreateObjectFromNonMainThread);
        manager.GetAssemblyNames().push_back(EngineString("TavroEngine.dll"));
        manager.GetAssemblyNames().push_back(EngineString("Tests.dll"));
        manager.GetAssemblyNames().push_back(EngineString("Assembly - Game.dll"));
        writer.AddValue(kManagerPravikManager + 1, PravikManager::kClassID, "PravikManager", manager);
    }
    ASSERT_TRUE(writer.WriteToFile(managersPath.c_str()));
    Object* manager = InstanceIDToObject(
        GetPersistentManager().InstanceIDForPathAndLocalID("globalgamemanagers", kManagerPravikManager + 1));
    SetManagerPtrInTable(kManagerPravikManager, manager);
    ASSERT_NE(GetPravikManagerPtr(), nullptr);
}

void SceneTest::TearDown()
{
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        SetManagerPtrInTable(slot, nullptr);
    GetPersistentManager().IntegrateAllThreadedObjects();
    DeleteLoadedObjects();
    DestroyPersistentManager();
}
