/*
 * Gives each scripting test its own persistent manager and a managers file in a temporary folder.
 * SetUp maps "globalgamemanagers" into that folder; WriteManagers then has to create the file
 * before LoadManagers can load from it and fill the manager slots. Instance identifiers, manager
 * slots and stack trace behaviour outlast a single test, so TearDown puts them back.
 */
#include "tests/scripting/ScriptingTestSupport.h"

#include <vector>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "tests/support/LoadedObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

void ScriptingFileTest::SetUp()
{
    m_SavedRuntimeCounter = GetRuntimeInstanceIDCounter();
    CreatePathNamePersistentManager();
    MapPath("globalgamemanagers");
    ManagedEvents().clear();
    TavroEngine::CurrentStackTraceBehaviour() = TavroEngine::StackTraceBehaviour();
}

void ScriptingFileTest::TearDown()
{
    // The slots are emptied before the objects they point to are destroyed, so none is left
    // dangling.
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        SetManagerPtrInTable(slot, nullptr);
    GetPersistentManager().IntegrateAllThreadedObjects();
    DeleteLoadedObjects();
    DestroyPersistentManager();
    // The counter goes back only after the loaded objects are gone, so identifiers they used can't
    // be handed out while they exist.
    SetRuntimeInstanceIDCounter(m_SavedRuntimeCounter);
    TavroEngine::CurrentStackTraceBehaviour() = TavroEngine::StackTraceBehaviour();
}

void ScriptingFileTest::MapPath(const char* name)
{
    GetPersistentManager().SetPathRemap(name, PathOf(name).c_str());
}

Object* ScriptingFileTest::LoadObject(const char* name, int64_t localIdentifier)
{
    return InstanceIDToObject(GetPersistentManager().InstanceIDForPathAndLocalID(name, localIdentifier));
}

bool ScriptingFileTest::WriteManagers(std::initializer_list<const char*> assemblyNames,
                                      RuntimeInitializeOnLoadManager* startup)
{
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    {
        PravikManager manager(kMemBaseObject, kCreateObjectFromNonMainThread);
        for (const char* name : assemblyNames)
            manager.GetAssemblyNames().push_back(EngineString(name));
        // The local identifier is the slot number plus one, so slot 5 is stored under 6.
        // LoadManagers has to use the same rule.
        writer.AddValue(kManagerPravikManager + 1, PravikManager::kClassID, "PravikManager", manager);
    }
    if (startup != nullptr)
        writer.AddValue(kManagerRuntimeInitializeOnLoadManager + 1, RuntimeInitializeOnLoadManager::kClassID,
                        "RuntimeInitializeOnLoadManager", *startup);
    return writer.WriteToFile(PathOf("globalgamemanagers").c_str());
}

PravikManager* ScriptingFileTest::LoadManagers()
{
    Object* pravik = LoadObject("globalgamemanagers", kManagerPravikManager + 1);
    SetManagerPtrInTable(kManagerPravikManager, pravik);
    Object* startup = LoadObject("globalgamemanagers", kManagerRuntimeInitializeOnLoadManager + 1);
    SetManagerPtrInTable(kManagerRuntimeInitializeOnLoadManager, startup);
    return GetPravikManagerPtr();
}
