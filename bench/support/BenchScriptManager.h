#pragma once
// The script manager of a benchmark over managed code, loaded from a managers
// file written into a temporary folder of the benchmark's own, as the player
// loads it: the engine's image and then the given ones, in order.
#include <filesystem>
#include <initializer_list>
#include <string>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scripting/PravikManager.h"
#include "tools/serializedfile/SerializedFileWriter.h"

inline void LoadBenchScriptManager(const char* folderName, std::initializer_list<const char*> assemblies)
{
    std::string folder = (std::filesystem::temp_directory_path() / folderName).string();
    std::filesystem::create_directories(folder);
    std::string path = folder + "/globalgamemanagers";
    CreatePathNamePersistentManager();
    GetPersistentManager().SetPathRemap("globalgamemanagers", path.c_str());
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    {
        PravikManager manager(kMemBaseObject, kCreateObjectFromNonMainThread);
        manager.GetAssemblyNames().push_back(EngineString("TavroEngine.dll"));
        for (const char* assembly : assemblies)
            manager.GetAssemblyNames().push_back(EngineString(assembly));
        writer.AddValue(kManagerPravikManager + 1, PravikManager::kClassID, "PravikManager", manager);
    }
    writer.WriteToFile(path.c_str());
    SetManagerPtrInTable(kManagerPravikManager,
                         InstanceIDToObject(GetPersistentManager().InstanceIDForPathAndLocalID(
                             "globalgamemanagers", kManagerPravikManager + 1)));
}
