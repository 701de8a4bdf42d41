#pragma once
// The script manager of a benchmark over managed code, loaded from a managers
// file written into a temporary folder of the benchmark's own, as the player
// loads it: the engine's image and then the given ones, in order. The folder
// (named for the benchmark, unique to the run) goes when the program ends.
#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scripting/PravikManager.h"
#include "tools/serializedfile/SerializedFileWriter.h"

// A folder under the temporary folder, removed with what it holds when the
// object ends.
class BenchTemporaryFolder
{
public:
    explicit BenchTemporaryFolder(const char* name)
    {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / name).string() + "-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            m_Path = pattern;
    }
    ~BenchTemporaryFolder()
    {
        std::error_code error;
        if (!m_Path.empty())
            std::filesystem::remove_all(m_Path, error);
    }
    BenchTemporaryFolder(const BenchTemporaryFolder&) = delete;
    BenchTemporaryFolder& operator=(const BenchTemporaryFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

inline void LoadBenchScriptManager(const char* folderName, std::initializer_list<const char*> assemblies)
{
    static BenchTemporaryFolder folder(folderName);
    std::string path = folder.Path() + "/globalgamemanagers";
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
